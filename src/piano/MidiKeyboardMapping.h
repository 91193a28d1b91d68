#pragma once
// Translation between a MIDI keyboard's messages and the light-up piano's
// commands and lights, as MidiKeyboardConfig describes. Pure: no ports, no
// state; the desktop bridge feeds it what the keyboard sends.

#include <array>
#include <cstddef>
#include <optional>

#include "piano/MidiKeyboardConfig.h"

// A command of the piano as BlePianoConnector::pianoCommand takes it.
struct PianoCommandEvent {
    unsigned command = 0;
    unsigned value = 0;
    unsigned state = 0;
    bool operator==(const PianoCommandEvent&) const = default;
};

class MidiKeyboardMapping {
public:
    // Keys the light-up piano has (lit by codes 1 to kLightKeyCount).
    static constexpr int kLightKeyCount = 24;

    explicit MidiKeyboardMapping(const MidiKeyboardConfig& config);

    // The piano command for one complete MIDI message, or none:
    //   the mode or select message (pressed)  → 135 / 136, value 0, state 1;
    //   note-on, velocity v > 0               → key, v, 1;
    //   note-off, or note-on of velocity 0    → key, 0, 0;
    // anything else (the buttons' releases included) → none.
    std::optional<PianoCommandEvent> commandFor(const unsigned char* bytes, std::size_t size) const;

    // The piano key of MIDI note 0 to 127 (always at least 1).
    int keyForNote(int note) const;
    // MIDI note of key k (baseNote + k - 1); none outside 0 to 127.
    std::optional<int> noteForKey(int key) const;

    // The note message that switches the light of key k on or off, or none
    // when the key has no MIDI note.
    std::optional<std::array<unsigned char, 3>> lightMessage(int key, bool on) const;
    // The same for a MIDI note (0 to 127).
    std::array<unsigned char, 3> lightMessageForNote(int note, bool on) const;

private:
    // 1 pressed, 0 its release, -1 not this button.
    static int matchButton(const MidiTrigger& trigger, const unsigned char* bytes, std::size_t size);

    MidiKeyboardConfig config_;
};
