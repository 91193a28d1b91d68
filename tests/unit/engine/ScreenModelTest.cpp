#include "engine/platform/GLView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"

namespace {

using namespace engine;
using enginetest::EngineFixture;

class ScreenModelTest : public EngineFixture {};

// The start-up's portrait model: a 768 x 1024 design stretched along the
// screen's longer side by the ratio of the two scale factors, no border.
void applyPortraitModel(GLView* v, float fw, float fh) {
    v->setFrameSize(fw, fh);
    const float sx = fw / 768.f, sy = fh / 1024.f;
    const float scale = sx > sy ? sx / sy : sy / sx;
    v->setDesignResolutionSize(768.f * scale, 1024.f * scale, ResolutionPolicy::NO_BORDER);
}

TEST_F(ScreenModelTest, TheStartUpExamplesComeOutExactly) {
    struct Case {
        const char* name;
        float fw, fh;
        Size design, visible;
        Vec2 origin;
    };
    const Case cases[] = {
        {"768 x 1024", 768, 1024, {768, 1024}, {768, 1024}, {0, 0}},
        {"1080 x 1920", 1080, 1920, {1024, 1365.333f}, {768, 1365.333f}, {128, 0}},
        {"2048 x 1536 landscape", 2048, 1536, {1365.333f, 1820.444f}, {1365.333f, 1024}, {0, 398.222f}},
        {"1536 x 2048, same shape", 1536, 2048, {768, 1024}, {768, 1024}, {0, 0}},
    };
    for (const Case& c : cases) {
        applyPortraitModel(view, c.fw, c.fh);
        EXPECT_TRUE(director->getWinSize().equals(c.design, 1e-2f)) << c.name;
        EXPECT_TRUE(director->getVisibleSize().equals(c.visible, 1e-2f))
            << c.name << ": " << director->getVisibleSize().width << " x " << director->getVisibleSize().height;
        EXPECT_TRUE(director->getVisibleOrigin().equals(c.origin, 1e-2f))
            << c.name << ": " << director->getVisibleOrigin().x << ", " << director->getVisibleOrigin().y;
        // Never smaller than 768 x 1024.
        EXPECT_GE(director->getVisibleSize().width, 768.f - 1e-3f);
        EXPECT_GE(director->getVisibleSize().height, 1024.f - 1e-3f);
        // The visible rectangle fills the frame: its corners are the frame's.
        const Vec2 topLeft = director->convertToGL(Vec2(0, 0));
        const Vec2 bottomRight = director->convertToGL(Vec2(c.fw, c.fh));
        EXPECT_TRUE(topLeft.equals(Vec2(c.origin.x, c.origin.y + c.visible.height), 1e-2f)) << c.name;
        EXPECT_TRUE(bottomRight.equals(Vec2(c.origin.x + c.visible.width, c.origin.y), 1e-2f)) << c.name;
        EXPECT_TRUE(director->convertToUI(topLeft).equals(Vec2(0, 0), 1e-2f)) << c.name;
    }
}

TEST_F(ScreenModelTest, PoliciesScaleTheDesignOntoTheFrame) {
    view->setFrameSize(1000, 1000);
    view->setDesignResolutionSize(500, 250, ResolutionPolicy::NO_BORDER);
    EXPECT_FLOAT_EQ(view->getScaleX(), 4.f);
    EXPECT_TRUE(view->getViewPortRect().equals(Rect(-500, 0, 2000, 1000)));
    EXPECT_TRUE(view->getVisibleSize().equals(Size(250, 250)));
    EXPECT_TRUE(view->getVisibleOrigin().equals(Vec2(125, 0)));

    view->setDesignResolutionSize(500, 250, ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(view->getScaleY(), 2.f);
    EXPECT_TRUE(view->getViewPortRect().equals(Rect(0, 250, 1000, 500)));
    EXPECT_TRUE(view->getVisibleSize().equals(Size(500, 250)));
    EXPECT_TRUE(view->convertToDesign(Vec2(500, 500)).equals(Vec2(250, 125)));

    view->setDesignResolutionSize(500, 250, ResolutionPolicy::EXACT_FIT);
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 4.f);
    EXPECT_TRUE(view->convertToDesign(Vec2(0, 1000)).equals(Vec2(0, 0)));

    // Without a design resolution the design is the frame.
    GLView* bare = GLView::create("My Game");
    EXPECT_EQ(bare->getViewName(), "My Game");
    EXPECT_EQ(bare->getDesignResolutionSize(), Size(768, 1024));
    bare->setFrameSize(320, 480);
    EXPECT_EQ(bare->getVisibleSize(), Size(320, 480));
    EXPECT_EQ(bare->convertToDesign(Vec2(0, 0)), Vec2(0, 480));
    EXPECT_EQ(bare->getDPI(), 160);
}

}  // namespace
