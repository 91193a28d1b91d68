/*
 * Runs the two-page help layer in a real scene and drives it mostly by simulated touches sent
 * through the view. The fixture sets up a screen and the assets, puts a touch-counting layer under
 * the help, and after each test checks that no more engine objects are alive than before. The
 * tests look at the layout, turning pages, the review mode with its single page, the scale of the
 * board on other screen shapes, and the blocking of touches until the help closes. The director is
 * shared by all tests, so it is reset before a new view is set and again at the end.
 */
#include "ui/IntroLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

class IntroLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("VIDUV_ASSETS");
        // VIDUV_ASSETS names the asset folder; without it the tests have to be started from a
        // directory that contains "assets".
        FileUtils::getInstance()->setResourceRoot(assets != nullptr ? assets : std::filesystem::absolute("assets").string());
        FileUtils::getInstance()->setSearchPaths({"res/MainScene", "res/MainScene/help"});
        director()->reset();
        setScreen(768.f, 1024.f);
        // Objects still waiting in the pool would raise the baseline and could hide a leak of the
        // same size, so they go before the count is taken.
        AutoreleasePool::getInstance()->drain();
        baseline = Ref::liveCount();
    }
    // The order matters: the reset lets go of the scene, the drain frees what was only waiting for
    // release, and the texture cache gives up its pictures. Only then does the count say anything.
    // Fewer objects than at the start are fine, hence "at most".
    void TearDown() override {
        director()->reset();
        AutoreleasePool::getInstance()->drain();
        TextureCache::destroyInstance();
        EXPECT_LE(Ref::liveCount(), baseline) << "the help layer outlived its scene";
    }

    static Director* director() { return Director::getInstance(); }
    // Design size and frame size are equal, so one world unit is one pixel and NO_BORDER has
    // nothing to crop.
    static void setScreen(float width, float height) {
        GLView* view = GLView::createWithFrameSize("intro-test", Size(width, height));
        view->setDesignResolutionSize(width, height, ResolutionPolicy::NO_BORDER);
        director()->setOpenGLView(view);
    }

    // A running scene with a layer under the help that records the touches
    // it gets, and the help layer over it.
    IntroLayer* showHelp(bool review) {
        Scene* scene = Scene::create();
        Layer* below = Layer::create();
        auto* listener = EventListenerTouchOneByOne::create();
        // The layer below takes each touch that reaches it, so touchesBelow goes up exactly when
        // the help has let one through.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        // Scene graph priority serves the node drawn on top first. The help, at order 500 against
        // 10, therefore gets each touch before this listener.
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
        scene->addChild(below, 10);
        IntroLayer* help = IntroLayer::createWith(review);
        help->setPosition(director()->getVisibleOrigin());
        scene->addChild(help, 500, 500);
        director()->runWithScene(scene);
        // One frame of zero length gets the scene running before the first tap, without advancing
        // time.
        director()->mainLoop(0.0);
        return help;
    }

    // The view takes touches in window coordinates, so the world point is converted first. Begin
    // and end share the id and the point, which makes them one tap.
    void tapWorld(const Vec2& world) {
        const Vec2 window = director()->convertToUI(world);
        director()->getOpenGLView()->handleTouchesBegin(1, window.x, window.y);
        director()->getOpenGLView()->handleTouchesEnd(1, window.x, window.y);
    }
    void tap(Node* node) {
        // Finds the node's middle in its parent's space: position minus anchor times size is the
        // lower left corner, and half the size is added to that. For the close button with anchor
        // (1, 1) this lands half its size left of and below its position. The node's own scale is
        // taken as 1; that of its parents is covered by the conversion.
        tapWorld(node->getParent()->convertToWorldSpace(node->getPosition() -
                                                        Vec2(node->getAnchorPoint().x * node->getContentSize().width,
                                                             node->getAnchorPoint().y * node->getContentSize().height) +
                                                        Vec2(node->getContentSize().width * 0.5f,
                                                             node->getContentSize().height * 0.5f)));
    }

    static bool shows(Node* node, const char* picture) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        // A picture that was not loaded gives a null texture from the cache, so without the null
        // check a sprite with no texture would seem to show it.
        return sprite != nullptr && sprite->getTexture() != nullptr &&
               sprite->getTexture() == TextureCache::getInstance()->getTextureForKey(
                                           FileUtils::getInstance()->fullPathForFilename(picture));
    }
    static int countShowing(Node* parent, const char* picture) {
        int n = 0;
        // Only direct children count; sprites nested deeper are not seen.
        for (Node* child : parent->getChildren()) n += shows(child, picture) ? 1 : 0;
        return n;
    }

    int touchesBelow = 0;
    long baseline = 0;
};

TEST_F(IntroLayerTest, OpensOnTheFirstPageWithTheLeftArrowDisabledAndTheMarkerOnTheLeftDot) {
    IntroLayer* help = showHelp(false);
    Sprite* board = help->getBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(help->getChildByTag(IntroLayer::kTagBoard), board);
    EXPECT_EQ(board->getLocalZOrder(), 10);
    EXPECT_TRUE(board->getPosition().equals(Vec2(384, 512)));
    const float bw = board->getContentSize().width, bh = board->getContentSize().height;

    LayerColor* pages = help->getPages();
    EXPECT_EQ(pages->getParent(), board);
    EXPECT_EQ(pages->getLocalZOrder(), 2000);
    EXPECT_TRUE(pages->getContentSize().equals(Size(430, 660)));
    EXPECT_TRUE(pages->getPosition().equals(Vec2((bw - 430) * 0.5f, (bh - 660) * 0.5f)));
    // A page's tag is 100 plus its index. Both pages exist from the start and turning only
    // switches their visibility.
    Node* first = pages->getChildByTag(100);
    Node* second = pages->getChildByTag(101);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(shows(first, "pic_shuoming_1.png"));
    EXPECT_TRUE(shows(second, "pic_shuoming_2.png"));
    EXPECT_TRUE(first->getPosition().equals(Vec2(215, 360)));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());

    EXPECT_FALSE(help->getLeftArrow()->isEnabled());
    EXPECT_TRUE(help->getRightArrow()->isEnabled());
    EXPECT_TRUE(help->getLeftArrow()->getPosition().equals(Vec2(48, bh * 0.5f)));
    EXPECT_TRUE(help->getRightArrow()->getPosition().equals(Vec2(bw - 48, bh * 0.5f)));
    // With the anchor at (1, 1) this is the button's upper right corner: 31 in from the right edge
    // of the board and 11 below its top.
    EXPECT_TRUE(help->getCloseButton()->getPosition().equals(Vec2(bw - 31, bh - 11)));
    EXPECT_TRUE(help->getCloseButton()->getAnchorPoint().equals(Vec2(1, 1)));

    // The two "select" pictures are the fixed dots; the single "normal" one is the marker, which
    // sits 22 left of the middle for page 0 and 22 right of it for page 1.
    EXPECT_EQ(countShowing(board, "pic_game_help_select.png"), 2);
    ASSERT_NE(help->getPageMarker(), nullptr);
    EXPECT_TRUE(shows(help->getPageMarker(), "pic_game_help_normal.png"));
    EXPECT_TRUE(help->getPageMarker()->getPosition().equals(Vec2(bw * 0.5f - 22, 160)));
}

TEST_F(IntroLayerTest, TheArrowsTurnBetweenTheTwoPages) {
    IntroLayer* help = showHelp(false);
    const float bw = help->getBoard()->getContentSize().width;
    tap(help->getRightArrow());
    EXPECT_EQ(help->getPage(), 1);
    EXPECT_FALSE(help->getPages()->getChildByTag(100)->isVisible());
    EXPECT_TRUE(help->getPages()->getChildByTag(101)->isVisible());
    EXPECT_FALSE(help->getRightArrow()->isEnabled());
    EXPECT_TRUE(help->getLeftArrow()->isEnabled());
    EXPECT_TRUE(help->getPageMarker()->getPosition().equals(Vec2(bw * 0.5f + 22, 160)));

    // The arrow is disabled here and a tap would not get this far, so the handler is called
    // directly. It is given no sender and must do without one.
    help->rightTouched(nullptr);  // past the last page: nothing changes
    EXPECT_EQ(help->getPage(), 1);
    tap(help->getLeftArrow());
    EXPECT_EQ(help->getPage(), 0);
    EXPECT_TRUE(help->getPages()->getChildByTag(100)->isVisible());
    help->leftTouched(nullptr);
    EXPECT_EQ(help->getPage(), 0);
    // The taps on the arrows were used up by the help and none reached the layer below.
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(IntroLayerTest, ReviewModeShowsOnlyTheFirstPageWithoutArrowsOrDots) {
    IntroLayer* help = showHelp(true);
    // The second page is not created at all in review mode, which is stricter than being hidden.
    ASSERT_EQ(help->getPages()->getChildrenCount(), 1u);
    EXPECT_TRUE(shows(help->getPages()->getChildByTag(100), "pic_shuoming_1.png"));
    // Both arrows still exist and can be asked for; they are only disabled. The marker, by
    // contrast, is null.
    EXPECT_FALSE(help->getLeftArrow()->isEnabled());
    EXPECT_FALSE(help->getRightArrow()->isEnabled());
    EXPECT_EQ(help->getPageMarker(), nullptr);
    EXPECT_EQ(countShowing(help->getBoard(), "pic_game_help_select.png"), 0);
    EXPECT_EQ(countShowing(help->getBoard(), "pic_game_help_normal.png"), 0);
    tap(help->getRightArrow());
    EXPECT_EQ(help->getPage(), 0);
}

TEST_F(IntroLayerTest, TheBoardFitsTheVisibleWidthOrHeightWhicheverIsTighter) {
    struct Case {
        const char* what;
        float width, height, scale;
    };
    // The scale is the smaller of width / 768 and height / 1024. For 600 by 1600 that is 0.78
    // against 1.56, so the width decides; for 1536 by 1536 it is 2 against 1.5, so the height
    // does.
    const Case cases[] = {
        {"relatively taller than the board: fit to the width", 600, 1600, 600.f / 768.f},
        {"relatively wider than the board: fit to the height", 1536, 1536, 1536.f / 1024.f},
        {"the board's own shape", 768, 1024, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        director()->reset();
        setScreen(c.width, c.height);
        // The layer is only created, not put in a scene, so the scale and position must be settled
        // by createWith itself.
        IntroLayer* help = IntroLayer::createWith(false);
        ASSERT_NE(help, nullptr);
        EXPECT_FLOAT_EQ(help->getBoard()->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(help->getBoard()->getScaleY(), c.scale);
        EXPECT_TRUE(help->getBoard()->getPosition().equals(Vec2(c.width * 0.5f, c.height * 0.5f)));
    }
}

TEST_F(IntroLayerTest, TouchesOutsideTheBoardStopAtTheLayerUntilItCloses) {
    // Taller than the board's shape: the scale is min(768 / 768, 1365 / 1024) = 1. A board 1024
    // high around the middle at 682.5 reaches from 170.5 to 1194.5, which leaves a free band below
    // and above for the taps.
    setScreen(768, 1365);
    IntroLayer* help = showHelp(false);
    Scene* scene = director()->getRunningScene();
    tapWorld(Vec2(10, 10));      // below the board
    tapWorld(Vec2(700, 1350));   // above it
    EXPECT_EQ(touchesBelow, 0);

    tap(help->getCloseButton());
    EXPECT_EQ(scene->getChildByTag(500), nullptr);
    tapWorld(Vec2(10, 10));
    // The same tap was stopped before. That it arrives now also shows that the listener works, so
    // the zero above means something.
    EXPECT_EQ(touchesBelow, 1);
}

}  // namespace
