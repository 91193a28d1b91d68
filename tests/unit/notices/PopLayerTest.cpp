// The general pop layer: it takes every touch until it is closed, and its
// board is sized and centred on the visible area.

#include "ui/PopLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PictureBytes.h"
#include "PictureFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Size;
using engine::Vec2;

class PopLayerTest : public webpicstest::PictureFixture {
protected:
    // A board picture as large as the popup's picture rectangle.
    std::string boardPicture() {
        // The file is written before its path is returned, since PopLayer::create() is given only
        // the path. At 519 x 716 it matches the preferred size that the board test expects.
        writeFile("board.png", webpicstest::pngBytes(519, 716));
        return writablePath("board.png");
    }
};

TEST_F(PopLayerTest, ThePopupTakesEveryTouchUntilItIsClosed) {
    engine::Scene* scene = runScene();
    int touchesBeneath = 0;
    auto* beneath = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so the counter rises once for each touch that gets past the
    // popup. The listener hangs on the scene, the popup's parent, and so stands behind the popup
    // in the scene graph order.
    beneath->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touchesBeneath;
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(beneath, scene);

    PopLayer* popup = PopLayer::create(boardPicture().c_str());
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    EXPECT_EQ(popup->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(popup->getOpacity(), 128);
    EXPECT_EQ(popup->getContentSize(), Size(768, 1024));

    // The placeholders change nothing.
    popup->setTitle("title", 30);
    popup->setContentText("text", 20, 50, 100);
    popup->addButton("a.png", "b.png", "ok", 1);
    popup->setCallbackFunc(nullptr, nullptr);
    // The single child is the board: the title, the text and the button have added no node.
    EXPECT_EQ(popup->getChildrenCount(), 1u);

    // The points lie near the lower left corner, in the middle and near the upper right corner.
    // Each touch is dragged 40 points to the right, the last one from 760 to 800 and so past the
    // popup's width of 768; a drag must not slip through either.
    for (const Vec2& at : {Vec2(10, 10), Vec2(384, 512), Vec2(760, 1000)}) {
        touchDown(at.x, at.y);
        touchMove(at.x + 40, at.y);
        touchUp(at.x + 40, at.y);
    }
    EXPECT_EQ(touchesBeneath, 0);

    // Closing needs no sender. It takes the popup out of the scene, and the tap that follows
    // raises the count from 0 to 1, so the popup's hold on touches ends with it.
    popup->menuCloseCallback(nullptr);
    EXPECT_EQ(popup->getParent(), nullptr) ;
    tap(10, 10);
    EXPECT_EQ(touchesBeneath, 1);
}

TEST_F(PopLayerTest, TheBoardShrinksWithTheVisibleHeightAndStaysCentred) {
    struct Case {
        const char* what;
        Size frame;
        Size design;
        float scale;
        Vec2 position;
    };
    // Here tall is 1365.33. The larger of the two frame ratios sets the zoom: for the phone 1920 /
    // 1365.33 = 1.40625 beats 1080 / 1024, so 1080 / 1.40625 = 768 points of width are visible and
    // (1024 - 768) / 2 = 128 are cut off on each side. For the wide frame the zoom is 1536 / 768 =
    // 2, which leaves 1024 / 2 = 512 points of height, half the design's 1024: scale 0.5. The
    // phone's greater height does not enlarge the board beyond 1.
    const float tall = 1024.f * 4.f / 3.f;
    const std::vector<Case> cases = {
        {"a frame of the design's shape", Size(768, 1024), Size(768, 1024), 1.f, Vec2(384, 512)},
        {"a wide frame crops the top and bottom", Size(1536, 1024), Size(768, 1024), 0.5f, Vec2(384, 512)},
        // The phone's screen model: visible 768 x 1365.33 from the origin (128, 0).
        {"a phone's visible area starts 128 points in", Size(1080, 1920), Size(1024, tall), 1.f,
         Vec2(128 + 384, tall / 2)},
    };
    const std::string picture = boardPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen must be set before create(): the board's scale and position are read straight
        // afterwards, without the popup ever joining a scene.
        setScreen(c.frame.width, c.frame.height, c.design.width, c.design.height);
        PopLayer* popup = PopLayer::create(picture.c_str());
        ASSERT_NE(popup, nullptr);
        engine::Scale9Sprite* board = popup->getSprite();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getParent(), popup);
        // From here on the sizes and insets are the same in every case; only the scale and the
        // position follow the screen. The original size is 80 points lower than the 716 of the
        // preferred size.
        EXPECT_EQ(board->getPreferredSize(), Size(519, 716));
        EXPECT_EQ(board->getOriginalSize(), Size(519, 636));
        EXPECT_FLOAT_EQ(board->getScale(), c.scale);
        EXPECT_EQ(board->getPosition(), c.position);
        EXPECT_FLOAT_EQ(board->getInsetLeft(), 259.f);
        EXPECT_FLOAT_EQ(board->getInsetTop(), 556.f);
    }
}

}  // namespace
