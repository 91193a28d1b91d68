#pragma once
// The command line of the desktop program, parsed and checked in one place:
//
//   viduv [--song N --mode classic|speed] [--autoplay] [--headless]
//         [--frames N] [--screenshot FILE] [--size WxH]
//         [--api-base URL] [--site-base URL] [--verbose] [--version] [--help]
//         [--no-keyboard-piano] [--list-midi] [--midi-in NAME] [--midi-out NAME]
//   viduv --import FILE... [--track N]
//   viduv --song-file FILE [--track N] [--mode classic|speed] [--autoplay] [--headless] ...
//   viduv --list-songs
//   viduv --remove-song N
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
    static constexpr int kMaxSongNumber = 1000000;
    static constexpr int kDefaultWidth = 768;
    static constexpr int kDefaultHeight = 1024;
    static constexpr int kMaxSide = 8192;

    std::optional<int> song;       // 0 to kMaxSongNumber; the library's range is checked at launch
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
    // The engine showcase instead of the game: set by the developer tool
    // (tools/showcase), never by the program's command line.
    bool showcase = false;
    bool verbose = false;          // debug lines on stderr too
    bool help = false;

    // --- the song library (SongCommands.h) ---------------------------------
    std::vector<std::string> importFiles;  // --import: import these and exit
    std::optional<int> track;              // --track: the melody's track of the one file
    std::string songFile;                  // --song-file: import, then play it
    bool listSongs = false;                // --list-songs: print every song and exit
    std::optional<int> removeSong;         // --remove-song: remove this imported song and exit
    bool version = false;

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

// The usage text printed for --help.
std::string launchUsage();
// The one line printed for a bad command line, newline included:
// "viduv: <error>; try 'viduv --help'".
std::string usageErrorLine(const std::string& error);
// "viduv <version>", the project's version, newline included.
std::string versionLine();

// The options of this run (defaults until setLaunchOptions is called).
const LaunchOptions& launchOptions();
void setLaunchOptions(const LaunchOptions& options);

// "classic" or "speed".
const char* modeName(GameMode mode);

}  // namespace desktop
