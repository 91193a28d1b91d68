// Frames on demand: the director tells a platform loop when the next frame
// can differ from the last one drawn, and how long it may sleep otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "WidgetFixture.h"
#include "engine/action/Actions.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/event/Scheduler.h"
#include "engine/platform/Director.h"
#include "engine/platform/Texture2D.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using enginetest::WidgetFixture;

// Runs the director in its draw-on-change mode with a renderer that counts frames. A test brings
// the stage to rest, makes one change or schedules work, then checks the time until the next frame
// and whether the frame count grew.
class FrameDemandTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Must follow the base set-up, which leaves the director without a renderer.
        director->setRenderer(&renderer);
        director->setDrawOnlyWhenChanged(true);
    }
    void TearDown() override {
        // The director is shared by all tests, so the mode is switched off again, and the renderer
        // is detached before this fixture and its member are destroyed.
        director->setDrawOnlyWhenChanged(false);
        director->setRenderer(nullptr);
        WidgetFixture::TearDown();
    }

    // The channels reach at most 3 * 60 = 180, within a byte. Each call writes the same file name
    // with the same pixels.
    std::string picture() {
        return writePicture("demand.png", 4, 4, [](int x, int y) { return Color4B(x * 60, y * 60, 0, 255); });
    }

    // A small screen of every kind of node, drawn once and at rest.
    Scene* stillScene() {
        Scene* scene = runScene();
        sprite = Sprite::create(picture());
        scene->addChild(sprite);
        label = Label::createWithSystemFont("rest", "Arial", 20);
        scene->addChild(label);
        layer = LayerColor::create(Color4B(10, 20, 30, 255), 50, 50);
        scene->addChild(layer);
        nine = Scale9Sprite::create(picture(), Rect(0, 0, 4, 4), Rect(1, 1, 2, 2));
        scene->addChild(nine);
        clip = ClippingNode::create(Sprite::create(picture()));
        scene->addChild(clip);
        // Draws everything just added, so that changes made afterwards are the only reason for
        // another frame.
        frames(1);
        return scene;
    }

    // The director answers with a negative number when nothing is due, 0 when a frame is needed
    // now, and otherwise the seconds until one is.
    bool idle() const { return director->getTimeUntilNextFrame() < 0.0; }

    NullRenderer renderer;
    Sprite* sprite = nullptr;
    Label* label = nullptr;
    LayerColor* layer = nullptr;
    Scale9Sprite* nine = nullptr;
    ClippingNode* clip = nullptr;
};

TEST_F(FrameDemandTest, AStillSceneNeedsNoFrameAndDrawsNothing) {
    stillScene();
    EXPECT_TRUE(idle()) << "nothing moves, nothing is due";
    EXPECT_FALSE(director->needsRedraw());
    const unsigned long drawn = renderer.getFrameCount();
    frames(5);
    EXPECT_EQ(renderer.getFrameCount(), drawn) << "frames in which nothing changed draw nothing";
    EXPECT_FALSE(director->didDrawLastFrame());
    EXPECT_TRUE(idle());

    // A value set again as it was is no change.
    sprite->setPosition(sprite->getPosition());
    // The sprite is visible already, the label says "rest" and the layer was made with alpha 255,
    // so these setters have to compare before they report a change.
    sprite->setVisible(true);
    label->setString("rest");
    layer->setOpacity(255);
    EXPECT_TRUE(idle());
}

TEST_F(FrameDemandTest, EveryKindOfChangeOnStageDrawsTheNextFrame) {
    stillScene();
    Texture2D* texture = sprite->getTexture();
    // The rows run in order on one scene and build on each other: "a removed child" needs the
    // child from the row before. The label stays hidden after "hiding", yet its later changes of
    // z-order, text and colour still ask for a frame.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a move", [&] { sprite->setPosition(Vec2(5, 6)); }},
        {"a scale", [&] { sprite->setScale(2.f); }},
        {"a rotation", [&] { sprite->setRotation(30.f); }},
        {"an anchor", [&] { sprite->setAnchorPoint(Vec2(0, 0)); }},
        {"hiding", [&] { label->setVisible(false); }},
        {"a fade", [&] { sprite->setOpacity(100); }},
        {"a tint", [&] { layer->setColor(Color3B(1, 2, 3)); }},
        {"a new child", [&] { layer->addChild(Node::create()); }},
        {"a removed child", [&] { layer->removeAllChildren(); }},
        {"a new z-order", [&] { label->setLocalZOrder(7); }},
        {"a texture rectangle", [&] { sprite->setTextureRect(Rect(0, 0, 2, 2)); }},
        {"a flip", [&] { sprite->setFlippedX(true); }},
        {"a blend", [&] { sprite->setBlendFunc(BlendFunc::ADDITIVE); }},
        {"a text", [&] { label->setString("moved"); }},
        {"a text colour", [&] { label->setTextColor(Color4B(1, 2, 3, 4)); }},
        {"a layer size", [&] { layer->changeWidth(80.f); }},
        {"a nine-slice size", [&] { nine->setPreferredSize(Size(30, 30)); }},
        {"a clip inverted", [&] { clip->setInverted(true); }},
        {"a stencil moved", [&] { clip->getStencil()->setPosition(Vec2(3, 3)); }},
        {"new pixels of a texture in use",
         [&] {
             // Only the first byte is 255, the other 63 are 0. What counts is the upload: no node
             // is touched, yet a texture shown on stage must cause a redraw.
             const unsigned char red[4 * 4 * 4] = {255};
             texture->updateWithData(red, sizeof red, 4, 4);
         }},
    };
    for (const auto& c : cases) {
        // Stops the test at once if the stage is not at rest, since the checks after the change
        // would then prove nothing.
        ASSERT_TRUE(idle()) << "before " << c.what;
        c.change();
        EXPECT_TRUE(director->needsRedraw()) << c.what;
        EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0) << c.what;
        const unsigned long drawn = renderer.getFrameCount();
        frames(1);
        EXPECT_EQ(renderer.getFrameCount(), drawn + 1) << c.what << " is drawn";
        EXPECT_TRUE(idle()) << "after " << c.what << " was drawn";
    }
}

TEST_F(FrameDemandTest, NodesOffStageChangeNothingOnScreen) {
    stillScene();
    // It has no parent, so changing it must not mark the stage as changed.
    Sprite* loose = Sprite::create(picture());
    loose->setPosition(Vec2(40, 40));
    loose->setOpacity(3);
    EXPECT_TRUE(idle());
}

TEST_F(FrameDemandTest, ActionsUpdatesAndParticlesKeepFramesComingUntilTheyRest) {
    Scene* scene = stillScene();

    // An action, also one that moves nothing, runs a frame each interval.
    sprite->runAction(DelayTime::create(0.1));
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0);
    // At 1/60 s a frame, three frames are 0.05 s of the 0.1 s delay; the five after them bring it
    // to about 0.13 s, past the end.
    frames(3);
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0) << "still running";
    frames(5);
    EXPECT_TRUE(idle()) << "the action is done";

    // A per-frame update.
    scene->scheduleUpdate();
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0);
    // Taking the update away is enough to be idle at once; no further frame is needed to settle.
    scene->unscheduleUpdate();
    EXPECT_TRUE(idle());

    // A particle system while it emits or has particles; not once it is done.
    ParticleSystem* stars = ParticleSystem::createWithTotalParticles(10);
    // Emission lasts 0.1 s at 100 a second and each particle lives 0.1 s, so all are gone after
    // about 0.2 s. Three frames (0.05 s) fall inside the emission, the thirty that follow (0.5 s)
    // reach well past the end.
    stars->setDuration(0.1f);
    stars->setEmissionRate(100.f);
    stars->setLife(0.1f);
    stars->setStartSize(4.f);
    stars->setEndSize(4.f);
    scene->addChild(stars);
    frames(3);
    EXPECT_GT(stars->getParticleCount(), 0);
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0);
    EXPECT_TRUE(director->didDrawLastFrame()) << "moving particles are drawn every frame";
    frames(30);
    EXPECT_TRUE(stars->isFinished());
    frames(1);
    EXPECT_TRUE(idle()) << "a finished system keeps nothing going";
    stars->resetSystem();
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0) << "a system started again runs again";
    frames(2);
    EXPECT_GT(stars->getParticleCount(), 0);
}

TEST_F(FrameDemandTest, OnlyTimersLeftGiveTheTimeUntilTheFirstIsDue) {
    Scene* scene = stillScene();
    int calls = 0;
    scene->scheduleOnce([&](float) { ++calls; }, 2.0f, "later");
    scene->schedule([&](float) {}, 5.0f, "slow");
    // Of the timers at 2 s and 5 s the nearer one sets the answer.
    EXPECT_NEAR(director->getTimeUntilNextFrame(), 2.0, 1e-6);
    frames(1, 1.5);
    EXPECT_NEAR(director->getTimeUntilNextFrame(), 0.5, 1e-6);
    // Brings the total to 2.0 s, so the single call fires and is gone. The 5 s timer then has 3 s
    // left.
    frames(1, 0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(director->getTimeUntilNextFrame(), 3.0, 1e-6) << "the repeating timer is next";

    // Faster time brings it sooner; a paused target's timer does not count.
    director->getScheduler()->setTimeScale(2.f);
    // The 3 s left are scheduler time; at double speed they pass in 1.5 s of real time.
    EXPECT_NEAR(director->getTimeUntilNextFrame(), 1.5, 1e-6);
    director->getScheduler()->setTimeScale(1.f);
    scene->pause();
    EXPECT_TRUE(idle());
    scene->resume();
}

TEST_F(FrameDemandTest, SceneChangesPostedWorkAndTheEndNeedAFrame) {
    stillScene();
    // The switch waits for the next frame, so the request itself has to make one due.
    director->replaceScene(Scene::create());
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0);
    frames(1);
    EXPECT_TRUE(director->didDrawLastFrame()) << "a new scene is drawn";
    EXPECT_TRUE(idle());

    // Even an empty function needs a frame, because the queue is worked off in one.
    MainThreadQueue::getInstance()->post([] {});
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0);
    frames(1);
    EXPECT_TRUE(idle());

    director->setNeedsRedraw();  // what a platform does for an exposed window
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0);
    frames(1);
    EXPECT_TRUE(director->didDrawLastFrame());

    director->stopAnimation();
    EXPECT_TRUE(idle()) << "in the background nothing is due";
    director->startAnimation();
    director->end();
    EXPECT_EQ(director->getTimeUntilNextFrame(), 0.0) << "the end needs its frame";
}

TEST_F(FrameDemandTest, HeadlessDefaultDrawsEveryFrame) {
    stillScene();
    director->setDrawOnlyWhenChanged(false);
    const unsigned long drawn = renderer.getFrameCount();
    frames(4);
    // Nothing changed in these four frames, so the four extra draws come from the mode alone.
    EXPECT_EQ(renderer.getFrameCount(), drawn + 4);
    EXPECT_TRUE(director->didDrawLastFrame());
}

TEST(MainThreadQueueWake, APostFromAnotherThreadCallsTheWakeHook) {
    MainThreadQueue* queue = MainThreadQueue::getInstance();
    // The queue is shared with the other tests; work left in it would upset the count of 2 at the
    // end.
    queue->clear();
    // Atomic because the hook runs on the posting thread while this thread reads the count.
    std::atomic<int> wakes{0};
    queue->setWakeHook([&] { ++wakes; });
    std::thread poster([queue] { queue->post([] {}); });
    // Joining first makes sure the post and its hook are finished before the count is read.
    poster.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(queue->hasPending());
    // The hook refers to a local counter, so it must be taken off before the test returns.
    queue->setWakeHook(nullptr);
    queue->post([] {});
    EXPECT_EQ(wakes.load(), 1) << "no hook, no call";
    // Both posts are still queued, the one from the other thread and the one made without a hook:
    // the hook only wakes and does not run the work.
    EXPECT_EQ(queue->runPending(), 2);
    EXPECT_FALSE(queue->hasPending());
}

}  // namespace
