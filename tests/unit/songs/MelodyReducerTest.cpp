// The melody picked out of an arrangement and reduced to one note at a time
// in 24 keys, on small files built here (480 ticks per quarter note: a 16th
// is 120 ticks, a 32nd 60, a 64th 30).

#include "songs/MelodyReducer.h"

#include <gtest/gtest.h>

#include <vector>

#include "SongFixtures.h"
#include "midi/MidiFile.h"

namespace {

using namespace song_fixtures;

const std::vector<int> kTune = {72, 74, 76, 77, 79, 77, 76, 74, 72, 76, 79, 84};

// Frees the file at the end of a test.
struct File {
    MidiFile* file;
    ~File() { MidiFile_free(file); }
};

TEST(MelodyReducer, TheRightHandIsTheMelodyOfATwoHandPianoPiece) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named hands" : "unnamed tracks");
        File f{newFile()};
        // The left hand has more notes and plays chords under the tune.
        MidiFileTrack* left = addTrack(f.file, named ? "Left Hand" : nullptr);
        for (int bar = 0; bar < 12; ++bar)
            for (const int n : {48, 52, 55}) addNotes(left, 1, {{bar * 480, 480, n}, {bar * 480 + 240, 240, n - 12}});
        addTrack(f.file, named ? "Right Hand" : nullptr);
        addNotes(MidiFile_getTrackByNumber(f.file, 2, 0), 0, line(0, 480, kTune));

        const MelodyReduction melody = reduceMelody(f.file);
        ASSERT_TRUE(melody.ok()) << melody.error;
        EXPECT_EQ(melody.track, 2);
        EXPECT_EQ(melody.channel, 0);
        EXPECT_EQ(pitchesOf(melody), kTune);
        // --track takes the left hand instead: the top notes of its chords.
        const MelodyReduction byHand = reduceMelody(f.file, 1);
        ASSERT_TRUE(byHand.ok()) << byHand.error;
        EXPECT_EQ(byHand.track, 1);
    }
}

TEST(MelodyReducer, APopArrangementsVocalLineWinsInOneTrackOrInMany) {
    const std::vector<int> vocal = {64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64, 64, 62, 62};
    for (const bool oneTrack : {false, true}) {
        SCOPED_TRACE(oneTrack ? "format 0" : "format 1");
        File f{newFile(oneTrack ? 0 : 1)};
        const auto track = [&](const char* name) {
            return oneTrack ? MidiFile_getTrackByNumber(f.file, 0, 0) : addTrack(f.file, name);
        };
        MidiFileTrack* piano = track("Piano");
        MidiFileTrack* bass = track("Bass");
        MidiFileTrack* strings = track("Strings");
        MidiFileTrack* voice = track("Vocal");
        MidiFileTrack* drums = track("Drums");
        for (int beat = 0; beat < 16; ++beat) {
            // Piano chords on every beat, reaching above the tune.
            addNotes(piano, 0, {{beat * 480, 240, 60}, {beat * 480, 240, 67}, {beat * 480, 240, 72}});
            addNotes(bass, 1, {{beat * 480, 400, 36 + (beat % 4) * 2}});
            addNotes(drums, 9, {{beat * 480, 60, 36}, {beat * 480 + 240, 60, 42}});
        }
        for (int bar = 0; bar < 4; ++bar) addNotes(strings, 2, {{bar * 1920, 1920, 55}, {bar * 1920, 1920, 59}});
        addNotes(voice, 3, line(0, 480, vocal, 440));
        const MelodyReduction melody = reduceMelody(f.file);
        ASSERT_TRUE(melody.ok()) << melody.error;
        EXPECT_EQ(melody.channel, 3);
        EXPECT_EQ(melody.track, oneTrack ? 0 : 4);
        EXPECT_EQ(pitchesOf(melody), vocal);
    }
}

TEST(MelodyReducer, ChordsKeepTheirTopNoteAndInnerVoicesUnderAHeldNoteGo) {
    File f{newFile()};
    MidiFileTrack* t = addTrack(f.file);
    // Four chords, the third spread by a few ticks as a player plays it.
    addNotes(t, 0, {{0, 480, 60}, {0, 480, 64}, {0, 480, 67}});
    addNotes(t, 0, {{480, 480, 62}, {480, 480, 65}, {480, 480, 71}});
    addNotes(t, 0, {{960, 480, 60}, {972, 468, 64}, {985, 455, 72}});
    addNotes(t, 0, {{1440, 480, 67}, {1440, 480, 76}});
    // A whole note held over moving lower notes: those are an inner voice.
    addNotes(t, 0, {{1920, 1920, 79}, {1920, 480, 55}, {2400, 480, 57}, {2880, 480, 59}, {3360, 480, 60}});
    // A note that starts as the one above lets go (within a 16th) is melody.
    addNotes(t, 0, {{3840, 540, 77}, {4320, 480, 74}, {4800, 480, 72}});
    const MelodyReduction melody = reduceMelody(f.file);
    ASSERT_TRUE(melody.ok()) << melody.error;
    EXPECT_EQ(pitchesOf(melody), (std::vector<int>{67, 71, 72, 76, 79, 77, 74, 72}));
    EXPECT_EQ(melody.notes[2].tick, 960) << "a spread chord starts with its first note";
    for (size_t i = 0; i + 1 < melody.notes.size(); ++i)
        EXPECT_LE(melody.notes[i].endTick, melody.notes[i + 1].tick) << "one note at a time";
}

TEST(MelodyReducer, OrnamentsGoAndRepeatedNotesStay) {
    File f{newFile()};
    MidiFileTrack* t = addTrack(f.file);
    std::vector<Note> notes = line(0, 480, {72, 74, 76, 77, 79, 81, 83});
    // A grace note 40 ticks before 76, gone by then: an ornament. Before 79
    // a pair: 80 ends as 78 starts 40 ticks later (an ornament), 78 lasts
    // into 79 (a note). Then four quick repeats of 84, 40 ticks apart: all stay.
    notes.push_back({920, 30, 78});
    notes.push_back({1810, 40, 80});
    notes.push_back({1850, 100, 78});
    for (int i = 0; i < 4; ++i) notes.push_back({3360 + 40 * i, 30, 84});
    addNotes(t, 0, notes);
    const MelodyReduction melody = reduceMelody(f.file);
    ASSERT_TRUE(melody.ok()) << melody.error;
    EXPECT_EQ(pitchesOf(melody), (std::vector<int>{72, 74, 76, 77, 78, 79, 81, 83, 84, 84, 84, 84}));
}

TEST(MelodyReducer, DrumsAreNeverTheMelodyAndDrumsAloneAreRefused) {
    File drums{newFile()};
    std::vector<Note> beat;
    for (int i = 0; i < 64; ++i) beat.push_back({i * 120, 60, i % 2 ? 42 : 36});
    addNotes(addTrack(drums.file, "Drums"), 9, beat);
    const MelodyReduction refused = reduceMelody(drums.file);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error, "only drums (channel 10), no melody");

    // The same drums on the melody's own track: the melody still comes out.
    File mixed{newFile()};
    MidiFileTrack* t = addTrack(mixed.file, "Melody");
    addNotes(t, 9, beat);
    addNotes(t, 0, line(0, 480, kTune));
    const MelodyReduction melody = reduceMelody(mixed.file);
    ASSERT_TRUE(melody.ok()) << melody.error;
    EXPECT_EQ(melody.channel, 0);
    EXPECT_EQ(pitchesOf(melody), kTune);
}

TEST(MelodyReducer, InAKaraokeFileTheChannelUnderTheLyricsWins) {
    // A vocal line and a busier, higher flute line; without words the flute
    // would win.
    const std::vector<int> vocal = {60, 62, 64, 65, 67, 65, 64, 62, 60, 64};
    const auto build = [&](int lyricMeta) {
        MidiFile* file = newFile();
        MidiFileTrack* music = addTrack(file);
        addNotes(music, 2, line(0, 480, vocal));
        std::vector<int> flute;
        for (int i = 0; i < 20; ++i) flute.push_back(79 + (i % 5));
        addNotes(music, 3, line(0, 240, flute));
        if (lyricMeta > 0) {
            MidiFileTrack* words = addTrack(file, "Words");
            addMeta(words, 0, 1, "@KMIDI KARAOKE FILE");
            for (size_t i = 0; i < vocal.size(); ++i)
                addMeta(words, static_cast<int>(i) * 480 + 5, lyricMeta, "la");
        }
        return file;
    };
    for (const int meta : {5, 1}) {  // lyric events, or a .kar file's text events
        SCOPED_TRACE(meta);
        File f{build(meta)};
        const MelodyReduction melody = reduceMelody(f.file);
        ASSERT_TRUE(melody.ok()) << melody.error;
        EXPECT_EQ(melody.channel, 2);
        EXPECT_EQ(pitchesOf(melody), vocal);
    }
    File plain{build(0)};
    EXPECT_EQ(reduceMelody(plain.file).channel, 3);
}

TEST(MelodyReducer, TextEventsOutsideAKaraokeFileAreNoSyllables) {
    // A lead sheet: a chord symbol over each root of the bass line, and a
    // tune that starts off the beat. The symbols fall on the roots' starts,
    // never on the tune's; read as syllables they would make the roots sing.
    File f{newFile()};
    MidiFileTrack* music = addTrack(f.file);
    addNotes(music, 0, line(240, 480, kTune));
    addNotes(music, 1, line(0, 960, {48, 53, 55, 48, 57, 50, 55, 48}));
    const char* const symbols[] = {"C", "F", "G7", "C", "Am", "Dm", "G7", "C"};
    for (int i = 0; i < 8; ++i) addMeta(music, i * 960, 1, symbols[i]);

    const MelodyReduction melody = reduceMelody(f.file);
    ASSERT_TRUE(melody.ok()) << melody.error;
    EXPECT_EQ(melody.channel, 0);
    EXPECT_EQ(pitchesOf(melody), kTune);
}

TEST(MelodyReducer, LinesThatSoundAloneButCarryNoTuneLoseToATuneInThirds) {
    // The tune in thirds never sounds alone; each rival line always does.
    const struct {
        const char* name;
        int program;  // -1: none
        std::vector<int> pitches;
    } cases[] = {
        {"a bass line under C3", -1, {36, 43, 40, 38, 41, 45, 43, 36, 47, 43, 40, 38, 41, 45, 43, 36}},
        {"a woodblock pattern", 115, {72, 79, 76, 79, 72, 79, 76, 79, 72, 79, 76, 79, 72, 79, 76, 79}},
        {"a two-note ostinato", -1, {67, 69, 67, 69, 67, 69, 67, 69, 67, 69, 67, 69, 67, 69, 67, 69}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File f{newFile()};
        MidiFileTrack* music = addTrack(f.file);
        addNotes(music, 0, line(0, 480, kTune));
        std::vector<int> thirds;
        for (const int n : kTune) thirds.push_back(n - 4);
        addNotes(music, 0, line(0, 480, thirds));
        if (c.program >= 0) MidiFileTrack_createProgramChangeEvent(music, 0, 1, c.program);
        addNotes(music, 1, line(0, 360, c.pitches));

        const MelodyReduction melody = reduceMelody(f.file);
        ASSERT_TRUE(melody.ok()) << melody.error;
        EXPECT_EQ(melody.channel, 0);
        EXPECT_EQ(pitchesOf(melody), kTune);
    }
}

TEST(MelodyReducer, AWideRangeFoldsByOctavesIntoTheBusiestWindow) {
    File f{newFile()};
    // Most notes in 60-83; a low 36 and 47, a high 96 and 101.
    addNotes(addTrack(f.file), 0, line(0, 480, {60, 64, 67, 72, 76, 79, 83, 36, 47, 96, 101, 62}));
    const MelodyReduction melody = reduceMelody(f.file);
    ASSERT_TRUE(melody.ok()) << melody.error;
    EXPECT_EQ(melody.windowLow, 60);
    EXPECT_EQ(pitchesOf(melody), (std::vector<int>{60, 64, 67, 72, 76, 79, 83, 60, 71, 72, 77, 62}));

    // The window rule on its own: ties go to fewer moves, then to middle C.
    EXPECT_EQ(bestKeyWindow({60, 62, 64}), 48) << "all fit 48-71 and 60-83; 48-71 is centred on middle C";
    EXPECT_EQ(bestKeyWindow({20, 21, 22, 23}), 12);
    EXPECT_EQ(bestKeyWindow({127, 126, 120}), 96);
    EXPECT_EQ(foldIntoWindow(127, 96), 115);
    EXPECT_EQ(foldIntoWindow(0, 96), 96);
}

TEST(MelodyReducer, AFormatTwoFileTakesOneTracksPatternAsItIs) {
    // Format 2: each track its own sequence from tick 0.
    MidiFile* file = formatTwoPatterns();
    File f{file};
    const MelodyReduction chosen = reduceMelody(file);
    ASSERT_TRUE(chosen.ok()) << chosen.error;
    EXPECT_EQ(chosen.track, 1) << "the higher pattern with more notes";
    EXPECT_EQ(pitchesOf(chosen), kSecondPattern);
    const MelodyReduction first_ = reduceMelody(file, 0);
    ASSERT_TRUE(first_.ok()) << first_.error;
    EXPECT_EQ(pitchesOf(first_), kFirstPattern);
    EXPECT_EQ(first_.notes.back().tick, 7 * 96) << "ticks of the pattern itself";
}

TEST(MelodyReducer, FilesWithoutAPlayableMelodyAreRefusedWithTheReason) {
    File empty{newFile()};
    addTrack(empty.file, "Melody");
    File short_{newFile()};
    addNotes(addTrack(short_.file), 0, line(0, 480, {60, 62, 64, 65, 67, 69, 71}));
    File chords{newFile()};
    // Twenty-one notes, but only seven chords.
    MidiFileTrack* t = addTrack(chords.file);
    for (int i = 0; i < 7; ++i) addNotes(t, 0, {{i * 480, 480, 60 + i}, {i * 480, 480, 55}, {i * 480, 480, 48}});
    const struct {
        MidiFile* file;
        int track;
        const char* error;
    } cases[] = {
        {empty.file, -1, "no notes"},
        {short_.file, -1, "only 7 melody notes (at least 8 are needed)"},
        {chords.file, 1, "only 7 melody notes (at least 8 are needed)"},
        {short_.file, 5, "there is no track 5 (the file has 2)"},
        {short_.file, 0, "track 0 has no notes outside channel 10"},
        {nullptr, -1, "no MIDI file"},
    };
    for (const auto& c : cases) {
        const MelodyReduction melody = reduceMelody(c.file, c.track);
        EXPECT_EQ(melody.error, c.error);
        EXPECT_TRUE(melody.notes.empty());
    }
}

TEST(MelodyReducer, ATimeCodeFileCountsNoteValuesAtHalfASecondPerQuarter) {
    // 25 frames per second, 40 ticks per frame: 1000 ticks a second, so a
    // quarter is 500 ticks and a 32nd 62.
    MidiFile* file = MidiFile_new(1, MidiFileDivisionType_Smpte25, 40);
    MidiFileTrack* t = MidiFile_createTrack(file);
    std::vector<Note> notes = line(0, 500, {60, 62, 64, 65, 67, 69, 71, 72});
    notes.push_back({450, 40, 61});  // a grace note 50 ticks before 62
    addNotes(t, 0, notes);
    File f{file};
    const MelodyReduction melody = reduceMelody(file);
    ASSERT_TRUE(melody.ok()) << melody.error;
    EXPECT_EQ(pitchesOf(melody), (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
}

}  // namespace
