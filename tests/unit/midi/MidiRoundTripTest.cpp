// Read-write-read round trips of generated files, and the loader's whole-file
// order against the one-by-one insertion rule.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MidiTestSupport.h"
#include "midi/MidiFile.h"

using miditest::Bytes;
using miditest::checkInvariants;
using miditest::describeEvents;
using miditest::describeTrack;
using miditest::join;
using miditest::readFile;
using miditest::scratchPath;

namespace {

// A file of `tracks` tracks whose events (every kind, values the format can
// hold) are created in random order across the tracks, with many equal ticks.
MidiFile* randomFile(unsigned seed, int tracks, int events, int maxTick) {
    // The seed fixes the whole sequence of picks, so a failure that prints its seed can be run
    // again. The standard leaves the algorithm of uniform_int_distribution open, so another
    // standard library may build a different file from the same seed.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    MidiFile* file = MidiFile_new(1, 0, 480);
    // All tracks exist before the first event, so a number from 0 to tracks - 1 finds one. The
    // function needs at least one track: with none, that range would be empty and there would be
    // no last track for the end tick.
    for (int i = 0; i < tracks; ++i) MidiFile_createTrack(file);
    for (int i = 0; i < events; ++i) {
        MidiFileTrack* t = MidiFile_getTrackByNumber(file, pick(0, tracks - 1), 0);
        // Both ends are included, so a maxTick of 0 puts every event on tick 0, where only the
        // rule for equal ticks decides the order.
        const int tick = pick(0, maxTick);
        const int channel = pick(0, 15);
        switch (pick(0, 11)) {
            case 0: MidiFileTrack_createNoteOffEvent(t, tick, channel, pick(0, 127), pick(0, 127)); break;
            case 1:
            case 2: MidiFileTrack_createNoteOnEvent(t, tick, channel, pick(0, 127), pick(0, 127)); break;
            case 3: MidiFileTrack_createKeyPressureEvent(t, tick, channel, pick(0, 127), pick(0, 127)); break;
            case 4: MidiFileTrack_createControlChangeEvent(t, tick, channel, pick(0, 127), pick(0, 127)); break;
            case 5: MidiFileTrack_createProgramChangeEvent(t, tick, channel, pick(0, 127)); break;
            case 6: MidiFileTrack_createChannelPressureEvent(t, tick, channel, pick(0, 127)); break;
            // A pitch wheel value has 14 bits, sent as two 7-bit data bytes: 127 * 128 + 127 =
            // 16383.
            case 7: MidiFileTrack_createPitchWheelEvent(t, tick, channel, pick(0, 16383)); break;
            case 8: {
                // At least one byte, because data[0] is overwritten below with one of the two
                // status bytes a MIDI file uses for sysex.
                Bytes data(static_cast<size_t>(pick(1, 40)));
                for (auto& b : data) b = static_cast<unsigned char>(pick(0, 255));
                data[0] = pick(0, 1) ? 0xF0 : 0xF7;
                MidiFileTrack_createSysexEvent(t, tick, static_cast<int>(data.size()), data.data());
                break;
            }
            case 9: {
                // Lengths on both sides of 127 are wanted, since the file stores a length in
                // groups of 7 bits: 127 fits in one byte, 300 takes two (0x82 0x2C). Length 0 is
                // legal too.
                Bytes data(static_cast<size_t>(pick(0, 300)));
                for (auto& b : data) b = static_cast<unsigned char>(pick(0, 255));
                int number = pick(0, 127);
                // 0x2F is the end of track, and a reader would stop there and lose the events
                // after it.
                if (number == 0x2F) number = 1;
                MidiFileTrack_createMetaEvent(t, tick, number, static_cast<int>(data.size()), data.data());
                break;
            }
            case 10: MidiFileTrack_createTempoEvent(t, tick, static_cast<float>(pick(30, 240))); break;
            // The file stores the denominator as a power of two in one byte, so only 1, 2, 4 up to
            // 1 << 7 = 128 can come back unchanged.
            default: MidiFileTrack_createTimeSignatureEvent(t, tick, pick(1, 12), 1 << pick(0, 7)); break;
        }
    }
    // The last track ends at least 100 ticks after its last event, so the reader has to take the
    // end tick from the file and can't infer it from the events.
    MidiFileTrack_setEndTick(MidiFile_getLastTrack(file), maxTick + 100);
    return file;
}

// The same events created again through the insertion rule, track after
// track and in each track's order: the lists a one-by-one reader would build.
MidiFile* insertedOneByOne(MidiFile* source) {
    MidiFile* copy = MidiFile_new(MidiFile_getFileFormat(source), MidiFile_getDivisionType(source),
                                  MidiFile_getResolution(source));
    for (MidiFileTrack* t = MidiFile_getFirstTrack(source); t; t = MidiFileTrack_getNextTrack(t)) {
        MidiFileTrack* c = MidiFile_createTrack(copy);
        for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(t); e; e = MidiFileEvent_getNextEventInTrack(e)) {
            const int tick = MidiFileEvent_getTick(e);
            switch (MidiFileEvent_getType(e)) {
                case MidiFileEventType_Sysex:
                    MidiFileTrack_createSysexEvent(c, tick, MidiFileSysexEvent_getDataLength(e),
                                                   MidiFileSysexEvent_getData(e));
                    break;
                case MidiFileEventType_Meta:
                    MidiFileTrack_createMetaEvent(c, tick, MidiFileMetaEvent_getNumber(e),
                                                  MidiFileMetaEvent_getDataLength(e), MidiFileMetaEvent_getData(e));
                    break;
                // What is neither sysex nor meta is rebuilt from its packed message, so the
                // channel kinds need no case each.
                default: MidiFileTrack_createVoiceEvent(c, tick, MidiFileVoiceEvent_getData(e)); break;
            }
        }
        // Set after the events, so that the source's value stands whatever the inserts did to the
        // end tick.
        MidiFileTrack_setEndTick(c, MidiFileTrack_getEndTick(t));
    }
    return copy;
}

}  // namespace

TEST(MidiRoundTrip, GeneratedFilesReadBackTheSameAndWriteTheSameBytes) {
    struct Case {
        unsigned seed;
        int tracks, events, maxTick;
    };
    // The cases go from sparse to crowded: 200 events over 5001 ticks, 300 over 41, 6000 over 301
    // (about 20 a tick), and 2000 all on tick 0.
    for (const Case c : {Case{1, 1, 200, 5000}, Case{2, 3, 300, 40}, Case{3, 16, 6000, 300}, Case{4, 7, 2000, 0}}) {
        MidiFile* original = randomFile(c.seed, c.tracks, c.events, c.maxTick);
        ASSERT_EQ(checkInvariants(original), "");
        const std::string first = scratchPath("roundtrip-1.mid");
        ASSERT_EQ(MidiFile_save(original, first.c_str()), 0);

        MidiFile* loaded = MidiFile_load(first.c_str());
        ASSERT_NE(loaded, nullptr) << c.seed;
        EXPECT_EQ(checkInvariants(loaded), "") << c.seed;
        EXPECT_EQ(MidiFile_getNumberOfTracks(loaded), c.tracks);
        for (int n = 0; n < c.tracks; ++n) {
            MidiFileTrack* a = MidiFile_getTrackByNumber(original, n, 0);
            MidiFileTrack* b = MidiFile_getTrackByNumber(loaded, n, 0);
            // Compared track by track, because the original's order between tracks at equal ticks
            // comes from the random order of creation, which a file of separate tracks can't hold.
            EXPECT_EQ(describeTrack(a), describeTrack(b)) << "seed " << c.seed << " track " << n;
            EXPECT_EQ(MidiFileTrack_getEndTick(a), MidiFileTrack_getEndTick(b)) << "seed " << c.seed << " track " << n;
        }
        // Built from the loaded file, not the original, for the same reason. Each line of
        // describeEvents carries the track number, so a tie between two tracks resolved the other
        // way shows up.
        MidiFile* reference = insertedOneByOne(loaded);
        EXPECT_EQ(describeEvents(loaded), describeEvents(reference)) << "whole-file order, seed " << c.seed;

        // The name has to differ from the first one: scratchPath deletes the file it names, and
        // both files are read for the byte comparison.
        const std::string second = scratchPath("roundtrip-2.mid");
        ASSERT_EQ(MidiFile_save(loaded, second.c_str()), 0);
        EXPECT_EQ(readFile(first), readFile(second)) << c.seed;
        MidiFile_free(reference);
        MidiFile_free(loaded);
        MidiFile_free(original);
    }
}

TEST(MidiRoundTrip, RunningStatusIsWrittenOutInFull) {
    using miditest::header;
    using miditest::track;
    // The second note has a delta of 0x60 and no status byte, so it takes over 0x90 from the
    // first. Velocity 0 makes it a release in effect, but it must stay a note-on.
    const Bytes in = join({header(0, 1), track({0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 0xFF, 0x2F, 0x00})});
    const std::string path = miditest::writeFile("running.mid", in);
    MidiFile* loaded = MidiFile_load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    const std::string out = scratchPath("running-out.mid");
    ASSERT_EQ(MidiFile_save(loaded, out.c_str()), 0);
    // The repeated 0x90 is the one added byte: the track content grows from 11 to 12 bytes, and
    // its length field with it.
    EXPECT_EQ(readFile(out), join({header(0, 1), track({0x00, 0x90, 60, 100, 0x60, 0x90, 60, 0, 0x00, 0xFF, 0x2F,
                                                        0x00})}));
    MidiFile_free(loaded);
}

TEST(MidiRoundTrip, TimeCodeDivisionsSurvive) {
    for (int type = 1; type <= 4; ++type) {
        // The resolution changes with the type, 41 to 44, so a value mixed up between types would
        // not pass. A time-code division keeps the resolution in a single byte, which these values
        // fit.
        MidiFile* f = MidiFile_new(2, type, 40 + type);
        MidiFileTrack_createNoteOnEvent(MidiFile_createTrack(f), 10, 0, 60, 1);
        const std::string path = scratchPath("smpte.mid");
        ASSERT_EQ(MidiFile_save(f, path.c_str()), 0);
        MidiFile* back = MidiFile_load(path.c_str());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(MidiFile_getFileFormat(back), 2);
        EXPECT_EQ(MidiFile_getDivisionType(back), type);
        EXPECT_EQ(MidiFile_getResolution(back), 40 + type);
        EXPECT_FLOAT_EQ(MidiFile_getNumberOfFramesPerSecond(back), MidiFile_getNumberOfFramesPerSecond(f));
        MidiFile_free(back);
        MidiFile_free(f);
    }
}

// A meta number of 0x80 or more is written whole: 0xAF cut to 7 bits would be
// an end of track (0x2F), and the track would read back empty.
TEST(MidiRoundTrip, AMetaNumberAbove127IsWrittenWhole) {
    using miditest::header;
    using miditest::track;
    const Bytes in = join({header(0, 1), track({0x00, 0xFF, 0xAF, 0x01, 'x', 0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F,
                                                0x00})});
    MidiFile* loaded = MidiFile_load(miditest::writeFile("meta-af.mid", in).c_str());
    ASSERT_NE(loaded, nullptr);
    const std::string out = scratchPath("meta-af-out.mid");
    ASSERT_EQ(MidiFile_save(loaded, out.c_str()), 0);
    // The bytes can match exactly because the input uses no running status and already closes with
    // an end of track.
    EXPECT_EQ(readFile(out), in);
    MidiFile* again = MidiFile_load(out.c_str());
    ASSERT_NE(again, nullptr);
    // Fields are tick, track, type, then the kind's own. The first line is meta number 175 (0xAF)
    // with one byte, 78 being 'x' in hex; the second is a note-on for channel 0, note 60, velocity
    // 100.
    EXPECT_EQ(describeEvents(again), (std::vector<std::string>{"0 0 8 175 1 78", "0 0 1 0 60 100"}));
    MidiFile_free(again);
    MidiFile_free(loaded);
}
