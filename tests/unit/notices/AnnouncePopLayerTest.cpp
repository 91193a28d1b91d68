// The notice board: its layout, the page dots, dragging and snapping, the
// action button, choosing and closing, and the banners downloaded from a
// local HTTP server.

#include "ui/AnnouncePopLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PictureBytes.h"
#include "PictureFixture.h"
#include "RecordingPageOpener.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "ui/CGMenu.h"
#include "web/CCSpriteWeb.h"
#include "web/WebServiceSettings.h"

namespace {

namespace fs = std::filesystem;
using engine::Size;
using engine::Vec2;
using noticestest::openedPages;
using testsupport::HttpReply;

// Pages lie one panel width apart, so page i is in view when the pages layer stands at -i * W.
constexpr float W = AnnouncePopLayer::kPanelWidth;
constexpr float kDot = 16.f;  // width of the dot pictures
// The board on the 768 x 1024 screen: the panel's bottom-left corner in the
// world, and a height inside the drag band (the 250-point banner, 426 to 676).
const Vec2 kPanelCorner(84, 288);
constexpr float kBandY = 500.f;

// Records which texture each quad of a frame showed and whether it was clipped.
class DrawOrder : public engine::NullRenderer {
public:
    struct Quad {
        const engine::Texture2D* texture;
        // The clip depth at the moment of drawing; 0 means outside every clipping node.
        unsigned stencilDepth;
    };
    std::vector<Quad> quads;
    void beginFrame(const engine::Rect& viewport, const Size& design, const engine::Rect& area) override {
        // Cleared at each frame's start, so after a frame the list holds that frame alone, in
        // drawing order.
        quads.clear();
        NullRenderer::beginFrame(viewport, design, area);
    }
    void drawQuad(const engine::Texture2D* texture, const engine::V2F_C4B_T2F_Quad& quad,
                  const engine::AffineTransform& toWorld, const engine::BlendFunc& blend) override {
        quads.push_back({texture, getStencilDepth()});
        NullRenderer::drawQuad(texture, quad, toWorld, blend);
    }
};

class AnnouncePopLayerTest : public webpicstest::PictureFixture {
protected:
    void SetUp() override {
        // The base class comes first because the local server's address is needed below. The list
        // of opened pages outlives a test and is emptied here, or links from an earlier test would
        // be counted.
        PictureFixture::SetUp();
        openedPages().clear();
        ASSERT_TRUE(WebServiceSettings::setApiBaseUrl(server.url("")));
        // The picture's 300 x 100 differs from the placeholder's 600 x 250 in size and shape, so a
        // test can tell from the texture which one is showing.
        server.route("/attachment", HttpReply{200, {}, webpicstest::pngBytes(300, 100)});
    }
    void TearDown() override {
        PictureFixture::TearDown();
        // The base address is a static setting; left in place, it would point later tests at this
        // test's server.
        WebServiceSettings::reset();
    }

    // Builds one notice per button text, numbered from 1, with the number in its title, text,
    // banner id and link. An empty string stands for a notice without a button.
    static engine::Vector<NoticeData*> notices(const std::vector<std::string>& buttons) {
        engine::Vector<NoticeData*> list;
        int id = 1;
        for (const std::string& button : buttons) {
            // Taken before the call below, because id++ stands among its arguments and the order
            // in which arguments are evaluated is not fixed.
            const std::string n = std::to_string(id);
            list.pushBack(NoticeData::create(id++, "title " + n, "desc " + n, "banner" + n,
                                             "https://example.org/notice/" + n, button));
        }
        return list;
    }

    // The board with those notices, on a running scene that counts the touches reaching it.
    AnnouncePopLayer* show(const std::vector<std::string>& buttons, double ratio = 2.4) {
        // The scene and its listener are made once. A test that shows several boards in a loop
        // reuses them, and has to remove each board before the next.
        if (scene == nullptr) {
            scene = runScene();
            // Registered for the scene itself, so the board, its child, is asked first. The count
            // rises only when the board lets a touch through.
            auto* beneath = engine::EventListenerTouchOneByOne::create();
            beneath->onTouchBegan = [this](engine::Touch*, engine::Event*) {
                ++touchesBeneath;
                return true;
            };
            director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(beneath, scene);
        }
        AnnouncePopLayer* board = AnnouncePopLayer::createWith(notices(buttons), ratio);
        EXPECT_NE(board, nullptr);
        // The highest int as z-order puts the board above whatever else the scene holds.
        scene->addChild(board, 2147483647);
        return board;
    }

    // Each page is a menu of its own in the pages layer, with the banner as its first child. Null
    // means a child was not of the expected type; i must be below the number of pages.
    static engine::MenuItemSprite* banner(AnnouncePopLayer* board, std::size_t i) {
        auto* menu = dynamic_cast<CGMenu*>(board->getPagesLayer()->getChildren().at(i));
        return menu ? dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().at(0)) : nullptr;
    }
    // Finds the page dots by their height of 118 in the panel, leaving out the current-page dot,
    // which stands at the same height. The result follows the panel's child order, which the tests
    // expect to run from left to right.
    static std::vector<float> dotXs(AnnouncePopLayer* board) {
        std::vector<float> xs;
        for (engine::Node* child : board->getPanel()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->getPositionY() == 118.f && sprite != board->getCurrentDot()) {
                xs.push_back(sprite->getPositionX());
            }
        }
        return xs;
    }
    // One press, one move and one release at the same height, starting in the middle of the
    // screen. A negative dx pulls the next page in.
    void drag(float dx, float y = kBandY) {
        touchDown(384, y);
        touchMove(384 + dx, y);
        touchUp(384 + dx, y);
    }
    // The button and its label are hidden separately, so both have to be visible.
    static bool actionShown(AnnouncePopLayer* board) {
        return board->getActionButton()->isVisible() && board->getActionLabel()->isVisible();
    }

    // Null until show() makes it, or until a test that builds its own board sets it.
    engine::Scene* scene = nullptr;
    int touchesBeneath = 0;
};

TEST_F(AnnouncePopLayerTest, TheBoardIsLaidOutAroundAPanelInTheMiddleOfTheScreen) {
    AnnouncePopLayer* board = show({"立即购买", "", "看看"});
    EXPECT_EQ(board->getNotices().size(), 3u);
    EXPECT_EQ(board->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(board->getPageWidth(), W);

    // The veil is the first child, beneath the panel. Its picture is 16 points square and is
    // stretched to cover the whole 768 x 1024 screen.
    auto* veil = dynamic_cast<engine::Sprite*>(board->getChildren().at(0));
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getPosition(), Vec2(384, 512));
    EXPECT_FLOAT_EQ(veil->getScaleX(), 768.f / 16.f);
    EXPECT_FLOAT_EQ(veil->getScaleY(), 1024.f / 16.f);

    engine::Node* panel = board->getPanel();
    EXPECT_EQ(panel->getContentSize(), Size(600, 448));
    // A panel of 600 x 448 centred at (384, 512) has its corner at (384 - 300, 512 - 224). The
    // touch positions in the other tests are built on this corner.
    EXPECT_EQ(panel->getBoundingBox().origin, kPanelCorner);

    engine::Label* title = nullptr;
    engine::Menu* menu = nullptr;
    // The title and the menu are looked up by type among the panel's children.
    for (engine::Node* child : panel->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) title = label;
        if (auto* m = dynamic_cast<engine::Menu*>(child)) menu = m;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "通知");
    EXPECT_EQ(title->getPosition(), Vec2(300, 415));
    EXPECT_EQ(title->getContentSize(), Size(600, 44));
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 28.f);
    EXPECT_EQ(title->getColor(), engine::Color3B(59, 59, 59));
    ASSERT_NE(menu, nullptr);
    // Two items: the close button, and the action button whose parent is checked further down.
    ASSERT_EQ(menu->getChildrenCount(), 2u);
    EXPECT_EQ(menu->getChildren().at(0)->getPosition(), Vec2(567, 415));  // close

    engine::ClippingNode* clip = board->getBannerClip();
    EXPECT_EQ(clip->getLocalZOrder(), 60);
    EXPECT_EQ(clip->getContentSize(), Size(600, 448));
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.f);
    EXPECT_EQ(clip->getStencil()->getBoundingBox().size, Size(600, 448));
    EXPECT_EQ(board->getPagesLayer()->getParent(), clip);

    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::MenuItemSprite* item = banner(board, i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), static_cast<int>(i));
        // Banner centres lie at 300, 900 and 1500. With the anchor at the top middle, a banner
        // hangs down from 388, which is 60 below the panel's top, whatever its height.
        EXPECT_EQ(item->getPosition(), Vec2((static_cast<float>(i) + 0.5f) * W, 388));
        EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 1.f));
        // The panel width divided by the aspect ratio: 600 / 2.4 = 250.
        EXPECT_EQ(item->getContentSize(), Size(600, 250));
        auto* menuOfItem = dynamic_cast<CGMenu*>(item->getParent());
        EXPECT_EQ(menuOfItem->getVisibleRect(), panel->getBoundingBox());
        auto* picture = dynamic_cast<CCSpriteWeb*>(item->getNormalImage());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getUrl(), server.url("/attachment?id=banner" + std::to_string(i + 1)));
        EXPECT_TRUE(picture->isResize());
    }
    EXPECT_FLOAT_EQ(board->getDragBandHeight(), 250.f);
    // The band is the banner as drawn: from the panel's top less 60, 250 down.
    EXPECT_FLOAT_EQ(board->getDragBandBottom(), 512.f + 224.f - 60.f - 250.f);

    // Unlike the banners, whose tags are their page numbers, the button has the fixed tag -1.
    // Choosing with it opens the notice of the page in view.
    EXPECT_EQ(board->getActionButton()->getTag(), -1);
    EXPECT_EQ(board->getActionButton()->getPosition(), Vec2(300, 60));
    EXPECT_EQ(board->getActionButton()->getContentSize(), Size(150, 50));
    EXPECT_EQ(board->getActionButton()->getParent(), menu);
    EXPECT_TRUE(actionShown(board));
    EXPECT_EQ(board->getActionLabel()->getString(), "立即购买");
    EXPECT_EQ(board->getActionLabel()->getPosition(), Vec2(75, 25));
}

TEST_F(AnnouncePopLayerTest, OneDotPerNoticeCentredUnderTheBanners) {
    struct Case {
        std::size_t notices;
        std::vector<float> dots;
        float current;
    };
    // Dots stand two dot widths apart, centred on 300: three of them at 268, 300 and 332. The
    // first is at 300 - (n - 1) * 16, so with no notices the current dot rests at 316.
    const std::vector<Case> cases = {
        {0, {}, 300 + kDot},
        {1, {300}, 300},
        {3, {300 - 2 * kDot, 300, 300 + 2 * kDot}, 300 - 2 * kDot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notices);
        AnnouncePopLayer* board = show(std::vector<std::string>(c.notices, "go"));
        EXPECT_EQ(dotXs(board), c.dots);
        ASSERT_NE(board->getCurrentDot(), nullptr);
        EXPECT_EQ(board->getCurrentDot()->getPosition(), Vec2(c.current, 118));
        EXPECT_EQ(board->getPagesLayer()->getChildrenCount(), c.notices);
        board->removeFromParent();
    }
}

TEST_F(AnnouncePopLayerTest, ADragOfMoreThanHalfAPageTurnsOnePage) {
    struct Case {
        const char* what;
        float dx;
        int page;
    };
    // The page nearest to where the finger leaves the layer wins, held within the first and last
    // page: 1.6 pages rounds to page 2, 0.4 back to 0, and 5 stops at 2.
    const std::vector<Case> cases = {
        {"left by 0.6 of a page", -0.6f * W, 1},
        {"left by 0.4 of a page snaps back", -0.4f * W, 0},
        {"right from the first page snaps back", 0.6f * W, 0},
        {"left by 1.6 pages", -1.6f * W, 2},
        {"far past the last page stops there", -5.f * W, 2},
    };
    const std::vector<std::string> buttons = {"buy", "", "look"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnnouncePopLayer* board = show(buttons);
        touchDown(384, kBandY);
        touchMove(384 + c.dx, kBandY);
        // Checked before the release, because the release snaps the layer to a whole page.
        EXPECT_FLOAT_EQ(board->getPagesLayer()->getPositionX(), c.dx);  // follows the finger
        touchUp(384 + c.dx, kBandY);
        EXPECT_EQ(board->getCurrentPage(), c.page);
        EXPECT_FLOAT_EQ(board->getPagesLayer()->getPositionX(), -static_cast<float>(c.page) * W);
        // The current dot moves two dot widths per page: 268, 300 and 332 for pages 0, 1 and 2.
        EXPECT_EQ(board->getCurrentDot()->getPosition(),
                  Vec2(300 + static_cast<float>(2 * c.page - 2) * kDot, 118));
        // The middle notice has no button text, so the button must vanish on page 1 and come back
        // with the right text on page 2.
        EXPECT_EQ(actionShown(board), !buttons[static_cast<std::size_t>(c.page)].empty());
        if (actionShown(board)) {
            EXPECT_EQ(board->getActionLabel()->getString(), buttons[static_cast<std::size_t>(c.page)]);
        }
        EXPECT_TRUE(openedPages().empty());  // a drag presses no banner
        board->removeFromParent();
    }
}

TEST_F(AnnouncePopLayerTest, OnlyTouchesInTheDragBandMoveThePagesButEveryReleaseSnaps) {
    AnnouncePopLayer* board = show({"a", "b"});
    // One point outside either edge: 425 and 677 for a band from 426 to 676.
    const float below = board->getDragBandBottom() - 1;
    const float above = board->getDragBandBottom() + board->getDragBandHeight() + 1;
    for (float y : {below, above}) {
        touchDown(384, y);
        touchMove(100, y);
        EXPECT_FLOAT_EQ(board->getPagesLayer()->getPositionX(), 0.f) << y;
        touchUp(100, y);
    }
    // Left between pages (as by an earlier drag), the next release anywhere snaps.
    board->getPagesLayer()->setPositionX(-0.6f * W);
    // This point is outside the panel, whose corner is at (84, 288), so nothing is dragged or
    // pressed. The release alone moves the layer from -360 to the nearest page, at -600.
    tap(20, 20);
    EXPECT_EQ(board->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(board->getPagesLayer()->getPositionX(), -W);
    EXPECT_EQ(board->getActionLabel()->getString(), "b");
}

// The band covers the banner as it is drawn: its show size when a ratio is
// given, the placeholder's size without, and never more than the panel shows.
TEST_F(AnnouncePopLayerTest, TheDragBandIsTheBannerAsDrawn) {
    struct Case {
        double ratio;
        float bottom, top;  // world heights of the drawn banner
    };
    const float top = 512.f + 224.f - 60.f;
    // The height is 600 / ratio: 250, then 300. Ratio 0 takes the placeholder's 250, and ratio 1
    // would reach 600 down to 76, so the band ends at the panel's bottom, 288.
    for (const Case& c : {Case{2.4, top - 250.f, top}, Case{2.0, top - 300.f, top}, Case{0.0, top - 250.f, top},
                          Case{1.0, 288.f, top}}) {
        SCOPED_TRACE(c.ratio);
        AnnouncePopLayer* board = show({"a", "b"}, c.ratio);
        const engine::Rect drawn = banner(board, 0)->getBoundingBox();
        // Only the top edge is compared with the drawn box, since at ratio 1 the banner itself
        // goes on below the panel.
        EXPECT_FLOAT_EQ(kPanelCorner.y + drawn.getMaxY(), c.top);
        EXPECT_FLOAT_EQ(board->getDragBandBottom(), c.bottom);
        EXPECT_FLOAT_EQ(board->getDragBandBottom() + board->getDragBandHeight(), c.top);
        // Five points inside each edge. The second drag returns to page 0, so that every height
        // starts from the same page.
        for (float y : {c.top - 5.f, c.bottom + 5.f}) {
            drag(-0.6f * W, y);
            EXPECT_EQ(board->getCurrentPage(), 1) << "a drag across the banner at " << y;
            drag(0.6f * W, y);
            EXPECT_EQ(board->getCurrentPage(), 0) << y;
        }
        // Five points outside each edge, where the same drag must leave the page alone.
        for (float y : {c.top + 5.f, c.bottom - 5.f}) {
            drag(-0.6f * W, y);
            EXPECT_EQ(board->getCurrentPage(), 0) << "a drag beside the banner at " << y;
        }
        board->removeFromParent();
    }
}

// A 2:1 banner reaches below the dots (300 points down from 388, to 88): the
// dots are drawn after it and outside its clip.
TEST_F(AnnouncePopLayerTest, ThePageDotsAreDrawnOverATallBanner) {
    DrawOrder renderer;
    director->setRenderer(&renderer);
    // The downloads are not waited for, so the banners still show the placeholder, the texture
    // searched for below.
    show({"a", "b", "c"}, 2.0);
    director->mainLoop(0.0);
    // The renderer is a local object, so the director must let go of it before the test returns.
    director->setRenderer(nullptr);
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    // The cache hands out the texture it already holds for a name, so these pointers can be
    // compared with the recorded ones.
    const engine::Texture2D* banner = textures->addImage("pic_tongzhi_moren.png");
    const engine::Texture2D* dot = textures->addImage("pic_tongzhi_dian2.png");
    const engine::Texture2D* currentDot = textures->addImage("pic_tongzhi_dian1.png");
    std::size_t lastBanner = 0, dots = 0;
    for (std::size_t i = 0; i < renderer.quads.size(); ++i)
        if (renderer.quads[i].texture == banner) lastBanner = i;
    // The index starts at 0, so a higher value proves that a banner was drawn. Without this check
    // the comparisons below could pass with no banner at all.
    ASSERT_GT(lastBanner, 0u);
    for (std::size_t i = 0; i < renderer.quads.size(); ++i) {
        const DrawOrder::Quad& q = renderer.quads[i];
        if (q.texture != dot && q.texture != currentDot) continue;
        ++dots;
        // A higher index means drawn later, and so on top.
        EXPECT_GT(i, lastBanner) << "a dot drawn under the banners";
        EXPECT_EQ(q.stencilDepth, 0u) << "a dot inside the banners' clip";
    }
    // Guards against the loop passing because it found no dots.
    EXPECT_EQ(dots, 4u) << "three page dots and the current one";
}

TEST_F(AnnouncePopLayerTest, AnEmptyBoardShowsNoBannerAndNoButton) {
    AnnouncePopLayer* board = show({});
    EXPECT_EQ(board->getPagesLayer()->getChildrenCount(), 0u);
    EXPECT_FALSE(board->getActionButton()->isVisible());
    // With no pages to turn to, the release brings the layer back to 0 and the current dot keeps
    // its resting place at 316.
    drag(-0.6f * W);
    EXPECT_EQ(board->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(board->getPagesLayer()->getPositionX(), 0.f);
    EXPECT_EQ(board->getCurrentDot()->getPosition(), Vec2(300 + kDot, 118));
}

TEST_F(AnnouncePopLayerTest, TouchingABannerOrTheButtonOpensTheNoticesLink) {
    AnnouncePopLayer* board = show({"buy", "", "look"});
    engine::LogCapture log;
    tap(384, kBandY);  // banner 1
    const Vec2 button = kPanelCorner + Vec2(300, 60);
    // The button's position is given in the panel, while a tap takes world coordinates, hence the
    // added corner.
    tap(button.x, button.y);
    EXPECT_EQ(openedPages(), (std::vector<std::string>{"https://example.org/notice/1", "https://example.org/notice/1"}));
    // Each choice writes one line, so the banner and the button both went through selNotice().
    EXPECT_EQ(log.lines(), (std::vector<std::string>(2, "AnnouncePopLayer::selNotice(Ref *pSender)")));

    drag(-0.6f * W);  // page 2: no button
    // The hidden button must not react. The single new link for notice 2 comes from the banner tap
    // that follows.
    tap(button.x, button.y);
    tap(384, kBandY);
    drag(-0.6f * W);  // page 3
    tap(button.x, button.y);
    EXPECT_EQ(openedPages(), (std::vector<std::string>{"https://example.org/notice/1", "https://example.org/notice/1",
                                                       "https://example.org/notice/2", "https://example.org/notice/3"}));
    EXPECT_EQ(board->getParent(), scene);  // choosing leaves the board open

    // A sender whose tag names no notice opens nothing.
    engine::Node* stranger = engine::Node::create();
    // Tags count from 0, so with three notices 3 is the first one past the end.
    stranger->setTag(3);
    board->selNotice(stranger);
    board->selNotice(nullptr);
    EXPECT_EQ(openedPages().size(), 4u);
}

TEST_F(AnnouncePopLayerTest, TheBoardTakesEveryTouchUntilItIsClosed) {
    AnnouncePopLayer* board = show({"a"});
    // One tap beside the panel and one on the banner: the board has to hold back both.
    tap(10, 10);
    tap(384, kBandY);
    EXPECT_EQ(touchesBeneath, 0);
    const Vec2 close = kPanelCorner + Vec2(567, 415);
    // Closing takes the board out of the scene, which may drop the last reference to it. The extra
    // one keeps it alive until its parent has been read.
    board->retain();
    tap(close.x, close.y);
    EXPECT_EQ(board->getParent(), nullptr);
    board->release();
    director->mainLoop(0);
    tap(10, 10);
    // Only the last tap arrives. The tap that closed the board was still taken by it.
    EXPECT_EQ(touchesBeneath, 1);
}

TEST_F(AnnouncePopLayerTest, BannersAppearAtTheShowSizeOfTheAspectRatioDownloadedOrCached) {
    struct Case {
        double ratio;
        Size item;   // the banner's touch area
        Size shown;  // the web sprite's content once downloaded
        Size drawn;  // the size the banner is drawn at, downloaded or cached
    };
    // With a ratio of 3 the item and the picture are both 600 x 200. Without a ratio the item
    // keeps the placeholder's 600 x 250, while the downloaded picture appears at its own 300 x
    // 100.
    for (const Case& c : {Case{3.0, Size(600, 200), Size(600, 200), Size(600, 200)},
                          Case{0.0, Size(600, 250), Size(300, 100), Size(300, 100)}}) {
        SCOPED_TRACE(c.ratio);
        AnnouncePopLayer* board = show({"a"}, c.ratio);
        engine::MenuItemSprite* item = banner(board, 0);
        auto* normal = dynamic_cast<CCSpriteWeb*>(item->getNormalImage());
        auto* pressed = dynamic_cast<CCSpriteWeb*>(item->getSelectedImage());
        EXPECT_EQ(item->getContentSize(), c.item);
        // These checks must come before settle(), which lets the download finish and the texture
        // change.
        EXPECT_EQ(normal->getTexture()->getContentSize(), Size(600, 250));  // the placeholder meanwhile
        EXPECT_TRUE(webpicstest::drawnAt(normal, c.item));
        ASSERT_TRUE(settle());
        for (CCSpriteWeb* picture : {normal, pressed}) {
            EXPECT_EQ(picture->getTexture()->getContentSize(), Size(300, 100));
            EXPECT_EQ(picture->getContentSize(), c.shown);
            EXPECT_TRUE(webpicstest::drawnAt(picture, c.drawn));
        }
        // Worked out while the board is still in the scene, because the address is read from a
        // sprite that goes with it.
        const std::string cached = writablePath(CCSpriteWeb::fileTagFor(normal->getUrl()) + ".png");
        board->removeFromParent();

        // The next board finds the banner in the cache and shows it at once.
        board = show({"a"}, c.ratio);
        // No settle() here: the downloaded texture must be there as soon as the board is built, in
        // both states of the banner.
        for (engine::Node* picture : {banner(board, 0)->getNormalImage(), banner(board, 0)->getSelectedImage()}) {
            EXPECT_EQ(dynamic_cast<engine::Sprite*>(picture)->getTexture()->getContentSize(), Size(300, 100));
            EXPECT_TRUE(webpicstest::drawnAt(picture, c.drawn));
        }
        board->removeFromParent();
        fs::remove(cached);  // the next case downloads again
    }
    // One download per case: the normal and pressed pictures share it, and the second board of
    // each case asks the server for nothing.
    EXPECT_EQ(server.requestCount("/attachment"), 2);
}

TEST_F(AnnouncePopLayerTest, TheBannerIdIsPercentEncodedInThePictureAddress) {
    // Letters, digits and these four marks may stand in an address as they are, so they pass
    // unchanged.
    EXPECT_EQ(AnnouncePopLayer::bannerAddress("Ab9-._~"), server.url("/attachment?id=Ab9-._~"));
    // Encoding works byte by byte on UTF-8, so é becomes two codes, C3 and A9. A space becomes
    // %20, not a plus sign.
    EXPECT_EQ(AnnouncePopLayer::bannerAddress("a b/c&d=é#"), server.url("/attachment?id=a%20b%2Fc%26d%3D%C3%A9%23"));
    engine::Vector<NoticeData*> list;
    list.pushBack(NoticeData::create(1, "", "", "../x?y=1", "", ""));
    // The scene is set directly because show() makes its own banner ids, and this test needs an
    // unusual one.
    scene = runScene();
    scene->addChild(AnnouncePopLayer::createWith(list, 0));
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.requestCount("/attachment"), 1);  // both states of the banner share one download
    // The slash, question mark and equals sign arrive encoded, so the whole id stays one query
    // value and can't alter the path or add a parameter.
    EXPECT_EQ(server.requests().at(0).target, "/attachment?id=..%2Fx%3Fy%3D1");
}

}  // namespace
