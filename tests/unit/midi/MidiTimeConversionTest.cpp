// Ticks to beats, seconds, measures and time codes, and back.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "midi/MidiFile.h"

namespace {

// A type-0 file with one (first) track at 480 ticks per quarter note.
struct Song {
    // Declared before first because members are initialised in declaration order, and first is
    // created from this file.
    MidiFile* file;
    MidiFileTrack* first;
    // The defaults give plain quarter-note ticks. Tests of time code divisions pass another
    // division type and a resolution in ticks per frame.
    explicit Song(int divisionType = 0, int resolution = 480)
        : file(MidiFile_new(1, divisionType, resolution)), first(MidiFile_createTrack(file)) {}
    ~Song() { MidiFile_free(file); }
};

}  // namespace

TEST(MidiTimeConversion, WithoutTempoEventsTheTempoIs120) {
    Song s;
    EXPECT_FLOAT_EQ(MidiFile_getBeatFromTick(s.file, 960), 2.0f);
    // 960 / 480 is 2 beats, and at 120 beats per minute each lasts 0.5 s, which makes 1 s.
    EXPECT_FLOAT_EQ(MidiFile_getTimeFromTick(s.file, 960), 1.0f);
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, 1.0f), 960);
    EXPECT_EQ(MidiFile_getTickFromBeat(s.file, 1.5f), 720);
    EXPECT_FLOAT_EQ(MidiFile_getTimeFromTick(s.file, -480), -0.5f) << "a legitimately negative time";
}

TEST(MidiTimeConversion, TempoChangesApplyFromTheirTickOn) {
    Song s;
    // The stretch up to tick 480 runs at 120 (0.5 s) and the next 480 ticks run at 60 (1 s), so
    // tick 960 lies at 1.5 s.
    MidiFileTrack_createTempoEvent(s.first, 480, 60.0f);
    // Tempo events elsewhere than in the first track do not count.
    MidiFileTrack_createTempoEvent(MidiFile_createTrack(s.file), 0, 240.0f);
    EXPECT_FLOAT_EQ(MidiFile_getTimeFromTick(s.file, 480), 0.5f) << "an event at the tick is not applied to it";
    EXPECT_FLOAT_EQ(MidiFile_getTimeFromTick(s.file, 960), 1.5f);
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, 1.5f), 960);
    // 0.25 s ends before the tempo change, so only the starting tempo counts: half a beat, 240
    // ticks.
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, 0.25f), 240);
    EXPECT_FLOAT_EQ(MidiFile_getBeatFromTick(s.file, 960), 2.0f) << "beats ignore tempo at division type 0";
}

TEST(MidiTimeConversion, TimeCodeDivisionsIgnoreTempoForSeconds) {
    // Division type 2 counts 25 frames per second here: 25 x 40 gives 1000 ticks per second,
    // whatever the tempo event says.
    Song s(2, 40);
    MidiFileTrack_createTempoEvent(s.first, 0, 60.0f);
    EXPECT_FLOAT_EQ(MidiFile_getTimeFromTick(s.file, 1000), 1.0f);
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, 1.0f), 1000);
    // Beats follow the tempo: one second at 60 beats per minute.
    EXPECT_FLOAT_EQ(MidiFile_getBeatFromTick(s.file, 1000), 1.0f);
    EXPECT_EQ(MidiFile_getTickFromBeat(s.file, 1.0f), 1000);

    // Division type 3 runs at 29.97 frames per second: 29.97 x 10 ticks x 10 s is 2997. A rate of
    // 30 would give 3000, so this pair tells the two apart.
    Song drop(3, 10);
    EXPECT_EQ(MidiFile_getTickFromTime(drop.file, 10.0f), 2997);
    EXPECT_NEAR(MidiFile_getTimeFromTick(drop.file, 2997), 10.0f, 1e-4f);
}

TEST(MidiTimeConversion, MeasuresAndBeats) {
    Song s;
    // Measures and beats count from 1. Without a time signature a measure has four beats of 480
    // ticks, so measure 2 starts at 1920 and tick 2160 is half a beat further.
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 0), "1:1.000");
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 480), "1:2.000");
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 1920), "2:1.000");
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 2160), "2:1.500");
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(s.file, "2:1"), 1920);
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(s.file, "3"), 3840) << "the beat keeps its reset value 1";
    // 600 is one whole beat (480) plus 120 ticks. The last field is the rest within the beat, not
    // a tick of the whole file.
    EXPECT_STREQ(MidiFile_getMeasureBeatTickStringFromTick(s.file, 600), "1:2:120.000");
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatTickString(s.file, "1:2:120"), 600);
}

TEST(MidiTimeConversion, TimeSignaturesChangeTheMeasureLength) {
    Song s;
    // Three quarter-note beats make a measure of 1440 ticks. Tick 2040 is then 1440 + 480 + 120:
    // measure 2, beat 2, 120 ticks.
    MidiFileTrack_createTimeSignatureEvent(s.first, 0, 3, 4);
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 1440), "2:1.000");
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(s.file, "2:1"), 1440);
    EXPECT_STREQ(MidiFile_getMeasureBeatTickStringFromTick(s.file, 2040), "2:2:120.000");
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatTickString(s.file, "2:2:120"), 2040);

    // 6/8 from measure 3 (tick 2880 in 3/4): eighth-note beats.
    MidiFileTrack_createTimeSignatureEvent(s.first, 2880, 6, 8);
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 2880), "3:1.000");
    // An eighth note is 240 ticks. Six of them make 1440, the same measure length as in 3/4, so
    // only the beat numbers show that the new signature is in force.
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 2880 + 240), "3:2.000");
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 2880 + 1440), "4:1.000");
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(s.file, "4:1"), 2880 + 1440);
    // Measure 1 lies before the change and keeps its quarter-note beats: two beats of 480 ticks.
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(s.file, "1:3"), 960);
    EXPECT_STREQ(MidiFile_getMeasureBeatTickStringFromTick(s.file, 2880 + 300), "3:2:60.000");
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatTickString(s.file, "3:1:60"), 2880 + 60);

    // Signatures outside the first track are not consulted.
    MidiFileTrack_createTimeSignatureEvent(MidiFile_createTrack(s.file), 0, 2, 4);
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 1440), "2:1.000");
}

TEST(MidiTimeConversion, HoursMinutesSecondsAndFrames) {
    Song s;
    const int tick = 3576480;  // 3725.5 s at 120 beats per minute
    // 3725.5 s is 3600 + 2 x 60 + 5.5. The tick comes from 960 ticks per second: 3725.5 x 960 =
    // 3576480.
    EXPECT_STREQ(MidiFile_getHourMinuteSecondStringFromTick(s.file, tick), "1:02:05.500");
    // The half second left over shows as 15 frames, so a new file counts 30 frames per second
    // until told otherwise.
    EXPECT_STREQ(MidiFile_getHourMinuteSecondFrameStringFromTick(s.file, tick), "1:02:05:15.000");
    EXPECT_EQ(MidiFile_getTickFromHourMinuteSecondString(s.file, "1:02:05.5"), tick);
    EXPECT_EQ(MidiFile_getTickFromHourMinuteSecondFrameString(s.file, "1:2:5:15"), tick);

    MidiFileHourMinuteSecondFrame* v = MidiFileHourMinuteSecondFrame_new();
    MidiFile_setNumberOfFramesPerSecond(s.file, 25.0f);
    ASSERT_EQ(MidiFile_setHourMinuteSecondFrameFromTick(s.file, tick, v), 0);
    // The same half second at 25 frames per second is 12.5 frames. The way back must use the
    // file's new rate too, or it would miss the tick.
    EXPECT_FLOAT_EQ(MidiFileHourMinuteSecondFrame_getFrame(v), 12.5f);
    EXPECT_EQ(MidiFile_getTickFromHourMinuteSecondFrame(s.file, v), tick);
    MidiFileHourMinuteSecondFrame_free(v);
}

TEST(MidiTimeConversion, Markers) {
    Song s;
    MidiFileTrack_createMarkerEvent(s.first, 100, "intro");
    MidiFileTrack_createMarkerEvent(s.first, 200, "verse");
    MidiFileTrack_createMarkerEvent(s.first, 300, "verse");
    MidiFileTrack_createLyricEvent(s.first, 50, "chorus");
    MidiFileTrack_createMarkerEvent(MidiFile_createTrack(s.file), 400, "chorus");
    // Two markers carry this text, and the one with the lower tick is returned.
    EXPECT_EQ(MidiFile_getTickFromMarker(s.file, "verse"), 200);
    EXPECT_EQ(MidiFile_getTickFromMarker(s.file, "ver"), -1) << "exact text only";
    EXPECT_EQ(MidiFile_getTickFromMarker(s.file, "chorus"), -1) << "lyrics and other tracks do not count";
    EXPECT_EQ(MidiFile_getTickFromMarker(s.file, nullptr), -1);

    // The whole data is compared, by its length: a marker with a 0 byte
    // inside is not its first part.
    const unsigned char cut[5] = {'c', 'o', 0, 'd', 'a'};
    // Meta type 6 is a marker. A comparison that stopped at the 0 byte would take this one for
    // "co" and return 500 instead of 600.
    MidiFileTrack_createMetaEvent(s.first, 500, 6, 5, cut);
    MidiFileTrack_createMarkerEvent(s.first, 600, "co");
    EXPECT_EQ(MidiFile_getTickFromMarker(s.file, "co"), 600);
}

TEST(MidiTimeConversion, TempoAndSignatureDataWithoutAValueAreSkipped) {
    Song s;
    const unsigned char zero[3] = {0, 0, 0};
    const unsigned char shortTempo[2] = {0x07, 0xA1};
    // Meta type 81 is a tempo, stored as three bytes of microseconds per quarter note. Zero gives
    // no usable tempo, and two bytes are too few, so the default of 120 must stay.
    MidiFileTrack_createMetaEvent(s.first, 0, 81, 3, zero);
    MidiFileTrack_createMetaEvent(s.first, 10, 81, 2, shortTempo);
    // Meta type 88 is a time signature: the numerator, then the denominator as a power of two. The
    // first array has no beats per measure, the second asks for 2 to the 9th, 512.
    const unsigned char noNumerator[4] = {0, 2, 24, 8};
    const unsigned char badDenominator[4] = {3, 9, 24, 8};
    MidiFileTrack_createMetaEvent(s.first, 0, 88, 4, noNumerator);
    MidiFileTrack_createMetaEvent(s.first, 0, 88, 4, badDenominator);
    // One byte holds no denominator. With all three signatures skipped, measures stay at 4/4 and
    // measure 2 starts at 1920.
    MidiFileTrack_createMetaEvent(s.first, 0, 88, 1, noNumerator + 1);
    EXPECT_FLOAT_EQ(MidiFile_getTimeFromTick(s.file, 960), 1.0f);
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, 1.0f), 960);
    EXPECT_STREQ(MidiFile_getMeasureBeatStringFromTick(s.file, 1920), "2:1.000");
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(s.file, "2:1"), 1920);
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatTickString(s.file, "2:1:0"), 1920);

    // Division type 1 with 10 ticks per frame gives 24 x 10 = 240 ticks per second. At the default
    // tempo that second is 2 beats, so the zero tempo must be skipped on this path as well.
    Song code(1, 10);
    MidiFileTrack_createMetaEvent(code.first, 0, 81, 3, zero);
    EXPECT_FLOAT_EQ(MidiFile_getBeatFromTick(code.file, 240), 2.0f);
    EXPECT_EQ(MidiFile_getTickFromBeat(code.file, 2.0f), 240);
}

TEST(MidiTimeConversion, NoTimeBaseOrNoFiniteResultGivesTheFailureValues) {
    // Three ways to have no time base: a division type outside 0 to 3, no ticks per quarter note,
    // and no file. Each must give the failure value of the function's return type.
    Song unknown(7, 480);
    Song noResolution(0, 0);
    MidiFileMeasureBeat* mb = MidiFileMeasureBeat_new();
    for (MidiFile* f : {unknown.file, noResolution.file, static_cast<MidiFile*>(nullptr)}) {
        EXPECT_EQ(MidiFile_getBeatFromTick(f, 960), -1.0f);
        EXPECT_EQ(MidiFile_getTimeFromTick(f, 960), -1.0f);
        EXPECT_EQ(MidiFile_getTickFromTime(f, 1.0f), -1);
        EXPECT_EQ(MidiFile_getTickFromBeat(f, 1.0f), -1);
        EXPECT_EQ(MidiFile_setMeasureBeatFromTick(f, 0, mb), -1);
        EXPECT_EQ(MidiFile_getMeasureBeatStringFromTick(f, 0), nullptr);
        EXPECT_EQ(MidiFile_getHourMinuteSecondFrameStringFromTick(f, 0), nullptr);
        EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(f, "2:1"), -1);
    }
    EXPECT_STREQ(MidiFileMeasureBeat_toString(mb), "1:1.000") << "left unchanged";

    Song s;
    // NaN and infinity have no tick and fail, whereas 1e30 is a finite time that is merely too
    // large and is held at the top of the int range.
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, NAN), -1);
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, INFINITY), -1);
    EXPECT_EQ(MidiFile_getTickFromTime(s.file, 1e30f), INT_MAX) << "clamped";
    EXPECT_EQ(MidiFile_getTickFromMeasureBeatString(s.file, "1:nan"), -1);
    EXPECT_EQ(MidiFile_setMeasureBeatFromTick(s.file, 0, nullptr), -1);
    // With no frames in a second, 5 frames have no finite length, so the conversion fails instead
    // of dividing by zero.
    MidiFile_setNumberOfFramesPerSecond(s.file, 0.0f);
    EXPECT_EQ(MidiFile_getTickFromHourMinuteSecondFrameString(s.file, "0:0:1:5"), -1);
    MidiFileMeasureBeat_free(mb);
}
