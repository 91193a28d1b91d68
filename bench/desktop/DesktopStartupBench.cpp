// Whole-process timings of the desktop program, in a real window under Xvfb
// with Mesa's software renderer (LIBGL_ALWAYS_SOFTWARE=1):
//   - first frame: from starting the process to its first buffer swap (the
//     program logs the swap's time on the monotonic clock, which this program
//     shares), over several launches;
//   - idle: CPU time of the whole process (every thread: the GL driver's, the
//     sound mixer's) while the home scene is left alone, as a share of one
//     core, over 10 s after it settled;
//   - input to sound: the program's own start-up and frame loop run in this
//     process (desktop::runDesktop, the home scene at rest); another thread
//     hands it notes the way the MIDI keyboard's thread does (work posted to
//     the main thread that plays a piano sample), and each is timed from the
//     post to the play call and to the start of the first mixer callback
//     after it (the mixer taking the sound).
// The web service address is a closed local port, so its requests fail at
// once, as they do on a machine with no service.
// A plain program: build/bench/desktop_startup_bench [--program PATH]
// [--launches N] [--idle-seconds S] [--notes N]. Without DISPLAY it starts
// its own Xvfb.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL_mixer.h>

#include "DesktopTestSupport.h"
#include "desktop/DesktopRuntime.h"
#include "desktop/LaunchOptions.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstFrameTargetMs = 200.0;
constexpr double kIdleTargetPercent = 2.0;
constexpr double kInputMedianTargetMs = 6.0;
constexpr double kInputWorstTargetMs = 12.0;
const char* const kFirstFrameLine = "viduv: first frame shown at ";

// A bound, never listened-on port on 127.0.0.1: every connection is refused.
class ClosedPort {
public:
    ClosedPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() {
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The program running with its stderr and stdout read line by line.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        started = Clock::now();
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        readFd_ = pipeFds[0];
        reader_ = std::thread([this] { read(); });
    }
    ~Child() {
        stop();
        if (reader_.joinable()) reader_.join();
        if (readFd_ >= 0) close(readFd_);
    }

    bool ok() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The monotonic time (ms) of the first swap, once logged; nothing when the
    // program ends or `limit` passes first.
    std::optional<double> waitFirstFrame(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return firstFrameMs_ || ended_; });
        return firstFrameMs_;
    }

    // Asks the program to quit (SIGTERM, as closing the window does) and waits.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    Clock::time_point started;

private:
    void read() {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
            if (got <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string line = pending.substr(0, end);
                const std::size_t at = line.find(kFirstFrameLine);
                if (at == std::string::npos) continue;
                std::lock_guard<std::mutex> lock(mutex_);
                if (!firstFrameMs_) firstFrameMs_ = std::atof(line.c_str() + at + std::strlen(kFirstFrameLine));
                changed_.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    pid_t pid_ = -1;
    int readFd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<double> firstFrameMs_;
    bool ended_ = false;
};

// User + system CPU seconds of a process so far (all its threads), or -1.
double cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// When the mixer's callbacks ran (steady clock, ns), written on its thread.
constexpr unsigned kCallbackRing = 1024;
std::atomic<long long> gCallbackAt[kCallbackRing];
std::atomic<unsigned> gCallbacks{0};

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void noteCallback(void*, Uint8*, int) {
    const unsigned n = gCallbacks.load(std::memory_order_relaxed);
    gCallbackAt[n % kCallbackRing].store(nowNs(), std::memory_order_relaxed);
    gCallbacks.store(n + 1, std::memory_order_release);
}

// The start of the first mixer callback at or after `at` (the post-mix hook
// runs at the end of a callback, so one buffer's mixing earlier than seen),
// waiting up to 200 ms; -1 when none came.
long long firstCallbackAfter(long long at) {
    for (int i = 0; i < 200; ++i) {
        const unsigned n = gCallbacks.load(std::memory_order_acquire);
        for (unsigned k = n > kCallbackRing ? n - kCallbackRing : 0; k < n; ++k) {
            const long long t = gCallbackAt[k % kCallbackRing].load(std::memory_order_relaxed);
            if (t >= at) return t;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

struct Stats {
    double p50 = 0, max = 0;
};
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.max = v.back();
    return s;
}

// Runs the program in this process and times `notes` notes posted from
// another thread; prints the figures.
void measureInputToSound(const std::string& web, int notes) {
    std::vector<double> toPlay, toMixer;
    int frequency = 0;
    std::thread player([&] {
        // Sound opens after the first frame; then the samples decode.
        for (int i = 0; i < 200 && Mix_QuerySpec(&frequency, nullptr, nullptr) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Mix_SetPostMix(noteCallback, nullptr);
        std::uint32_t random = 12345;
        for (int i = 0; i < notes; ++i) {
            std::atomic<long long> played{0};
            const long long posted = nowNs();
            engine::MainThreadQueue::getInstance()->post([&played] {
                engine::AudioEngine::getInstance()->playEffect("piano_60.mp3");
                played.store(nowNs());
            });
            for (int k = 0; k < 1000 && !played.load(); ++k)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (!played.load()) break;
            const long long taken = firstCallbackAfter(played.load());
            toPlay.push_back(static_cast<double>(played.load() - posted) / 1e6);
            if (taken > 0) toMixer.push_back(static_cast<double>(taken - posted) / 1e6);
            // Notes at a player's pace, at no fixed phase to the frames or the mixer.
            random = random * 1664525u + 1013904223u;
            std::this_thread::sleep_for(std::chrono::milliseconds(30 + (random >> 24) % 50));
        }
        Mix_SetPostMix(nullptr, nullptr);
        engine::MainThreadQueue::getInstance()->post([] { engine::Director::getInstance()->end(); });
    });
    desktop::LaunchOptions options;
    options.apiBase = web;
    options.siteBase = web;
    desktop::runDesktop(options);
    player.join();
    const Stats play = stats(toPlay), mixer = stats(toMixer);
    std::printf("note from another thread to the play call ms: median %.2f worst %.2f (%zu notes, home at rest)\n",
                play.p50, play.max, toPlay.size());
    std::printf("note from another thread to the mixer taking the sound ms: median %.2f worst %.2f | target: median "
                "under %.0f, worst under %.0f\n",
                mixer.p50, mixer.max, kInputMedianTargetMs, kInputWorstTargetMs);
}

double msSinceEpoch(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

std::string defaultProgram() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "viduv";
    std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/')) + "/../bin/viduv";
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = defaultProgram();
    int launches = 7;
    int idleSeconds = 10;
    int notes = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--program")) program = argv[i + 1];
        if (!std::strcmp(argv[i], "--launches")) launches = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--idle-seconds")) idleSeconds = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--notes")) notes = std::max(1, std::atoi(argv[i + 1]));
    }
    std::unique_ptr<desktop_test::VirtualDisplay> display;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        display = std::make_unique<desktop_test::VirtualDisplay>();
        if (!display->ok()) {
            std::fprintf(stderr, "desktop_startup_bench: %s\n", display->error().c_str());
            return 1;
        }
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The first swap's line is a debug line where the log has levels.
    setenv("VIDUV_LOG", "debug", 1);
    ClosedPort closed;
    const std::string web = "http://127.0.0.1:" + std::to_string(closed.port());
    const std::vector<std::string> args = {"--size", "768x1024", "--api-base", web, "--site-base", web};
    std::printf("program %s, %d launches, idle over %d s\n", program.c_str(), launches, idleSeconds);

    // A first launch warms the disk cache and the GL driver's shader cache.
    {
        Child warm(program, args);
        warm.waitFirstFrame(std::chrono::seconds(20));
    }
    std::vector<double> firstFrame;
    double idlePercent = -1.0;
    for (int i = 0; i < launches; ++i) {
        Child child(program, args);
        if (!child.ok()) {
            std::fprintf(stderr, "desktop_startup_bench: %s does not start\n", program.c_str());
            return 1;
        }
        const std::optional<double> shown = child.waitFirstFrame(std::chrono::seconds(20));
        if (!shown) {
            std::printf("first frame: launch %d never logged its first swap\n", i + 1);
            continue;
        }
        firstFrame.push_back(*shown - msSinceEpoch(child.started));
        if (i + 1 < launches) continue;
        // The last launch stays for the idle figure: settled first (web
        // requests failed, samples decoded), then left alone.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double before = cpuSeconds(child.pid());
        const Clock::time_point t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double after = cpuSeconds(child.pid());
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        if (before >= 0.0 && after >= 0.0) idlePercent = 100.0 * (after - before) / wall;
    }
    if (!firstFrame.empty()) {
        std::sort(firstFrame.begin(), firstFrame.end());
        std::printf("first home frame after launch ms: median %.1f min %.1f max %.1f (%zu launches) | target: median "
                    "under %.0f\n",
                    firstFrame[firstFrame.size() / 2], firstFrame.front(), firstFrame.back(), firstFrame.size(),
                    kFirstFrameTargetMs);
    }
    if (idlePercent >= 0.0) {
        std::printf("idle home scene CPU over %d s: %.2f%% of one core | target: under %.0f%%\n", idleSeconds,
                    idlePercent, kIdleTargetPercent);
    }
    measureInputToSound(web, notes);
    return firstFrame.empty() || idlePercent < 0.0 ? 1 : 0;
}
