/*
 * Builds the bridge's settings by laying environment variables over a base configuration. Each
 * variable is read, checked and stored on its own, so a bad value leaves the base's setting in
 * place and adds a remark to the problem text. Numbers and button messages share one strict parser
 * that writes its result on success alone.
 */
#include "piano/MidiKeyboardConfig.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace {

// Blank text gives an empty string, as the two indexes meet. The casts to unsigned char matter
// because isspace is undefined for negative values other than EOF.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A whole decimal or hexadecimal number in [low, high].
bool parseNumber(const std::string& text, int base, int low, int high, int& out) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    int value = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    auto [end, error] = std::from_chars(first, last, value, base);
    // from_chars stops at the first character it cannot use, so the end test is what refuses
    // "12x". Overflow arrives as an error, and a "0x" prefix is refused too, since parsing ends at
    // the x.
    if (error != std::errc() || end != last || value < low || value > high) return false;
    out = value;
    return true;
}

void note(std::string* problems, const char* name, const std::string& value) {
    if (problems == nullptr) return;
    if (!problems->empty()) *problems += "; ";
    *problems += std::string(name) + "=\"" + value + "\" ignored";
}

}  // namespace

bool MidiKeyboardConfig::parseTrigger(const std::string& text, MidiTrigger& trigger) {
    const std::string t = trimmed(text);
    // Splits at the first blank; further blanks before the second byte are trimmed by parseNumber,
    // so "B0   14" works as well.
    const std::size_t space = t.find_first_of(" \t");
    if (space == std::string::npos) return false;
    int status = 0;
    int data1 = 0;
    if (!parseNumber(t.substr(0, space), 16, 0x80, 0xEF, status)) return false;
    if (!parseNumber(t.substr(space + 1), 16, 0, 0x7F, data1)) return false;
    // Drops the channel nibble: "B3 14" is stored as 0xB0 and 20. Both bytes have parsed by now,
    // so a failure leaves the trigger unchanged.
    trigger.status = static_cast<std::uint8_t>(status & 0xF0);
    trigger.data1 = static_cast<std::uint8_t>(data1);
    return true;
}

MidiKeyboardConfig MidiKeyboardConfig::fromEnvironment(std::string* problems) {
    return fromEnvironment(problems, MidiKeyboardConfig());
}

MidiKeyboardConfig MidiKeyboardConfig::fromEnvironment(std::string* problems, const MidiKeyboardConfig& base) {
    MidiKeyboardConfig config = base;
    // Tells an unset variable (false) from one set to nothing (true with an empty string).
    auto read = [](const char* name, std::string& out) {
        const char* value = std::getenv(name);
        if (value == nullptr) return false;
        out = value;
        return true;
    };
    std::string value;
    if (read("VIDUV_PIANO_MIDI_API", value)) {
        if (value == "alsa") config.api = MidiKeyboardApi::ALSA;
        else if (value == "jack") config.api = MidiKeyboardApi::JACK;
        else note(problems, "VIDUV_PIANO_MIDI_API", value);
    }
    // Port names are taken as they are, untrimmed. A variable set to nothing replaces the base's
    // name with an empty one, which brings back the automatic choice.
    if (read("VIDUV_PIANO_INPUT", value)) config.inputPort = value;
    if (read("VIDUV_PIANO_OUTPUT", value)) config.outputPort = value;
    struct Range {
        const char* name;
        int low;
        int high;
        int* field;
    };
    // The field pointers lead into the local config, so a successful parse in the loop below
    // stores straight into the result.
    const Range ranges[] = {{"VIDUV_PIANO_LIGHT_CHANNEL", 1, 16, &config.lightChannel},
                            {"VIDUV_PIANO_LIGHT_VELOCITY", 1, 127, &config.lightVelocity}};
    for (const Range& range : ranges) {
        if (read(range.name, value) && !parseNumber(value, 10, range.low, range.high, *range.field)) {
            note(problems, range.name, value);
        }
    }
    // Key 1 is a C and the 24 keys must fit below MIDI note 128: C0 (0) to C8 (96).
    // Black and white keys are told apart by the key number, so another base
    // would sort them wrongly.
    if (read("VIDUV_PIANO_BASE_NOTE", value)) {
        // Parsed into a local that hides the parameter of the same name, because the range test
        // alone would let 61 through to config.baseNote; 61 % 12 is 1, so it is refused.
        int base = 0;
        if (parseNumber(value, 10, 0, 96, base) && base % 12 == 0) {
            config.baseNote = base;
        } else {
            note(problems, "VIDUV_PIANO_BASE_NOTE", value);
        }
    }
    if (read("VIDUV_PIANO_LIGHT_OFF", value)) {
        // Written out even though false is the default, since the base passed in may hold true.
        if (value == "note-off") config.lightOffByVelocityZero = false;
        else if (value == "velocity-0") config.lightOffByVelocityZero = true;
        else note(problems, "VIDUV_PIANO_LIGHT_OFF", value);
    }
    if (read("VIDUV_PIANO_MODE_MESSAGE", value) && !parseTrigger(value, config.modeButton)) {
        note(problems, "VIDUV_PIANO_MODE_MESSAGE", value);
    }
    if (read("VIDUV_PIANO_SELECT_MESSAGE", value) && !parseTrigger(value, config.selectButton)) {
        note(problems, "VIDUV_PIANO_SELECT_MESSAGE", value);
    }
    return config;
}
