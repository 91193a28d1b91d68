#pragma once
// The command line of the desktop program, parsed and checked in one place:
//
//   viduv [--song N --mode classic|speed] [--autoplay] [--headless]
//         [--frames N] [--screenshot FILE] [--size WxH]
//         [--api-base URL] [--site-base URL] [--showcase] [--help]
//         [--no-keyboard-piano] [--list-midi] [--midi-in NAME] [--midi-out NAME]
//
// Each option takes its value as the next argument or after '='. The parsed
// options stay readable for the whole run through launchOptions(), so the
// application's scenes can pick up what was asked (a song to start, the web
// addresses) when they are built.

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// Game modes as the system numbers them: 0 classic, 2 speed.
enum class GameMode { Classic = 0, Speed = 2 };

struct LaunchOptions {
    static constexpr int kSongCount = 39;
    static constexpr int kDefaultWidth = 768;
    static constexpr int kDefaultHeight = 1024;
    static constexpr int kMaxSide = 8192;

    std::optional<int> song;       // 0 to kSongCount - 1
    GameMode mode = GameMode::Classic;
    bool modeGiven = false;
    bool autoplay = false;
    bool headless = false;
    std::optional<long> frames;    // frames to run, at least 1
    std::string screenshot;        // PNG file to write; empty for none
    int width = kDefaultWidth;     // window pixels
    int height = kDefaultHeight;
    std::string apiBase;           // http(s)://host[:port][/path], no trailing '/'; empty = the system's default
    std::string siteBase;
    bool showcase = false;         // the engine showcase instead of the game
    bool help = false;

    // --- the pianos: the computer keyboard and the MIDI keyboard ----------
    bool noKeyboardPiano = false;  // --no-keyboard-piano
    bool listMidi = false;         // --list-midi: print the MIDI ports and exit
    std::string midiIn;            // part of the MIDI input port's name; empty: not given
    std::string midiOut;           // part of the MIDI output port's name (the lights)
};

struct ParseResult {
    LaunchOptions options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

// Parses argv[1..]; on a bad or unknown argument the error says which and why.
ParseResult parseLaunchOptions(const std::vector<std::string>& args);
ParseResult parseLaunchOptions(int argc, const char* const* argv);

// The usage text printed for --help and after an error.
std::string launchUsage();

// The options of this run (defaults until setLaunchOptions is called).
const LaunchOptions& launchOptions();
void setLaunchOptions(const LaunchOptions& options);

// "classic" or "speed".
const char* modeName(GameMode mode);

}  // namespace desktop
