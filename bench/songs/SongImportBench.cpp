// Import time of a large arrangement: a 16-track file of 1,000,000 events
// (a conductor track, then a lead, drums and chord pads on channels of their
// own, notes overlapping across tracks), generated with the MIDI library, imported
// with importSong into a scratch library several times. Prints the best and
// median whole import, and how much of it is the MIDI library's load.
//
//   build/bench/song_import_bench      (files go to <writable dir>/song-bench/)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <queue>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"
#include "songs/MelodyReducer.h"
#include "songs/SongImporter.h"
#include "songs/SongLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTracks = 16;
constexpr long kEvents = 1000000;
constexpr int kRuns = 7;
constexpr double kTargetSeconds = 1.0;

// Events are created in time order across tracks, as a sequencer writes them.
long writeArrangement(const std::string& path) {
    MidiFile* file = MidiFile_new(1, 0, 480);
    std::vector<MidiFileTrack*> tracks;
    for (int i = 0; i < kTracks; ++i) tracks.push_back(MidiFile_createTrack(file));
    const unsigned char title[] = "Benchmark arrangement";
    MidiFileTrack_createMetaEvent(tracks[0], 0, 3, sizeof title - 1, title);
    MidiFileTrack_createTempoEvent(tracks[0], 0, 120.0f);
    MidiFileTrack_createTimeSignatureEvent(tracks[0], 0, 4, 4);
    const unsigned char cMajor[] = {0, 0};
    MidiFileTrack_createMetaEvent(tracks[0], 0, 0x59, 2, cMajor);
    long created = 4;
    // Track 1 is the lead: a tune a player can finish, a quarter note a step
    // (a few thousand notes; a song may have 20,000); the pads are far busier.
    for (int i = 0; i < kTracks; ++i) {
        const std::string name = i == 0 ? "Conductor" : i == 1 ? "Lead" : i == 10 ? "Drums" : "Chord pad " + std::to_string(i);
        MidiFileTrack_createMetaEvent(tracks[static_cast<size_t>(i)], 0, 3, static_cast<int>(name.size()),
                                      reinterpret_cast<const unsigned char*>(name.data()));
        ++created;
    }
    using Next = std::pair<long, int>;  // tick, track
    std::priority_queue<Next, std::vector<Next>, std::greater<>> due;
    for (int i = 1; i < kTracks; ++i) due.push({i * 7L, i});
    unsigned seed = 1;
    while (created + 2 <= kEvents) {
        auto [tick, i] = due.top();
        due.pop();
        const int step = i == 1 ? 480 : 60 + 30 * (i % 5);
        const int channel = i == 10 ? 9 : i % 16;  // track 10 is the drum kit
        seed = seed * 1103515245u + 12345u;
        const int note = 36 + 3 * i + static_cast<int>((seed >> 16) % 24);
        MidiFileTrack_createNoteStartAndEndEvents(tracks[static_cast<size_t>(i)], static_cast<int>(tick),
                                                  static_cast<int>(tick + step - 10), channel, note, 90, 0);
        created += 2;
        due.push({tick + step, i});
    }
    MidiFile_save(file, path.c_str());
    MidiFile_free(file);
    return created;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "song-bench/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string source = dir + "arrangement-16x1M.mid";
    std::printf("song_import_bench: generating %s\n", source.c_str());
    const long events = writeArrangement(source);

    std::vector<double> imports, loads;
    SongImportResult last;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove_all(dir + "library", ec);
        SongLibrary library(dir + "library/");
        SongImportOptions options;
        options.library = &library;
        const Clock::time_point start = Clock::now();
        last = importSong(source, options);
        imports.push_back(seconds(start));
        if (!last.ok()) {
            std::fprintf(stderr, "song_import_bench: the import failed: %s\n", last.error.c_str());
            return 1;
        }
        const Clock::time_point loadStart = Clock::now();
        MidiFile* file = MidiFile_load(source.c_str());
        loads.push_back(seconds(loadStart));
        MidiFile_free(file);
    }
    const double best = *std::min_element(imports.begin(), imports.end());
    const double med = median(imports);
    std::printf("input: %d tracks, %ld events, %.1f MiB; melody: track %d, %d notes\n", kTracks, events,
                static_cast<double>(std::filesystem::file_size(source)) / (1024.0 * 1024.0), last.song.track,
                last.song.notes);
    std::printf("import of a 16-track 1,000,000-event file: best %.0f ms, median %.0f ms (under %.0f ms wanted)\n",
                best * 1e3, med * 1e3, kTargetSeconds * 1e3);
    std::printf("  of which MidiFile_load alone: median %.0f ms\n", median(loads) * 1e3);
    std::filesystem::remove_all(dir, ec);
    return med < kTargetSeconds ? 0 : 1;
}
