// The computer keyboard as a piano (two rows by key position, two buttons,
// repeats and stray releases dropped) and the choice of MIDI ports by name
// (ALSA, JACK and a2j names, our own ports and "Midi Through" skipped).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piano/BlePianoEvents.h"
#include "piano/ComputerKeyboardPiano.h"
#include "piano/MidiPortChoice.h"

namespace {

// USB HID usage id of a letter or digit key.
int usage(char c) {
    // Takes only upper-case letters and digits; a lower-case letter would fall through to the
    // digit line below and give a meaningless id. Letters have consecutive ids, so 'C' is kUsageA
    // + 2.
    if (c >= 'A' && c <= 'Z') return ComputerKeyboardPiano::kUsageA + (c - 'A');
    // HID places 0 after 9 and not before 1, so the offset of the last line would be -1 here and
    // hit the id of Z.
    if (c == '0') return ComputerKeyboardPiano::kUsage0;
    return ComputerKeyboardPiano::kUsage1 + (c - '1');
}

// Checks the table in both directions, key to id and id to key, so that a letter moved in only one
// of them is noticed.
TEST(ComputerKeyboardPiano, TwoRowsPlayTheTwentyFourKeysInOrder) {
    // Lower octave Z S X D C V G B H N J M, upper Q 2 W 3 E R 5 T 6 Y 7 U.
    const std::string rows = "ZSXDCVGBHNJMQ2W3ER5T6Y7U";
    // Keys count from 1 and the string from 0: rows[0], Z, is key 1, rows[12], Q, is key 13 and
    // rows[23], U, is key 24.
    for (unsigned key = 1; key <= 24; ++key) {
        const char c = rows[key - 1];
        EXPECT_EQ(ComputerKeyboardPiano::commandForUsage(usage(c)), key) << c;
        EXPECT_EQ(ComputerKeyboardPiano::usageForKey(key), usage(c));
    }
    // The rows' black keys are the piano's black keys (S D G H J, 2 3 5 6 7).
    for (const char c : std::string("SDGHJ23567")) EXPECT_TRUE(BlePiano::isBlackKey(*ComputerKeyboardPiano::commandForUsage(usage(c)))) << c;
    // The other 14 letters; with the 10 above they make up the 24 keys, so each key is checked as
    // either black or white.
    for (const char c : std::string("ZXCVBNMQWERTYU")) EXPECT_FALSE(BlePiano::isBlackKey(*ComputerKeyboardPiano::commandForUsage(usage(c)))) << c;
    EXPECT_EQ(ComputerKeyboardPiano::commandForUsage(ComputerKeyboardPiano::kUsageTab), BlePiano::kModeCommand);
    EXPECT_EQ(ComputerKeyboardPiano::commandForUsage(ComputerKeyboardPiano::kUsageSpace), BlePiano::kSelectCommand);
    // Neighbours of the two rows that must stay silent. A, F, K, L and the digits lie at the
    // height of the black keys where the piano has none: 4 sits between E and R, which are keys 17
    // and 18, the piano's E and F.
    for (const char c : std::string("AFKLIOP14890")) EXPECT_FALSE(ComputerKeyboardPiano::commandForUsage(usage(c))) << c;
    // Ids that no key has, below and far above the range, must give an empty result like any other
    // unused key.
    EXPECT_FALSE(ComputerKeyboardPiano::commandForUsage(-1));
    EXPECT_FALSE(ComputerKeyboardPiano::commandForUsage(100000));
    // The numbers just outside the valid range of 1 to 24, one at each end.
    EXPECT_FALSE(ComputerKeyboardPiano::usageForKey(0));
    EXPECT_FALSE(ComputerKeyboardPiano::usageForKey(25));
}

// All steps share one piano, so each result depends on the keys still held from the steps before;
// moving a line changes what later ones should return.
TEST(ComputerKeyboardPiano, APressIsOneCommandUntilItsRelease) {
    ComputerKeyboardPiano piano;
    // X is third in the lower row, hence command 3. The fields are command, value and state, with
    // state 1 for a press and 0 for a release.
    EXPECT_EQ(piano.press(usage('X')), (PianoCommandEvent{3, ComputerKeyboardPiano::kPressValue, 1}));
    EXPECT_FALSE(piano.press(usage('X'))) << "a key held down (a repeat) is no new press";
    EXPECT_EQ(piano.release(usage('X')), (PianoCommandEvent{3, 0, 0}));
    EXPECT_FALSE(piano.release(usage('X'))) << "a release without its press";
    EXPECT_FALSE(piano.press(usage('A'))) << "not a piano key";

    // The buttons press like the piano's: value 0, and no release command.
    EXPECT_EQ(piano.press(ComputerKeyboardPiano::kUsageTab), (PianoCommandEvent{BlePiano::kModeCommand, 0, 1}));
    // A button's press is remembered as a key's is, so its repeat is dropped too.
    EXPECT_FALSE(piano.press(ComputerKeyboardPiano::kUsageTab));
    // The release gives no event but must still clear the held state, or the press on the next
    // line would count as a repeat.
    EXPECT_FALSE(piano.release(ComputerKeyboardPiano::kUsageTab));
    EXPECT_TRUE(piano.press(ComputerKeyboardPiano::kUsageTab)) << "pressed again after its release";

    // Losing the keyboard releases the keys held, in key order.
    piano.press(usage('U'));
    // Pressed after U, so that the list below tells key order (1, 24) from the order of pressing
    // (24, 1).
    piano.press(usage('Z'));
    // Tab is still held from its last press; being a button it has no release command and adds
    // nothing to the list.
    const std::vector<PianoCommandEvent> released = piano.releaseAll();
    EXPECT_EQ(released, (std::vector<PianoCommandEvent>{{1, 0, 0}, {24, 0, 0}}));
    EXPECT_FALSE(piano.isDown(usage('Z')));
    // The first call has emptied the set of held keys, so a second one has nothing left to report.
    EXPECT_TRUE(piano.releaseAll().empty());
}

// --- port choice ---------------------------------------------------------------

struct InputCase {
    const char* what;
    std::vector<std::string> names;
    // Part of a port name to look for; empty leaves the choice to the rules.
    std::string wanted;
    // Index into names, or -1 when no port may be used.
    int expected;
};

TEST(MidiPortChoice, InputPortByNameOrTheFirstKeyboard) {
    // Midi Through comes first and one of our own ports second, so the automatic choice has to
    // pass over both to reach index 2.
    const std::vector<std::string> alsa = {"Midi Through:Midi Through Port-0 14:0", "viduv piano out:lights 128:0",
                                           "USB Keys:USB Keys MIDI 1 20:0", "Other Synth:Other Synth In 24:0"};
    // The client is "a2j" for both ports, so Midi Through can only be recognised by what follows
    // that prefix.
    const std::vector<std::string> a2j = {"a2j:Midi Through [14] (capture): Midi Through Port-0",
                                          "a2j:USB Keys [20] (capture): USB Keys MIDI 1"};
    // A wish lifts the ban on Midi Through but not the one on our own ports: "midi through" gives
    // 0 while "viduv" gives -1, although port 1 contains it. A wish that matches nothing gives -1
    // as well and does not fall back to the automatic choice.
    const InputCase cases[] = {
        {"the first port that is neither ours nor Midi Through", alsa, "", 2},
        {"a wanted part of the name, in any case", alsa, "other synth", 3},
        {"Midi Through when asked for by name", alsa, "midi through", 0},
        {"our own ports never, even by name", alsa, "viduv", -1},
        {"no such port", alsa, "nothing like it", -1},
        {"a2j: its Midi Through is skipped too", a2j, "", 1},
        {"no ports at all", {}, "", -1},
        {"only Midi Through", {"Midi Through:Midi Through Port-0 14:0"}, "", -1},
    };
    for (const InputCase& c : cases) EXPECT_EQ(MidiPortChoice::pickInput(c.names, c.wanted), c.expected) << c.what;
}

struct OutputCase {
    const char* what;
    std::vector<std::string> outputs;
    // Full name of the input port in use, from which the matching output is found.
    std::string input;
    std::string wanted;
    // Index into outputs, or -1 for no lights.
    int expected;
};

TEST(MidiPortChoice, LightsGoToTheKeyboardsOwnOutput) {
    const std::vector<std::string> alsa = {"Midi Through:Midi Through Port-0 14:0", "USB Keys:USB Keys MIDI 1 20:0"};
    // Under JACK with a2j every ALSA device shares the client "a2j".
    const std::vector<std::string> a2j = {"a2j:Midi Through [14] (playback): Midi Through Port-0",
                                          "a2j:Other Synth [24] (playback): Other Synth In",
                                          "a2j:USB Keys [20] (playback): USB Keys MIDI 1"};
    // Without a wish the device of the input decides. "a2j:USB Keys [20] (capture): ..." and
    // "a2j:USB Keys [20] (playback): ..." both come down to "USB Keys", so index 2 is chosen;
    // comparing clients alone would match "a2j" at index 0 and send the lights to Midi Through.
    const OutputCase cases[] = {
        {"ALSA: the keyboard's own client", alsa, "USB Keys:USB Keys MIDI 1 20:0", "", 1},
        {"a2j: the keyboard's own device, not the first a2j port", a2j,
         "a2j:USB Keys [20] (capture): USB Keys MIDI 1", "", 2},
        {"a2j: no output of that device, no lights", {a2j[0], a2j[1]}, "a2j:USB Keys [20] (capture): USB Keys MIDI 1",
         "", -1},
        {"JACK: the same client", {"system:playback_1", "keys:midi_out"}, "keys:midi_in", "", 1},
        {"a wanted part of the name wins, any case", a2j, "a2j:USB Keys [20] (capture): USB Keys MIDI 1",
         "OTHER SYNTH", 1},
        {"Midi Through lights for Midi Through", alsa, "Midi Through:Midi Through Port-0 14:0", "", 0},
    };
    for (const OutputCase& c : cases)
        EXPECT_EQ(MidiPortChoice::pickOutput(c.outputs, c.input, c.wanted), c.expected) << c.what;
}

TEST(MidiPortChoice, DeviceNamesAndCaseFreeMatching) {
    // The prefix "a2j:" is dropped and the name ends before the bracketed number; the next case
    // has no number, so there it ends before "(capture)".
    EXPECT_EQ(MidiPortChoice::deviceOf("a2j:USB Keys [20] (capture): USB Keys MIDI 1"), "USB Keys");
    EXPECT_EQ(MidiPortChoice::deviceOf("a2j:Keys (capture): Keys"), "Keys");
    // Without the a2j prefix the device is the client, the text before the first colon.
    EXPECT_EQ(MidiPortChoice::deviceOf("USB Keys:USB Keys MIDI 1 20:0"), "USB Keys");
    // With no colon to cut at, the whole text is the device.
    EXPECT_EQ(MidiPortChoice::deviceOf("a2j"), "a2j");
    EXPECT_TRUE(MidiPortChoice::containsNoCase("USB Keys MIDI 1", "keys midi"));
    // An empty part is found in any name, so the port choice has to treat an empty wish
    // separately; matched like a name it would select index 0, Midi Through.
    EXPECT_TRUE(MidiPortChoice::containsNoCase("anything", ""));
    // The part is one letter longer than the name and must not match on the letters they share.
    EXPECT_FALSE(MidiPortChoice::containsNoCase("Keys", "keyss"));
}

}  // namespace
