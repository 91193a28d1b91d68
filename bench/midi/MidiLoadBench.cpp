// Load speed and memory of the MIDI library. Generates its inputs with the
// library's own writer, then for each reports the load time (MidiFile_load,
// best and median of several runs), events per second, the memory the loaded
// file holds per event, and the peak resident memory of a whole
// `mididump --stats` process per event. Then each target next to its figure
// (2M/1M time ratio, load speed, the 16-track and 1-track load times, the
// multi-track merge's cost, peak memory per event, a 200 MB file past the
// load event limit refused with bounded memory), and a side-by-side
// whole-process timing against portSMF when that is built.
//
//   build/bench/midi_load_bench            (files go to <writable dir>/midi-bench/)
//   build/bench/midi_load_bench --measure PROGRAM ARGS...   (internal helper)

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <queue>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A format-1 file whose tracks play notes at the same time: each track has its
// own step, so notes of different tracks overlap and often share ticks.
// Events are created in time order across tracks.
long writeOverlappingTracks(const std::string& path, int tracks, long events) {
    MidiFile* file = MidiFile_new(1, 0, 480);
    std::vector<MidiFileTrack*> t;
    for (int i = 0; i < tracks; ++i) t.push_back(MidiFile_createTrack(file));
    MidiFileTrack_createTempoEvent(t[0], 0, 120.0f);
    MidiFileTrack_createTimeSignatureEvent(t[0], 0, 4, 4);
    long created = 2;
    using Next = std::pair<long, int>;  // tick, track
    std::priority_queue<Next, std::vector<Next>, std::greater<>> due;
    for (int i = 0; i < tracks; ++i) due.push({i * 7L, i});
    unsigned note = 0;
    while (created + 2 <= events) {
        auto [tick, i] = due.top();
        due.pop();
        const int step = 60 + 30 * (i % 5);
        const int channel = i % 16;
        note = note * 1103515245u + 12345u;
        MidiFileTrack_createNoteStartAndEndEvents(t[static_cast<size_t>(i)], static_cast<int>(tick),
                                                  static_cast<int>(tick + step - 10), channel,
                                                  36 + static_cast<int>((note >> 16) % 60), 90, 0);
        created += 2;
        due.push({tick + step, i});
    }
    MidiFile_save(file, path.c_str());
    MidiFile_free(file);
    return created;
}

// A small song: a conductor track and a melody, about 2,000 events.
long writeSong(const std::string& path) {
    MidiFile* file = MidiFile_new(1, 0, 480);
    MidiFileTrack* conductor = MidiFile_createTrack(file);
    MidiFileTrack* melody = MidiFile_createTrack(file);
    const unsigned char name[] = "Song";
    MidiFileTrack_createMetaEvent(conductor, 0, 3, 4, name);
    MidiFileTrack_createTempoEvent(conductor, 0, 100.0f);
    MidiFileTrack_createTimeSignatureEvent(conductor, 0, 3, 4);
    MidiFileTrack_createProgramChangeEvent(melody, 0, 0, 0);
    long created = 4;
    for (int i = 0; created + 2 <= 2000; ++i) {
        MidiFileTrack_createNoteStartAndEndEvents(melody, i * 240, i * 240 + 200, 0, 60 + (i * 5) % 12, 100, 0);
        created += 2;
    }
    MidiFile_save(file, path.c_str());
    MidiFile_free(file);
    return created;
}

// A format-0 file of `megabytes` MB: one note on, then two-byte running-status
// notes (a data byte pair after a one-byte delta) to the end. Written as raw
// bytes: at 3 bytes an event it holds far more events than the load limit.
bool writeRunningStatusNotes(const std::string& path, long megabytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const unsigned long content = static_cast<unsigned long>(megabytes) * 1000000ul;
    const unsigned char head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                                  static_cast<unsigned char>(content >> 24), static_cast<unsigned char>(content >> 16),
                                  static_cast<unsigned char>(content >> 8), static_cast<unsigned char>(content),
                                  0x00, 0x90, 60, 100};
    bool ok = std::fwrite(head, 1, sizeof head, out) == sizeof head;
    std::vector<unsigned char> block(3 * 100000);
    for (size_t i = 0; i < block.size(); i += 3) {
        block[i] = 0x01;
        block[i + 1] = static_cast<unsigned char>(48 + (i / 3) % 24);
        block[i + 2] = (i / 3) % 2 ? 0 : 100;
    }
    for (unsigned long written = 4; ok && written + block.size() <= content; written += block.size()) {
        ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    }
    return std::fclose(out) == 0 && ok;
}

// Resident memory of this process (bytes), and the heap malloc hands out.
size_t residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// What a loaded file holds: the growth of resident memory plus the growth of
// the malloc heap that was already resident (whichever is larger).
size_t heldBy(size_t residentBefore, size_t heapBefore) {
    const size_t resident = residentBytes() - std::min(residentBytes(), residentBefore);
    const size_t heap = heapInUse() - std::min(heapInUse(), heapBefore);
    return std::max(resident, heap);
}

struct Timing {
    double best = 0;    // seconds
    double median = 0;
};

Timing summarise(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return {runs.front(), runs[runs.size() / 2]};
}

// Linux keeps a process's peak RSS across exec, and a child spawned from this
// (large) process would start out with it. So programs are measured through a
// fresh copy of this program (`--measure PROGRAM ARGS...`) that forks them and
// reports their wall time, peak RSS and exit status on its standard output.
int measureChild(char** argv) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    return 0;
}

// Runs a program (through measureChild); wall time, peak RSS in KiB and exit
// status. False when it could not be measured.
bool runProcess(const std::vector<std::string>& argv, double& seconds, long& maxRssKb, int& exitStatus) {
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    static const std::string report =
        engine::FileUtils::getInstance()->getWritablePath() + "midi-bench/measure.txt";
    std::vector<std::string> full = {self, "--measure"};
    full.insert(full.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const auto& a : full) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    FILE* in = std::fopen(report.c_str(), "r");
    if (in == nullptr) return false;
    const bool read = std::fscanf(in, "%lf %ld %d", &seconds, &maxRssKb, &exitStatus) == 3;
    std::fclose(in);
    return read;
}

struct ProcessFigures {
    bool ok = false;
    Timing time;
    long maxRssKb = 0;
};

ProcessFigures timeProcess(const std::vector<std::string>& argv, int runs) {
    ProcessFigures f;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double s;
        long rss;
        int status;
        if (!runProcess(argv, s, rss, status) || status != 0) return f;
        times.push_back(s);
        f.maxRssKb = std::max(f.maxRssKb, rss);
    }
    f.ok = true;
    f.time = summarise(times);
    return f;
}

std::string besideThisProgram(const std::string& relative) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / relative).lexically_normal().string();
}

struct Input {
    std::string name;
    std::string path;
    long events;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--measure") return measureChild(argv + 2);
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "midi-bench/";
    std::filesystem::create_directories(dir);
    std::printf("midi_load_bench: generating inputs in %s\n", dir.c_str());
    std::vector<Input> inputs = {
        {"16 tracks, 1M events", dir + "tracks16-1m.mid", 0},
        {"16 tracks, 2M events", dir + "tracks16-2m.mid", 0},
        {"1 track, 1M events", dir + "track1-1m.mid", 0},
        {"song, 2k events", dir + "song-2k.mid", 0},
    };
    inputs[0].events = writeOverlappingTracks(inputs[0].path, 16, 1000000);
    inputs[1].events = writeOverlappingTracks(inputs[1].path, 16, 2000000);
    inputs[2].events = writeOverlappingTracks(inputs[2].path, 1, 1000000);
    inputs[3].events = writeSong(inputs[3].path);

    const std::string mididump = besideThisProgram("../bin/mididump");
    std::printf("\n%-22s %10s %10s %10s %12s %12s %14s\n", "input", "events", "best ms", "median ms",
                "Mevents/s", "held B/ev", "peak RSS B/ev");
    std::vector<Timing> timings;
    // The two loads of the merge-cost ratio (16 tracks and 1 track, 1M
    // events) take turns, one of each per round, so that a busy spell of the
    // shared machine falls on both alike; the others run on their own.
    for (const Input& in : inputs) MidiFile_free(MidiFile_load(in.path.c_str()));  // warm the page cache
    std::vector<std::vector<double>> times(inputs.size());
    std::vector<size_t> held(inputs.size());
    const auto timeLoad = [&](size_t which) {
        const size_t residentBefore = residentBytes();
        const size_t heapBefore = heapInUse();
        const auto start = Clock::now();
        MidiFile* file = MidiFile_load(inputs[which].path.c_str());
        times[which].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        held[which] = heldBy(residentBefore, heapBefore);
        MidiFile_free(file);
    };
    for (int round = 0; round < 21; ++round) {
        timeLoad(0);
        timeLoad(2);
    }
    for (int run = 0; run < 21; ++run) timeLoad(1);
    for (int run = 0; run < 301; ++run) timeLoad(3);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        const Timing t = summarise(times[i]);
        timings.push_back(t);
        const ProcessFigures whole = timeProcess({mididump, "--stats", in.path}, 1);
        const double rssPerEvent = whole.ok ? whole.maxRssKb * 1024.0 / static_cast<double>(in.events) : 0.0;
        std::printf("%-22s %10ld %10.2f %10.2f %12.1f %12.1f %14.1f\n", in.name.c_str(), in.events, t.best * 1e3,
                    t.median * 1e3, static_cast<double>(in.events) / t.median / 1e6,
                    static_cast<double>(held[i]) / static_cast<double>(in.events), rssPerEvent);
    }
    std::printf("\n2M / 1M load time (16 tracks, medians): %.2f (at most 2.2 wanted)\n",
                timings[1].median / timings[0].median);
    std::printf("16-track 1M load: %.1f million events/s (at least 15 wanted)\n",
                static_cast<double>(inputs[0].events) / timings[0].median / 1e6);
    // The events were 64 bytes before they became 40: the load may not be slower than it was then.
    std::printf("16-track 1M load: best %.2f ms, median %.2f ms (no slower than the 64-byte events, which "
                "took 17.0-19.8 ms best, 17.7-23.5 ms median on the shared 15-core build machine)\n",
                timings[0].best * 1e3, timings[0].median * 1e3);
    std::printf("1-track 1M load: best %.2f ms, median %.2f ms (no slower than the 64-byte events, which "
                "took 13.4-14.2 ms best on the shared 15-core build machine)\n",
                timings[2].best * 1e3, timings[2].median * 1e3);
    // Best runs as well as medians: on a shared machine the best is the steadier figure.
    std::printf("16-track / 1-track 1M load time (merge cost, in-process): best %.2f, medians %.2f "
                "(at most 1.2 wanted)\n",
                timings[0].best / timings[2].best, timings[0].median / timings[2].median);
    const ProcessFigures peak = timeProcess({mididump, "--stats", inputs[0].path}, 1);
    if (peak.ok) {
        std::printf("16-track 1M peak memory (mididump --stats RSS): %.1f B/event (under 48 wanted)\n",
                    peak.maxRssKb * 1024.0 / static_cast<double>(inputs[0].events));
    }

    // A file far past the load event limit is refused before its memory is spent.
    const std::string huge = dir + "running-status-200mb.mid";
    if (writeRunningStatusNotes(huge, 200)) {
        double seconds = 0;
        long rssKb = 0;
        int status = -1;
        if (runProcess({mididump, "--stats", huge}, seconds, rssKb, status)) {
            std::printf("200 MB of running-status notes: %s by mididump, peak RSS %.0f MiB in %.2f s "
                        "(refused, under 1 GiB wanted)\n",
                        status == 1 ? "refused" : "NOT refused", rssKb / 1024.0, seconds);
        }
        std::filesystem::remove(huge);
        std::filesystem::remove(engine::FileUtils::getInstance()->getWritablePath() + "test.mid");
    }

    // Whole processes, side by side, on the 16-track 1M file.
    const std::string& big = inputs[0].path;
    std::printf("\nwhole process on %s (7 runs each):\n", big.c_str());
    const ProcessFigures ours = timeProcess({mididump, "--stats", big}, 7);
    if (ours.ok) {
        std::printf("  %-28s best %.3f s  median %.3f s  peak RSS %.1f MiB (%.1f B/event)\n", "mididump --stats",
                    ours.time.best, ours.time.median, ours.maxRssKb / 1024.0,
                    ours.maxRssKb * 1024.0 / static_cast<double>(inputs[0].events));
    } else {
        std::printf("  mididump not found at %s\n", mididump.c_str());
    }
    const std::string portsmf = besideThisProgram("portsmf_read");
    const ProcessFigures theirs = timeProcess({portsmf, big}, 7);
    if (theirs.ok) {
        std::printf("  %-28s best %.3f s  median %.3f s  peak RSS %.1f MiB\n", "portsmf_read (portSMF)",
                    theirs.time.best, theirs.time.median, theirs.maxRssKb / 1024.0);
    } else {
        std::printf("  portsmf_read not built (scripts/install-bench-deps.sh, then reconfigure)\n");
    }
    return 0;
}
