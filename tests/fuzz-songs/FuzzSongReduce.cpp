// Fuzzes the melody reduction and the title over whatever MidiFile_load makes
// of the bytes: a melody is one note at a time in time order, inside its
// 24-key window, with at least the fewest notes a melody has; a refusal has
// a reason and no notes; a title is never empty.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"
#include "songs/MelodyReducer.h"
#include "songs/SongTitle.h"

namespace {

std::string inputPath;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_song_reduce: %s\n", what);
        std::abort();
    }
}

void checkMelody(const MelodyReduction& m) {
    if (!m.ok()) {
        check(m.notes.empty(), "a refusal has no notes");
        return;
    }
    check(m.notes.size() >= static_cast<size_t>(kMinMelodyNotes), "enough notes");
    check(m.windowLow % 12 == 0 && m.windowLow >= 0 && m.windowLow <= 96, "a C-aligned window");
    for (size_t i = 0; i < m.notes.size(); ++i) {
        const MelodyNote& n = m.notes[i];
        check(n.note >= m.windowLow && n.note < m.windowLow + 24, "inside the window");
        check(n.velocity >= 1 && n.velocity <= 127, "a sounding velocity");
        check(n.endTick >= n.tick, "ends after it starts");
        if (i + 1 < m.notes.size()) {
            check(m.notes[i + 1].tick > n.tick, "one note at a time, in order");
            check(n.endTick <= m.notes[i + 1].tick, "ends before the next starts");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    inputPath = engine::FileUtils::getInstance()->getWritablePath() + "fuzz-song.mid";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* out = std::fopen(inputPath.c_str(), "wb");
    if (out == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
    MidiFile* file = MidiFile_load(inputPath.c_str());
    if (file == nullptr) return 0;
    const int tracks = MidiFile_getNumberOfTracks(file);
    checkMelody(reduceMelody(file));
    if (tracks > 0) checkMelody(reduceMelody(file, static_cast<int>(size % static_cast<size_t>(tracks))));
    check(!SongTitle::of(file, "fuzz.mid").empty(), "a title");
    MidiFile_free(file);
    return 0;
}
