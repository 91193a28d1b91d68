// The program's command line: what is accepted, what each value becomes, and
// the message a bad value gets.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "desktop/LaunchOptions.h"
#include "desktop/SystemLink.h"

namespace {

using desktop::GameMode;
using desktop::parseLaunchOptions;

TEST(LaunchOptions, NoArgumentsGiveTheDefaults) {
    const auto r = parseLaunchOptions({});
    ASSERT_TRUE(r.ok()) << r.error;
    // song and frames are tested as "not given" here, not compared with a number.
    EXPECT_FALSE(r.options.song);
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.frames);
    EXPECT_EQ(r.options.width, 768);
    EXPECT_EQ(r.options.height, 1024);
    EXPECT_TRUE(r.options.screenshot.empty());
    EXPECT_TRUE(r.options.apiBase.empty());
}

// Mixes the two spellings on purpose: a value may be the next argument, as for --song, or follow
// an equals sign, as for --frames and --site-base.
TEST(LaunchOptions, EveryOptionIsRead) {
    const auto r = parseLaunchOptions({"--song", "38", "--mode", "speed", "--autoplay", "--frames=120",
                                       "--screenshot", "shot.png", "--size", "1080x1920", "--api-base",
                                       "https://api.example.org:8443", "--site-base=http://www.example.org"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.song, 38);
    EXPECT_EQ(r.options.mode, GameMode::Speed);
    // Pins the number behind the name, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(r.options.mode), 2);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.screenshot, "shot.png");
    EXPECT_EQ(r.options.width, 1080);
    EXPECT_EQ(r.options.height, 1920);
    EXPECT_EQ(r.options.apiBase, "https://api.example.org:8443");
    EXPECT_EQ(r.options.siteBase, "http://www.example.org");
}

TEST(LaunchOptions, VerboseAndVersionAreFlagsAndTheShowcaseIsNoLongerOne) {
    EXPECT_FALSE(parseLaunchOptions({}).options.verbose);
    EXPECT_TRUE(parseLaunchOptions({"--verbose"}).options.verbose);
    // A flag refuses any attached value, even one that looks like "on".
    EXPECT_FALSE(parseLaunchOptions({"--verbose=1"}).ok());
    // --version wins over the checks, as --help does.
    const auto version = parseLaunchOptions({"--mode", "speed", "--version"});
    ASSERT_TRUE(version.ok()) << version.error;
    EXPECT_TRUE(version.options.version);
    // The engine showcase is a developer tool of its own (tools/showcase).
    EXPECT_EQ(parseLaunchOptions({"--showcase"}).error, "unknown argument '--showcase'");
}

// The text carries its own newline, so a caller prints it as it is.
TEST(LaunchOptions, AUsageErrorIsOneLineThatPointsToHelp) {
    EXPECT_EQ(desktop::usageErrorLine("unknown argument '--x'"),
              "viduv: unknown argument '--x'; try 'viduv --help'\n");
}

TEST(LaunchOptions, SongAloneIsClassic) {
    const auto r = parseLaunchOptions({"--song", "0"});
    ASSERT_TRUE(r.ok()) << r.error;
    // 0 is a song number like any other and must not be mistaken for no song; the lowest refused
    // one is -1.
    EXPECT_EQ(r.options.song, 0);
    EXPECT_EQ(r.options.mode, GameMode::Classic);
}

TEST(LaunchOptions, SongNumbersPastTheBuiltInOnesAreLeftToTheLibrary) {
    // Imported songs are numbered from 39 on; the launch checks the number
    // against the library (SongLibraryTest).
    const auto r = parseLaunchOptions({"--song", "39"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.song, 39);
}

// Each case looks for a part of the message, so the wording around it may change. An option with
// no value and one with an empty value are different errors: "--song" alone needs a value, while
// an empty one is not a song number. "0x1024" is a width of 0, not a hexadecimal number, and 99999
// is past the highest port, 65535. The "fast" case includes a song so that the mode's name is the
// only thing wrong with it.
TEST(LaunchOptions, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reasonPart;
    };
    const Case cases[] = {
        {{"--song", "-1"}, "a song number"},
        {{"--song", "3x"}, "a song number"},
        {{"--song", ""}, "a song number"},
        {{"--song"}, "needs a value"},
        {{"--song", "1", "--mode", "fast"}, "classic or speed"},
        {{"--mode", "speed"}, "--mode needs --song"},
        {{"--autoplay"}, "--autoplay needs --song"},
        {{"--frames", "0"}, "at least 1"},
        {{"--frames", "1.5"}, "at least 1"},
        {{"--size", "768"}, "WIDTHxHEIGHT"},
        {{"--size", "0x1024"}, "WIDTHxHEIGHT"},
        {{"--size", "9000x1024"}, "WIDTHxHEIGHT"},
        {{"--size", "768x1024x3"}, "WIDTHxHEIGHT"},
        {{"--screenshot", ""}, "needs a file name"},
        {{"--headless", "--screenshot", "a.png"}, "leave out --headless"},
        {{"--api-base", "ftp://example.org"}, "--api-base 'ftp://example.org' must start with http:// or https://"},
        {{"--api-base", "https://"}, "no host"},
        {{"--api-base", "https:///api"}, "no host"},
        {{"--api-base", "https://:80"}, "no host"},
        {{"--api-base", "https://exa mple.org"}, "spaces"},
        {{"--api-base", "https://example.org:99999"}, "bad port"},
        {{"--site-base", "https://ex_ample.org"}, "--site-base 'https://ex_ample.org' has a bad host"},
        {{"--site-base", "https://example.org/a?b=1"}, "query or fragment"},
        {{"--site-base", "https://example.org/#top"}, "query or fragment"},
        {{"--headless=yes"}, "takes no value"},
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"game.mid"}, "unknown argument 'game.mid'"},
    };
    for (const Case& c : cases) {
        const auto r = parseLaunchOptions(c.args);
        std::string line;
        // Quotes around each argument keep an empty one visible in the failure message.
        for (const auto& a : c.args) line += "'" + a + "' ";
        EXPECT_FALSE(r.ok()) << line;
        EXPECT_NE(r.error.find(c.reasonPart), std::string::npos) << line << "-> " << r.error;
    }
}

// The game's own rule for base URLs: a path, an IPv6 host and a scheme in
// capitals are fine, and trailing slashes go.
TEST(LaunchOptions, WebAddressesAreTakenAsTheGameStoresThem) {
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://example.org/api/v2", "https://example.org/api/v2"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://host", "http://host"},
        {"https://example.org/", "https://example.org"},
        {"HTTPS://Example.org/api//", "HTTPS://Example.org/api"},
    };
    for (const Case& c : cases) {
        const auto r = parseLaunchOptions({"--api-base", c.given, "--site-base", c.given});
        ASSERT_TRUE(r.ok()) << c.given << ": " << r.error;
        EXPECT_EQ(r.options.apiBase, c.stored);
        EXPECT_EQ(r.options.siteBase, c.stored);
    }
}

TEST(LaunchOptions, HelpWinsOverTheOtherChecks) {
    // As with --version, the missing song would otherwise refuse this line.
    const auto r = parseLaunchOptions({"--mode", "speed", "--help"});
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.options.help);
    EXPECT_NE(desktop::launchUsage().find("--screenshot FILE"), std::string::npos);
}

// Covers the way other code gets at the options: set once, then read through launchOptions()
// without being handed the parse result. The test does not put the defaults back, so later tests
// in the same process cannot assume them.
TEST(LaunchOptions, TheRunsOptionsStayReadable) {
    const auto r = parseLaunchOptions({"--song", "7", "--mode", "speed"});
    ASSERT_TRUE(r.ok());
    desktop::setLaunchOptions(r.options);
    EXPECT_EQ(desktop::launchOptions().song, 7);
    EXPECT_STREQ(desktop::modeName(desktop::launchOptions().mode), "speed");
}

// --- the pianos' options, from the command line and the configuration file -----

TEST(LaunchOptions, ThePianosOptionsAreReadAndShownInTheUsage) {
    const auto r = parseLaunchOptions({"--no-keyboard-piano", "--midi-in", "USB keys", "--midi-out=Lights", "--list-midi"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.noKeyboardPiano);
    EXPECT_TRUE(r.options.listMidi);
    EXPECT_EQ(r.options.midiIn, "USB keys");
    EXPECT_EQ(r.options.midiOut, "Lights");
    EXPECT_FALSE(parseLaunchOptions({}).options.noKeyboardPiano) << "the keyboard plays by default";
    // With nothing after it the option lacks a value; the next line gives an empty one, which is
    // refused for not being a port name.
    EXPECT_NE(parseLaunchOptions({"--midi-in"}).error.find("needs a value"), std::string::npos);
    EXPECT_NE(parseLaunchOptions({"--midi-in", ""}).error.find("port name"), std::string::npos);
    EXPECT_NE(parseLaunchOptions({"--list-midi=yes"}).error.find("takes no value"), std::string::npos);
    const std::string usage = desktop::launchUsage();
    // The two rows of letters are the piano's keys in playing order, so a change to the key layout
    // has to be made in the usage text as well.
    for (const char* part : {"--no-keyboard-piano", "--list-midi", "--midi-in NAME", "--midi-out NAME",
                             "Z S X D C V G B H N J M", "Q 2 W 3 E R 5 T 6 Y 7 U", "Tab the mode button",
                             "Space the select button", "keyboard_piano = off"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

// Settles the order of precedence for a port name: the file is weakest, the environment beats it
// and the command line beats both. pianoSettings() merges file and command line, then
// midiKeyboardConfig() brings in the environment.
TEST(LaunchOptions, TheConfigurationFileSetsThePianosAndTheCommandLineHasTheLastWord) {
    const std::string path = ::testing::TempDir() + "viduv-piano-test.conf";
    {
        // The inner block closes the file, so its text is written out before pianoSettings() reads
        // it.
        std::ofstream file(path);
        file << "# pianos\napi_base = http://example.test\nkeyboard_piano = off\n"
                "midi_in = Studio Keys\nmidi_out = Studio Lights\n";
    }
    const desktop::LaunchOptions none;
    desktop::PianoSettings fromFile = desktop::pianoSettings(none, path);
    EXPECT_FALSE(fromFile.keyboardPiano);
    EXPECT_EQ(fromFile.midiIn, "Studio Keys");
    EXPECT_EQ(fromFile.midiOut, "Studio Lights");

    // A value left in the environment of the machine running the tests would win over the file and
    // break the input check below. The output variable is set instead, so one call shows both
    // outcomes: input from the file, output from the environment.
    unsetenv("VIDUV_PIANO_INPUT");
    setenv("VIDUV_PIANO_OUTPUT", "Env Lights", 1);
    MidiKeyboardConfig config = desktop::midiKeyboardConfig(fromFile, none);
    EXPECT_EQ(config.inputPort, "Studio Keys");
    EXPECT_EQ(config.outputPort, "Env Lights") << "the environment over the file";

    desktop::LaunchOptions flags = parseLaunchOptions({"--midi-out", "Flag Lights", "--midi-in", "flag keys"}).options;
    const desktop::PianoSettings both = desktop::pianoSettings(flags, path);
    // The options are passed again beside the merged settings, because those alone do not tell
    // whether a name came from the file or from a flag, and only a flag may beat the environment.
    // VIDUV_PIANO_OUTPUT is still set to "Env Lights" here.
    config = desktop::midiKeyboardConfig(both, flags);
    EXPECT_EQ(config.inputPort, "flag keys");
    EXPECT_EQ(config.outputPort, "Flag Lights") << "the command line over the environment";
    // Removed so that tests run later in this process do not pick it up.
    unsetenv("VIDUV_PIANO_OUTPUT");

    {
        // Opening the file again empties it, so the port names from before are gone and only this
        // setting remains.
        std::ofstream file(path);
        file << "keyboard_piano = on\n";
    }
    EXPECT_TRUE(desktop::pianoSettings(none, path).keyboardPiano);
    // The file still says "on", so the false can only come from the flag.
    EXPECT_FALSE(desktop::pianoSettings(parseLaunchOptions({"--no-keyboard-piano"}).options, path).keyboardPiano);
    {
        std::ofstream file(path);
        file << "keyboard_piano = maybe\n";
    }
    EXPECT_TRUE(desktop::pianoSettings(none, path).keyboardPiano) << "an unusable value leaves the default";
    std::remove(path.c_str());
}

}  // namespace
