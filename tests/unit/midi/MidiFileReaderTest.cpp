// Reading Standard MIDI Files from literal bytes: statuses, chunks, headers,
// the working copy, and malformed files that must load or fail cleanly.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "MidiTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"

using miditest::Bytes;
using miditest::checkInvariants;
using miditest::chunk;
using miditest::describeEvents;
using miditest::describeTrack;
using miditest::header;
using miditest::join;
using miditest::track;
using miditest::writeFile;

namespace {

using Lines = std::vector<std::string>;

struct Loaded {
    MidiFile* file;
    explicit Loaded(const Bytes& bytes, const std::string& name = "reader.mid")
        : file(MidiFile_load(writeFile(name, bytes).c_str())) {}
    ~Loaded() { MidiFile_free(file); }
    MidiFileTrack* trackAt(int n) const { return MidiFile_getTrackByNumber(file, n, 0); }
};

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

}  // namespace

TEST(MidiFileReader, RunningStatusAndZeroVelocityNoteOns) {
    Loaded m(join({header(0, 1), track(join({{0x00, 0x93, 60, 100, 0x60, 62, 0, 0x10, 64, 90}, kEndOfTrack}))}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 1 3 60 100", "96 0 1 3 62 0", "112 0 1 3 64 90"}));
    MidiFileEvent* second = MidiFileEvent_getNextEventInFile(MidiFile_getFirstEvent(m.file));
    EXPECT_EQ(MidiFileEvent_isNoteEndEvent(second), 1) << "kept as a note on, read as a note end";
}

// Running status belongs to channel messages: a meta or system exclusive event
// between two notes leaves it alone, as real files expect (a track name
// between the first note and the ones that share its status, say).
TEST(MidiFileReader, RunningStatusCarriesAcrossMetaAndSystemExclusiveEvents) {
    Loaded m(join({header(0, 1), track(join({{0x00, 0x91, 60, 100},
                                            {0x00, 0xFF, 0x03, 0x04, 'N', 'a', 'm', 'e'},
                                            {0x10, 62, 90},
                                            {0x00, 0xF0, 0x02, 0x7E, 0xF7},
                                            {0x10, 64, 0},
                                            {0x00, 0xF7, 0x01, 0x42},
                                            {0x10, 60, 0},
                                            kEndOfTrack}))}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 1 1 60 100", "0 0 8 3 4 4e616d65", "16 0 1 1 62 90",
                                             "16 0 7 3 f07ef7", "32 0 1 1 64 0", "32 0 7 2 f742",
                                             "48 0 1 1 60 0"}));
    // Before any channel status, a data byte after a meta event is still no
    // event: it is read again as the next delta time.
    Loaded first(join({header(0, 1), track({0x00, 0xFF, 0x01, 0x01, 'x', 0x10, 0x90, 60, 100, 0x00, 0xFF, 0x2F,
                                            0x00})}));
    ASSERT_NE(first.file, nullptr);
    EXPECT_EQ(describeEvents(first.file), (Lines{"0 0 8 1 1 78", "16 0 1 0 60 100"}));
}

TEST(MidiFileReader, EveryChannelStatus) {
    Loaded m(join({header(0, 1), track(join({{0x00, 0x81, 60, 64},
                                            {0x00, 0x92, 61, 65},
                                            {0x00, 0xA3, 62, 66},
                                            {0x00, 0xB4, 7, 100},
                                            {0x00, 0xC5, 12},
                                            {0x00, 0xD6, 50},
                                            {0x00, 0xE7, 0x01, 0x40},
                                            kEndOfTrack}))}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 0 1 60 64", "0 0 1 2 61 65", "0 0 2 3 62 66", "0 0 3 4 7 100",
                                             "0 0 4 5 12 0", "0 0 5 6 50 0", "0 0 6 7 8193 0"}));
}

TEST(MidiFileReader, SystemExclusiveDataStartsWithItsStatus) {
    Loaded m(join({header(0, 1), track(join({{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                                            {0x00, 0xF7, 0x01, 0x42},
                                            kEndOfTrack}))}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 7 6 f07e7f0901f7", "0 0 7 2 f742"}));
}

TEST(MidiFileReader, MetaEventsAndTheEndOfTrack) {
    // After the end of track, further bytes of the chunk are ignored.
    Loaded m(join({header(0, 1),
                   track({0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x87,
                          0x40, 0xFF, 0x2F, 0x00, 0x00, 0x90, 60, 100})}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 8 3 4 536f6e67", "0 0 8 81 3 07a120"}));
    EXPECT_EQ(MidiFileTrack_getEndTick(m.trackAt(0)), 960);
    EXPECT_STREQ(reinterpret_cast<const char*>(MidiFileMetaEvent_getData(MidiFile_getFirstEvent(m.file))), "Song");
}

TEST(MidiFileReader, ATrackWithoutEndOfTrackEndsAtItsChunkLength) {
    Loaded m(join({header(1, 2), track({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}),
                   track(join({{0x10, 0xC0, 5}, kEndOfTrack}))}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(MidiFileTrack_getEndTick(m.trackAt(0)), 480);
    EXPECT_EQ(describeTrack(m.trackAt(1)), (Lines{"16 1 4 0 5 0"}));
}

TEST(MidiFileReader, ForeignChunksAreSkippedAndNotCounted) {
    Loaded m(join({header(1, 2), track(join({{0x00, 0x90, 60, 100}, kEndOfTrack})),
                   chunk("XFIH", {1, 2, 3, 0x90, 0x90}), track(join({{0x00, 0x91, 61, 100}, kEndOfTrack}))}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(MidiFile_getNumberOfTracks(m.file), 2);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 1 0 60 100", "0 1 1 1 61 100"}));
}

TEST(MidiFileReader, EqualTicksOfSeveralTracksStandInTrackOrder) {
    Loaded m(join({header(1, 3), track(join({{0x00, 0x90, 1, 1, 0x10, 0x90, 2, 1}, kEndOfTrack})),
                   track(join({{0x00, 0x91, 3, 1, 0x00, 0x91, 4, 1, 0x10, 0x91, 5, 1}, kEndOfTrack})),
                   track(join({{0x05, 0x92, 6, 1}, kEndOfTrack}))}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 1 0 1 1", "0 1 1 1 3 1", "0 1 1 1 4 1", "5 2 1 2 6 1",
                                             "16 0 1 0 2 1", "16 1 1 1 5 1"}));
    EXPECT_EQ(checkInvariants(m.file), "");
}

TEST(MidiFileReader, HeaderFieldsAndDivision) {
    struct Case {
        unsigned char d0, d1;
        int type, resolution;
    };
    for (const Case c : {Case{0x01, 0xE0, 0, 480}, Case{0xE7, 0x28, 2, 40}, Case{0xE8, 0x50, 1, 80},
                         Case{0xE3, 0x04, 3, 4}, Case{0xE2, 0xFF, 4, 255}, Case{0xE6, 0x00, 0, 0xE600},
                         Case{0x7F, 0xFF, 0, 32767}}) {
        Loaded m(join({header(2, 0, c.d0, c.d1)}));
        ASSERT_NE(m.file, nullptr);
        EXPECT_EQ(MidiFile_getDivisionType(m.file), c.type) << std::hex << int(c.d0);
        EXPECT_EQ(MidiFile_getResolution(m.file), c.resolution) << std::hex << int(c.d0);
        EXPECT_EQ(MidiFile_getFileFormat(m.file), 2);
        EXPECT_EQ(MidiFile_getNumberOfTracks(m.file), 0);
    }
    // A longer header is skipped.
    Loaded longer(join({chunk("MThd", {0, 1, 0, 1, 0x00, 0x60, 0xAA, 0xBB}), track(kEndOfTrack)}));
    ASSERT_NE(longer.file, nullptr);
    EXPECT_EQ(MidiFile_getResolution(longer.file), 96);
    EXPECT_EQ(MidiFile_getNumberOfTracks(longer.file), 1);
}

TEST(MidiFileReader, RiffWrapper) {
    const Bytes smf = join({header(0, 1), track(join({{0x00, 0x90, 60, 100}, kEndOfTrack}))});
    Loaded rmid(join({{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'}, chunk("data", smf)}));
    ASSERT_NE(rmid.file, nullptr);
    EXPECT_EQ(describeEvents(rmid.file), (Lines{"0 0 1 0 60 100"}));

    Loaded wave(join({{'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'}, chunk("fmt ", Bytes(16, 0))}));
    EXPECT_EQ(wave.file, nullptr);
    Loaded noData(join({{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'}, chunk("LIST", smf)}));
    EXPECT_EQ(noData.file, nullptr);
    Loaded noHeader(join({{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'}, chunk("data", track(kEndOfTrack))}));
    EXPECT_EQ(noHeader.file, nullptr);
}

TEST(MidiFileReader, DataBytesWithoutAStatusAndSystemStatusesCreateNothing) {
    // 0x40 before any status is read again as the next delta; 0xF1-0xFE
    // consume nothing.
    Loaded m(join({header(0, 1), track({0x00, 0x40, 0x90, 60, 100, 0x00, 0xF8, 0x00, 0xF6, 0x00, 0x91, 61, 1,
                                       0x00, 0xFF, 0x2F, 0x00})}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"64 0 1 0 60 100", "64 0 1 1 61 1"}));
}

TEST(MidiFileReader, WorkingCopyAndLogLines) {
    const Bytes bytes = join({header(0, 1), track(kEndOfTrack)});
    engine::LogCapture log;
    Loaded m(bytes, "copied.mid");
    ASSERT_NE(m.file, nullptr);
    const std::string copy = engine::FileUtils::getInstance()->getWritablePath() + "test.mid";
    EXPECT_TRUE(log.contains("filePathName:" + copy));
    EXPECT_EQ(miditest::readFile(copy), bytes);

    log.clear();
    EXPECT_EQ(MidiFile_load(nullptr), nullptr);
    EXPECT_TRUE(log.contains("*****filename is NULL*******"));
    EXPECT_EQ(MidiFile_load(miditest::scratchPath("no-such-file.mid").c_str()), nullptr);
    EXPECT_EQ(MidiFile_load(writeFile("empty.mid", {}).c_str()), nullptr);
}

// The working copy is a side effect: when it cannot be made, the song is read
// from the bytes already in memory.
TEST(MidiFileReader, AWorkingCopyThatCannotBeMadeIsLoggedAndTheSongReadFromMemory) {
    const std::string source =
        writeFile("ok.mid", join({header(0, 1), track(join({{0x00, 0x90, 60, 100}, kEndOfTrack}))}));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::LogCapture log;
    files->setWritablePath("/dev/null/not-a-directory");
    MidiFile* file = MidiFile_load(source.c_str());
    files->setWritablePath("");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(describeEvents(file), (Lines{"0 0 1 0 60 100"}));
    EXPECT_TRUE(log.contains("*****fp is NULL*******"));
    EXPECT_TRUE(log.contains("MidiFile_load: no working copy of " + source + "; reading it from memory"));
    MidiFile_free(file);
}

// A disk that fills up while the copy is written: the load says so and reads
// the whole song from memory, never the cut copy (here /dev/full, which reads
// back as zeros: no MIDI file at all).
TEST(MidiFileReader, AWorkingCopyThatIsCutShortIsNeverReadAsTheSong) {
    const Bytes song = join({header(1, 2), track(join({{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, kEndOfTrack})),
                             track(join({{0x00, 0xC1, 5}, kEndOfTrack}))});
    const std::string source = writeFile("full.mid", song);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string dir = miditest::scratchPath("full-disk/");
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir + "test.mid");
    std::filesystem::create_symlink("/dev/full", dir + "test.mid");
    engine::LogCapture log;
    files->setWritablePath(dir);
    MidiFile* file = MidiFile_load(source.c_str());
    files->setWritablePath("");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(MidiFile_getNumberOfTracks(file), 2);
    EXPECT_EQ(describeEvents(file), (Lines{"0 0 1 0 60 100", "0 1 4 1 5 0", "96 0 0 0 60 0"}));
    EXPECT_TRUE(log.contains("*****cannot write " + dir + "test.mid*******"));
    EXPECT_TRUE(log.contains("MidiFile_load: no working copy of " + source + "; reading it from memory"));
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "test.mid")) << "no cut copy is left behind";
    std::filesystem::remove(dir + "test.mid");
    MidiFile_free(file);
}

// The load event limit counts every event a file would create (end of track
// creates none); one more and the file is refused, with a log line.
TEST(MidiFileReader, AFileWithMoreEventsThanTheLimitIsRefused) {
    const int before = MidiFile_setLoadEventLimit(5);
    EXPECT_EQ(before, 4000000) << "the default";
    const Bytes first = {0x00, 0xFF, 0x03, 0x01, 'a', 0x00, 0xF0, 0x01, 0xF7};  // two events
    const Bytes notes = {0x00, 0x90, 60, 100, 0x10, 62, 100, 0x10, 64, 100, 0x10, 66, 100};  // four, running status
    engine::LogCapture log;
    {
        // Five events over two tracks: loaded whole.
        Loaded m(join({header(1, 2), track(join({first, kEndOfTrack})),
                       track(join({Bytes(notes.begin(), notes.end() - 3), kEndOfTrack}))}));
        ASSERT_NE(m.file, nullptr);
        EXPECT_EQ(describeEvents(m.file).size(), 5u);
    }
    EXPECT_FALSE(log.containsPart("the limit"));
    {
        const std::string path = writeFile("six.mid", join({header(1, 2), track(join({first, kEndOfTrack})),
                                                            track(join({notes, kEndOfTrack}))}));
        EXPECT_EQ(MidiFile_load(path.c_str()), nullptr);
        EXPECT_TRUE(log.contains("MidiFile_load: " + path + " holds more than 5 events, the limit; not loaded"));
    }
    // A long run of running-status notes, from a file far smaller than what
    // its events would take.
    MidiFile_setLoadEventLimit(1000);
    Bytes many = {0x00, 0x90, 60, 100};
    for (int i = 0; i < 100000; ++i) many.insert(many.end(), {0x01, 60, static_cast<unsigned char>(i & 0x7F)});
    EXPECT_EQ(Loaded(join({header(0, 1), track(many)})).file, nullptr);
    EXPECT_EQ(MidiFile_setLoadEventLimit(-1), -1);
    EXPECT_EQ(MidiFile_setLoadEventLimit(before), 1000);
}

// A file with a bit of everything, cut after every byte: each cut loads the
// tracks read so far (a prefix of each complete track) or, inside the header,
// nothing.
TEST(MidiFileReader, AFileCutAnywhereLoadsWhatCameBefore) {
    const Bytes full = join({header(1, 3),
                             track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8,
                                    0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7, 0x83, 0x60, 0xFF, 0x2F, 0x00}),
                             chunk("junk", {9, 9, 9}),
                             track({0x00, 0xC1, 0x05, 0x00, 0x91, 60, 100, 0x81, 0x70, 62, 90, 0x60, 0xE1, 0x00,
                                    0x40, 0x00, 0x81, 60, 0, 0x00, 0xFF, 0x2F, 0x00}),
                             track({0x00, 0xB2, 7, 127, 0x8F, 0xFF, 0xFF, 0x7F, 0xA2, 60, 10, 0x00, 0xFF, 0x2F,
                                    0x00})});
    Loaded whole(full, "whole.mid");
    ASSERT_NE(whole.file, nullptr);
    ASSERT_EQ(MidiFile_getNumberOfTracks(whole.file), 3);
    std::vector<Lines> tracks;
    for (int t = 0; t < 3; ++t) tracks.push_back(describeTrack(whole.trackAt(t)));

    for (size_t n = 0; n < full.size(); ++n) {
        Loaded cut(Bytes(full.begin(), full.begin() + static_cast<long>(n)), "cut.mid");
        if (n < 14) {
            EXPECT_EQ(cut.file, nullptr) << n;
            continue;
        }
        ASSERT_NE(cut.file, nullptr) << n;
        EXPECT_EQ(checkInvariants(cut.file), "") << n;
        EXPECT_LE(MidiFile_getNumberOfTracks(cut.file), 3) << n;
        for (int t = 0; t < MidiFile_getNumberOfTracks(cut.file); ++t) {
            const Lines got = describeTrack(cut.trackAt(t));
            ASSERT_LE(got.size(), tracks[t].size()) << n;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), tracks[t].begin())) << "cut at " << n << ", track " << t;
        }
    }
}

TEST(MidiFileReader, LengthsThatLie) {
    struct Case {
        const char* name;
        Bytes bytes;
        int tracks;  // -1: no file
        Lines events;
    };
    const std::vector<Case> cases = {
        {"more tracks announced than present", join({header(1, 3), track(join({{0x00, 0x90, 1, 1}, kEndOfTrack}))}),
         1, {"0 0 1 0 1 1"}},
        {"track length beyond the end of the file", join({header(0, 1), chunk("MTrk", {0x00, 0x90, 1, 1}, 5000)}), 1,
         {"0 0 1 0 1 1"}},
        {"track length of 0xFFFFFFFF", join({header(0, 2), chunk("MTrk", {0x00, 0x90, 1, 1, 0x05}, 0xFFFFFFFFL)}), 1,
         {"0 0 1 0 1 1"}},
        // An event that runs past a short chunk is kept; reading goes on at
        // the chunk's stated end.
        {"track length too short by two", join({header(1, 2), chunk("MTrk", {0x00, 0x90, 1, 1}, 2),
                                                {0x91, 2, 2, 0xFF, 0x2F, 0x00}}),
         1, {"0 0 1 0 1 1"}},
        {"delta time that never ends", join({header(0, 1), track({0x00, 0x90, 1, 1, 0x80, 0x80, 0x80, 0x80, 0x80})}),
         1, {"0 0 1 0 1 1"}},
        {"meta length beyond the end of the file",
         join({header(0, 1), track({0x00, 0x90, 1, 1, 0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a'})}), 1,
         {"0 0 1 0 1 1"}},
        {"sysex length beyond the end of the file",
         join({header(0, 1), track({0x00, 0xF0, 0x7F, 0x01, 0x02})}), 1, {}},
        {"end of track whose length runs out", join({header(0, 1), track({0x00, 0x90, 1, 1, 0x00, 0xFF, 0x2F, 0x09})}),
         1, {"0 0 1 0 1 1"}},
        {"header chunk of length 0 (fields read again as a chunk)",
         join({chunk("MThd", {}), {0, 0, 0, 1, 0, 96}, track(kEndOfTrack)}), 0, {}},
        {"header cut inside its fields", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0}, -1, {}},
        {"not a MIDI file", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, -1, {}},
        {"RIFF cut after its form", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a'}, -1, {}},
    };
    for (const Case& c : cases) {
        Loaded m(c.bytes, "lies.mid");
        if (c.tracks < 0) {
            EXPECT_EQ(m.file, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(m.file, nullptr) << c.name;
        EXPECT_EQ(MidiFile_getNumberOfTracks(m.file), c.tracks) << c.name;
        EXPECT_EQ(describeEvents(m.file), c.events) << c.name;
        EXPECT_EQ(checkInvariants(m.file), "") << c.name;
    }
}

TEST(MidiFileReader, TicksStopAtTheLargestInt) {
    Loaded m(join({header(0, 1), track({0x00, 0x90, 1, 1, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 2, 1, 0x8F, 0xFF, 0xFF,
                                       0xFF, 0x7F, 0x90, 3, 1})}));
    ASSERT_NE(m.file, nullptr);
    EXPECT_EQ(describeEvents(m.file), (Lines{"0 0 1 0 1 1", "2147483647 0 1 0 2 1", "2147483647 0 1 0 3 1"}));
}

// Chunks whose stated lengths end inside a meta event make that event read on
// into the following chunks; all such data together never exceeds the file.
TEST(MidiFileReader, OverlappingEventDataIsBoundedByTheFileSize) {
    Bytes bytes = header(1, 3000);
    for (int i = 0; i < 3000; ++i) {
        // MTrk of 3 bytes: delta 0, meta status, meta number. The meta's length
        // (20000) is the id of the foreign chunk that follows.
        const Bytes group = join({chunk("MTrk", {0x00, 0xFF, 0x01}), {0x81, 0x9C, 0x20, 0x00, 0, 0, 0, 0}});
        bytes.insert(bytes.end(), group.begin(), group.end());
    }
    Loaded m(bytes, "overlap.mid");
    ASSERT_NE(m.file, nullptr);
    long total = 0;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(m.file); e; e = MidiFileEvent_getNextEventInFile(e)) {
        total += MidiFileMetaEvent_getDataLength(e);
    }
    EXPECT_GT(total, 0);
    EXPECT_LE(total, static_cast<long>(bytes.size()));
    EXPECT_EQ(checkInvariants(m.file), "");
}

// A file big enough to be merged in parts by several threads (on a machine
// with more than one core) gives the order of one merge: by tick, then track,
// then order within the track, whichever part an event falls in. The files
// put many events of several tracks on the ticks where parts meet, chords
// inside one track, an empty track, and (second file) every event on one
// tick, so that all the parts but one are empty.
TEST(MidiFileReader, ABigFileMergedInPartsKeepsTheOrderOfOneMerge) {
    // A track of note-ons at the given ticks (non-decreasing), in running status.
    const auto notesAt = [](const std::vector<int>& ticks) {
        Bytes events;
        int last = 0;
        for (size_t i = 0; i < ticks.size(); ++i) {
            unsigned delta = static_cast<unsigned>(ticks[i] - last);
            last = ticks[i];
            Bytes varlen = {static_cast<unsigned char>(delta & 0x7F)};
            while ((delta >>= 7) != 0) varlen.insert(varlen.begin(), static_cast<unsigned char>(0x80 | (delta & 0x7F)));
            events.insert(events.end(), varlen.begin(), varlen.end());
            if (i == 0) events.push_back(0x90);
            events.insert(events.end(), {static_cast<unsigned char>(i % 128), 1});
        }
        return track(join({events, kEndOfTrack}));
    };
    const auto ticks = [](int count, int step, int repeat) {
        std::vector<int> out;
        for (int i = 0; static_cast<int>(out.size()) < count; ++i) out.insert(out.end(), repeat, i * step);
        out.resize(static_cast<size_t>(count));
        return out;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"chords on shared ticks",
         join({header(1, 6), notesAt({}), notesAt(ticks(160000, 2, 2)), notesAt(ticks(70000, 4, 1)),
               notesAt(ticks(50000, 8, 3)), notesAt(std::vector<int>(30000, 80000)), notesAt(ticks(40000, 7, 1))})},
        {"every event on one tick", join({header(1, 3), notesAt(std::vector<int>(100000, 5)),
                                          notesAt(std::vector<int>(60000, 5)), notesAt(std::vector<int>(60000, 5))})},
    };
    for (const Case& c : cases) {
        Loaded m(c.bytes, "big.mid");
        ASSERT_NE(m.file, nullptr) << c.name;
        // The expected order: every track's events, track after track, sorted
        // stably by tick.
        std::vector<std::pair<long, std::string>> expected;
        for (int t = 0; t < MidiFile_getNumberOfTracks(m.file); ++t) {
            for (const std::string& line : describeTrack(m.trackAt(t))) expected.emplace_back(std::stol(line), line);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Lines expectedLines;
        for (const auto& e : expected) expectedLines.push_back(e.second);
        EXPECT_GT(expectedLines.size(), 200000u) << c.name;
        EXPECT_TRUE(describeEvents(m.file) == expectedLines) << c.name;
        EXPECT_EQ(checkInvariants(m.file), "") << c.name;
    }
}
