/*
 * Checks the MIDI files made by writeSong and writeTone by reading them back from disk. loadMelody
 * gives the notes and their start ticks, and the MidiFile functions then give the details below
 * that, such as tempo, program, note ends and track end. The last test goes the other way: it
 * builds faulty files with the MidiFile functions and expects loadMelody to refuse them with an
 * exact message.
 */
#include "MelodyCheck.h"
#include "NoteText.h"
#include "SongWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "midi/MidiFile.h"

using namespace songgen;

namespace {

// 3/4 with a pickup, a repeated note, a dotted note and a rest at the end.
constexpr const char* kText =
    "title: 生日歌\n"
    "melody: public domain: a test\n"
    "tempo: 100\n"
    "resolution: 480\n"
    "meter: 3/4\n"
    "notes:\n"
    "G4/8. G4/16 | A4/4 G4/4 C5/4 | B4/2 R/4 |\n";

Song parsedSong() {
    Song song;
    std::string error;
    EXPECT_TRUE(parseNoteText(kText, song, error)) << error;
    return song;
}

// Binary mode keeps line-ending bytes from being translated on some platforms. A file that does
// not open gives an empty string, not an error.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GoogleTest builds a new fixture object for each test, so each has its own scratch and must write
// the files it reads.
class SongWriterTest : public ::testing::Test {
protected:
    LoadScratch scratch{false};
};

TEST_F(SongWriterTest, ASongReadsBackAsTheGameWillTakeIt) {
    const Song song = parsedSong();
    const std::string path = scratch.path("song.mid");
    std::string error;
    ASSERT_TRUE(writeSong(song, path, error)) << error;

    Melody melody;
    ASSERT_TRUE(loadMelody(path, melody, error)) << error;
    EXPECT_EQ(melody.fileFormat, 0);
    EXPECT_EQ(melody.trackCount, 1);
    EXPECT_EQ(melody.notes, (std::vector<int>{67, 67, 69, 67, 72, 71}));
    // The dotted eighth lasts 240 + 120 = 360 ticks and the sixteenth 120, so the pickup ends at
    // 480 and the quarters follow 480 apart.
    EXPECT_EQ(melody.ticks, (std::vector<int>{0, 360, 480, 960, 1440, 1920}));

    MidiFile* file = MidiFile_load(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(MidiFile_getResolution(file), 480);
    MidiFileTrack* track = MidiFile_getFirstTrack(file);
    // The trailing rest is part of the song: the track ends after it (a
    // one-beat pickup and two bars of three beats).
    EXPECT_EQ(MidiFileTrack_getEndTick(track), 3360);
    // All start false, so a missing event fails the test. Each match assigns its flag again, so
    // with several events of one kind the last one decides.
    bool tempo = false, meter = false, piano = false, name = false;
    int noteOffs = 0;
    for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(track); e; e = MidiFileEvent_getNextEventInTrack(e)) {
        // The exact float comparison works because MIDI stores microseconds per quarter note, and
        // 60000000 / 100 is the whole number 600000.
        if (MidiFileEvent_isTempoEvent(e)) tempo = MidiFileTempoEvent_getTempo(e) == 100.0f;
        if (MidiFileEvent_isTimeSignatureEvent(e)) {
            meter = MidiFileTimeSignatureEvent_getNumerator(e) == 3 && MidiFileTimeSignatureEvent_getDenominator(e) == 4;
        }
        if (MidiFileEvent_getType(e) == MidiFileEventType_ProgramChange) {
            piano = MidiFileProgramChangeEvent_getNumber(e) == 0 && MidiFileProgramChangeEvent_getChannel(e) == 0;
        }
        // Meta event type 3 is the track name in the Standard MIDI File format; the song's title
        // is expected there.
        if (MidiFileEvent_getType(e) == MidiFileEventType_Meta && MidiFileMetaEvent_getNumber(e) == 3) {
            name = std::string(reinterpret_cast<const char*>(MidiFileMetaEvent_getData(e))) == "生日歌";
        }
        if (MidiFileEvent_isNoteStartEvent(e)) {
            EXPECT_EQ(MidiFileNoteStartEvent_getChannel(e), 0);
            EXPECT_GT(MidiFileNoteStartEvent_getVelocity(e), 0);
            // Each note ends a little before its written length runs out.
            MidiFileEvent* end = MidiFileNoteStartEvent_getNoteEndEvent(e);
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(MidiFileEvent_getType(end), MidiFileEventType_NoteOff);
            const int length = MidiFileEvent_getTick(end) - MidiFileEvent_getTick(e);
            EXPECT_GT(length, 0);
            // 960 is the half note B4/2, the longest written length. A shorter note that ran past
            // the start of the next would already have been refused by loadMelody above.
            EXPECT_LT(length, 960);
            ++noteOffs;
        }
    }
    EXPECT_TRUE(tempo);
    EXPECT_TRUE(meter);
    EXPECT_TRUE(piano);
    EXPECT_TRUE(name);
    EXPECT_EQ(noteOffs, 6);
    // Comes last because track and the events were all reached through file.
    MidiFile_free(file);
}

TEST_F(SongWriterTest, TheSameTextAlwaysMakesTheSameBytes) {
    const Song song = parsedSong();
    std::string error;
    ASSERT_TRUE(writeSong(song, scratch.path("a.mid"), error)) << error;
    ASSERT_TRUE(writeSong(song, scratch.path("b.mid"), error)) << error;
    const std::string a = bytesOf(scratch.path("a.mid"));
    // Without this, two files that could not be read would both give an empty string and compare
    // equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, bytesOf(scratch.path("b.mid")));
}

TEST_F(SongWriterTest, AToneIsOneHeldNoteWithRoomForItsRelease) {
    std::string error;
    const std::string path = scratch.path("tone.mid");
    ASSERT_TRUE(writeTone(61, 1.2, 2.0, path, error)) << error;
    Melody melody;
    ASSERT_TRUE(loadMelody(path, melody, error)) << error;
    EXPECT_EQ(melody.notes, std::vector<int>{61});
    MidiFile* file = MidiFile_load(path.c_str());
    ASSERT_NE(file, nullptr);
    MidiFileTrack* track = MidiFile_getFirstTrack(file);
    // Other events may come before the note, so the walk skips ahead to the first note start and
    // ends on null if there is none.
    MidiFileEvent* start = MidiFileTrack_getFirstEvent(track);
    while (start && !MidiFileEvent_isNoteStartEvent(start)) start = MidiFileEvent_getNextEventInTrack(start);
    ASSERT_NE(start, nullptr);
    // 120 beats per minute at 480 ticks: 1.2 s is 1152 ticks, 2 s is 1920.
    EXPECT_EQ(MidiFileEvent_getTick(MidiFileNoteStartEvent_getNoteEndEvent(start)), 1152);
    // The track runs 1920 - 1152 = 768 ticks, or 0.8 s, past the end of the note, which is the
    // room for its release.
    EXPECT_EQ(MidiFileTrack_getEndTick(track), 1920);
    MidiFile_free(file);
}

TEST_F(SongWriterTest, AMelodyMustBeOneNoteAtATime) {
    // Each file gets one fault. With overlap, the first note ends at 600, after the second starts
    // at 480, and the second is closed at 960. Without it, the first ends exactly at 480, which is
    // allowed, so the open second note is what gets reported.
    const auto saved = [this](const char* name, bool overlap) {
        MidiFile* file = MidiFile_new(0, 0, 480);
        MidiFileTrack* track = MidiFile_createTrack(file);
        MidiFileTrack_createNoteStartAndEndEvents(track, 0, overlap ? 600 : 480, 0, 60, 90, 0);
        MidiFileTrack_createNoteOnEvent(track, 480, 0, 62, 90);  // never ends unless closed below
        if (overlap) MidiFileTrack_createNoteOffEvent(track, 960, 0, 62, 0);
        const std::string path = scratch.path(name);
        MidiFile_save(file, path.c_str());
        MidiFile_free(file);
        return path;
    };
    // Both are reused for three refusals, and each message is compared whole, so loadMelody has to
    // replace the old error text, not add to it.
    Melody melody;
    std::string error;
    const std::string overlapping = saved("overlap.mid", true);
    EXPECT_FALSE(loadMelody(overlapping, melody, error));
    EXPECT_EQ(error, overlapping + ": the note at tick 480 starts before the one before it ends");
    const std::string unended = saved("unended.mid", false);
    EXPECT_FALSE(loadMelody(unended, melody, error));
    EXPECT_EQ(error, unended + ": the note at tick 480 never ends");
    EXPECT_FALSE(loadMelody(scratch.path("missing.mid"), melody, error));
    EXPECT_EQ(error, scratch.path("missing.mid") + " does not load");
}

}  // namespace
