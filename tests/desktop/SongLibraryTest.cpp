// The song library as a player uses it from the desktop: `viduv --import`
// and its friends as a program (standard output, standard error, exit codes,
// nothing left behind by a refused file), a MIDI file dropped on the window
// (through the runtime's input router, into the home list and its mode
// popup), and a whole autoplayed game of an imported song, to a best record.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/songs/SongFixtures.h"
#include "DesktopTestSupport.h"
#include "desktop/AssetLocator.h"
#include "desktop/DesktopRuntime.h"
#include "desktop/InputRouter.h"
#include "desktop/LaunchOptions.h"
#include "desktop/SongCommands.h"
#include "desktop/SystemLink.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "game/GameAutoplayer.h"
#include "game/GameLauncher.h"
#include "game/GameScene.h"
#include "home/HelloWorld.h"
#include "midi/MidiFile.h"
#include "result/ScoreLayer.h"
#include "songs/SongCatalogue.h"
#include "songs/SongLibrary.h"
#include "support/ClosedPort.h"

namespace fs = std::filesystem;

namespace {

using namespace song_fixtures;

// A song of 16 notes in a melody track named "Melody", with drums beside it.
std::string goodSong(const std::string& name, const std::string& title) {
    // Builds the file in memory and hands back what save() returns, which the tests pass on as the
    // file's path. The title goes in track 0 and the notes in tracks 1 and 2, a numbering the
    // --track cases rely on.
    MidiFile* file = newFile();
    // Meta event 3 is the standard track name event. On the first track it gives the song its
    // title, so the tests can look for "Ode" where the file is called Ode.mid.
    addMeta(MidiFile_getTrackByNumber(file, 0, 0), 0, 3, title);
    addNotes(addTrack(file, "Melody"), 0,
             line(0, 480, {67, 64, 64, 65, 62, 62, 60, 62, 64, 65, 67, 67, 67, 64, 64, 65}));
    std::vector<Note> beat;
    // 64 hits at 120 ticks cover 0 to 7560, beside 16 melody notes. An import that let drums
    // through would report 80 notes, not 16, and its key range would no longer be 60-67.
    for (int i = 0; i < 64; ++i) beat.push_back({i * 120, 60, 42});
    // Channels count from 0 here, so 9 is the percussion channel that the program's messages call
    // channel 10.
    addNotes(addTrack(file, "Drums"), 9, beat);
    return save(file, name);
}

// A valid MIDI file whose notes are all on the percussion channel, so it gets past parsing and is
// refused for its lack of a melody.
std::string drumsOnly(const std::string& name) {
    MidiFile* file = newFile();
    std::vector<Note> beat;
    for (int i = 0; i < 64; ++i) beat.push_back({i * 120, 60, 36});
    addNotes(addTrack(file), 9, beat);
    return save(file, name);
}

// The lines of a text that have `part` in them (the program's debug log
// shares standard error with its diagnostics).
std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a newline still counts, and an empty text gives an empty vector.
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}

// The exit code starts at -1, a value no test expects, so a run that never exited normally cannot
// pass for a success or for a refusal.
struct SplitRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The program with standard output and standard error apart, its writable
// directory `writable`.
SplitRun run(const std::string& writable, const std::vector<std::string>& args) {
    // The names are appended directly, so `writable` must end in a slash. The two captures lie
    // beside the songs directory, not in it, which keeps them out of the file counts the tests
    // make there.
    const std::string outPath = writable + "stdout.txt", errPath = writable + "stderr.txt";
    // Single quotes carry spaces and other shell characters through unchanged, so no path or
    // argument may hold a single quote itself.
    std::string command = "VIDUV_WRITABLE_DIR='" + writable + "' '" + desktop_test::viduvPath() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >'" + outPath + "' 2>'" + errPath + "'";
    const int status = std::system(command.c_str());
    SplitRun r;
    // std::system returns a wait status, not an exit code. A program ended by a signal has no exit
    // code and gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Both captures are read before they are removed, and removing them leaves the writable
    // directory with just what the program wrote.
    r.out = readBytes(outPath);
    r.err = readBytes(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return r;
}

TEST(SongLibraryOptions, TheCommandsGoOneAtATimeAndTrackGoesWithOneFile) {
    // Each row is a command line and the exact error it must give; an empty error means the line
    // is accepted.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--import", "a.mid", "b.kar"}, ""},
        {{"--import=a.mid", "--track", "3"}, ""},
        {{"--song-file", "a.mid", "--mode", "speed", "--autoplay"}, ""},
        {{"--import"}, "--import needs at least one file"},
        {{"--import", "a.mid", "b.mid", "--track", "1"}, "--track goes with one file of --import or --song-file"},
        {{"--track", "1"}, "--track goes with one file of --import or --song-file"},
        {{"--import", "a.mid", "--track", "-1"}, "--track must be a track number from 0 (as mididump counts them), not '-1'"},
        {{"--import", "a.mid", "--list-songs"}, "--import, --song-file, --list-songs and --remove-song go one at a time"},
        {{"--song-file", "a.mid", "--song", "3"}, "--song-file and --song go one at a time"},
        {{"--remove-song", "x"}, "--remove-song must be a song number, not 'x'"},
        {{"--list-songs=1"}, "--list-songs takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const desktop::ParseResult parsed = desktop::parseLaunchOptions(c.args);
        EXPECT_EQ(parsed.error, c.error);
    }
    // --import takes file names up to the next option, so "b.kar" joins the list and --headless is
    // still read as an option of its own.
    const desktop::ParseResult two = desktop::parseLaunchOptions({"--import", "a.mid", "b.kar", "--headless"});
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two.options.importFiles, (std::vector<std::string>{"a.mid", "b.kar"}));
    EXPECT_TRUE(two.options.headless);
}

TEST(SongLibraryProgram, ImportListAndRemoveAsCommands) {
    // The runs below share this directory and each is a new process, so a song reaches the next
    // run only through the files under songs/. The steps depend on their order: later numbers and
    // counts build on earlier imports.
    const std::string writable = freshDirectory("program-writable");
    const std::string good = goodSong("program/Ode.mid", "Ode");
    const std::string drums = drumsOnly("program/drums.mid");
    const std::string text = saveBytes("not music at all", "program/notes.txt.mid");

    const SplitRun all = run(writable, {"--import", good});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "imported \"Ode\": 16 notes, keys 60-67\n");
    const std::set<std::string> afterGood = filesIn(writable + "songs");
    EXPECT_EQ(afterGood.size(), 2u) << "the melody file and the index";

    // One good file among bad ones: it is imported, each bad one has its line.
    const std::string good2 = goodSong("program/Second.mid", "Second");
    const SplitRun mixed = run(writable, {"--import", drums, good2, text, writable + "absent.mid"});
    // One refused file is enough for exit code 1, even though another file of the same command was
    // imported.
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(mixed.out, "imported \"Second\": 16 notes, keys 60-67\n");
    // The expected lines follow the order of the arguments, with the good file, second on the
    // command line, leaving no line here.
    EXPECT_EQ(linesWith(mixed.err, "viduv: "),
              (std::vector<std::string>{"viduv: drums.mid: has no playable melody: only drums (channel 10), no melody",
                                        "viduv: notes.txt.mid: is not a Standard MIDI File",
                                        "viduv: absent.mid: cannot be read: no such file"}));
    EXPECT_EQ(filesIn(writable + "songs").size(), 3u) << "only the good file added something";

    // Bad files alone: exit 1, nothing added.
    const std::string index = readBytes(writable + "songs/library.json");
    // The index is compared byte for byte around this run, which also catches a rewrite that
    // leaves the number of files unchanged.
    const SplitRun bad = run(writable, {"--import", drums});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(filesIn(writable + "songs").size(), 3u);
    EXPECT_EQ(readBytes(writable + "songs/library.json"), index);

    // --track picks the drums' track by hand: it holds no melody.
    const SplitRun byHand = run(writable, {"--import", good, "--track", "2"});
    // Tracks count from 0: the title track is 0, "Melody" is 1 and "Drums" is 2. The hand-picked
    // track is held to the same rule as an automatic choice, so the melody in track 1 does not
    // save the import.
    EXPECT_EQ(byHand.exitCode, 1);
    EXPECT_EQ(linesWith(byHand.err, "viduv: "),
              std::vector<std::string>{"viduv: Ode.mid: has no playable melody: track 2 has no notes outside channel 10"});
    // Exit code 2 is for a command line that makes no sense, 1 for a file or song that is refused.
    EXPECT_EQ(run(writable, {"--import", good, good2, "--track", "1"}).exitCode, 2) << "--track takes one file";

    const SplitRun list = run(writable, {"--list-songs"});
    EXPECT_EQ(list.exitCode, 0);
    // Each row has a space between number and title, so this filter keeps the song rows: 39
    // built-in songs, 0 to 38, and two imported ones at 39 and 40.
    const std::vector<std::string> lines = linesWith(list.out, " ");
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[0], "0 小星星");
    EXPECT_EQ(lines[38], "38 终于等到你");
    EXPECT_EQ(lines[39], "39 Ode");
    EXPECT_EQ(lines[40], "40 Second");

    // The numbers the list gives are the numbers --song takes; one past the
    // library is a usage error that names the library's range.
    const SplitRun played = run(writable, {"--song", "40", "--autoplay", "--headless"});
    EXPECT_EQ(played.exitCode, 0) << played.err;
    // rfind with position 0 matches at the start or not at all, which makes this a prefix test;
    // the result after the prefix is left open.
    EXPECT_EQ(played.out.rfind("viduv: game over: ", 0), 0u) << played.out;
    const SplitRun past = run(writable, {"--song", "41", "--headless"});
    EXPECT_EQ(past.exitCode, 2);
    // Standard error is compared whole here, without linesWith, so the refusal has to come before
    // anything is written to the debug log.
    EXPECT_EQ(past.err, "viduv: --song must be a song number from 0 to 40, not '41'; try 'viduv --help'\n");

    EXPECT_EQ(run(writable, {"--remove-song", "12"}).exitCode, 1) << "a built-in song stays";
    // Numbers are positions in the list, not lasting identities: with 39 gone, "Second" moves from
    // 40 to 39. Its file goes too, taking the directory from three files back to two.
    const SplitRun removed = run(writable, {"--remove-song", "39"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.out, "removed 39 \"Ode\"\n");
    EXPECT_EQ(linesWith(run(writable, {"--list-songs"}).out, " ").back(), "39 Second");
    EXPECT_EQ(filesIn(writable + "songs").size(), 2u);
}

engine::Director* director() { return engine::Director::getInstance(); }

// The program's launch in this process, headless, with an empty library.
class SongLibraryRuntime : public ::testing::Test {
protected:
    // Imported songs are deleted first so that the next import gets number 39. The error_code
    // overload reports a failed removal through `ec` instead of throwing.
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(engine::FileUtils::getInstance()->getWritablePath() + "songs", ec);
        engine::FileUtils::getInstance()->setResourceRoot(desktop::findAssetsDirectory());
        director()->reset();
        director()->setOpenGLView(engine::GLView::createWithFrameSize("test", engine::Size(768, 1024)));
        engine::AudioEngine::getInstance()->setBackend(nullptr);
    }
    // Autoplay stops while the game's scene still exists, and the application goes last, after the
    // director has let go of scene and view. Launch options are shared by the whole process, so
    // defaults are put back for the next test.
    void TearDown() override {
        GameLauncher::stopAutoplay();
        director()->reset();
        director()->setOpenGLView(nullptr);
        app_.reset();
        desktop::setLaunchOptions(desktop::LaunchOptions{});
    }

    // An ASSERT in here returns from this method alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void launch(desktop::LaunchOptions options) {
        // Both web bases point at a port on this machine, so the home screen's requests do not
        // reach a real server.
        const std::string web = "http://127.0.0.1:" + std::to_string(closed_.port());
        options.headless = true;
        options.apiBase = options.siteBase = web;
        desktop::setLaunchOptions(options);
        std::string refused;
        ASSERT_TRUE(desktop::configureGame(options, refused)) << refused;
        app_ = desktop::createApplication(false);
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        game_ = std::make_unique<desktop::RequestedGame>(options);
    }
    // Advances the game by a sixtieth of a second, then passes on afterFrame(), which the
    // whole-game test reads as "the requested game is over".
    bool frame() {
        director()->mainLoop(1.0 / 60.0);
        return game_->afterFrame();
    }

    testsupport::ClosedPort closed_;
    std::unique_ptr<engine::Application> app_;
    std::unique_ptr<desktop::RequestedGame> game_;
};

// What SDL hands the program when a file is dropped on its window.
SDL_Event dropEvent(const std::string& path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    // SDL2 gives the receiver of a drop event a string to release with SDL_free, so the path must
    // come from SDL's allocator and not point into `path`.
    event.drop.file = SDL_strdup(path.c_str());
    return event;
}

TEST_F(SongLibraryRuntime, ADroppedFileIsImportedShownInTheListAndOffersItsModes) {
    ASSERT_NO_FATAL_FAILURE(launch({}));
    // The home screen is looked up after one frame, once the director has had a chance to put the
    // launched scene on screen.
    frame();
    HelloWorld* home = desktop::homeOnScreen();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->getSongTitles().size(), 39u);

    desktop::InputRouter input(director()->getOpenGLView());
    desktop::routeFileDrops(input);
    // The name has a space and an upper-case extension, so the file must be recognised whatever
    // the case of ".mid".
    EXPECT_TRUE(input.handle(dropEvent(goodSong("drop/My Tune.MID", "My Tune"))));
    // 40 frames are two thirds of a second, time for the list to scroll and the popup to open.
    for (int i = 0; i < 40; ++i) frame();

    ASSERT_EQ(home->getSongTitles().size(), 40u);
    EXPECT_EQ(home->getSongTitles().at(39)->getString(), "My Tune");
    EXPECT_EQ(home->getSelectedSong(), 39);
    EXPECT_TRUE(home->isModeSelOpen());
    // The list has scrolled to the new row, which carries the imported mark;
    // a built-in row does not.
    engine::TableViewCell* row = home->getSongList()->cellAtIndex(39);
    ASSERT_NE(row, nullptr) << "row 39 is in view";
    EXPECT_NE(row->getChildByTag(HelloWorld::kTagImportedMark), nullptr);
    engine::TableViewCell* builtIn = home->getSongList()->cellAtIndex(38);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->getChildByTag(HelloWorld::kTagImportedMark), nullptr);

    // A MIDI file that cannot be played: the unplayable-song tip, nothing added.
    EXPECT_TRUE(input.handle(dropEvent(drumsOnly("drop/beat.mid"))));
    frame();
    EXPECT_NE(home->getChildByTag(HelloWorld::kTagSongTip), nullptr);
    // The popup was open from the first drop, so this shows that a refused file closes it.
    EXPECT_FALSE(home->isModeSelOpen());
    EXPECT_EQ(home->getSongTitles().size(), 40u);
    // Another kind of file is left alone.
    home->removeChildByTag(HelloWorld::kTagSongTip, true);
    // The event still counts as handled although the file is ignored, so the result of handle()
    // does not say whether anything was imported.
    EXPECT_TRUE(input.handle(dropEvent(saveBytes("hello", "drop/readme.txt"))));
    frame();
    EXPECT_EQ(home->getChildByTag(HelloWorld::kTagSongTip), nullptr);
    EXPECT_EQ(SongCatalogue::songCount(), 40);
}

TEST_F(SongLibraryRuntime, AnImportedSongPlaysAWholeAutoplayedGameToABestRecord) {
    const desktop::ParseResult parsed =
        desktop::parseLaunchOptions({"--song-file", goodSong("game/Whole.mid", "Whole"), "--autoplay"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    desktop::LaunchOptions options = parsed.options;
    std::string error;
    // Turns the file into a library song and writes its number into the options, so from here on
    // the launch is the same as for a built-in song.
    ASSERT_TRUE(desktop::importSongFile(options, error)) << error;
    ASSERT_EQ(options.song, 39);
    const std::string file = SongCatalogue::midiFileName(39);
    const std::string key = file + "_0";
    // SetUp clears the songs directory but not the settings, so a record from an earlier run could
    // still be there and hide that this game stored none.
    engine::SettingsStore::getInstance()->setInt(key, 0);

    ASSERT_NO_FATAL_FAILURE(launch(options));
    bool over = false;
    // 60 * 60 frames are one minute of game time, a limit that makes a stuck game fail instead of
    // looping for ever.
    for (int i = 0; i < 60 * 60 && !over; ++i) over = frame();
    ASSERT_TRUE(over) << "the autoplayer plays the song to its end";
    const GameScene* game = GameAutoplayer::runningGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getSongIndex(), 39);
    EXPECT_EQ(game->getNotes().size(), 16u) << "the melody only: no drums";
    EXPECT_EQ(game->getMinNote(), 60);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    // A game shorter than a second would store 0, the value the record was reset to, and the next
    // check would pass with nothing saved.
    ASSERT_GE(game->getElapsed(), 1.0);
    // The record keeps whole seconds, cut and not rounded: 8.9 on the clock is stored as 8.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt(key), static_cast<int>(game->getElapsed()))
        << "the record is kept under the melody file's name, like a built-in song's";
}

}  // namespace
