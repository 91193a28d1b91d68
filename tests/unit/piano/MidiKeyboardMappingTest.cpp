// The MIDI keyboard standing in for the light-up piano: messages to piano
// commands, lights to messages, and the configuration read from outside.

#include "piano/MidiKeyboardMapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Turns an optional event into "command value state" or "none", so that the tables below can hold
// expectations as plain text and a failure prints readably.
std::string describe(const std::optional<PianoCommandEvent>& e) {
    if (!e) return "none";
    return std::to_string(e->command) + " " + std::to_string(e->value) + " " + std::to_string(e->state);
}

// Takes the bytes as a vector so that a test can write a message as a braced list, and hands them
// on as the pointer and length the mapping expects.
std::string commandFor(const MidiKeyboardMapping& mapping, std::vector<unsigned char> bytes) {
    return describe(mapping.commandFor(bytes.data(), bytes.size()));
}

// A key is note - base + 1, and notes below the base are raised by blocks of 24 until they land on
// keys 1 to 24; notes above it are not folded.
TEST(MidiKeyboardMapping, KeyboardMessagesBecomePianoCommands) {
    const MidiKeyboardMapping mapping{MidiKeyboardConfig{}};  // base 60, mode CC 20, select CC 21
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // Expected text in the format of describe().
        const char* command;
    };
    // With base 60, note 84 gives 84 - 60 + 1 = 25. Note 59 gives 0 and one block makes it 24;
    // note 12 gives -47 and two blocks make it 1; note 0 gives -59 and three blocks make it 13.
    // The low half of the status byte is the channel and does not matter. A release has value 0
    // whatever velocity was sent (40 here), and a button has value 0 even for 127.
    const Case cases[] = {
        {"the base C is key 1", {0x90, 60, 100}, "1 100 1"},
        {"on any channel", {0x9F, 61, 5}, "2 5 1"},
        {"the top of the 24 keys", {0x90, 83, 64}, "24 64 1"},
        {"above the 24 keys the count goes on", {0x90, 84, 64}, "25 64 1"},
        {"below the base: one block up", {0x90, 59, 64}, "24 64 1"},
        {"two blocks below the base", {0x90, 12, 64}, "1 64 1"},
        {"note 0", {0x90, 0, 64}, "13 64 1"},
        {"note-off releases", {0x80, 60, 40}, "1 0 0"},
        {"note-on of velocity 0 releases", {0x90, 62, 0}, "3 0 0"},
        {"mode button pressed", {0xB0, 20, 127}, "135 0 1"},
        {"mode button on another channel", {0xB5, 20, 1}, "135 0 1"},
        {"mode button released", {0xB0, 20, 0}, "none"},
        {"select button pressed", {0xB0, 21, 127}, "136 0 1"},
        {"another controller", {0xB0, 7, 100}, "none"},
        {"pitch bend", {0xE0, 0, 64}, "none"},
        {"a truncated note-on", {0x90, 60}, "none"},
        {"a lone data byte", {60}, "none"},
        {"a system message", {0xF8}, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(commandFor(mapping, c.bytes), c.command) << c.what;
    // An empty message with a null pointer: the length has to be checked before any byte is read.
    EXPECT_EQ(describe(mapping.commandFor(nullptr, 0)), "none");
}

// A message is compared with the buttons before it is taken as a key, so a note used as a button
// never reaches the piano's keys.
TEST(MidiKeyboardMapping, ButtonsMayBeNotesOrProgramChangesAndThenAreNoKeys) {
    MidiKeyboardConfig config;
    config.baseNote = 48;
    // A trigger is a status byte and the first data byte. As a key, note 21 would be 21 - 48 + 1 =
    // -26, raised by two blocks to key 22.
    config.modeButton = {0x90, 21};
    // A program change has no velocity or value byte, so its arrival alone is the press and two
    // bytes are a complete message.
    config.selectButton = {0xC0, 3};
    const MidiKeyboardMapping mapping(config);
    EXPECT_EQ(commandFor(mapping, {0x90, 21, 90}), "135 0 1");
    EXPECT_EQ(commandFor(mapping, {0x80, 21, 0}), "none") << "the button's note-off is its release, not a key";
    // Velocity 0 makes a note-on a release, and the release of a button gives no command.
    EXPECT_EQ(commandFor(mapping, {0x90, 21, 0}), "none");
    // The trigger was set up as 0xC0 but 0xC2 fits too: the channel is ignored for buttons as it
    // is for keys.
    EXPECT_EQ(commandFor(mapping, {0xC2, 3}), "136 0 1");
    EXPECT_EQ(commandFor(mapping, {0xC2, 4}), "none");
    EXPECT_EQ(commandFor(mapping, {0x90, 48, 9}), "1 9 1") << "the base moved";
    EXPECT_EQ(commandFor(mapping, {0xB0, 20, 127}), "none") << "the default buttons are gone";
}

// The way back from piano to keyboard: key n lights note base + n - 1, and a note outside 0 to 127
// gives no message.
TEST(MidiKeyboardMapping, LightsAreNotesFromTheBaseOnTheLightChannel) {
    MidiKeyboardConfig config;
    // Channels count from 1 here and from 0 in the status byte, so channel 3 shows up below as
    // 0x92 and 0x82.
    config.lightChannel = 3;
    config.lightVelocity = 2;
    const MidiKeyboardMapping byNoteOff(config);
    using Bytes = std::array<unsigned char, 3>;
    EXPECT_EQ(byNoteOff.lightMessage(1, true), (Bytes{0x92, 60, 2}));
    // Key 24 is note 60 + 23 = 83. Off is a true note-off with velocity 0, not the light velocity.
    EXPECT_EQ(byNoteOff.lightMessage(24, false), (Bytes{0x82, 83, 0}));
    // The highest key that fits: 60 + 68 - 1 = 127.
    EXPECT_EQ(byNoteOff.lightMessage(68, true), (Bytes{0x92, 127, 2}));
    EXPECT_FALSE(byNoteOff.lightMessage(69, true)) << "beyond MIDI note 127";
    EXPECT_FALSE(byNoteOff.lightMessage(-60, true)) << "below MIDI note 0";
    // The lowest that fits, 60 - 59 - 1 = 0. Keys are not folded into blocks on this way, so even
    // a negative key gives a message when its note is valid.
    EXPECT_EQ(byNoteOff.lightMessage(-59, true), (Bytes{0x92, 0, 2}));

    config.lightOffByVelocityZero = true;
    const MidiKeyboardMapping byVelocityZero(config);
    // Off is now a note-on with velocity 0, which MIDI receivers take as a note-off; the status
    // stays 0x92.
    EXPECT_EQ(byVelocityZero.lightMessage(2, false), (Bytes{0x92, 61, 0}));
}

TEST(MidiKeyboardConfig, TriggersAreTwoHexBytes) {
    struct Case {
        const char* text;
        bool ok;
        MidiTrigger trigger;
    };
    // The first byte must be a channel message, which rules out 7F (a data byte) and F0 (a system
    // message), and the second must be at most 7F. Spaces and tabs around the bytes are allowed,
    // but a third byte, a half-read "1G" or a sign is refused.
    const Case cases[] = {
        {"B0 14", true, {0xB0, 0x14}}, {" b3\t7f ", true, {0xB0, 0x7F}}, {"C0 00", true, {0xC0, 0x00}},
        {"90 80", false, {}},          {"7F 10", false, {}},             {"F0 10", false, {}},
        {"B0", false, {}},             {"B0 1G", false, {}},             {"", false, {}},
        {"B0 14 15", false, {}},       {"-B0 14", false, {}},
    };
    for (const Case& c : cases) {
        // Starts from a value that is in none of the rows, so a success that left the trigger
        // untouched would show.
        MidiTrigger trigger{0xA0, 99};
        EXPECT_EQ(MidiKeyboardConfig::parseTrigger(c.text, trigger), c.ok) << '"' << c.text << '"';
        // After a refusal only the return value is checked; what the trigger then holds is left
        // open.
        if (c.ok) {
            EXPECT_EQ(trigger, c.trigger) << c.text;
        }
    }
}

TEST(MidiKeyboardConfig, EnvironmentOverridesOnlyValidValues) {
    const char* names[] = {"VIDUV_PIANO_MIDI_API",       "VIDUV_PIANO_INPUT",         "VIDUV_PIANO_OUTPUT",
                           "VIDUV_PIANO_BASE_NOTE",      "VIDUV_PIANO_LIGHT_CHANNEL", "VIDUV_PIANO_LIGHT_VELOCITY",
                           "VIDUV_PIANO_LIGHT_OFF",      "VIDUV_PIANO_MODE_MESSAGE",  "VIDUV_PIANO_SELECT_MESSAGE"};
    // Values from the shell that runs the tests would otherwise hide the defaults checked first.
    for (const char* name : names) unsetenv(name);
    std::string problems;
    MidiKeyboardConfig config = MidiKeyboardConfig::fromEnvironment(&problems);
    EXPECT_EQ(config.api, MidiKeyboardApi::AUTOMATIC);
    EXPECT_EQ(config.baseNote, 60);
    EXPECT_EQ(config.lightChannel, 1);
    EXPECT_EQ(problems, "");

    setenv("VIDUV_PIANO_MIDI_API", "jack", 1);
    setenv("VIDUV_PIANO_INPUT", "Keystation", 1);
    setenv("VIDUV_PIANO_BASE_NOTE", "48", 1);
    setenv("VIDUV_PIANO_LIGHT_CHANNEL", "17", 1);      // out of range
    setenv("VIDUV_PIANO_LIGHT_VELOCITY", "12abc", 1);  // not a number
    setenv("VIDUV_PIANO_LIGHT_OFF", "velocity-0", 1);
    setenv("VIDUV_PIANO_MODE_MESSAGE", "B0 40", 1);
    setenv("VIDUV_PIANO_SELECT_MESSAGE", "nonsense", 1);
    // Valid and invalid values are read in one go, which shows that one refused variable does not
    // spoil the others.
    config = MidiKeyboardConfig::fromEnvironment(&problems);
    // The configuration has been read, so the variables go before the checks and cannot reach a
    // later test in the same process.
    for (const char* name : names) unsetenv(name);

    EXPECT_EQ(config.api, MidiKeyboardApi::JACK);
    EXPECT_EQ(config.inputPort, "Keystation");
    EXPECT_EQ(config.baseNote, 48);
    // Refused values leave the defaults: channel 1, velocity 1 and, further down, controller 21
    // for select. "12abc" must not be taken as 12.
    EXPECT_EQ(config.lightChannel, 1);
    EXPECT_EQ(config.lightVelocity, 1);
    EXPECT_TRUE(config.lightOffByVelocityZero);
    // The text is hexadecimal, so "40" is controller 64.
    EXPECT_EQ(config.modeButton, (MidiTrigger{0xB0, 0x40}));
    EXPECT_EQ(config.selectButton, (MidiTrigger{0xB0, 21}));
    // The report names the variable and quotes the refused value, so that a user can find the
    // setting to correct.
    EXPECT_NE(problems.find("VIDUV_PIANO_LIGHT_CHANNEL=\"17\" ignored"), std::string::npos) << problems;
    EXPECT_NE(problems.find("VIDUV_PIANO_LIGHT_VELOCITY"), std::string::npos) << problems;
    EXPECT_NE(problems.find("VIDUV_PIANO_SELECT_MESSAGE"), std::string::npos) << problems;
}

// A base must be a multiple of 12 and leave room for 23 more notes up to 127: 96 + 23 = 119 fits,
// 108 + 23 = 131 does not, and 61 is no C.
TEST(MidiKeyboardConfig, TheBaseNoteIsACWhoseTwentyFourKeysFit) {
    const struct {
        const char* text;
        int base;  // what the configuration keeps (60 when refused)
    } cases[] = {{"0", 0}, {"36", 36}, {"96", 96}, {"61", 60}, {"108", 60}, {"-12", 60}};
    for (const auto& c : cases) {
        setenv("VIDUV_PIANO_BASE_NOTE", c.text, 1);
        std::string problems;
        const MidiKeyboardConfig config = MidiKeyboardConfig::fromEnvironment(&problems);
        unsetenv("VIDUV_PIANO_BASE_NOTE");
        EXPECT_EQ(config.baseNote, c.base) << c.text;
        // A problem must be reported exactly when the value was refused. Base 60 counts as a
        // refusal unless the text itself was "60", so such a row could be added without changing
        // this line.
        EXPECT_EQ(problems.empty(), c.base != 60 || std::string(c.text) == "60") << c.text << ": " << problems;
    }
}

}  // namespace
