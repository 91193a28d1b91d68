/*
 * Turns the program's arguments into a LaunchOptions value, or into an error text for the first
 * thing wrong. The argv overload copies the arguments into a vector, and one loop walks it,
 * offering each argument first to the song library parser and then to the general option chain.
 * Both move the loop index past the values they consume. Rules between options are checked after
 * the loop, because options may come in any order. Parsing does not touch the process-wide
 * options, which keep their defaults until setLaunchOptions stores a result.
 */
#include "desktop/LaunchOptions.h"

#include <charconv>

#include "web/WebServiceSettings.h"

namespace desktop {

namespace {

// The one object behind launchOptions and setLaunchOptions, built with default values on first
// use. Nothing here locks it.
LaunchOptions& current() {
    static LaunchOptions options;
    return options;
}

// Whole-string decimal integer in [low, high].
bool parseInteger(const std::string& text, long low, long high, long& out) {
    if (text.empty()) return false;
    long value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no '+', and it stops at the first character that does
    // not fit. Comparing ptr with end therefore rejects "12x", where ptr stops at the x. A number
    // too big for long is reported in ec. On failure `out` keeps its old value.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

// --- the song library's options --------------------------------------------

// Parses one of the song library's options at args[i] (advancing i past its
// values). False when args[i] is none of them; `error` is set when it is one
// but is given badly.
bool parseSongLibraryOption(const std::vector<std::string>& args, std::size_t& i, LaunchOptions& o,
                            std::string& error) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
    }
    // Leaves before i or o is touched, so the caller can try the same argument against its own
    // options.
    if (name != "--import" && name != "--track" && name != "--song-file" && name != "--list-songs" &&
        name != "--remove-song")
        return false;
    if (name == "--list-songs") {
        if (inlineValue) error = "--list-songs takes no value";
        o.listSongs = true;
        return true;
    }
    // The scan ends at the next argument that starts with "--" and leaves i on the last file. For
    // "--import a.mid --track 2" it gathers a.mid, and the caller's ++i then lands on --track.
    // Repeated --import options add to the same list.
    if (name == "--import") {
        // Every argument up to the next option is a file.
        if (inlineValue) o.importFiles.push_back(*inlineValue);
        while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.importFiles.push_back(args[++i]);
        if (o.importFiles.empty()) error = "--import needs at least one file";
        return true;
    }
    std::string value;
    if (inlineValue) {
        value = *inlineValue;
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        // True together with an error means the option was recognised but cannot be used; the
        // caller stops there.
        error = name + " needs a value";
        return true;
    }
    long number = 0;
    if (name == "--track") {
        if (!parseInteger(value, 0, 65535, number))
            error = "--track must be a track number from 0 (as mididump counts them), not '" + value + "'";
        else o.track = static_cast<int>(number);
    } else if (name == "--remove-song") {
        if (!parseInteger(value, 0, 1000000, number)) error = "--remove-song must be a song number, not '" + value + "'";
        else o.removeSong = static_cast<int>(number);
    } else {
        // An empty name can arrive as "--song-file=". Empty also stands for "not given" in
        // LaunchOptions, so it cannot pass as a file.
        if (value.empty()) error = "--song-file needs a file name";
        o.songFile = value;
    }
    return true;
}

// The pianos' options and keys.
std::string pianoUsage() {
    return "  --no-keyboard-piano  the computer keyboard does not play (viduv.conf: keyboard_piano = off)\n"
           "  --list-midi        print the MIDI ports (\"in <name>\", \"out <name>\") and exit\n"
           "  --midi-in NAME     the MIDI keyboard: a part of its input port's name, any case\n"
           "                     (viduv.conf: midi_in = NAME)\n"
           "  --midi-out NAME    the port for its key lights (viduv.conf: midi_out = NAME)\n"
           "computer keyboard as the piano: lower octave Z S X D C V G B H N J M,\n"
           "  upper octave Q 2 W 3 E R 5 T 6 Y 7 U, Tab the mode button, Space the select button\n"
           "keys: Escape goes back, Up/Down/Enter pick a song, Left/Right/Enter a mode,\n"
           "  PageUp/PageDown/Home/End and the wheel scroll the list\n";
}

bool isPianoValueOption(const std::string& name) { return name == "--midi-in" || name == "--midi-out"; }
bool isPianoFlag(const std::string& name) { return name == "--no-keyboard-piano" || name == "--list-midi"; }

// False with `error` set for a bad value.
bool readPianoOption(const std::string& name, const std::string& value, LaunchOptions& o, std::string& error) {
    // The two flags arrive with an empty value, so they must be handled before the empty check
    // below, which is meant for the port options.
    if (name == "--no-keyboard-piano") {
        o.noKeyboardPiano = true;
    } else if (name == "--list-midi") {
        o.listMidi = true;
    } else if (value.empty()) {
        error = name + " needs a part of a port name";
        return false;
    } else {
        (name == "--midi-in" ? o.midiIn : o.midiOut) = value;
    }
    return true;
}

// The song library's rules between options; "" when they hold.
std::string checkSongLibraryOptions(const LaunchOptions& o) {
    // The optional counts by presence, not by value, so "--remove-song 0" is a command too.
    // "--import a.mid --list-songs" adds up to 2 and is refused.
    const int commands = (!o.importFiles.empty() ? 1 : 0) + (o.listSongs ? 1 : 0) + (o.removeSong ? 1 : 0) +
                         (!o.songFile.empty() ? 1 : 0);
    if (commands > 1) return "--import, --song-file, --list-songs and --remove-song go one at a time";
    // importSongFile stores the imported song's number in the same `song` field, so a number from
    // --song would be overwritten.
    if (!o.songFile.empty() && o.song) return "--song-file and --song go one at a time";
    // A track number belongs to a single file: "--import a.mid b.mid --track 1" fails because
    // importFiles holds two.
    if (o.track && o.songFile.empty() && o.importFiles.size() != 1)
        return "--track goes with one file of --import or --song-file";
    return "";
}

}  // namespace

const char* modeName(GameMode mode) { return mode == GameMode::Speed ? "speed" : "classic"; }

std::string launchUsage() {
    return "usage: viduv [--song N --mode classic|speed] [--autoplay] [--headless] [--frames N]\n"
           "             [--screenshot FILE] [--size WxH] [--api-base URL] [--site-base URL]\n"
           "             [--verbose] [--version] [--help]\n"
           "             [--no-keyboard-piano] [--list-midi] [--midi-in NAME] [--midi-out NAME]\n"
           "  --song N           start song N (0 to 38, imported songs from 39 on)\n"
           "  --mode M           classic or speed (default classic; needs --song)\n"
           "  --autoplay         a perfect player plays the song (needs --song)\n"
           "  --headless         no window and no sound device; fixed 1/60 s frames\n"
           "  --frames N         run N frames and exit\n"
           "  --screenshot FILE  render the frames (default 30) and write a PNG of the last\n"
           "  --size WxH         window size in pixels (default 768x1024)\n"
           "  --api-base URL     web service, scheme and host (trailing slashes are dropped)\n"
           "  --site-base URL    web site, scheme and host (trailing slashes are dropped)\n"
           "  --verbose          write the debug lines on stderr too (as VIDUV_LOG=debug does)\n"
           "  --version          print the version and exit\n"
           "  --help             print this text and exit\n"
           "song library:\n"
           "  --import FILE...   import MIDI files as songs (.mid, .midi, .kar, .rmi) and exit\n"
           "  --track N          with one file: take the melody from track N (0-based, as mididump counts)\n"
           "  --song-file FILE   import FILE, then play it (with --mode, --autoplay, --headless)\n"
           "  --list-songs       print every song: <song number> <title>\n"
           "  --remove-song N    remove imported song N (39 and up) with its records\n"
           + pianoUsage();
}

std::string usageErrorLine(const std::string& error) { return "viduv: " + error + "; try 'viduv --help'\n"; }

std::string versionLine() { return std::string("viduv ") + VIDUV_VERSION + "\n"; }

// Reads left to right and stops at the first error. A repeated option overwrites its earlier
// value, except that --import files add up. After an error, `options` still holds what was read
// before it, so callers need to check ok() first.
ParseResult parseLaunchOptions(const std::vector<std::string>& args) {
    ParseResult result;
    LaunchOptions& o = result.options;
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string libraryError;
        if (parseSongLibraryOption(args, i, o, libraryError)) {
            if (!libraryError.empty()) return fail(libraryError);
            continue;
        }
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--screenshot=a=b.png" yields the file name "a=b.png".
        if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // These two lists and the branch chain below have to agree. A name accepted here but given
        // no branch would fall into the last else and be taken for --help.
        const bool takesValue = isPianoValueOption(name) || name == "--song" || name == "--mode" || name == "--frames" || name == "--screenshot" ||
                                name == "--size" || name == "--api-base" || name == "--site-base";
        const bool isFlag = isPianoFlag(name) || name == "--autoplay" || name == "--headless" || name == "--verbose" ||
                            name == "--version" || name == "--help" || name == "-h";
        if (!takesValue && !isFlag) return fail("unknown argument '" + args[i] + "'");
        if (isFlag && inlineValue) return fail(name + " takes no value");

        std::string value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return fail(name + " needs a value");
            }
        }

        if (isPianoValueOption(name) || isPianoFlag(name)) {
            std::string error;
            if (!readPianoOption(name, value, o, error)) return fail(error);
        } else if (name == "--song") {
            long song = 0;
            // Imported songs follow the built-in ones; how many there are is
            // known once the library is read (songNumberProblem).
            if (!parseInteger(value, 0, LaunchOptions::kMaxSongNumber, song))
                return fail("--song must be a song number (see viduv --list-songs), not '" + value + "'");
            o.song = static_cast<int>(song);
        } else if (name == "--mode") {
            if (value == "classic") {
                o.mode = GameMode::Classic;
            } else if (value == "speed") {
                o.mode = GameMode::Speed;
            } else {
                return fail("--mode must be classic or speed, not '" + value + "'");
            }
            // Tells an explicit "--mode classic" from the default, so the check after the loop can
            // refuse it when no song is given.
            o.modeGiven = true;
        } else if (name == "--frames") {
            long frames = 0;
            if (!parseInteger(value, 1, 1000000000L, frames))
                return fail("--frames must be a whole number of frames, at least 1, not '" + value + "'");
            o.frames = frames;
        } else if (name == "--screenshot") {
            if (value.empty()) return fail("--screenshot needs a file name");
            o.screenshot = value;
        } else if (name == "--size") {
            // For "768x1024" x is 3, which gives "768" and "1024". "1x2x3" fails because "2x3" is
            // no whole number, and "768x" fails on its empty second half. The npos test comes
            // first, so the text is not cut at a separator that is not there.
            const std::size_t x = value.find_first_of("xX");
            long w = 0, h = 0;
            if (x == std::string::npos || !parseInteger(value.substr(0, x), 1, LaunchOptions::kMaxSide, w) ||
                !parseInteger(value.substr(x + 1), 1, LaunchOptions::kMaxSide, h))
                return fail("--size must be WIDTHxHEIGHT in pixels, each 1 to 8192, not '" + value + "'");
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (name == "--api-base" || name == "--site-base") {
            // What gets stored is check.url, the checker's form of the address, not the raw
            // argument. On failure check.problem becomes the end of the error sentence.
            const WebServiceSettings::BaseUrlCheck check = WebServiceSettings::checkBaseUrl(value);
            if (!check.ok()) return fail(name + " '" + value + "' " + check.problem);
            (name == "--api-base" ? o.apiBase : o.siteBase) = check.url;
        } else if (name == "--autoplay") {
            o.autoplay = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--verbose") {
            o.verbose = true;
        } else if (name == "--version") {
            o.version = true;
        } else {
            o.help = true;
        }
    }

    // Help and version skip the rules below, so "--help --mode speed" is accepted. Errors found
    // inside the loop still win: "--help --bogus" fails.
    if (o.help || o.version) return result;
    if (const std::string library = checkSongLibraryOptions(o); !library.empty()) return fail(library);
    // --song-file counts as a song, since its number is not known until the import has run.
    const bool songGiven = o.song || !o.songFile.empty();
    if (o.modeGiven && !songGiven) return fail("--mode needs --song");
    if (o.autoplay && !songGiven) return fail("--autoplay needs --song");
    if (o.headless && !o.screenshot.empty()) return fail("--screenshot needs a window; leave out --headless");
    return result;
}

ParseResult parseLaunchOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseLaunchOptions(args);
}

const LaunchOptions& launchOptions() { return current(); }

// Assigns into the existing object, so references handed out earlier by launchOptions stay valid
// and see the new values.
void setLaunchOptions(const LaunchOptions& options) { current() = options; }

}  // namespace desktop
