#pragma once
// How the desktop bridge emulates the light-up piano on a MIDI keyboard.
//
// Keys: a note-on of MIDI note m at or above baseNote is key m - baseNote + 1
// (key 1 is the piano's lowest C, so baseNote is a C, 0 to 96); notes below it
// move up by whole 24-key blocks. Lights: key k is MIDI note baseNote + k - 1,
// lit with a note-on of lightVelocity on lightChannel and put out with a
// note-off (or, with lightOffByVelocityZero, a note-on of velocity 0) — the
// two conventions light-up keyboards commonly follow. The mode and select
// buttons are two MIDI messages (a type and a first data byte, on any
// channel; controller and note messages count when their value is non-zero).

#include <cstdint>
#include <string>

enum class MidiKeyboardApi {
    AUTOMATIC,  // ALSA where /dev/snd/seq exists, otherwise JACK
    ALSA,
    JACK,
};

// A MIDI message standing in for a button: status type (0x80 to 0xE0; the
// channel nibble is ignored) and first data byte (0 to 127).
struct MidiTrigger {
    std::uint8_t status = 0xB0;
    std::uint8_t data1 = 0;
    bool operator==(const MidiTrigger&) const = default;
};

struct MidiKeyboardConfig {
    MidiKeyboardApi api = MidiKeyboardApi::AUTOMATIC;
    // Part of the port name to open (any case); empty: the first input port
    // that is not our own nor the system's "Midi Through" (MidiPortChoice).
    std::string inputPort;
    // Part of the port name for the lights (any case); empty: an output port
    // of the input's own device (a keyboard's in and out), else no lights.
    std::string outputPort;
    int baseNote = 60;          // a C: 0, 12, ... 96
    int lightChannel = 1;       // 1 to 16
    int lightVelocity = 1;      // 1 to 127
    bool lightOffByVelocityZero = false;
    MidiTrigger modeButton{0xB0, 20};    // controller 20
    MidiTrigger selectButton{0xB0, 21};  // controller 21

    // `base` (the defaults above unless given), changed by whichever of these variables are set
    // and valid (an invalid value is ignored and reported in `problems`):
    //   VIDUV_PIANO_MIDI_API        "alsa" or "jack"
    //   VIDUV_PIANO_INPUT           input port name part
    //   VIDUV_PIANO_OUTPUT          output port name part
    //   VIDUV_PIANO_BASE_NOTE       a C from 0 to 96
    //   VIDUV_PIANO_LIGHT_CHANNEL   1 to 16
    //   VIDUV_PIANO_LIGHT_VELOCITY  1 to 127
    //   VIDUV_PIANO_LIGHT_OFF       "note-off" or "velocity-0"
    //   VIDUV_PIANO_MODE_MESSAGE    two hex bytes, e.g. "B0 14"
    //   VIDUV_PIANO_SELECT_MESSAGE  two hex bytes, e.g. "B0 15"
    static MidiKeyboardConfig fromEnvironment(std::string* problems, const MidiKeyboardConfig& base);
    static MidiKeyboardConfig fromEnvironment(std::string* problems = nullptr);

    // "B0 14" → {0xB0, 0x14}; false for anything else (status must be 0x80
    // to 0xEF, the data byte below 0x80).
    static bool parseTrigger(const std::string& text, MidiTrigger& trigger);
};
