// Clipping nodes: the stencil's shape as data (hit tests with the alpha
// threshold and the inverted flag) and the renderer's stencil calls.
#include "engine/scene/ClippingNode.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "engine/action/RotateBy.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using enginetest::RecordingRenderer;
using enginetest::WidgetFixture;

class ClippingNodeTest : public WidgetFixture {
protected:
    // 10 × 10 picture: opaque except a clear 5 × 5 square at the top-right.
    Sprite* maskSprite() {
        return Sprite::create(writePicture("mask.png", 10, 10, [](int x, int y) {
            return Color4B(255, 255, 255, x >= 5 && y < 5 ? 0 : 255);
        }));
    }
};

TEST_F(ClippingNodeTest, HitTestFollowsTheStencilsPlaceAndPixels) {
    Scene* scene = runScene();
    // Like the game board: a stencil scaled up and placed inside a node placed in turn.
    Sprite* stencil = maskSprite();
    stencil->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    stencil->setScale(10.f);  // 100 × 100
    stencil->setPosition(20, 30);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(100, 200);
    scene->addChild(clip);
    // The stencil covers the world rectangle (120, 230) to (220, 330); its clear square is the top-right quarter.
    struct Case {
        const char* where;
        Vec2 point;
        bool byBox;    // threshold 1: the whole box counts
        bool byAlpha;  // threshold 0: only pixels with some alpha
    };
    const Case cases[] = {
        {"bottom-left quarter", {130, 240}, true, true},
        {"clear top-right quarter", {210, 320}, true, false},
        {"top-left quarter", {130, 320}, true, true},
        {"left of the stencil", {110, 240}, false, false},
        {"above the stencil", {130, 340}, false, false},
        {"just inside the box's corner", {120.5f, 230.5f}, true, true},
    };
    for (const Case& c : cases) {
        clip->setAlphaThreshold(1.f);
        EXPECT_EQ(clip->stencilContainsPoint(c.point), c.byBox) << c.where;
        clip->setAlphaThreshold(0.f);
        EXPECT_EQ(clip->stencilContainsPoint(c.point), c.byAlpha) << c.where;
        clip->setInverted(true);
        EXPECT_EQ(clip->isPointVisible(c.point), !c.byAlpha) << c.where << " (inverted)";
        clip->setInverted(false);
        EXPECT_EQ(clip->isPointVisible(c.point), c.byAlpha) << c.where;
    }
    // Without a stencil nothing is inside.
    clip->setStencil(nullptr);
    EXPECT_FALSE(clip->stencilContainsPoint(Vec2(130, 240)));
}

TEST_F(ClippingNodeTest, DrawsTheStencilIntoTheMaskAroundItsChildren) {
    Scene* scene = runScene();
    Sprite* stencil = maskSprite();
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    scene->addChild(clip);
    Sprite* child = maskSprite();
    clip->addChild(child);

    RecordingRenderer recorder;
    drawFrame(recorder);
    using K = RecordingRenderer::Kind;
    ASSERT_EQ(recorder.calls.size(), 5u);
    EXPECT_EQ(recorder.calls[0].kind, K::PUSH_STENCIL);
    EXPECT_FLOAT_EQ(recorder.calls[0].alphaThreshold, 0.5f);
    EXPECT_FALSE(recorder.calls[0].inverted);
    EXPECT_EQ(recorder.calls[1].kind, K::QUAD) << "the stencil, into the mask";
    EXPECT_EQ(recorder.calls[2].kind, K::APPLY_STENCIL);
    EXPECT_EQ(recorder.calls[3].kind, K::QUAD) << "the child, clipped";
    EXPECT_EQ(recorder.calls[4].kind, K::POP_STENCIL);

    // An empty mask: nothing shows, or everything when inverted.
    clip->setStencil(nullptr);
    drawFrame(recorder);
    EXPECT_TRUE(recorder.calls.empty());
    clip->setInverted(true);
    drawFrame(recorder);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, K::QUAD);
}

TEST_F(ClippingNodeTest, StencilRunsItsActionsWhileTheClipIsOnStage) {
    Scene* scene = runScene();
    Sprite* stencil = maskSprite();
    ClippingNode* clip = ClippingNode::create(stencil);
    stencil->runAction(RotateBy::create(1.0, 90.f));
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    frames(30);
    EXPECT_NEAR(stencil->getRotation(), 45.f, 1e-3);
    clip->retain();  // kept off stage
    clip->removeFromParentAndCleanup(false);
    EXPECT_FALSE(stencil->isRunning());
    frames(30);
    EXPECT_NEAR(stencil->getRotation(), 45.f, 1e-3) << "paused off stage";
    clip->release();
}

}  // namespace
