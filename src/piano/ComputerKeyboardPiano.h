#pragma once
// The computer keyboard as one more piano: two rows of keys stand for the
// light-up piano's 24 keys and two keys for its mode and select buttons.
// Keys are read by their position on the keyboard (USB HID usage ids, which
// SDL's scancodes are), so the rows are the same on every layout:
//
//   lower octave, keys 1-12:  Z S X D C V G B H N J M
//   upper octave, keys 13-24: Q 2 W 3 E R 5 T 6 Y 7 U
//   mode button (135): Tab    select button (136): Space
//
// press/release turn key events into the piano's commands (key, value,
// state as BlePianoConnector::pianoCommand takes them): a press of a key
// already down (a key repeat) and the release of a key not down give none.
// Pure bookkeeping, no delivery; main thread only.

#include <bitset>
#include <optional>
#include <vector>

#include "piano/MidiKeyboardMapping.h"

class ComputerKeyboardPiano {
public:
    // USB HID usage ids (keyboard page) of the keys used here.
    static constexpr int kUsageA = 4;
    static constexpr int kUsageZ = 29;
    static constexpr int kUsage1 = 30;
    static constexpr int kUsage0 = 39;
    static constexpr int kUsageTab = 43;
    static constexpr int kUsageSpace = 44;
    static constexpr int kUsageCount = 256;
    // The velocity a pressed key reports (the keyboard has none of its own).
    static constexpr unsigned kPressValue = 100;

    // The piano command code of a key position: 1 to 24, 135, 136; none for
    // the other keys.
    static std::optional<unsigned> commandForUsage(int usage);
    // The key position that plays piano key 1 to 24 (for players and tests).
    static std::optional<int> usageForKey(unsigned key);

    // The command for a key going down, or none (not a piano key, or down already).
    std::optional<PianoCommandEvent> press(int usage);
    // The command for a key going up, or none (not a piano key, or not down).
    std::optional<PianoCommandEvent> release(int usage);
    // Releases every key that is down (the window lost the keyboard): the
    // release commands of the piano keys among them, in key order.
    std::vector<PianoCommandEvent> releaseAll();
    bool isDown(int usage) const;

private:
    std::bitset<kUsageCount> down_;
};
