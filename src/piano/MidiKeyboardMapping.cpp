/*
 * Translates in both directions between MIDI bytes and piano keys, using the configuration alone
 * and keeping no state between messages. An incoming message is tried as the mode button, then as
 * the select button, and last as a note, so a note assigned to a button does not also play a key.
 * For the lights, a key becomes a note and the note becomes a three-byte message.
 */
#include "piano/MidiKeyboardMapping.h"

#include "piano/BlePianoEvents.h"

namespace {
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kController = 0xB0;
constexpr unsigned char kPolyPressure = 0xA0;
}  // namespace

MidiKeyboardMapping::MidiKeyboardMapping(const MidiKeyboardConfig& config) : config_(config) {}

int MidiKeyboardMapping::matchButton(const MidiTrigger& trigger, const unsigned char* bytes, std::size_t size) {
    // Reads the first byte before testing the size, so the caller must pass at least one byte;
    // commandFor checks this.
    const unsigned char type = bytes[0] & 0xF0;
    if (size < 2 || bytes[1] != trigger.data1) return -1;
    if (trigger.status == kNoteOn) {
        // A note standing for a button: its note-on presses, its note-off
        // (either form) releases.
        if (type == kNoteOff) return 0;
        if (type != kNoteOn || size < 3) return -1;
        return bytes[2] > 0 ? 1 : 0;
    }
    if (type != trigger.status) return -1;
    if (trigger.status == kController || trigger.status == kPolyPressure || trigger.status == kNoteOff) {
        if (size < 3) return -1;
        // A controller or poly pressure presses with a non-zero value and releases with 0: B0 14
        // 7F gives 1, B0 14 00 gives 0. A note-off trigger presses at any velocity.
        return bytes[2] > 0 || trigger.status == kNoteOff ? 1 : 0;
    }
    return 1;  // program change, channel pressure, pitch bend: each message presses
}

std::optional<PianoCommandEvent> MidiKeyboardMapping::commandFor(const unsigned char* bytes, std::size_t size) const {
    // Refuses a message that starts with a data byte, and system messages from 0xF0 up, which have
    // no channel nibble to mask off.
    if (bytes == nullptr || size == 0 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return std::nullopt;
    const int mode = matchButton(config_.modeButton, bytes, size);
    if (mode >= 0) {
        // A button's release ends here; if it went on, a note-off would be reported as the release
        // of a piano key.
        if (mode == 0) return std::nullopt;
        return PianoCommandEvent{BlePiano::kModeCommand, 0, 1};
    }
    const int select = matchButton(config_.selectButton, bytes, size);
    if (select >= 0) {
        if (select == 0) return std::nullopt;
        return PianoCommandEvent{BlePiano::kSelectCommand, 0, 1};
    }
    const unsigned char type = bytes[0] & 0xF0;
    if ((type != kNoteOn && type != kNoteOff) || size < 3 || bytes[1] > 127) return std::nullopt;
    const unsigned key = static_cast<unsigned>(keyForNote(bytes[1]));
    const unsigned velocity = bytes[2] & 0x7F;
    if (type == kNoteOn && velocity > 0) return PianoCommandEvent{key, velocity, 1};
    return PianoCommandEvent{key, 0, 0};
}

int MidiKeyboardMapping::keyForNote(int note) const {
    int key = note - config_.baseNote + 1;
    if (key < 1) {
        // Rounds up to the whole blocks needed to reach key 1 or above. With base 60, note 59 is
        // key 0 and moves one block to 24; note 36 is key -23 and moves to 1; note 35 is key -24
        // and needs two blocks, giving 24.
        const int blocks = (1 - key + kLightKeyCount - 1) / kLightKeyCount;
        key += blocks * kLightKeyCount;
    }
    return key;
}

std::optional<int> MidiKeyboardMapping::noteForKey(int key) const {
    // With base 60, key 24 is note 83; with base 96, key 33 would be note 128 and has none.
    const long note = static_cast<long>(config_.baseNote) + key - 1;
    if (note < 0 || note > 127) return std::nullopt;
    return static_cast<int>(note);
}

std::array<unsigned char, 3> MidiKeyboardMapping::lightMessageForNote(int note, bool on) const {
    // Channels are configured from 1 but sent from 0, so channel 1 lights with status 0x90.
    const unsigned char channel = static_cast<unsigned char>((config_.lightChannel - 1) & 0x0F);
    const unsigned char pitch = static_cast<unsigned char>(note & 0x7F);
    if (on) return {static_cast<unsigned char>(kNoteOn | channel), pitch, static_cast<unsigned char>(config_.lightVelocity & 0x7F)};
    if (config_.lightOffByVelocityZero) return {static_cast<unsigned char>(kNoteOn | channel), pitch, 0};
    return {static_cast<unsigned char>(kNoteOff | channel), pitch, 0};
}

std::optional<std::array<unsigned char, 3>> MidiKeyboardMapping::lightMessage(int key, bool on) const {
    const std::optional<int> note = noteForKey(key);
    if (!note) return std::nullopt;
    return lightMessageForNote(*note, on);
}
