// The game played as a desktop player plays it, with real SDL events pushed
// into SDL's queue and handed to the desktop runtime's input router: a whole
// song on the computer keyboard (through the piano connector, as a MIDI
// keyboard's keys go), Escape at every level, the wheel on the song list, and
// the connect toggle without a MIDI keyboard. Headless, in this process: the
// program's launch options, its application object and the director's frames.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/AssetLocator.h"
#include "desktop/InputRouter.h"
#include "desktop/LaunchOptions.h"
#include "desktop/SystemLink.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "game/GameScene.h"
#include "home/HelloWorld.h"
#include "piano/BlePianoEvents.h"
#include "piano/ComputerKeyboardPiano.h"
#include "result/ScoreLayer.h"
#include "songs/SongCatalogue.h"
#include "support/ClosedPort.h"
#include "ui/TipsLayer.h"

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

using desktop::onScreen;

// Each test gets a freshly launched game standing on the home list, and TearDown takes it apart
// again. pushKey() and wheel() only queue an event; nothing reaches the game until frames() hands
// the queue to the router, so a test that leaves frames() out between two keys sends them in one
// batch.
class DesktopPlayTest : public ::testing::Test {
protected:
    // The order matters: the environment is set before any game code runs, the view exists before
    // the application launches, and the router is built last because it takes that view. A failed
    // ASSERT stops here with home_ still null, and TearDown still runs.
    void SetUp() override {
        // No MIDI keyboard is ever found here, whatever the machine has.
        setenv("VIDUV_PIANO_INPUT", "viduvtest no such keyboard", 1);
        // No player's viduv.conf either: the defaults.
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfigHome_ = config;
        setenv("XDG_CONFIG_HOME", (::testing::TempDir() + "viduv-desktop-play-config").c_str(), 1);
        // The event subsystem alone gives a working queue, so no window or display is needed.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        engine::FileUtils::getInstance()->setResourceRoot(desktop::findAssetsDirectory());
        // The director is one shared instance for the whole process, so whatever an earlier test
        // left in it is dropped first.
        director()->reset();
        director()->setOpenGLView(engine::GLView::createWithFrameSize("test", engine::Size(768, 1024)));
        engine::AudioEngine::getInstance()->setBackend(nullptr);

        // The addresses point at the loopback interface, so the game's web calls do not leave this
        // machine.
        const std::string web = "http://127.0.0.1:" + std::to_string(closed_.port());
        const desktop::ParseResult parsed =
            desktop::parseLaunchOptions({"--headless", "--api-base", web, "--site-base", web});
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        desktop::setLaunchOptions(parsed.options);
        std::string refused;
        ASSERT_TRUE(desktop::configureGame(parsed.options, refused)) << refused;
        const bool keyboardPiano = desktop::configurePianos(parsed.options);
        ASSERT_TRUE(keyboardPiano) << "the computer keyboard plays by default";
        app_ = desktop::createApplication(false);
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        input_ = std::make_unique<desktop::InputRouter>(director()->getOpenGLView());
        input_->setKeyboardPiano(keyboardPiano);
        frames(2);
        // Kept to compare by address later: coming back from a game must show this same scene
        // object, not a new one.
        home_ = onScreen<HelloWorld>();
        ASSERT_NE(home_, nullptr);
    }

    // Takes things down against the order of SetUp: the router goes before the view it was given,
    // and the scenes go before the application object. The launch options and the environment are
    // process-wide, so they are put back for the next test.
    void TearDown() override {
        input_.reset();
        director()->reset();
        director()->setOpenGLView(nullptr);
        app_.reset();
        desktop::setLaunchOptions(desktop::LaunchOptions{});
        SDL_Quit();
        unsetenv("VIDUV_PIANO_INPUT");
        if (savedConfigHome_) setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }

    // Hands every queued SDL event to the router, then runs `count` frames.
    void frames(int count = 1) {
        // The queue is emptied before the first frame runs. Events pushed together therefore meet
        // the game in the same state, with no scene change between them; the Escape tests depend
        // on this.
        SDL_Event event;
        while (SDL_PollEvent(&event)) input_->handle(event);
        // A fixed step instead of the clock: 30 frames are half a second of game time however long
        // they take to run.
        for (int i = 0; i < count; ++i) director()->mainLoop(1.0 / 60.0);
    }

    // SDL_PushEvent answers 1 when the event is queued, 0 when a filter drops it and a negative
    // number on an error, hence the comparison with 1. The ASSERT leaves only this helper, so a
    // failure is recorded but the calling test goes on.
    static void pushKey(Uint32 type, SDL_Scancode code, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // A key pressed and released, as a player types it.
    void tap(SDL_Scancode code, SDL_Keycode sym) {
        pushKey(SDL_KEYDOWN, code, sym);
        pushKey(SDL_KEYUP, code, sym);
        frames(1);
    }
    // One frame more than a plain tap, two in all, before the caller looks at what is on screen.
    void escape() {
        tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        frames(1);
    }
    // Negative steps scroll down the list. The whole-number field drops any fraction, so 0.5
    // becomes 0 there and only preciseY keeps it. The caller must run frames() afterwards.
    void wheel(int x, int y, float steps) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(steps);
        e.wheel.preciseY = steps;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // Down to `row` from the top of the list and Enter, then `mode`'s arrow and Enter.
    GameScene* startWithKeys(int row, SDL_Scancode modeArrow, SDL_Keycode modeSym) {
        // One press more than the row number, because the first Down lands on row 0: row 1 takes
        // two presses.
        for (int i = 0; i <= row; ++i) tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        tap(SDL_SCANCODE_RETURN, SDLK_RETURN);
        // Two thirds of a second for the mode popup to open before the arrow is typed.
        frames(40);
        tap(modeArrow, modeSym);
        tap(SDL_SCANCODE_RETURN, SDLK_RETURN);
        frames(2);
        // Null when the game did not come on screen, so callers check the result before using it.
        return onScreen<GameScene>();
    }

    // A classic game of the first song, started with the lit key and lost
    // with the key beside it; null when it did not start.
    GameScene* lostGame() {
        GameScene* game = startWithKeys(0, SDL_SCANCODE_LEFT, SDLK_LEFT);
        if (game == nullptr || game->getLitKey() == nullptr) return nullptr;
        // Tags count the keys from 0 and usageForKey() from 1, so tag 4 is key 5. The number is
        // read before the first tap, since playing the note may light another key.
        const unsigned lit = static_cast<unsigned>(game->getLitKey()->getTag()) + 1;
        // SDL scancodes follow the USB keyboard usage numbers, so the usage converts by a plain
        // cast. The key symbol stays unknown because the piano goes by the scancode alone.
        tap(static_cast<SDL_Scancode>(*ComputerKeyboardPiano::usageForKey(lit)), SDLK_UNKNOWN);
        // The next key up, wrapping at the end of the 24: key 5 gives 6, and key 24 gives 24 % 24
        // + 1 = 1. It always differs from the lit key and stays in the range 1-24, which matters
        // as the result is dereferenced unchecked.
        tap(static_cast<SDL_Scancode>(*ComputerKeyboardPiano::usageForKey(lit % 24 + 1)), SDLK_UNKNOWN);
        frames(30);
        return game;
    }

    testsupport::ClosedPort closed_;
    // Empty when XDG_CONFIG_HOME was not set at all, which tells TearDown to unset it and not to
    // leave an empty value.
    std::optional<std::string> savedConfigHome_;
    std::unique_ptr<engine::Application> app_;
    std::unique_ptr<desktop::InputRouter> input_;
    HelloWorld* home_ = nullptr;
};

TEST_F(DesktopPlayTest, AWholeSongIsPlayedOnTheComputerKeyboard) {
    constexpr int kSong = 1;
    const std::string recordKey = std::string(SongCatalogue::midiFileName(kSong)) + "_0";
    // Settings may outlive a run, so the record is cleared first; a value of 1 or more at the end
    // can then only come from this game.
    engine::SettingsStore::getInstance()->setInt(recordKey, 0);
    GameScene* game = startWithKeys(kSong, SDL_SCANCODE_LEFT, SDLK_LEFT);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getSongIndex(), kSong);
    ASSERT_EQ(game->getMode(), GameScene::kModeClassic);

    const int notes = static_cast<int>(game->getNotes().size());
    ASSERT_GT(notes, 10);
    // Plays whichever key is lit instead of a stored tune, checking before each press that the
    // game waits for exactly this note.
    for (int played = 0; played < notes; ++played) {
        ASSERT_EQ(game->getPlayIndex(), played);
        ASSERT_NE(game->getLitKey(), nullptr);
        const unsigned key = static_cast<unsigned>(game->getLitKey()->getTag()) + 1;  // strip index 0-23
        const auto code = static_cast<SDL_Scancode>(*ComputerKeyboardPiano::usageForKey(key));
        pushKey(SDL_KEYDOWN, code, SDLK_UNKNOWN);
        // The repeat arrives while the key is still down. If it counted as a press, the play index
        // would move on by two or the game would be lost.
        pushKey(SDL_KEYDOWN, code, SDLK_UNKNOWN, true);  // held: the key repeats
        frames(6);
        pushKey(SDL_KEYUP, code, SDLK_UNKNOWN);
        frames(6);
        // After the last note there is no next one to wait for; the score layer below shows the
        // end instead.
        if (played + 1 < notes) {
            ASSERT_EQ(game->getPlayIndex(), played + 1) << "one press, one note";
        }
    }
    ASSERT_NE(game->getScoreLayer(), nullptr) << "the song is played to its end";
    EXPECT_TRUE(game->isCompleted());
    EXPECT_GE(engine::SettingsStore::getInstance()->getInt(recordKey), 1) << "a finished song is a record";

    // Escape on the result panel: the home list, as the home button does.
    escape();
    EXPECT_EQ(onScreen<HelloWorld>(), home_);
    EXPECT_FALSE(director()->getOpenGLView()->isEnded());
}

TEST_F(DesktopPlayTest, TheComputerKeyboardsModeKeyActsOnTheResultPanelAsThePianosModeButton) {
    GameScene* game = lostGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getScoreLayer(), nullptr) << "a wrong key loses, as on the piano";
    tap(SDL_SCANCODE_TAB, SDLK_TAB);  // the mode button: home
    frames(2);
    EXPECT_EQ(onScreen<HelloWorld>(), home_);
}

TEST_F(DesktopPlayTest, EscapeGoesBackOneLevelAtATimeAndQuitsOnTheBareList) {
    // A game in progress: back to the list, without a record.
    const std::string recordKey = std::string(SongCatalogue::midiFileName(2)) + "_2";
    // Zero beforehand, so that the check after Escape proves that leaving the game wrote nothing.
    engine::SettingsStore::getInstance()->setInt(recordKey, 0);
    GameScene* game = startWithKeys(2, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    ASSERT_NE(game, nullptr);
    const unsigned lit = static_cast<unsigned>(game->getLitKey()->getTag()) + 1;
    // The first right note takes the game from state 0 to 1, so Escape is tried on a running game
    // and not on one still waiting.
    tap(static_cast<SDL_Scancode>(*ComputerKeyboardPiano::usageForKey(lit)), SDLK_UNKNOWN);
    ASSERT_EQ(game->getGameState(), 1) << "the game runs";
    escape();
    EXPECT_EQ(onScreen<HelloWorld>(), home_);
    // One scene left means the game was taken off the stack, not covered by another home scene.
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    frames(30);  // the game's layer is gone with its scene
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt(recordKey), 0) << "no record for an abandoned game";

    // The mode popup, the help pages, a tip: one Escape each, the topmost first.
    tap(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_TRUE(home_->isModeSelOpen());
    escape();
    EXPECT_FALSE(home_->isModeSelOpen());
    home_->detailTouched(nullptr);
    // The tip opens over the help pages, so the next Escape must remove the tip and leave the
    // help, and the one after that removes the help.
    home_->onDisconnected(BLE_PIANO_ERROR_NO_BLE);
    escape();
    EXPECT_EQ(home_->getChildByTag(HelloWorld::kTagBluetoothTip), nullptr);
    EXPECT_NE(home_->getChildByTag(HelloWorld::kTagHelp), nullptr);
    escape();
    EXPECT_EQ(home_->getChildByTag(HelloWorld::kTagHelp), nullptr);
    EXPECT_FALSE(director()->getOpenGLView()->isEnded());
    // Nothing is open any more, so this Escape ends the view, which is how the program quits.
    escape();
    EXPECT_TRUE(director()->getOpenGLView()->isEnded());
}

TEST_F(DesktopPlayTest, EscapeWhileAGameIsComingOnScreenDoesNotQuitTheProgram) {
    tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
    tap(SDL_SCANCODE_RETURN, SDLK_RETURN);
    frames(40);
    ASSERT_TRUE(home_->isModeSelOpen());
    // Enter starts the game; Escape comes in the same batch of events, before
    // the game's scene is on screen, while the list under it looks bare.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    pushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    frames(2);
    EXPECT_FALSE(director()->getOpenGLView()->isEnded()) << "the back key meant the game, not the program";
    EXPECT_NE(onScreen<GameScene>(), nullptr);
    // Escape twice before the list is back on screen: one level, not two.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    frames(2);
    EXPECT_EQ(onScreen<HelloWorld>(), home_) << "once on screen, the game takes the back key";
    EXPECT_FALSE(director()->getOpenGLView()->isEnded());
}

// Both presses are handled before any frame runs. Were the second taken as a press on the bare
// list, it would end the program.
TEST_F(DesktopPlayTest, EscapeTwiceOnTheResultPanelGoesHomeOnly) {
    GameScene* game = lostGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    for (int i = 0; i < 2; ++i) {
        pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    }
    frames(2);
    EXPECT_EQ(onScreen<HelloWorld>(), home_);
    EXPECT_FALSE(director()->getOpenGLView()->isEnded());
}

TEST_F(DesktopPlayTest, TheWheelScrollsTheSongListAndNotWhatADialogCovers) {
    engine::TableView* list = home_->getSongList();
    const float top = list->getContentOffset().y;
    for (int i = 0; i < 3; ++i) wheel(384, 500, -1.f);
    frames(60);
    const float scrolled = list->getContentOffset().y;
    // Scrolling down raises the offset. Asking for more than two steps shows that all three
    // notches counted, without fixing the exact resting place.
    EXPECT_GT(scrolled, top + 2 * engine::ScrollView::kWheelStep) << "three notches down";
    // Far more notches up than were scrolled down, so the list has to stop at its starting offset.
    wheel(384, 500, 50.f);
    frames(60);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, top) << "never past the top";

    home_->onDisconnected(BLE_PIANO_ERROR_NO_BLE);  // a dialog over the list
    wheel(384, 900, -2.f);
    frames(30);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, top);
}

TEST_F(DesktopPlayTest, TheConnectToggleWithoutAMidiKeyboardShowsWhatToCheck) {
    home_->getConnectToggle()->activate();
    frames(3);
    auto* tip = dynamic_cast<TipsLayer*>(home_->getChildByTag(HelloWorld::kTagBluetoothTip));
    ASSERT_NE(tip, nullptr) << "a tip instead of nothing";
    ASSERT_NE(tip->getPanel(), nullptr);
    bool titled = false;
    for (engine::Node* child : tip->getPanel()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) titled = titled || label->getString() == BlePiano::kNoKeyboardTitle;
    EXPECT_TRUE(titled);
    // The toggle falls back to its first state, as nothing was connected.
    EXPECT_EQ(home_->getConnectToggle()->getSelectedIndex(), 0u);
    escape();
    EXPECT_EQ(home_->getChildByTag(HelloWorld::kTagBluetoothTip), nullptr);

    // The game's toggle says the same.
    GameScene* game = startWithKeys(0, SDL_SCANCODE_LEFT, SDLK_LEFT);
    ASSERT_NE(game, nullptr);
    game->getConnectToggle()->activate();
    frames(3);
    EXPECT_NE(dynamic_cast<TipsLayer*>(game->getChildByTag(GameScene::kTagTips)), nullptr);
    escape();
    EXPECT_EQ(game->getChildByTag(GameScene::kTagTips), nullptr) << "Escape closes the tip first";
    EXPECT_EQ(onScreen<GameScene>(), game);
}

TEST_F(DesktopPlayTest, KeysTypedWithTheKeyboardPianoOffAreOnlyKeys) {
    // Undoes what SetUp switched on; the arrows and Enter must still work, as startWithKeys()
    // needs them.
    input_->setKeyboardPiano(false);
    GameScene* game = startWithKeys(0, SDL_SCANCODE_LEFT, SDLK_LEFT);
    ASSERT_NE(game, nullptr);
    const unsigned lit = static_cast<unsigned>(game->getLitKey()->getTag()) + 1;
    tap(static_cast<SDL_Scancode>(*ComputerKeyboardPiano::usageForKey(lit)), SDLK_z);
    frames(3);
    // The same tap brings the state to 1 when the keyboard piano is on, as the Escape test shows.
    EXPECT_EQ(game->getGameState(), 0) << "no note played";
}

TEST_F(DesktopPlayTest, APageThatCannotBeOpenedIsShownWithItsAddress) {
    desktop::showUnopenedPage("http://site.test/device/piano", false);
    engine::Node* tip = director()->getRunningScene()->getChildByTag(desktop::kTagUnopenedPage);
    auto* tips = dynamic_cast<TipsLayer*>(tip);
    ASSERT_NE(tips, nullptr);
    std::string texts;
    // Walks the whole tip with a stack instead of recursion, since the labels may sit at any
    // depth. The texts come out of reading order, which does not matter to a search, and the bar
    // keeps two labels from joining into a false match.
    std::vector<engine::Node*> nodes{tips};
    while (!nodes.empty()) {
        engine::Node* node = nodes.back();
        nodes.pop_back();
        if (auto* label = dynamic_cast<engine::Label*>(node)) texts += label->getString() + "|";
        for (engine::Node* child : node->getChildren()) nodes.push_back(child);
    }
    EXPECT_NE(texts.find("http://site.test/device/piano"), std::string::npos) << texts;
    EXPECT_NE(texts.find(desktop::kUnopenedPageTitle), std::string::npos) << texts;
    escape();
    EXPECT_EQ(director()->getRunningScene()->getChildByTag(desktop::kTagUnopenedPage), nullptr);
    EXPECT_FALSE(director()->getOpenGLView()->isEnded()) << "Escape closed the dialog, not the program";
}

}  // namespace
