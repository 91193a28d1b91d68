/*
 * Steps actions frame by frame on a node in a running scene and compares the node with closed
 * formulas worked out in the tests. frames(n) advances the engine by n frames of 1/60 s, or of the
 * step given as second argument, so durations turn into frame counts: 0.1 s is 6 frames. An action
 * started between two frames gets its first step in the next frame, and one started by another
 * action waits for the frame after the current one. Sequence and easing tests repeat their runs
 * with the uneven steps of kFramePlans, and ProgressProbe records the raw progress values that no
 * node property would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineFixture.h"
#include "engine/action/ActionManager.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;
using enginetest::EngineFixture;
using enginetest::Journal;

// The test owns neither pointer: the scene is the running one, and the node lives on as its child.
class ActionTest : public EngineFixture {
protected:
    void SetUp() override {
        // The base has to be set up first, since runScene works on the engine it prepares.
        EngineFixture::SetUp();
        scene = runScene();
        node = Node::create();
        // Actions advance only for nodes on stage, and being a child keeps the node alive when the
        // frames drain the pool.
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, MovesAreLinearAndEndExactlyOnTheirLastFrame) {
    node->setPosition(100, 500);
    node->runAction(MoveTo::create(0.1, Vec2(100, 370)));
    // Three of six frames is half the move: 500 - 130 / 2 = 435.
    frames(3);
    EXPECT_NEAR(node->getPositionY(), 435.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(3);
    EXPECT_FLOAT_EQ(node->getPositionY(), 370.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "done after 6 frames of 1/60 s";

    node->runAction(MoveBy::create(0.5, Vec2(60, -30)));
    // 15 frames are half of 0.5 s, so half of the offset is added to (100, 370): 100 + 30 = 130
    // and 370 - 15 = 355.
    frames(15);
    EXPECT_TRUE(node->getPosition().equals(Vec2(130, 355), 1e-3f));
}

TEST_F(ActionTest, MovesStartedWhileAnotherRunsAddUp) {
    // Two quick taps a row apart: the board must end two rows down, not one
    // and a half.
    node->setPosition(0, 1000);
    node->runAction(MoveTo::create(0.1, Vec2(0, 870)));
    frames(3);
    // At this point y is 935 and the first move still has 65 to go. The second aims at 805, but
    // what counts is its distance of 130: both moves add their own share each frame, so the end is
    // 935 - 65 - 130 = 740. Actions that set absolute positions would overwrite each other.
    node->runAction(MoveTo::create(0.1, Vec2(node->getPositionX(), node->getPositionY() - 130)));
    frames(10);
    EXPECT_FLOAT_EQ(node->getPositionY(), 740.f);

    // A direct move during an action is kept, too.
    node->runAction(MoveBy::create(0.1, Vec2(0, -100)));
    frames(3);
    // Half of the move brings y from 740 to 690, the direct change to 1690, and the other half to
    // 1640.
    node->setPositionY(node->getPositionY() + 1000);
    frames(3);
    EXPECT_FLOAT_EQ(node->getPositionY(), 1640.f);
}

TEST_F(ActionTest, EaseInAndEaseOutFollowTheirRateFormulas) {
    struct Case {
        const char* name;
        bool in;
        double rate;
    };
    for (const Case& c : {Case{"ease in 1.4", true, 1.4}, Case{"ease out 1.4", false, 1.4},
                          Case{"ease in 3", true, 3.0}}) {
        // The move is relative, so each case has to start from zero again for the formula to hold.
        node->setPosition(0, 0);
        ActionInterval* move = MoveBy::create(1.0, Vec2(1000, 0));
        // The two branches have different pointer types, and the conditional needs a common one.
        node->runAction(c.in ? static_cast<Action*>(EaseIn::create(move, c.rate))
                             : static_cast<Action*>(EaseOut::create(move, c.rate)));
        for (int frame = 1; frame <= 60; ++frame) {
            frames(1);
            const double t = frame / 60.0;
            // Ease-in raises the progress to the rate, ease-out to its inverse. At frame 30 with
            // rate 3, ease-in gives 0.5^3 = 0.125, so x is 125.
            const double expected = 1000.0 * (c.in ? std::pow(t, c.rate) : std::pow(t, 1.0 / c.rate));
            ASSERT_NEAR(node->getPositionX(), expected, 1e-3) << c.name << " at frame " << frame;
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, TheEndlessSpeedModeScrollFollowsItsFormulaForAnHour) {
    // Ease-in 1.4 on a move-by of (0, -8e9) over 800000 s: after t seconds
    // the board is 8e9 * (t / 800000)^1.4 lower and moves at
    // 14000 * (t / 800000)^0.4 points per second.
    node->setPosition(384, 0);
    node->runAction(EaseIn::create(MoveBy::create(800000.0, Vec2(0, -8000000000.f)), 1.4))->setTag(1000);
    auto expectedY = [](double t) { return -8e9 * std::pow(t / 800000.0, 1.4); };
    // The speeds are the derivative of the path, rounded to whole points: 8e9 * 1.4 / 800000 =
    // 14000, times (1 / 800000)^0.4, is about 61 after one second.
    const struct {
        int seconds;
        double speed;
    } checks[] = {{1, 61}, {10, 153}, {60, 313}, {600, 787}, {3600, 1614}};
    int done = 0;
    for (const auto& check : checks) {
        // `done` counts the frames already run, so the checks build on each other: the one at 10 s
        // runs 600 - 60 = 540 more frames.
        const int framesToGo = check.seconds * 60 - done;
        // Stops one frame short so that the last frame can be measured alone for the speed.
        frames(framesToGo - 1);
        const float before = node->getPositionY();
        frames(1);
        done = check.seconds * 60;
        const double y = node->getPositionY();
        // A float position holds about 7 digits: 1e-7 relative, at least 1e-3.
        EXPECT_NEAR(y, expectedY(check.seconds), std::max(1e-3, std::fabs(y) * 1e-7)) << check.seconds << " s";
        // The speed from one frame's step, which float rounding of the
        // position blurs by up to two units in the last place.
        const double speed = (before - y) * 60.0;
        // One percent covers the rounded table values, the rest the blur of the float position.
        // After 3600 s y is near -4.1 million, so the second term alone allows about 60 points per
        // second.
        EXPECT_NEAR(speed, check.speed, check.speed * 0.01 + 60.0 * 2.0 * std::fabs(y) * 1.2e-7)
            << check.seconds << " s";
    }
    EXPECT_NE(node->getActionByTag(1000), nullptr);
}

// Records every progress it is given (the action does nothing else).
class ProgressProbe : public ActionInterval {
public:
    // The probe writes to `seen` without owning it, so the vector must outlive the action and its
    // clones. Like other actions it is autoreleased, and the caller need not free it.
    static ProgressProbe* create(double seconds, std::vector<double>* seen) {
        auto* probe = new ProgressProbe();
        probe->initWithDuration(seconds);
        probe->seen_ = seen;
        probe->autorelease();
        return probe;
    }
    void update(double progress) override { seen_->push_back(progress); }
    // A clone reports into the same vector as its original.
    ProgressProbe* clone() const override { return create(duration_, seen_); }

private:
    std::vector<double>* seen_ = nullptr;
};

// Frame steps that split a sequence's time in different ways: steady 1/60 s,
// 1/30 s and 7 ms, and a near-zero or half first frame (a scene that has just
// started).
struct FramePlan {
    const char* name;
    // `first` is the step of the first frame alone, `dt` that of the frames after it.
    double first;
    double dt;
};
// The steps cross the borders between a sequence's actions at different points, so the time left
// over from one step has to be carried into the next. The 1e-12 s frame gives a progress that is
// almost, but not exactly, zero.
constexpr FramePlan kFramePlans[] = {
    {"1/60 s", 1.0 / 60, 1.0 / 60}, {"tiny first frame, then 1/60 s", 1e-12, 1.0 / 60},
    {"1/30 s", 1.0 / 30, 1.0 / 30}, {"first frame 1/120 s, then 1/60 s", 1.0 / 120, 1.0 / 60},
    {"7 ms", 0.007, 0.007},
};

TEST_F(ActionTest, EveryStepOfASequenceGetsProgressFromZeroToOneAndInstantStepsOneOnce) {
    for (const FramePlan& plan : kFramePlans) {
        // Declared inside the loop, so each plan begins with empty records.
        std::vector<double> in, out, instant, plain, last;
        node->runAction(Sequence::create(EaseIn::create(ProgressProbe::create(0.1, &in), 1.4),
                                         EaseOut::create(ProgressProbe::create(0.2, &out), 1.4),
                                         ProgressProbe::create(0.0, &instant), ProgressProbe::create(0.3, &plain),
                                         EaseIn::create(ProgressProbe::create(0.25, &last), 3.0)));
        frames(1, plan.first);
        // The five steps last 0.85 s, which is 122 frames even at 7 ms; the limit of 400 only
        // stops a sequence that never ends.
        for (int frame = 0; frame < 400 && node->getNumberOfRunningActions() > 0; ++frame) frames(1, plan.dt);
        ASSERT_EQ(node->getNumberOfRunningActions(), 0u) << plan.name;

        const struct {
            const char* step;
            const std::vector<double>& seen;
        } steps[] = {{"ease-in 0.1", in}, {"ease-out 0.2", out}, {"plain 0.3", plain}, {"ease-in 0.25", last}};
        for (const auto& step : steps) {
            // Fatal, because back() below must not be called on an empty vector.
            ASSERT_FALSE(step.seen.empty()) << plan.name << ", " << step.step;
            for (std::size_t i = 0; i < step.seen.size(); ++i) {
                const double t = step.seen[i];
                EXPECT_TRUE(t >= 0.0 && t <= 1.0) << plan.name << ", " << step.step << ": update " << i << " got " << t;
                if (i > 0) {
                    // Equal neighbours are allowed; only a step backwards fails.
                    EXPECT_GE(t, step.seen[i - 1]) << plan.name << ", " << step.step << ": update " << i;
                }
            }
            // Exact equality is meant: a step that ended at 0.9999 would leave its node just short
            // of the target.
            EXPECT_EQ(step.seen.back(), 1.0) << plan.name << ", " << step.step;
        }
        EXPECT_EQ(instant, std::vector<double>{1.0}) << plan.name << ": a step of no length gets 1, once";
    }

    // Rates of 0 or below would ease past the ends (p^-1 is 6 at p = 1/6).
    for (double rate : {-1.0, 0.0}) {
        std::vector<double> in, out;
        node->runAction(EaseIn::create(ProgressProbe::create(0.1, &in), rate));
        node->runAction(EaseOut::create(ProgressProbe::create(0.1, &out), rate));
        frames(6);
        // Six frames of 1/60 s fill the 0.1 s, with one update each. The sizes are asserted first
        // because the loop below indexes both vectors.
        ASSERT_EQ(in.size(), 6u);
        ASSERT_EQ(out.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_TRUE(in[i] >= 0.0 && in[i] <= 1.0) << "ease-in rate " << rate << ": " << i << " got " << in[i];
            EXPECT_TRUE(out[i] >= 0.0 && out[i] <= 1.0) << "ease-out rate " << rate << ": " << i << " got " << out[i];
        }
    }
}

TEST_F(ActionTest, EasedStepsOfASequenceFollowTheirFormulasWhateverTheFrameSteps) {
    struct Step {
        double seconds;
        double dx, dy;
        int ease;  // 0 none, 1 in, 2 out
        double rate;
    };
    // A popup that drops and bounces, and three eased moves of uneven length.
    const std::vector<std::vector<Step>> sequences = {
        {{0.45, 0, -800, 1, 1.4}, {0.025, 0, 4, 2, 1.4}, {0.025, 0, -4, 0, 1.0}},
        {{0.1, 100, 0, 1, 1.4}, {0.2, 0, 100, 2, 1.4}, {0.3, -50, 0, 2, 3.0}},
    };
    // The rate formulas written out separately from the engine; a step without easing returns its
    // progress unchanged.
    auto eased = [](const Step& s, double p) {
        return s.ease == 1 ? std::pow(p, s.rate) : s.ease == 2 ? std::pow(p, 1.0 / s.rate) : p;
    };
    for (const auto& steps : sequences) {
        for (const FramePlan& plan : kFramePlans) {
            node->setPosition(0, 0);
            Vector<FiniteTimeAction*> actions;
            for (const Step& s : steps) {
                ActionInterval* move = MoveBy::create(s.seconds, Vec2(float(s.dx), float(s.dy)));
                // The eased action wraps the plain move, and the sequence receives only the
                // wrapper.
                if (s.ease == 1) move = EaseIn::create(move, s.rate);
                if (s.ease == 2) move = EaseOut::create(move, s.rate);
                actions.pushBack(move);
            }
            node->runAction(Sequence::createWithActions(actions));
            double elapsed = 0.0;
            for (int frame = 0; node->getNumberOfRunningActions() > 0; ++frame) {
                ASSERT_LT(frame, 400) << plan.name;
                const double dt = frame == 0 ? plan.first : plan.dt;
                frames(1, dt);
                elapsed += dt;
                // Where the formulas put the node after `elapsed` seconds.
                double x = 0.0, y = 0.0, start = 0.0;
                // Each step adds its own share, with its progress clamped: 0 before its start, 1
                // after its end. In the first sequence, 0.46 s in, step one has given its full
                // -800, step two is at 0.01 / 0.025 = 0.4 and gives 4 * 0.4^(1 / 1.4), about 2.08,
                // and step three still gives 0, so y is about -797.92.
                for (const Step& s : steps) {
                    const double p = std::clamp((elapsed - start) / s.seconds, 0.0, 1.0);
                    x += s.dx * eased(s, p);
                    y += s.dy * eased(s, p);
                    start += s.seconds;
                }
                const Vec2 at = node->getPosition();
                ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << plan.name << " at frame " << frame;
                // The tolerance stays the same for the whole run, so an error at a border between
                // steps may not build up.
                ASSERT_NEAR(at.x, x, 1e-3) << plan.name << " at frame " << frame;
                ASSERT_NEAR(at.y, y, 1e-3) << plan.name << " at frame " << frame;
            }
        }
    }
}

TEST_F(ActionTest, SequencesRunTheirStepsInOrderWithCallsOnTime) {
    Journal j;
    // The callbacks capture this by reference and so record the number of the frame they run in.
    int frame = 0;
    // 0.2 s are 12 frames, and both calls run in that same frame, as they take no time. The move
    // takes 6 more, so the end comes in frame 18. The nullptr in the list is passed over and does
    // not cut the sequence short.
    node->runAction(Sequence::create(DelayTime::create(0.2),
                                     CallFunc::create([&] { j.add("call@" + std::to_string(frame)); }),
                                     CallFuncN::create([&](Node* n) { j.add(n == node ? "node" : "other"); }),
                                     MoveBy::create(0.1, Vec2(10, 0)), nullptr,
                                     CallFunc::create([&] { j.add("end@" + std::to_string(frame)); })));
    // Counts with the outer variable; a loop variable of its own would leave the callbacks reading
    // 0.
    for (frame = 1; frame <= 30; ++frame) frames(1);
    EXPECT_EQ(j.joined(), "call@12 node end@18");
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);

    // A step that removes the node ends the sequence there.
    j.lines.clear();
    Node* tile = Node::create();
    scene->addChild(tile);
    // The callback takes the tile off the scene while the sequence that called it is still being
    // stepped, so the manager must keep that sequence alive until the step returns.
    tile->runAction(Sequence::create(DelayTime::create(0.1), CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                     CallFunc::create([&] { j.add("after removal"); })));
    // Taken while the sequence exists, so the later difference counts exactly what the removal
    // frees. The call comes after 6 frames, and the rest of the 10 give the pool time to drain.
    const long alive = Ref::liveCount();
    frames(10);
    EXPECT_TRUE(j.lines.empty());
    EXPECT_EQ(Ref::liveCount(), alive - 5) << "the tile, the sequence and its three steps are freed";
}

TEST_F(ActionTest, RepeatForeverRotationFadesAndSpawns) {
    node->runAction(RepeatForever::create(RotateBy::create(2.0, 360.f)));
    // 3 s at half a turn per second make 540 degrees. The angle runs on over the restart after 2 s
    // and is not wrapped at 360.
    frames(180);
    EXPECT_NEAR(node->getRotation(), 540.f, 1e-2f);

    Node* tile = Node::create();
    scene->addChild(tile);
    tile->runAction(FadeOut::create(1.0));
    frames(30);
    // Half of 255 is 127.5, which is rounded up, not cut off.
    EXPECT_EQ(tile->getOpacity(), 128);
    frames(30);
    EXPECT_EQ(tile->getOpacity(), 0);
    tile->runAction(FadeTo::create(0.5, 200));
    frames(30);
    EXPECT_EQ(tile->getOpacity(), 200);

    tile->setPosition(0, 0);
    // A spawn counts as one action and lasts as long as its longest part: the move is over after
    // 0.5 s, but the fade keeps the spawn running for the full second.
    tile->runAction(Spawn::create(MoveBy::create(0.5, Vec2(50, 0)), FadeIn::create(1.0)));
    frames(30);
    EXPECT_FLOAT_EQ(tile->getPositionX(), 50.f);
    EXPECT_EQ(tile->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_EQ(tile->getOpacity(), 255);
    EXPECT_EQ(tile->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsAreFoundAndStoppedByTag) {
    Action* scroll = node->runAction(MoveBy::create(10.0, Vec2(0, -100)));
    scroll->setTag(1000);
    Action* fade = node->runAction(FadeOut::create(10.0));
    fade->setTag(7);
    // A second action with the same tag is allowed; lookup and stop by tag both take the one added
    // first.
    node->runAction(RotateBy::create(10.0, 90.f))->setTag(7);
    EXPECT_EQ(node->getActionByTag(1000), scroll);
    EXPECT_EQ(node->getActionByTag(7), fade);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);

    // Only one of the two actions with tag 7 is stopped, so the rotation keeps running and the
    // count drops from 3 to 2.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_NE(node->getActionByTag(7), fade) << "the first with the tag goes";
    node->stopActionByTag(1000);
    EXPECT_EQ(node->getActionByTag(1000), nullptr);
    // After the scroll is stopped the node stays where it is; stopping neither finishes a move nor
    // takes it back.
    const float y = node->getPositionY();
    frames(5);
    EXPECT_EQ(node->getPositionY(), y);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RemoveAllActionsFromInsideAnActionStopsEveryNode) {
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(MoveBy::create(1.0, Vec2(100, 0)));
    node->runAction(RepeatForever::create(RotateBy::create(1.0, 90.f)));
    Journal j;
    // A loss: everything stops, then a delayed ending is started afresh.
    node->runAction(Sequence::create(DelayTime::create(0.05), CallFunc::create([&] {
        // Runs while the manager is stepping its actions, and removes the very sequence that makes
        // this call. The sequence started on the next line must survive that.
        director->getActionManager()->removeAllActions();
        node->runAction(Sequence::create(DelayTime::create(0.2), CallFunc::create([&] { j.add("stopTimer"); })));
    })));
    // 0.05 s are 3 frames, so the callback runs in the last of them.
    frames(3);
    const float x = other->getPositionX();
    const float r = node->getRotation();
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 1u);
    // The new sequence was added in frame 3 and gets its first step in frame 4. Its 0.2 s need 12
    // steps, so 11 frames leave it unfinished and one more makes the call.
    frames(11);
    EXPECT_TRUE(j.lines.empty()) << "an action added during a frame starts in the next one";
    frames(1);
    EXPECT_EQ(j.joined(), "stopTimer");
    EXPECT_EQ(other->getPositionX(), x);
    EXPECT_EQ(node->getRotation(), r);
}

TEST_F(ActionTest, AnActionStartedByAnotherWaitsForTheNextFrameWhereverItsNodeComesInTheLoop) {
    Node* known = Node::create();  // has actions already, stepped after `node`
    Node* fresh = Node::create();  // gets its first action from `node`'s call
    scene->addChild(known);
    scene->addChild(fresh);
    // The delay lasts exactly one frame, so the callback starts both moves while the loop is still
    // at `node`, before it reaches the other two.
    node->runAction(Sequence::create(DelayTime::create(1.0 / 60), CallFunc::create([&] {
        known->runAction(MoveBy::create(0.5, Vec2(30, 0)));
        fresh->runAction(MoveBy::create(0.5, Vec2(0, 30)));
    })));
    known->runAction(RotateBy::create(10.0, 60.f));
    frames(1);
    EXPECT_EQ(known->getPositionX(), 0.f) << "started during the frame: not stepped in it";
    EXPECT_EQ(fresh->getPositionY(), 0.f);
    // 60 degrees in 10 s are 6 per second, or 0.1 in one frame.
    EXPECT_NEAR(known->getRotation(), 0.1f, 1e-4f) << "its older action is stepped as usual";
    frames(1);
    // 30 points over 30 frames is one point per frame, so a value of 2 would reveal an extra step
    // in the frame of the start.
    EXPECT_FLOAT_EQ(known->getPositionX(), 1.f);
    EXPECT_FLOAT_EQ(fresh->getPositionY(), 1.f);
    frames(29);
    EXPECT_FLOAT_EQ(known->getPositionX(), 30.f);
    EXPECT_FLOAT_EQ(fresh->getPositionY(), 30.f);
    EXPECT_EQ(fresh->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsOfNodesOffStageWaitAndMisuseIsRefused) {
    Node* loose = Node::create();
    loose->retain();  // the frames below drain the pool
    loose->runAction(MoveBy::create(0.1, Vec2(10, 0)));
    frames(10);
    EXPECT_EQ(loose->getPositionX(), 0.f);
    scene->addChild(loose);
    // The whole 0.1 s is still needed: the ten frames spent off stage did not count towards the
    // move.
    frames(6);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 10.f);

    LogCapture log;
    Action* running = node->runAction(MoveBy::create(1.0, Vec2(1, 0)));
    // An action keeps its target and elapsed time in itself, so it can run on only one node at a
    // time; the second node has to be given a clone, as below.
    loose->runAction(running);
    node->runAction(nullptr);
    EXPECT_TRUE(log.containsPart("running already"));
    EXPECT_TRUE(log.containsPart("null"));
    EXPECT_EQ(loose->getNumberOfRunningActions(), 0u);
    loose->runAction(running->clone());
    EXPECT_EQ(loose->getNumberOfRunningActions(), 1u);
    // Balances the retain above; the scene still holds the node.
    loose->release();
}

}  // namespace
