// Writing Standard MIDI Files: the exact bytes.

#include <gtest/gtest.h>

#include <string>

#include "MidiTestSupport.h"
#include "midi/MidiFile.h"

using miditest::Bytes;
using miditest::readFile;
using miditest::scratchPath;

namespace {

// Saves to a scratch file and reads it back before returning, so successive cases can share one
// file name. The save is checked with EXPECT_EQ because ASSERT_EQ needs a function that returns
// void. The caller still owns the file object and has to free it.
Bytes saved(MidiFile* file, const std::string& name = "written.mid") {
    const std::string path = scratchPath(name);
    EXPECT_EQ(MidiFile_save(file, path.c_str()), 0);
    return readFile(path);
}

// The content of the first "MTrk" chunk.
Bytes firstTrackContent(const Bytes& file) {
    // Content starts at byte 22: 14 bytes of header chunk, 4 of tag, 4 of length. The length is in
    // bytes 18 to 21, high byte first.
    if (file.size() < 22) return {};
    const size_t length = (size_t(file[18]) << 24) | (size_t(file[19]) << 16) | (size_t(file[20]) << 8) | file[21];
    return Bytes(file.begin() + 22, file.begin() + 22 + static_cast<long>(length));
}

}  // namespace

TEST(MidiFileWriter, WritesEveryEventKindWithItsOwnStatus) {
    MidiFile* f = MidiFile_new(1, 0, 480);
    MidiFileTrack* t0 = MidiFile_createTrack(f);
    MidiFileTrack* t1 = MidiFile_createTrack(f);
    MidiFileTrack_createTempoEvent(t0, 0, 120.0f);
    MidiFileTrack_createTimeSignatureEvent(t0, 0, 3, 4);
    MidiFileTrack_createMarkerEvent(t0, 0, "A");
    MidiFileTrack_setEndTick(t0, 1920);
    MidiFileTrack_createProgramChangeEvent(t1, 0, 1, 0x85);  // data byte masked
    MidiFileTrack_createNoteOnEvent(t1, 0, 0x11, 60, 100);  // channel masked
    MidiFileTrack_createNoteOnEvent(t1, 0, 1, 64, 100);     // same status again: written again
    MidiFileTrack_createNoteOffEvent(t1, 480, 1, 60, 64);
    MidiFileTrack_createKeyPressureEvent(t1, 480, 1, 64, 20);
    MidiFileTrack_createControlChangeEvent(t1, 480, 1, 7, 127);
    MidiFileTrack_createChannelPressureEvent(t1, 480, 1, 30);
    MidiFileTrack_createPitchWheelEvent(t1, 481, 1, 8193);
    const unsigned char sysex[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    MidiFileTrack_createSysexEvent(t1, 481, 6, sysex);
    MidiFileTrack_createMetaEvent(t1, 481, 0x85, 1, reinterpret_cast<const unsigned char*>("x"));  // whole byte

    // The first track holds 7 + 8 + 5 + 5 = 25 bytes. Its end mark is at 1920 = 15 * 128, hence
    // 0x8F 0x00. Tempo 120 is 500000 microseconds a beat, 0x07A120. Pitch wheel 8193 = 64 * 128 +
    // 1 goes out low seven bits first. The sysex length is 5, not 6, because its 0xF0 is already
    // written as the status.
    const Bytes expected = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,
        'M', 'T', 'r', 'k', 0, 0, 0, 25,
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x00, 0xFF, 0x58, 0x04, 3, 2, 24, 8,
        0x00, 0xFF, 0x06, 0x01, 'A',
        0x8F, 0x00, 0xFF, 0x2F, 0x00,
        'M', 'T', 'r', 'k', 0, 0, 0, 48,
        0x00, 0xC1, 0x05,
        0x00, 0x91, 60, 100,
        0x00, 0x91, 64, 100,
        0x83, 0x60, 0x81, 60, 64,
        0x00, 0xA1, 64, 20,
        0x00, 0xB1, 7, 127,
        0x00, 0xD1, 30,
        0x01, 0xE1, 0x01, 0x40,
        0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,
        0x00, 0xFF, 0x85, 0x01, 'x',
        0x00, 0xFF, 0x2F, 0x00,
    };
    EXPECT_EQ(saved(f), expected);
    MidiFile_free(f);
}

TEST(MidiFileWriter, VariableLengthQuantities) {
    struct Case {
        int delta;
        Bytes bytes;
    };
    // Seven bits go in each byte, and all but the last have the top bit set: 8192 = 64 * 128 gives
    // 0xC0 0x00. Four bytes hold 28 bits, so 0x10000005 loses its top bit and is written as 5.
    for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x81, 0x00}}, Case{8192, {0xC0, 0x00}},
                          Case{0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}, Case{0x10000005, {0x05}}}) {
        MidiFile* f = MidiFile_new(0, 0, 96);
        MidiFileTrack* t = MidiFile_createTrack(f);
        // With no events in the track, the end tick alone becomes the delta before the end mark.
        MidiFileTrack_setEndTick(t, c.delta);
        Bytes expected = c.bytes;
        expected.insert(expected.end(), {0xFF, 0x2F, 0x00});
        EXPECT_EQ(firstTrackContent(saved(f)), expected) << c.delta;
        MidiFile_free(f);
    }
}

TEST(MidiFileWriter, DivisionBytes) {
    struct Case {
        int type;
        int resolution;
        unsigned char d0, d1;
    };
    // Types 1 to 4 put the negated frame rate in the high byte (-24 is 0xE8, and type 3 uses -29,
    // 0xE3) and the low byte of the resolution after it, so 0x104 leaves 0x04. Type 0 keeps all 16
    // bits, while type -1 loses the top one: 0xE728 becomes 0x6728.
    for (const Case c : {Case{0, 480, 0x01, 0xE0}, Case{0, 0xFFFF, 0xFF, 0xFF}, Case{1, 80, 0xE8, 80},
                         Case{2, 40, 0xE7, 40}, Case{3, 0x104, 0xE3, 0x04}, Case{4, 10, 0xE2, 10},
                         Case{5, 480, 0x01, 0xE0}, Case{-1, 0xE728, 0x67, 0x28}}) {
        MidiFile* f = MidiFile_new(0, c.type, c.resolution);
        const Bytes bytes = saved(f);
        // A file without tracks is just the 14-byte header. The check must stop the test on
        // failure, since bytes 12 and 13 are indexed next.
        ASSERT_EQ(bytes.size(), 14u);
        EXPECT_EQ(bytes[12], c.d0) << c.type;
        EXPECT_EQ(bytes[13], c.d1) << c.type;
        MidiFile_free(f);
    }
}

TEST(MidiFileWriter, Failures) {
    MidiFile* f = MidiFile_new(0, 0, 96);
    EXPECT_EQ(MidiFile_save(nullptr, scratchPath("x.mid").c_str()), -1);
    EXPECT_EQ(MidiFile_save(f, nullptr), -1);
    EXPECT_EQ(MidiFile_save(f, scratchPath("no/such/dir/x.mid").c_str()), -1);
    MidiFile_free(f);
}
