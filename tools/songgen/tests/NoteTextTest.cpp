/*
 * Checks how a song text becomes a Song, then which songs count as playable and how notes are
 * named. Apart from ReadsTheHeader, the parser tests go through two helpers: parsed expects
 * success and hands back the Song, errorOf expects a refusal and hands back the message. Messages
 * are compared whole, line number included, so a change of wording in the parser must be made here
 * too.
 */
#include "NoteText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using songgen::checkPlayable;
using songgen::noteName;
using songgen::parseNoteText;
using songgen::Song;

namespace {

// A complete text: the usual header (4/4 at 480 ticks a quarter), then `body`
// as the notes, starting on line 7.
std::string textWith(const std::string& body, const std::string& meter = "4/4") {
    return "title: t\n"
           "melody: original stand-in\n"
           "tempo: 100\n"
           "resolution: 480\n"
           "meter: " + meter + "\n"
           "notes:\n" + body + "\n";
}

// Uses EXPECT because GoogleTest's ASSERT macros cannot return a Song. The caller gets a Song even
// after a failure, so tests assert the note count before they index notes.
Song parsed(const std::string& body, const std::string& meter = "4/4") {
    Song song;
    std::string error;
    EXPECT_TRUE(parseNoteText(textWith(body, meter), song, error)) << error;
    return song;
}

std::string errorOf(const std::string& text) {
    Song song;
    std::string error;
    EXPECT_FALSE(parseNoteText(text, song, error)) << "accepted:\n" << text;
    return error;
}

TEST(NoteText, ReadsTheHeader) {
    Song song;
    std::string error;
    // The second colon in melody shows that a line is split at its first colon and the rest is
    // kept as the value.
    ASSERT_TRUE(parseNoteText("# a comment line\n"
                              "title: 小星星\n"
                              "melody: public domain: a folk tune\n"
                              "tempo: 96\n"
                              "resolution: 240\n"
                              "meter: 3/4\n"
                              "notes:\n"
                              "C4/4\n",
                              song, error))
        << error;
    EXPECT_EQ(song.title, "小星星");
    EXPECT_EQ(song.melody, "public domain: a folk tune");
    EXPECT_EQ(song.tempo, 96.0);
    EXPECT_EQ(song.resolution, 240);
    EXPECT_EQ(song.meterNumerator, 3);
    EXPECT_EQ(song.meterDenominator, 4);
    ASSERT_EQ(song.notes.size(), 1u);
    EXPECT_EQ(song.notes[0].lengthTicks, 240);
}

TEST(NoteText, DurationsInTicks) {
    const struct {
        const char* word;
        int ticks;
    } cases[] = {
        {"C4/1", 1920}, {"C4/2", 960},  {"C4/2.", 1440}, {"C4/4", 480}, {"C4/4t", 320},
        {"C4/8", 240},  {"C4/8.", 360}, {"C4/8t", 160},  {"C4/16", 120}, {"C4/32", 60},
    };
    // A whole note is 4 * 480 = 1920 ticks and the number after the slash divides it. A dot adds
    // half (C4/8. is 240 + 120 = 360); a t keeps two thirds (C4/8t is 240 * 2 / 3 = 160).
    for (const auto& c : cases) {
        const Song song = parsed(c.word);
        ASSERT_EQ(song.notes.size(), 1u) << c.word;
        EXPECT_EQ(song.notes[0].lengthTicks, c.ticks) << c.word;
        EXPECT_EQ(song.endTick, c.ticks) << c.word;
    }
}

TEST(NoteText, PitchesAsMidiNumbers) {
    const struct {
        const char* word;
        int note;
    } cases[] = {
        {"C4/4", 60}, {"c4/4", 60},  {"C#4/4", 61}, {"Db4/4", 61}, {"Bb3/4", 58},
        {"B3/4", 59}, {"Cb4/4", 59}, {"B#3/4", 60}, {"A0/4", 21},  {"G9/4", 127}, {"C-1/4", 0},
    };
    // The octave goes with the letter and the accidental is applied afterwards, so Cb4 is 60 - 1 =
    // 59 and B#3 is 59 + 1 = 60.
    for (const auto& c : cases) {
        const Song song = parsed(c.word);
        ASSERT_EQ(song.notes.size(), 1u) << c.word;
        EXPECT_EQ(song.notes[0].note, c.note) << c.word;
    }
}

TEST(NoteText, RestsMoveTimeOnWithoutANote) {
    const Song song = parsed("C4/4 R/8 D4/8 r/2");
    ASSERT_EQ(song.notes.size(), 2u);
    EXPECT_EQ(song.notes[0].startTick, 0);
    // C4/4 takes 480 ticks and R/8 another 240. The closing half rest adds no note but still
    // carries endTick from 960 to 1920.
    EXPECT_EQ(song.notes[1].startTick, 720);
    EXPECT_EQ(song.notes[1].note, 62);
    EXPECT_EQ(song.endTick, 1920);
}

TEST(NoteText, CommentsStartAtAWordNotInsideASharp) {
    const Song song = parsed("# the verse\nC#4/4 D4/4 # E4/4 is not a note here\n#F4/4");
    ASSERT_EQ(song.notes.size(), 2u);
    EXPECT_EQ(song.notes[0].note, 61);
}

TEST(NoteText, BarsAddUpToTheMeter) {
    // A pickup, full bars, a short last bar, bar lines touching notes.
    const Song song = parsed("G3/4 | C4/2 E4/4 | G4/2. |\n|C5/4 R/2|", "3/4");
    EXPECT_EQ(song.notes.size(), 5u);
    // No bar lines at all: nothing to check.
    EXPECT_EQ(parsed("C4/4 D4/4 E4/4").notes.size(), 3u);

    // Bar 2 is C4/2 D4/4, 960 + 480 = 1440: the leading bar line and the doubled one add nothing
    // to the count.
    EXPECT_EQ(errorOf(textWith("| C4/1 |\n| C4/2 D4/4 | E4/1 |")), "line 8: bar 2 lasts 1440 ticks; a measure is 1920");
    // Being first excuses a short bar, not a long one: 1920 + 480 = 2400.
    EXPECT_EQ(errorOf(textWith("| C4/1 D4/4 | E4/1 |")), "line 7: bar 1 lasts 2400 ticks; a measure is 1920");
    // The last bar is measured even though no bar line closes it.
    EXPECT_EQ(errorOf(textWith("| E4/1 | C4/1 D4/4")), "line 7: bar 2 lasts 2400 ticks; a measure is 1920");
}

TEST(NoteText, RefusesBadNotesWithTheirLine) {
    const struct {
        const char* body;
        const char* error;
    } cases[] = {
        {"C4", "line 7: \"C4\" is not a note: write it like C4/4 or R/8"},
        {"C4/4\nH4/4", "line 8: \"H4/4\": a note needs a letter A-G or R for a rest"},
        {"C/4", "line 7: \"C/4\": a note needs an octave number after its letter (C4 is middle C)"},
        {"C4x/4", "line 7: \"C4x/4\": a note needs an octave number after its letter (C4 is middle C)"},
        {"G#9/4", "line 7: \"G#9/4\": the note is outside the MIDI range C-1 to G9"},
        {"C4/3", "line 7: \"C4/3\": the duration must be 1, 2, 4, 8, 16 or 32"},
        {"C4/4..", "line 7: \"C4/4..\": a duration takes at most one '.' and one 't'"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(textWith(c.body)), c.error) << c.body;

    // Resolution 25: not even a 32nd is a whole number of ticks.
    EXPECT_EQ(errorOf("title: t\nmelody: original stand-in\ntempo: 90\nresolution: 25\nmeter: 4/4\nnotes:\nC4/32\n"),
              "line 7: \"C4/32\": the duration is not a whole number of ticks at resolution 25");
}

TEST(NoteText, RefusesABadHeader) {
    const std::string rest = "tempo: 100\nresolution: 480\nmeter: 4/4\nnotes:\nC4/4\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"title: t\n" + rest, "line 5: the header lacks \"melody\""},
        {"title: t\nmelody: mine\n" + rest,
         "line 2: melody must be \"public domain: <why>\" or \"original stand-in\""},
        {"title: t\nmelody: public domain:\n" + rest,
         "line 2: melody must be \"public domain: <why>\" or \"original stand-in\""},
        {"title: t\ntitle: u\n", "line 2: \"title\" is given twice"},
        {"title: t\nkey: C\n", "line 2: unknown key \"key\""},
        {"title: t\nC4/4 D4/4\n", "line 2: expected \"key: value\" or \"notes:\""},
        {"title: t\nmelody: original stand-in\ntempo: 100\nresolution: 480\nmeter: 5/3\n",
         "line 5: meter must look like 4/4, 3/4 or 6/8"},
        {"title: t\nmelody: original stand-in\ntempo: fast\n",
         "line 3: tempo must be a whole number of quarter notes per minute, 20 to 300"},
        {"title: t\nmelody: original stand-in\n", "line 3: the text has no \"notes:\" line"},
    };
    // Several texts stop right after their bad line, yet the message names that line and not the
    // absent "notes:". A text that simply runs out is reported one past its last line.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.text;
}

TEST(NoteText, PlayableMeansLongEnoughAndOnTheStrip) {
    const auto songOf = [](std::vector<int> notes) {
        Song song;
        for (int n : notes) song.notes.push_back({n, 0, 480});
        return song;
    };
    std::string error;
    std::vector<int> fifteen(15, 60);
    EXPECT_FALSE(checkPlayable(songOf(fifteen), 16, error));
    EXPECT_EQ(error, "the melody has 15 notes; at least 16 are needed");

    // 14 + 2 = 16 notes, exactly the minimum, so from here on the pitches alone decide.
    std::vector<int> notes(14, 64);
    notes.push_back(60);
    notes.push_back(83);  // C4 to B5: the whole strip from C4
    EXPECT_TRUE(checkPlayable(songOf(notes), 16, error)) << error;

    notes.back() = 84;  // C6 would wrap onto C4's key
    EXPECT_FALSE(checkPlayable(songOf(notes), 16, error));
    EXPECT_EQ(error, "notes C4 to C6 do not fit the 24-key strip C4 to B5");

    notes.front() = 55;  // G3 starts the strip at C3, so B4 is its top
    notes.back() = 71;
    EXPECT_TRUE(checkPlayable(songOf(notes), 16, error)) << error;
    // 55 to 72 spans just 18 keys, but the strip is counted from the C at or below the lowest
    // note: 72 - 48 = 24, and the offsets run from 0 to 23.
    notes.back() = 72;
    EXPECT_FALSE(checkPlayable(songOf(notes), 16, error));
    EXPECT_EQ(error, "notes G3 to C5 do not fit the 24-key strip C3 to B4");
}

TEST(NoteText, NoteNames) {
    EXPECT_EQ(noteName(60), "C4");
    // 70 is 5 * 12 + 10: step 10 is A#, and the octave is 5 - 1 = 4. Black keys are spelled as
    // sharps, so Bb4 would also come back as A#4.
    EXPECT_EQ(noteName(70), "A#4");
    EXPECT_EQ(noteName(21), "A0");
    EXPECT_EQ(noteName(0), "C-1");
    EXPECT_EQ(noteName(128), "?");
}

}  // namespace
