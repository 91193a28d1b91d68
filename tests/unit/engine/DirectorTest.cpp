/*
 * Steps the director frame by frame and checks scene changes, the order of work within a frame,
 * pausing, shutdown and the application object. Calls that change scenes or end the run are only
 * requests: they take effect when the next frame starts, so the tests look once before and once
 * after frames(1). Test scenes write their enter, exit, cleanup and destruction to a journal,
 * which take() reads and empties. The order of those entries is what most scene checks compare.
 */
#include "engine/platform/Director.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/Application.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/LayerColor.h"

namespace {

using namespace engine;
using enginetest::EngineFixture;
using enginetest::Journal;

class DirectorTest : public EngineFixture {
protected:
    // A scene that journals its lifecycle and its destruction.
    class Stage : public Scene {
    public:
        // Name and journal are set before the scene is handed out, since each journalled callback
        // uses both. The scene is autoreleased, so it lives past the next drain only if the
        // director keeps it.
        static Stage* make(const std::string& name, Journal* j) {
            auto* s = new Stage();
            s->init();
            s->setName(name);
            s->j_ = j;
            s->autorelease();
            return s;
        }
        // The journal must still exist when the last scene is freed.
        ~Stage() override { j_->add(getName() + ".freed"); }
        void onEnter() override {
            Scene::onEnter();
            j_->add(getName() + ".enter");
        }
        void onExit() override {
            j_->add(getName() + ".exit");
            Scene::onExit();
        }
        void cleanup() override {
            j_->add(getName() + ".cleanup");
            Scene::cleanup();
        }

    private:
        Journal* j_ = nullptr;
    };

    // Returns the entries since the last call and empties the journal, so each check sees only its
    // own step.
    std::string take() {
        std::string s = j.joined();
        j.lines.clear();
        return s;
    }
    Journal j;
};

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheStartOfTheNextFrame) {
    Stage* home = Stage::make("home", &j);
    director->runWithScene(home);
    // Even the first scene waits for a frame.
    EXPECT_EQ(director->getRunningScene(), nullptr);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), home);
    EXPECT_EQ(take(), "home.enter");

    // Push a game: home exits but stays (no cleanup), its actions wait.
    home->runAction(RepeatForever::create(RotateBy::create(1.0, 360.f)));
    Stage* game = Stage::make("game", &j);
    director->pushScene(game);
    EXPECT_EQ(director->getRunningScene(), home);
    frames(1);
    EXPECT_EQ(take(), "home.exit game.enter");
    // Taken after home has left the stage. The same value five frames later shows that its endless
    // rotation is paused.
    const float rotation = home->getRotation();
    frames(5);
    EXPECT_EQ(home->getRotation(), rotation);

    // Replay: the old game exits, is cleaned up and freed before the new
    // one enters.
    Stage* replay = Stage::make("replay", &j);
    director->replaceScene(replay);
    frames(1);
    EXPECT_EQ(take(), "game.exit game.cleanup game.freed replay.enter");
    // Replacing swaps only the top of the stack; home still lies beneath.
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    // Home: the game is popped, home comes back with its actions running.
    director->popScene();
    frames(1);
    EXPECT_EQ(take(), "replay.exit replay.cleanup replay.freed home.enter");
    frames(5);
    // The rotation goes on without being started again, because the exit on push did not clean up
    // home's actions.
    EXPECT_NE(home->getRotation(), rotation);

    // Popping the last scene ends the run.
    director->popScene();
    frames(1);
    EXPECT_TRUE(director->isEnded());
    EXPECT_TRUE(view->isEnded());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(take(), "home.exit home.cleanup home.freed");
}

TEST_F(DirectorTest, SeveralRequestsInOneFrameShowTheLastAndFreeTheSkipped) {
    Stage* home = Stage::make("home", &j);
    director->runWithScene(home);
    frames(1);
    take();
    // By the time the frame starts the stack is home and b. The scene a was never on stage, so it
    // is freed without enter, exit or cleanup, and only after b has entered.
    director->pushScene(Stage::make("a", &j));
    director->replaceScene(Stage::make("b", &j));
    frames(1);
    EXPECT_EQ(take(), "home.exit b.enter a.freed") << "home stays on the stack: no cleanup";
    // Push and pop cancel out before the frame, so b stays on stage and gets no exit or enter.
    director->pushScene(Stage::make("c", &j));
    director->popScene();
    frames(1);
    EXPECT_EQ(take(), "c.freed") << "back where it was: nothing changes on stage";

    LogCapture log;
    // Refused with a log message while a scene is running. Nothing keeps the new scene, so the
    // next frame's drain frees it.
    director->runWithScene(Stage::make("late", &j));
    EXPECT_TRUE(log.containsPart("a scene is running already"));
    frames(1);
    EXPECT_EQ(take(), "late.freed");
}

TEST_F(DirectorTest, AFrameRunsPostedWorkThenTheSchedulerThenDrawsThenDrains) {
    NullRenderer renderer;
    director->setRenderer(&renderer);
    Scene* scene = runScene();
    LayerColor* panel = LayerColor::create(Color4B(10, 20, 30, 255), 100, 100);
    scene->addChild(panel);
    panel->addChild(LayerColor::create(Color4B(0, 0, 0, 127), 10, 10));

    Journal order;
    MainThreadQueue::getInstance()->post([&] { order.add("posted"); });
    panel->runAction(CallFunc::create([&] {
        order.add("action");
        Node::create();  // autoreleased garbage
    }));
    // Counted with the call action alive. During the frame that action finishes and goes, while
    // the node is both made and drained, so the net change is -1.
    const long before = Ref::liveCount();
    frames(1);
    EXPECT_EQ(order.joined(), "posted action");
    EXPECT_EQ(Ref::liveCount(), before - 1) << "the call, and the garbage it made, are gone";
    // One rectangle for the panel and one for its child.
    EXPECT_EQ(renderer.getLastFrame().solidRects, 2u);
    EXPECT_EQ(renderer.getDrawCallCount(), 2u);
    // One frame was used by runScene() and one by the test.
    EXPECT_EQ(director->getTotalFrames(), 2u);

    // In the background the loop stands still.
    director->stopAnimation();
    panel->runAction(MoveBy::create(0.1, Vec2(10, 0)));
    // These frames neither advance the move nor draw, so the renderer's count stays at 2.
    frames(10);
    EXPECT_EQ(panel->getPositionX(), 0.f);
    EXPECT_EQ(renderer.getFrameCount(), 2u);
    director->startAnimation();
    // 6 × 1/60 s is the whole 0.1 s of the move, so none of the stopped time was counted and no
    // jump follows the restart.
    frames(6);
    EXPECT_FLOAT_EQ(panel->getPositionX(), 10.f);

    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    director->setAnimationInterval(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    director->setAnimationInterval(1.0 / 60.0);
    director->setDisplayStats(true);
    EXPECT_TRUE(director->isDisplayStats());
    director->setDisplayStats(false);
}

TEST_F(DirectorTest, EndTearsDownAtTheNextFrameAndResetAllowsANewRun) {
    Scene* scene = runScene();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    // Another request: isEnded() stays false until the next frame, which also stops the loop and
    // removes the listeners.
    director->end();
    EXPECT_FALSE(director->isEnded());
    frames(1);
    EXPECT_TRUE(director->isEnded());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(director->getEventDispatcher()->getListenerCount(), 0u);
    // Clears the ended state, after which a scene can be run again.
    director->reset();
    EXPECT_FALSE(director->isEnded());
    runScene();
    EXPECT_NE(director->getRunningScene(), nullptr);
}

// Journals the launch callbacks and ties the background and foreground callbacks to the director's
// loop.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        journal.add(GLView::getGLContextAttrs().depthBits == 24 ? "launched after attrs" : "launched");
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
    void initGLContextAttrs() override {
        GLContextAttrs attrs;
        attrs.depthBits = 24;
        GLView::setGLContextAttrs(attrs);
        journal.add("attrs");
    }
    Journal journal;
};

TEST_F(DirectorTest, TheApplicationIsRegisteredAndLaunchesAfterItsContextAttributes) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        // Construction registers the application and the end of this block unregisters it, so
        // getInstance() is null before and after.
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(app.launch());
        // launch() asks for the context attributes first and only then reports that launching has
        // finished.
        EXPECT_EQ(app.journal.joined(), "attrs launched after attrs");
        app.applicationDidEnterBackground();
        EXPECT_FALSE(director->isAnimating());
        app.applicationWillEnterForeground();
        EXPECT_TRUE(director->isAnimating());
    }
    EXPECT_EQ(Application::getInstance(), nullptr);

    const GLContextAttrs defaults{};
    EXPECT_EQ(defaults.redBits + defaults.greenBits + defaults.blueBits + defaults.alphaBits, 32);
    EXPECT_EQ(defaults.depthBits, 24);
    EXPECT_EQ(defaults.stencilBits, 8);

    EXPECT_EQ(Application::getTargetPlatform(), Application::Platform::LINUX);
    // The platform is a static setting that outlasts this test, so it is set back to LINUX at the
    // end.
    Application::setTargetPlatform(Application::Platform::ANDROID);
    EXPECT_EQ(Application::getTargetPlatform(), Application::Platform::ANDROID);
    Application::setTargetPlatform(Application::Platform::LINUX);
}

}  // namespace
