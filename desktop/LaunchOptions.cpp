#include "desktop/LaunchOptions.h"

#include <charconv>

#include "web/WebServiceSettings.h"

namespace desktop {

namespace {

LaunchOptions& current() {
    static LaunchOptions options;
    return options;
}

// Whole-string decimal integer in [low, high].
bool parseInteger(const std::string& text, long low, long high, long& out) {
    if (text.empty()) return false;
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) return false;
    out = value;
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

}  // namespace

const char* modeName(GameMode mode) { return mode == GameMode::Speed ? "speed" : "classic"; }

std::string launchUsage() {
    return "usage: viduv [--song N --mode classic|speed] [--autoplay] [--headless] [--frames N]\n"
           "             [--screenshot FILE] [--size WxH] [--api-base URL] [--site-base URL] [--showcase]\n"
           "             [--no-keyboard-piano] [--list-midi] [--midi-in NAME] [--midi-out NAME]\n"
           "  --song N           start song N (0 to 38)\n"
           "  --mode M           classic or speed (default classic; needs --song)\n"
           "  --autoplay         a perfect player plays the song (needs --song)\n"
           "  --headless         no window and no sound device; fixed 1/60 s frames\n"
           "  --frames N         run N frames and exit\n"
           "  --screenshot FILE  render the frames (default 30) and write a PNG of the last\n"
           "  --size WxH         window size in pixels (default 768x1024)\n"
           "  --api-base URL     web service, scheme and host (trailing slashes are dropped)\n"
           "  --site-base URL    web site, scheme and host (trailing slashes are dropped)\n"
           "  --showcase         the engine showcase (every kind of node) instead of the game\n"
           + pianoUsage();
}

ParseResult parseLaunchOptions(const std::vector<std::string>& args) {
    ParseResult result;
    LaunchOptions& o = result.options;
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const bool takesValue = isPianoValueOption(name) || name == "--song" || name == "--mode" || name == "--frames" || name == "--screenshot" ||
                                name == "--size" || name == "--api-base" || name == "--site-base";
        const bool isFlag = isPianoFlag(name) || name == "--autoplay" || name == "--headless" || name == "--showcase" || name == "--help" ||
                            name == "-h";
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
            if (!parseInteger(value, 0, LaunchOptions::kSongCount - 1, song))
                return fail("--song must be a song number from 0 to 38, not '" + value + "'");
            o.song = static_cast<int>(song);
        } else if (name == "--mode") {
            if (value == "classic") {
                o.mode = GameMode::Classic;
            } else if (value == "speed") {
                o.mode = GameMode::Speed;
            } else {
                return fail("--mode must be classic or speed, not '" + value + "'");
            }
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
            const std::size_t x = value.find_first_of("xX");
            long w = 0, h = 0;
            if (x == std::string::npos || !parseInteger(value.substr(0, x), 1, LaunchOptions::kMaxSide, w) ||
                !parseInteger(value.substr(x + 1), 1, LaunchOptions::kMaxSide, h))
                return fail("--size must be WIDTHxHEIGHT in pixels, each 1 to 8192, not '" + value + "'");
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (name == "--api-base" || name == "--site-base") {
            const WebServiceSettings::BaseUrlCheck check = WebServiceSettings::checkBaseUrl(value);
            if (!check.ok()) return fail(name + " '" + value + "' " + check.problem);
            (name == "--api-base" ? o.apiBase : o.siteBase) = check.url;
        } else if (name == "--autoplay") {
            o.autoplay = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--showcase") {
            o.showcase = true;
        } else {
            o.help = true;
        }
    }

    if (o.help) return result;
    if (o.modeGiven && !o.song) return fail("--mode needs --song");
    if (o.autoplay && !o.song) return fail("--autoplay needs --song");
    if (o.headless && !o.screenshot.empty()) return fail("--screenshot needs a window; leave out --headless");
    return result;
}

ParseResult parseLaunchOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseLaunchOptions(args);
}

const LaunchOptions& launchOptions() { return current(); }

void setLaunchOptions(const LaunchOptions& options) { current() = options; }

}  // namespace desktop
