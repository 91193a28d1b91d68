/*
 * Steps a scheduler by hand with chosen time steps and records which callbacks ran, in what order
 * and on which frame. In these tests the address of a local int is enough as a target, since it
 * only serves to tell one target from another. The last two tests run whole frames through the
 * fixture instead, to show how nodes on stage, their actions and their updates fit into the same
 * order.
 */
#include "engine/event/Scheduler.h"

#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/action/CallFunc.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;
using enginetest::EngineFixture;
using enginetest::Journal;

class SchedulerTest : public EngineFixture {};

TEST(Scheduler, IntervalsDelaysAndRepeatsLandOnFixedFrames) {
    Scheduler s;
    int target = 0;
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> expectedFrames;  // 1-based frames of 1/60 s
    };
    // At 60 frames a second, 0.5 s is 30 frames and 0.2 s is 12. The repeat count excludes the
    // first call: after a delay of 1 s, repeat 2 gives three calls, at 60, 90 and 120.
    const Case cases[] = {
        {"every half second", 0.5f, Scheduler::REPEAT_FOREVER, 0.f, {30, 60, 90, 120}},
        {"every frame", 0.f, Scheduler::REPEAT_FOREVER, 0.f, {1, 2, 3, 4, 5}},
        {"after a delay, twice more", 0.5f, 2, 1.f, {60, 90, 120}},
        {"once after 0.2 s", 0.f, 0, 0.2f, {12}},
    };
    for (const Case& c : cases) {
        std::vector<int> calls;
        std::vector<float> gaps;
        int frame = 0;
        // Captures the frame counter by reference, so each call notes the frame being run at that
        // moment.
        s.schedule([&](float dt) {
            calls.push_back(frame);
            gaps.push_back(dt);
        }, &target, c.interval, c.repeat,
                   c.delay, false, c.name);
        for (frame = 1; frame <= 150; ++frame) s.update(1.0 / 60.0);
        // An endless timer outlives its list: in 150 frames the half-second one also fires at 150.
        // Only the surplus is cut, so a timer that fired too seldom still fails.
        if (c.repeat == Scheduler::REPEAT_FOREVER && calls.size() > c.expectedFrames.size())
            calls.resize(c.expectedFrames.size());
        EXPECT_EQ(calls, c.expectedFrames) << c.name;
        if (c.interval == 0.5f && c.delay == 0.f) {
            ASSERT_FALSE(gaps.empty());
            EXPECT_NEAR(gaps[0], 0.5f, 1e-6f) << "a timer gets the time since its previous call";
        }
        // Must come before the end of the pass, because the callback refers to vectors that are
        // destroyed there.
        s.unschedule(c.name, &target);
        EXPECT_FALSE(s.isScheduled(c.name, &target));
    }
}

TEST(Scheduler, UpdatesRunByPriorityThenInSchedulingOrderBeforeTimers) {
    Scheduler s;
    Journal j;
    int a = 0, b = 0, c = 0, d = 0;
    // Scheduled first and still expected last, since timers follow all the updates.
    s.schedule([&](float) { j.add("timer"); }, &d, 0.f, false, "t");
    s.scheduleUpdate(&a, 5, false, [&](double) { j.add("a5"); });
    s.scheduleUpdate(&b, -1, false, [&](double) { j.add("b-1"); });
    s.scheduleUpdate(&c, 5, false, [&](double) { j.add("c5"); });
    s.scheduleUpdate(&d, Scheduler::PRIORITY_SYSTEM, false, [&](double) { j.add("system"); });
    s.update(0.1);
    EXPECT_EQ(j.joined(), "system b-1 a5 c5 timer");

    // A new priority moves the target's update.
    j.lines.clear();
    // Replaces the update of the same target, callback included, so a5 is gone from the second
    // line.
    s.scheduleUpdate(&a, -2, false, [&](double) { j.add("a-2"); });
    s.update(0.1);
    EXPECT_EQ(j.joined(), "system a-2 b-1 c5 timer");
}

TEST(Scheduler, EditsDuringAFrameTakeEffectSafely) {
    Scheduler s;
    Journal j;
    int a = 0, b = 0, c = 0;
    s.scheduleUpdate(&a, 0, false, [&](double) {
        j.add("a");
        s.unscheduleUpdate(&a);  // itself
        s.unscheduleUpdate(&b);  // one later in this frame
        s.scheduleUpdate(&c, -10, false, [&](double) { j.add("c"); });
    });
    s.scheduleUpdate(&b, 0, false, [&](double) { j.add("b"); });
    s.update(0.1);
    EXPECT_EQ(j.joined(), "a") << "b was unscheduled before its turn; c waits for the next frame";
    s.update(0.1);
    EXPECT_EQ(j.joined(), "a c");

    // A one-shot timer may schedule its own key again from inside its call.
    int calls = 0;
    // Repeat 0 means a single call, so each further call comes from the callback scheduling itself
    // again. It stops at three, though five updates run.
    std::function<void(float)> again = [&](float) {
        if (++calls < 3) s.schedule(again, &a, 0.f, 0, 0.f, false, "again");
    };
    s.schedule(again, &a, 0.f, 0, 0.f, false, "again");
    for (int i = 0; i < 5; ++i) s.update(0.1);
    EXPECT_EQ(calls, 3);
}

TEST(Scheduler, PausedTargetsWaitAndTheTimeScaleStretchesEveryDt) {
    Scheduler s;
    int target = 0;
    double total = 0.0;
    s.scheduleUpdate(&target, 0, false, [&](double dt) { total += dt; });
    s.update(0.5);
    s.pauseTarget(&target);
    EXPECT_TRUE(s.isTargetPaused(&target));
    s.update(0.5);
    s.resumeTarget(&target);
    s.setTimeScale(2.f);
    s.update(0.5);
    // 0.5 from the first step, nothing while paused, then 0.5 doubled by the time scale.
    EXPECT_DOUBLE_EQ(total, 1.5);
}

// Counts timer calls and adds up update time separately, so each kind of scheduling can be checked
// alone. make() hands out an autoreleased object, which a caller must retain to keep it across
// frames.
class Ticker : public Node {
public:
    static Ticker* make() {
        auto* t = new Ticker();
        t->autorelease();
        return t;
    }
    void tick(float) { ++ticks; }
    void update(float dt) override { updated += dt; }
    int ticks = 0;
    double updated = 0.0;
};

TEST_F(SchedulerTest, NodesScheduleMemberFunctionsAndUpdatesWhileOnStage) {
    Scene* scene = runScene();
    Ticker* t = Ticker::make();
    t->retain();  // the frames below drain the pool
    t->schedule(&Ticker::tick, 0.25f);
    t->scheduleUpdate();
    frames(30);
    EXPECT_EQ(t->ticks, 0) << "a node that is not on stage is paused";
    scene->addChild(t);
    frames(30);  // half a second
    // Half a second holds two intervals of 0.25 s; the 30 frames spent off stage add nothing.
    EXPECT_EQ(t->ticks, 2);
    EXPECT_NEAR(t->updated, 0.5, 1e-5);
    EXPECT_TRUE(t->isScheduled(&Ticker::tick));
    t->unschedule(&Ticker::tick);
    t->unscheduleUpdate();
    frames(30);
    EXPECT_EQ(t->ticks, 2);
    EXPECT_NEAR(t->updated, 0.5, 1e-5);
    t->release();
}

TEST_F(SchedulerTest, ActionsStepBeforeNodeUpdatesInAFrame) {
    Scene* scene = runScene();
    Journal j;
    struct Recorder : Node {
        Journal* j = nullptr;
        void update(float) override { j->add("update"); }
    };
    auto* r = new Recorder();
    r->j = &j;
    r->autorelease();
    scene->addChild(r);
    // Scheduled before the action is started, so the order checked below comes from the frame and
    // not from the order of these calls.
    r->scheduleUpdate();
    r->runAction(CallFunc::create([&] { j.add("action"); }));
    frames(1);
    EXPECT_EQ(j.joined(), "action update");
}

}  // namespace
