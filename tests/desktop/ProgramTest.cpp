// The viduv program as a user starts it: exit codes, the headless fallback
// without a display, the writable directory, the options it reports, and
// what reaches the terminal (a quiet stderr unless asked; results on stdout).
// The debug lines asserted here are asked for with VIDUV_LOG=debug.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"

namespace {

using desktop_test::runProgram;
using desktop_test::viduvPath;

bool has(const desktop_test::ProgramRun& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

// The program with its debug lines on stderr.
desktop_test::ProgramRun runVerbose(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    env.push_back("VIDUV_LOG=debug");
    return runProgram(viduvPath(), args, env);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

TEST(Program, VersionPrintsTheProjectVersionOnStandardOutput) {
    const auto run = runProgram(viduvPath(), {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stdoutText, std::string("viduv ") + VIDUV_PROJECT_VERSION + "\n");
    EXPECT_EQ(run.stderrText, "");
}

// A plain headless launch writes its few info lines and nothing else; the
// same run with --verbose or VIDUV_LOG=debug shows the debug lines too, and
// VIDUV_LOG=error silences it.
TEST(Program, AHeadlessLaunchIsQuietUnlessAskedOtherwise) {
    const auto quiet = runProgram(viduvPath(), {"--headless", "--frames", "60"}, {"VIDUV_LOG="});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    const std::vector<std::string> lines = linesOf(quiet.stderrText);
    EXPECT_LE(lines.size(), 3u) << quiet.stderrText;
    EXPECT_TRUE(has(quiet, "viduv: resources from ")) << quiet.stderrText;
    EXPECT_FALSE(has(quiet, "headless frames")) << "a debug line";
    EXPECT_FALSE(has(quiet, "JACK")) << "library noise";
    EXPECT_EQ(quiet.stdoutText, "");

    for (const auto& run : {runProgram(viduvPath(), {"--headless", "--frames", "60", "--verbose"}, {"VIDUV_LOG="}),
                            runVerbose({"--headless", "--frames", "60"})}) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(has(run, "viduv: 60 headless frames")) << run.stderrText;
        EXPECT_GT(linesOf(run.stderrText).size(), lines.size());
        // Every line the quiet run wrote is still there.
        for (const std::string& line : lines) EXPECT_TRUE(has(run, line)) << line;
    }

    const auto silent = runProgram(viduvPath(), {"--headless", "--frames", "2"}, {"VIDUV_LOG=error"});
    EXPECT_EQ(silent.exitCode, 0) << silent.output;
    EXPECT_EQ(silent.stderrText, "");

    const auto typo = runProgram(viduvPath(), {"--headless", "--frames", "2"}, {"VIDUV_LOG=loud"});
    EXPECT_EQ(typo.exitCode, 0) << typo.output;
    EXPECT_TRUE(has(typo, "viduv: VIDUV_LOG=loud is not error, warning, info or debug; using info")) << typo.output;
}

TEST(Program, HeadlessRunsTheFramesItIsToldAndExits) {
    const auto run = runVerbose({"--headless", "--frames", "5"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run, "on a headless view, 768 x 1024 pixels")) << run.output;
    EXPECT_TRUE(has(run, "viduv: 5 headless frames")) << run.output;
    EXPECT_TRUE(has(run, "viduv: 21 piano samples preloaded")) << run.output;
    EXPECT_FALSE(has(run, "SDLAudioBackend")) << "no sound device is touched headless";
}

TEST(Program, TheShowcaseToolRunsThirtyHeadlessFramesByDefault) {
    const auto run = runProgram(desktop_test::showcasePath(), {"--headless", "--size", "1080x1920", "--verbose"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run, "ShowcaseApp on a headless view")) << run.output;
    EXPECT_TRUE(has(run, "1080 x 1920 pixels")) << run.output;
    EXPECT_TRUE(has(run, "viduv: 30 headless frames")) << run.output;
    EXPECT_FALSE(has(run, "piano samples preloaded")) << run.output;
}

TEST(Program, BadArgumentsExitWithTwoAndOneLineThatSaysWhy) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"--song", "40"}, "viduv: --song must be a song number from 0 to 38, not '40'; try 'viduv --help'\n"},
        {{"--showcase"}, "viduv: unknown argument '--showcase'; try 'viduv --help'\n"},
        {{"--frames"}, "viduv: --frames needs a value; try 'viduv --help'\n"},
    };
    for (const auto& c : cases) {
        const auto run = runProgram(viduvPath(), c.args);
        EXPECT_EQ(run.exitCode, 2) << c.line;
        EXPECT_EQ(run.stderrText, c.line);
        EXPECT_EQ(run.stdoutText, "");
    }
    const auto help = runProgram(viduvPath(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.stdoutText.rfind("usage: viduv", 0), 0u) << help.output;
    EXPECT_TRUE(has(help, "--version")) << help.output;
}

TEST(Program, ASongAndModeAreAcceptedAndReported) {
    const auto run = runVerbose({"--headless", "--frames", "1", "--song", "3", "--mode", "speed"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run, "song 3 in speed mode")) << run.output;
}

TEST(Program, AHeadlessAutoplayedGameEndsTheRunWithItsResultLineOnStandardOutput) {
    const auto run = runVerbose({"--headless", "--song", "1", "--autoplay"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The result layer's line: mode, time (minutes/seconds) and the best time,
    // alone on standard output.
    const std::regex line("viduv: game over: 经典模式 [0-9]+/[0-9]{2} 最佳: [0-9]+:[0-9]{2}\n");
    EXPECT_TRUE(std::regex_match(run.stdoutText, line)) << run.output;
    // Played at a player's pace, the song takes seconds, not no time at all.
    EXPECT_FALSE(has(run, "经典模式 0/00 ")) << run.output;
    EXPECT_TRUE(has(run, " headless frames")) << run.output;
}

TEST(Program, WithoutADisplayItSaysSoAndRunsHeadless) {
    const auto run = runVerbose({"--frames", "2"}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run, "viduv: no display (DISPLAY and WAYLAND_DISPLAY are not set); running headless"))
        << run.output;
    EXPECT_TRUE(has(run, "viduv: 2 headless frames")) << run.output;

    // A display that SDL cannot use is no display either.
    const auto bad = runVerbose({"--frames", "2"}, {"DISPLAY=:0", "SDL_VIDEODRIVER=no-such-driver"});
    EXPECT_EQ(bad.exitCode, 0) << bad.output;
    EXPECT_TRUE(has(bad, "viduv: no display (SDL video does not start")) << bad.output;
    EXPECT_TRUE(has(bad, "running headless")) << bad.output;
}

TEST(Program, AScreenshotWithoutADisplayFails) {
    const std::string file = desktop_test::scratchPath("never.png");
    const auto run = runProgram(viduvPath(), {"--screenshot", file}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(has(run, "no screenshot written")) << run.output;
}

TEST(Program, TheWritableDirectoryFollowsTheEnvironment) {
    const std::string base = desktop_test::scratchPath("xdg");
    struct Case {
        std::vector<std::string> env;
        std::string expected;
    };
    const Case cases[] = {
        {{"VIDUV_WRITABLE_DIR=" + base + "/override", "XDG_DATA_HOME=" + base + "/data"}, base + "/override/"},
        {{"VIDUV_WRITABLE_DIR=", "XDG_DATA_HOME=" + base + "/data"}, base + "/data/viduv/"},
        {{"VIDUV_WRITABLE_DIR=", "XDG_DATA_HOME=", "HOME=" + base + "/home"}, base + "/home/.local/share/viduv/"},
    };
    for (const Case& c : cases) {
        const auto run = runProgram(viduvPath(), {"--headless", "--frames", "1"}, c.env);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(has(run, "writable directory " + c.expected)) << run.output;
    }
}

// A writable directory that cannot be made (its parent is a regular file,
// which stops root too) keeps settings in memory and leaves the songs
// playable: their working copy is only a side effect.
TEST(Program, AnUnwritableWritableDirectoryStillPlaysTheSong) {
    const std::string parent = desktop_test::scratchPath("a-plain-file");
    std::ofstream(parent) << "not a directory";
    const auto run = runProgram(viduvPath(), {"--headless", "--song", "1", "--autoplay"},
                                {"VIDUV_WRITABLE_DIR=" + parent + "/viduv"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run, "viduv: game over: 经典模式 ")) << run.output;
    EXPECT_TRUE(has(run, "reading it from memory")) << run.output;
}

// A headless game that cannot start ends the run at once with exit code 1 and
// the reason, with a frame count or without, autoplayed or not: nobody is
// there to close its unplayable-song tip.
TEST(Program, AHeadlessRunWhoseGameCannotStartExitsWithOneAndSaysWhy) {
    // The package, but for song 1's MIDI file, which is no MIDI file.
    namespace fs = std::filesystem;
    const fs::path package = desktop_test::scratchPath("broken-package");
    fs::remove_all(package);
    fs::create_directories(package / "Midi");
    const fs::path assets = fs::absolute(desktop_test::assetPath(""));
    for (const fs::directory_entry& entry : fs::directory_iterator(assets)) {
        if (entry.path().filename() != "Midi") fs::create_symlink(entry.path(), package / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(assets / "Midi")) {
        if (entry.path().filename() != "002_two_tigers.mid")
            fs::create_symlink(entry.path(), package / "Midi" / entry.path().filename());
    }
    std::ofstream(package / "Midi" / "002_two_tigers.mid") << "not a MIDI file";

    const std::vector<std::string> runs[] = {
        {"--headless", "--song", "1", "--autoplay"},
        {"--headless", "--song", "1", "--mode", "speed"},
        {"--headless", "--song", "1", "--frames", "600"},
    };
    for (const std::vector<std::string>& args : runs) {
        const auto run = runProgram(viduvPath(), args, {"VIDUV_ASSETS=" + package.string(), "VIDUV_LOG=debug"});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(has(run, "viduv: song 1 cannot be played: \"002_two_tigers.mid\" has no notes to play"))
            << run.output;
        EXPECT_TRUE(has(run, "viduv: 1 headless frames")) << "at once: " << run.output;
    }
}

// With a display: a window run of a few frames (of the game when it is built)
// ends by itself, with sound on the driver it is given.
TEST(Program, AWindowedRunEndsAfterItsFrames) {
    desktop_test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const auto run = runVerbose({"--frames", "3"}, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run, "on a GL ES 2 window")) << run.output;
    EXPECT_TRUE(has(run, "viduv: 3 frames drawn")) << run.output;
    EXPECT_TRUE(has(run, "sound through SDL audio driver dummy")) << run.output;

    // A plain launch with whatever sound the machine has (none, on a server):
    // the sound library's complaints stay out of the terminal.
    const auto plain = runProgram(viduvPath(), {"--frames", "3"}, {"SDL_AUDIODRIVER=", "VIDUV_LOG="});
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_LE(linesOf(plain.stderrText).size(), 3u) << plain.stderrText;
    EXPECT_FALSE(has(plain, "ALSA lib")) << plain.stderrText;
}

}  // namespace
