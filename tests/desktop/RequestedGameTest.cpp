// A game asked for on the command line (--song, --mode, --autoplay) starts
// the way a player starts one: the home scene comes first and the game is
// pushed over it, so leaving the game shows the home list again; the
// autoplayer plays classic games at a player's pace. The piano samples are
// preloaded at start-up. Headless, in this process: the program's launch
// options, its application object and the director's frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessLaunch.h"
#include "desktop/LaunchOptions.h"
#include "desktop/SystemLink.h"
#include "engine/base/Log.h"
#include "engine/event/EventKeyboard.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "game/GameAutoplayer.h"
#include "game/GameLauncher.h"
#include "game/GameScene.h"
#include "home/HelloWorld.h"
#include "result/ScoreLayer.h"

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

using desktop::onScreen;

class RequestedGameTest : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }
    void TearDown() override { finish(); }

    void prepare() { program_.setUp(); }
    void finish() { program_.tearDown(); }

    // Parses the command line and launches the application as the program does.
    void launch(std::vector<std::string> args) {
        std::string error;
        ASSERT_TRUE(program_.launch(std::move(args), error)) << error;
    }

    // One frame as the program runs it; true when the game's result has just shown.
    bool frame() {
        director()->mainLoop(1.0 / 60.0);
        return program_.game().afterFrame();
    }

    void touchWorld(const engine::Vec2& world) {
        const engine::Vec2 window = director()->convertToUI(world);
        director()->getOpenGLView()->handleTouchesBegin(1, window.x, window.y);
        director()->getOpenGLView()->handleTouchesEnd(1, window.x, window.y);
    }

    desktop_test::HeadlessProgram program_;
};

TEST_F(RequestedGameTest, TheGameIsPushedOverTheHomeSceneWithTheSongAndModeAsked) {
    struct Case {
        std::vector<std::string> args;
        int song;
        int mode;
    };
    const Case cases[] = {
        {{"--song", "0"}, 0, 0},                     // classic is mode 0
        {{"--song", "38", "--mode", "speed"}, 38, 2},  // speed is mode 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ASSERT_NO_FATAL_FAILURE(launch(c.args));
        EXPECT_FALSE(frame());
        HelloWorld* home = onScreen<HelloWorld>();
        ASSERT_NE(home, nullptr) << "the first frame shows the home scene";
        EXPECT_TRUE(program_.game().started());
        EXPECT_FALSE(program_.game().failed());

        EXPECT_FALSE(frame());
        const GameScene* game = onScreen<GameScene>();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getSongIndex(), c.song);
        EXPECT_EQ(game->getMode(), c.mode);
        EXPECT_EQ(game->isInReview(), home->isInReview());
        EXPECT_EQ(director()->getSceneStackSize(), 2u) << "the home scene stays under the game";
        finish();
        prepare();
    }
}

TEST_F(RequestedGameTest, LeavingAFinishedGameShowsTheHomeListAndTheBackKeyThenQuits) {
    ASSERT_NO_FATAL_FAILURE(launch({"--song", "1", "--autoplay"}));
    // No best time yet (0), whatever an earlier run left in the store.
    engine::SettingsStore::getInstance()->setInt("002_two_tigers.mid_0", 0);
    frame();
    const HelloWorld* home = onScreen<HelloWorld>();
    ASSERT_NE(home, nullptr);

    bool over = false;
    for (int i = 0; i < 60 * 120 && !over; ++i) over = frame();
    ASSERT_TRUE(over) << "the autoplayer finishes the song";
    // The result line's text (printed on standard output).
    EXPECT_EQ(program_.game().result().rfind("经典模式 ", 0), 0u) << program_.game().result();
    EXPECT_FALSE(frame()) << "the result is reported once";

    const GameScene* game = onScreen<GameScene>();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    // A steady player's pace: the clock shows a real time, and that is a record.
    EXPECT_NEAR(game->getElapsed(),
                desktop::kClassicAutoplayInterval * (static_cast<double>(game->getNotes().size()) - 1), 0.05);
    ASSERT_GE(game->getElapsed(), 1.0);
    // The best classic time of song 1 is kept under its MIDI file name and mode 0.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt("002_two_tigers.mid_0"),
              static_cast<int>(game->getElapsed()));
    const engine::MenuItemToggle* homeButton = game->getScoreLayer()->getHomeToggle();
    ASSERT_NE(homeButton, nullptr);
    touchWorld(homeButton->getParent()->convertToWorldSpace(homeButton->getPosition()));
    frame();
    EXPECT_EQ(onScreen<HelloWorld>(), home) << "the home scene of the launch is back on screen";
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    EXPECT_FALSE(director()->isEnded());

    // The home scene takes keys again: its back key ends the program.
    director()->getOpenGLView()->handleKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    frame();
    EXPECT_TRUE(director()->isEnded());
}

TEST_F(RequestedGameTest, AnAutoplayedSpeedGamePlaysEachTargetAsSoonAsItShows) {
    ASSERT_NO_FATAL_FAILURE(launch({"--song", "0", "--mode", "speed", "--autoplay"}));
    for (int i = 0; i < 3; ++i) frame();
    const GameScene* game = onScreen<GameScene>();
    ASSERT_NE(game, nullptr);
    // No player's pace here (it would wait a quarter second, 15 frames, for
    // the start tile): the accelerating board must never get ahead.
    EXPECT_GE(game->getScore(), 100) << "the start tile is played as soon as the game shows";
    for (int i = 0; i < 60 * 40; ++i) ASSERT_FALSE(frame()) << "the game ended at frame " << i;
    EXPECT_EQ(game->getScoreLayer(), nullptr);
}

TEST_F(RequestedGameTest, TheStartUpPreloadsTheLoadingScenesPianoSamples) {
    ASSERT_NO_FATAL_FAILURE(launch({}));
    auto* audio = dynamic_cast<engine::RecordingAudioBackend*>(engine::AudioEngine::getInstance()->getBackend());
    ASSERT_NE(audio, nullptr);
    audio->clear();
    EXPECT_EQ(desktop::preloadGameSounds(desktop::launchOptions()), 21);
    std::vector<std::string> expected;
    for (int note = 50; note <= 70; ++note) expected.push_back("piano_" + std::to_string(note) + ".mp3");
    EXPECT_EQ(audio->preloaded(), expected);
    for (const engine::AudioEvent& event : audio->events())
        EXPECT_FALSE(event.path.empty()) << event.name << " is found through the game's search paths";

    audio->clear();
    desktop::LaunchOptions showcase;
    showcase.showcase = true;
    EXPECT_EQ(desktop::preloadGameSounds(showcase), 0);
    EXPECT_TRUE(audio->events().empty()) << "the showcase plays no piano";
}

TEST_F(RequestedGameTest, NoGameIsPushedOverAnotherSceneThanHome) {
    ASSERT_NO_FATAL_FAILURE(launch({"--song", "2"}));
    // Something else takes the screen before the first frame.
    director()->replaceScene(engine::Scene::create());
    engine::LogCapture log;
    frame();
    EXPECT_TRUE(program_.game().failed());
    EXPECT_TRUE(log.containsPart("the home scene is not on screen"));
    frame();
    EXPECT_EQ(onScreen<GameScene>(), nullptr);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

}  // namespace
