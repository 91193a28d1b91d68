// The mididump tool, run as a program.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "MidiTestSupport.h"
#include "midi/MidiFile.h"

using miditest::Bytes;
using miditest::header;
using miditest::join;
using miditest::track;

namespace {

// mididump is built beside this test program.
std::string tool() {
    // readlink adds no terminating zero, so the string is built from the returned length.
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // With no readable link the bare name is left for the shell to find on its PATH.
    if (n <= 0) return "mididump";
    std::string path(self, static_cast<size_t>(n));
    // The slash is kept: /build/midi_tests becomes /build/mididump.
    return path.substr(0, path.rfind('/') + 1) + "mididump";
}

struct ToolRun {
    // The exit code, or -1 when the program could not be started or did not exit normally.
    int status;
    std::string output;  // standard output
    std::string errors;  // standard error (the engine's log goes there too)
};

// The arguments reach the shell as written, so spaces separate them. The pipe carries standard
// output only; standard error goes through a scratch file that the next run overwrites.
ToolRun run(const std::string& arguments) {
    ToolRun r{-1, {}, {}};
    const std::string errors = miditest::scratchPath("mididump-stderr.txt");
    FILE* p = popen((tool() + " " + arguments + " 2>" + errors).c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, got);
    // pclose waits for the program to end, so the error file is complete when it is read below.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes e = miditest::readFile(errors);
    r.errors.assign(e.begin(), e.end());
    return r;
}

// Delta times are variable-length: 83 60 is 3 * 128 + 96 = 480, the end of track 0, and 81 70 is
// 128 + 112 = 240, the tick of the note off. The wheel bytes 00 40 give 64 * 128 = 8192.
const Bytes kSong = join({header(1, 2),
                          track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x01, 0x00, 0x83, 0x60, 0xFF,
                                 0x2F, 0x00}),
                          track({0x00, 0xC2, 0x05, 0x00, 0x92, 60, 100, 0x00, 0xE2, 0x00, 0x40, 0x81, 0x70, 0x82,
                                 60, 64, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xB2, 7, 99, 0x00, 0xFF, 0x2F, 0x00})});

}  // namespace

TEST(MidiDump, PrintsHeaderTracksAndEventsInWholeFileOrder) {
    const std::string file = miditest::writeFile("dump.mid", kSong);
    const ToolRun r = run(file);
    EXPECT_EQ(r.status, 0);
    // Track lines hold number, end tick and event count, without the end-of-track event. Event
    // lines start with tick, track and type, and at tick 0 both events of track 0 precede the
    // three of track 1. A dash stands for empty meta data, and system exclusive data includes its
    // F0 status, hence length 3.
    EXPECT_EQ(r.output,
              "header 1 0 480 2\n"
              "track 0 480 2\n"
              "track 1 240 6\n"
              "0 0 8 81 3 07a120\n"
              "0 0 8 1 0 -\n"
              "0 1 4 2 5 0\n"
              "0 1 1 2 60 100\n"
              "0 1 6 2 8192 0\n"
              "240 1 0 2 60 64\n"
              "240 1 7 3 f001f7\n"
              "240 1 3 2 7 99\n");
}

TEST(MidiDump, StatsCountsEventsPerType) {
    const std::string file = miditest::writeFile("dump.mid", kSong);
    const ToolRun r = run("--stats " + file);
    EXPECT_EQ(r.status, 0);
    // Types without events are listed with 0, and the counts add up to the 2 + 6 events of the
    // track lines.
    EXPECT_EQ(r.output,
              "header 1 0 480 2\n"
              "track 0 480 2\n"
              "track 1 240 6\n"
              "type 0 1\ntype 1 1\ntype 2 0\ntype 3 1\ntype 4 1\ntype 5 0\ntype 6 1\ntype 7 1\ntype 8 2\n");
}

TEST(MidiDump, SaveWritesWhatTheLibraryWrites) {
    const std::string file = miditest::writeFile("dump.mid", kSong);
    const std::string out = miditest::scratchPath("dump-saved.mid");
    const ToolRun r = run("--save " + out + " " + file);
    EXPECT_EQ(r.status, 0) << r.errors;
    // The expected bytes come from loading and saving in this process, not from kSong, so the test
    // does not depend on saving reproducing the source byte for byte.
    MidiFile* loaded = MidiFile_load(file.c_str());
    const std::string expected = miditest::scratchPath("dump-expected.mid");
    ASSERT_EQ(MidiFile_save(loaded, expected.c_str()), 0);
    MidiFile_free(loaded);
    EXPECT_EQ(miditest::readFile(out), miditest::readFile(expected));
}

TEST(MidiDump, FailsClearlyOnFilesItCannotLoad) {
    const ToolRun missing = run(miditest::scratchPath("missing.mid"));
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.errors.find("mididump: cannot load"), std::string::npos) << missing.errors;
    EXPECT_EQ(missing.output, "");
    // A RIFF file whose form is WAVE holds no song, although the reader does accept RIFF files of
    // the form RMID.
    const ToolRun wave = run(miditest::writeFile("wave.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}));
    EXPECT_NE(wave.status, 0);
    EXPECT_NE(run("").status, 0) << "no file named";
    // The source is the good song, so the failure has to come from the target path and not from
    // loading.
    EXPECT_NE(run("--save " + miditest::scratchPath("no/dir/x.mid") + " " + miditest::writeFile("dump.mid", kSong))
                  .status,
              0);
}
