#include "engine/platform/GLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "EngineFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"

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

// Whether the view keeps its visible area on resize or not: the launch sets
// the design for the frame it has, and that gives the same model.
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
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeping the visible area" : "following the frame");
        view->setKeepVisibleAreaOnResize(keep);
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

// Where the visible area lands in the frame, as a window-pixel rectangle
// (origin top-left, y down) for the touch and corner checks.
struct WindowBox {
    float left, top, right, bottom;
};
WindowBox windowBox(const GLView* v) {
    const Rect box = v->getVisibleFrameRect();
    const float fh = v->getFrameSize().height;
    return {box.getMinX(), fh - box.getMaxY(), box.getMaxX(), fh - box.getMinY()};
}

TEST_F(ScreenModelTest, AKeptVisibleAreaFitsWholeIntoEveryNewFrame) {
    struct Case {
        const char* name;
        float launchW, launchH;  // the frame the design was set for
        Rect visible;            // the visible area that launch gave
        float w, h;              // the resized frame
        Rect box;                // where the visible area lands in it, pixels from the bottom-left
    };
    const Case cases[] = {
        {"768 x 1024 widened to 1365 x 1024 (298.5 rounded)", 768, 1024, {0, 0, 768, 1024}, 1365, 1024,
         {299, 0, 768, 1024}},
        {"768 x 1024 made taller, 768 x 2048", 768, 1024, {0, 0, 768, 1024}, 768, 2048, {0, 512, 768, 1024}},
        {"1080 x 1920 turned landscape", 1080, 1920, {128, 0, 768, 1365.333f}, 1920, 1080, {656, 0, 607.5f, 1080}},
        {"1080 x 1920 made taller, 1080 x 2400", 1080, 1920, {128, 0, 768, 1365.333f}, 1080, 2400,
         {0, 240, 1080, 1920}},
        {"1080 x 1920 halved", 1080, 1920, {128, 0, 768, 1365.333f}, 540, 960, {0, 0, 540, 960}},
    };
    view->setKeepVisibleAreaOnResize(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applyPortraitModel(view, c.launchW, c.launchH);
        const Size design = director->getWinSize();
        ASSERT_TRUE(view->getVisibleRect().equals(c.visible, 1e-2f));

        view->setFrameSize(c.w, c.h);
        EXPECT_TRUE(view->getVisibleRect().equals(c.visible, 1e-2f))
            << view->getVisibleOrigin().x << ", " << view->getVisibleOrigin().y << " " << view->getVisibleSize().width
            << " x " << view->getVisibleSize().height;
        EXPECT_EQ(director->getWinSize(), design);
        const Rect box = view->getVisibleFrameRect();
        EXPECT_TRUE(box.equals(c.box, 1e-2f)) << box.origin.x << ", " << box.origin.y << " " << box.size.width
                                              << " x " << box.size.height;
        EXPECT_FLOAT_EQ(view->getScaleX(), c.box.size.width / c.visible.size.width);
        EXPECT_EQ(view->getScaleX(), view->getScaleY());
        // The box's corners in the window are the visible area's corners.
        const WindowBox w = windowBox(view);
        const Vec2 topLeft = director->convertToGL(Vec2(w.left, w.top));
        const Vec2 bottomRight = director->convertToGL(Vec2(w.right, w.bottom));
        EXPECT_TRUE(topLeft.equals(Vec2(c.visible.getMinX(), c.visible.getMaxY()), 1e-2f));
        EXPECT_TRUE(bottomRight.equals(Vec2(c.visible.getMaxX(), c.visible.getMinY()), 1e-2f));
        EXPECT_TRUE(director->convertToUI(bottomRight).equals(Vec2(w.right, w.bottom), 1e-2f));
    }
}

TEST_F(ScreenModelTest, AKeptVisibleAreaIsTakenWhenTheDesignIsSetOrTheModeTurnedOn) {
    // Turned on after the launch's design: the area of that moment.
    view->setKeepVisibleAreaOnResize(true);
    view->setFrameSize(1536, 1024);
    EXPECT_TRUE(view->getVisibleRect().equals(Rect(0, 0, 768, 1024)));
    EXPECT_TRUE(view->getVisibleFrameRect().equals(Rect(384, 0, 768, 1024)));
    view->setKeepVisibleAreaOnResize(true);
    EXPECT_TRUE(view->getVisibleRect().equals(Rect(0, 0, 768, 1024))) << "turning it on again takes nothing anew";

    // A minimised window: an empty frame, then the same frame again.
    view->setFrameSize(0, 0);
    EXPECT_TRUE(view->getVisibleRect().equals(Rect(0, 0, 768, 1024)));
    EXPECT_EQ(view->getVisibleFrameRect().size, Size::ZERO);
    view->setFrameSize(1536, 1024);
    EXPECT_TRUE(view->getVisibleFrameRect().equals(Rect(384, 0, 768, 1024)));

    // The design set again: the policy's area for the frame of that moment.
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::NO_BORDER);
    EXPECT_TRUE(view->getVisibleRect().equals(Rect(0, 256, 768, 512)));
    EXPECT_TRUE(view->getVisibleFrameRect().equals(Rect(0, 0, 1536, 1024)));
    view->setFrameSize(768, 1024);
    EXPECT_TRUE(view->getVisibleRect().equals(Rect(0, 256, 768, 512)));
    EXPECT_TRUE(view->getVisibleFrameRect().equals(Rect(0, 256, 768, 512)));

    // Turned off: the model of a view that never kept anything.
    view->setKeepVisibleAreaOnResize(false);
    GLView* plain = GLView::createWithFrameSize("plain", Size(768, 1024));
    plain->setDesignResolutionSize(768, 1024, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(view->getVisibleRect(), plain->getVisibleRect());
    EXPECT_EQ(view->getViewPortRect(), plain->getViewPortRect());
    EXPECT_EQ(view->getScaleX(), plain->getScaleX());

    // A design set while the frame is still empty is kept from the first frame.
    GLView* late = GLView::createWithFrameSize("late", Size(0, 0));
    late->setKeepVisibleAreaOnResize(true);
    late->setDesignResolutionSize(1024, 1365.333f, ResolutionPolicy::NO_BORDER);
    late->setFrameSize(1080, 1920);
    late->setFrameSize(1920, 1080);
    EXPECT_TRUE(late->getVisibleRect().equals(Rect(128, 0, 768, 1365.333f), 1e-2f));
}

// The desktop lays its scenes out on a stand-in while the window opens; the
// window's view then shows what the stand-in would after a resize to the
// window's frame (same size, a HiDPI double, another shape, not yet shown).
TEST_F(ScreenModelTest, AViewTakingAStandInsModelShowsWhatTheStandInWouldResized) {
    struct Model {
        const char* name;
        bool designSet;
        ResolutionPolicy policy;
        bool keep;
    };
    const Model models[] = {
        {"portrait launch, kept", true, ResolutionPolicy::NO_BORDER, true},
        {"portrait launch, not kept", true, ResolutionPolicy::NO_BORDER, false},
        {"show all, kept", true, ResolutionPolicy::SHOW_ALL, true},
        {"exact fit, kept", true, ResolutionPolicy::EXACT_FIT, true},
        {"no design yet", false, ResolutionPolicy::EXACT_FIT, true},
    };
    const Size frames[] = {{768, 1024}, {1536, 2048}, {1024, 1024}, {0, 0}};
    for (const Model& m : models) {
        for (const Size& frame : frames) {
            SCOPED_TRACE(std::string(m.name) + ", window " + std::to_string(frame.width) + " x " +
                         std::to_string(frame.height));
            GLView* standIn = GLView::createWithFrameSize("stand-in", Size(768, 1024));
            standIn->setKeepVisibleAreaOnResize(m.keep);
            if (m.designSet) applyPortraitModel(standIn, 768, 1024);
            if (m.designSet && m.policy != ResolutionPolicy::NO_BORDER)
                standIn->setDesignResolutionSize(600, 1000, m.policy);
            GLView* window = GLView::createWithFrameSize("window", frame);
            window->setDPI(320);
            window->takeScreenModelFrom(*standIn);

            standIn->setFrameSize(frame.width, frame.height);
            EXPECT_EQ(window->getFrameSize(), frame);
            EXPECT_EQ(window->getDPI(), 320);
            EXPECT_EQ(window->getDesignResolutionSize(), standIn->getDesignResolutionSize());
            EXPECT_EQ(window->getResolutionPolicy(), standIn->getResolutionPolicy());
            EXPECT_EQ(window->isKeepVisibleAreaOnResize(), m.keep);
            EXPECT_EQ(window->getVisibleRect(), standIn->getVisibleRect());
            EXPECT_EQ(window->getVisibleFrameRect(), standIn->getVisibleFrameRect());
            EXPECT_EQ(window->getViewPortRect(), standIn->getViewPortRect());
            EXPECT_EQ(window->getScaleX(), standIn->getScaleX());
            EXPECT_EQ(window->getScaleY(), standIn->getScaleY());
            // And it goes on as the stand-in would through a later resize.
            window->setFrameSize(1200, 900);
            standIn->setFrameSize(1200, 900);
            EXPECT_EQ(window->getVisibleRect(), standIn->getVisibleRect());
            EXPECT_EQ(window->getVisibleFrameRect(), standIn->getVisibleFrameRect());
        }
    }

    // Worked out: the 768 x 1024 launch kept, in a window twice as dense and
    // in a square one (pillar bars of 128 pixels).
    GLView* standIn = GLView::createWithFrameSize("stand-in", Size(768, 1024));
    standIn->setKeepVisibleAreaOnResize(true);
    applyPortraitModel(standIn, 768, 1024);
    GLView* dense = GLView::createWithFrameSize("dense", Size(1536, 2048));
    dense->takeScreenModelFrom(*standIn);
    EXPECT_TRUE(dense->getVisibleRect().equals(Rect(0, 0, 768, 1024)));
    EXPECT_FLOAT_EQ(dense->getScaleX(), 2.f);
    GLView* square = GLView::createWithFrameSize("square", Size(1024, 1024));
    square->takeScreenModelFrom(*standIn);
    EXPECT_TRUE(square->getVisibleRect().equals(Rect(0, 0, 768, 1024)));
    EXPECT_TRUE(square->getVisibleFrameRect().equals(Rect(128, 0, 768, 1024)));
}

TEST_F(ScreenModelTest, ExactFitHasNoVisibleAreaToKeep) {
    view->setKeepVisibleAreaOnResize(true);
    view->setDesignResolutionSize(500, 250, ResolutionPolicy::EXACT_FIT);
    view->setFrameSize(1000, 1000);
    EXPECT_TRUE(view->getVisibleRect().equals(Rect(0, 0, 500, 250)));
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 4.f);
    EXPECT_TRUE(view->getVisibleFrameRect().equals(Rect(0, 0, 1000, 1000)));
}

// A touch that begins in a bar touches nothing of the scene; one that began
// on the scene is followed into a bar to its end.
TEST_F(ScreenModelTest, TouchesThatBeginInABarAreNotDelivered) {
    runScene();
    std::string got;
    auto note = [&got](const char* phase, Touch* t) {
        char line[64];
        std::snprintf(line, sizeof line, "%s%s %.1f,%.1f", got.empty() ? "" : " ", phase, t->getLocation().x,
                      t->getLocation().y);
        got += line;
    };
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        note("began", t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { note("moved", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { note("ended", t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    view->setKeepVisibleAreaOnResize(true);  // the 768 x 1024 launch

    struct Case {
        const char* name;
        float w, h;  // the resized frame
        float x, y;  // window pixels, y down
        const char* delivered;
    };
    const Case cases[] = {
        {"pillar-box: in the left bar", 1536, 1024, 383.5f, 500, ""},
        {"pillar-box: the right bar's first column", 1536, 1024, 1152, 500, ""},
        {"pillar-box: the scene's top-left pixel", 1536, 1024, 384, 0,
         "began 0.0,1024.0 moved 0.0,1024.0 ended 0.0,1024.0"},
        {"pillar-box: the scene's bottom-right pixel", 1536, 1024, 1151.5f, 1023.5f,
         "began 767.5,0.5 moved 767.5,0.5 ended 767.5,0.5"},
        {"letter-box: in the top bar", 768, 2048, 10, 511.5f, ""},
        {"letter-box: the bottom bar's first row", 768, 2048, 10, 1536, ""},
        {"letter-box: the scene's top row", 768, 2048, 10, 512,
         "began 10.0,1024.0 moved 10.0,1024.0 ended 10.0,1024.0"},
    };
    for (const Case& c : cases) {
        view->setFrameSize(c.w, c.h);
        got.clear();
        view->handleTouchesBegin(3, c.x, c.y);
        view->handleTouchesMove(3, c.x, c.y);
        view->handleTouchesEnd(3, c.x, c.y);
        EXPECT_EQ(got, c.delivered) << c.name;
        EXPECT_EQ(view->getActiveTouchCount(), 0u) << c.name;
    }

    // Dragged from the scene into the left bar, and let go there.
    view->setFrameSize(1536, 1024);
    got.clear();
    view->handleTouchesBegin(4, 400, 500);
    view->handleTouchesMove(4, 100, 500);
    view->handleTouchesEnd(4, 100, 500);
    EXPECT_EQ(got, "began 16.0,524.0 moved -284.0,524.0 ended -284.0,524.0");
}

}  // namespace
