/*
 * Starts other programs for the desktop tests and gathers what they leave behind. A virtual
 * display, once up, puts its number into DISPLAY, and programs run afterwards inherit it because
 * their environment is copied from this process at each call. Their output is read through pipes
 * until both streams close, and only then is the exit status collected. Pictures are decoded into
 * plain RGBA bytes, which the colour helpers compare with a tolerance or with a computed blend.
 * The paths come from environment variables, with defaults relative to the working directory.
 */
#include "DesktopTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/Image.h"

extern char** environ;

namespace desktop_test {

// Returns only when the server is ready or has failed. On each failure display_ stays -1, so ok()
// is false and error() holds the reason.
VirtualDisplay::VirtualDisplay() {
    if (const char* old = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = old;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test, even when the test dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1400x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when Xvfb cannot be started. _exit skips the exit handlers and buffered
        // output copied from the test process; the pipe then closes and the parent reads no
        // number.
        _exit(127);
    }
    // The parent must drop its own writing end, or a server that dies early would never show as
    // end of file below.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "fork failed";
        return;
    }
    // Xvfb writes its display number and a newline once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Waits up to 20 seconds for each byte. A number such as "99" arrives digit by digit until the
    // newline.
    while (poll(&p, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start (is the xvfb package installed?)";
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // The child is already reaped, so the destructor must not signal this process number
        // again.
        pid_ = -1;
        return;
    }
    display_ = std::atoi(number.c_str());
    setenv("DISPLAY", name().c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    // The check also matters for -1, since kill() with -1 would signal every process this user may
    // signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (hadDisplay_) {
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
    ProgramRun run;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const std::string& entry : env) {
        // The key keeps its '=', so "DISPLAY=" does not match a variable with a longer name. An
        // entry must contain '='. "DISPLAY=:5" replaces the old value, while "DISPLAY=" is no
        // longer than its key and only removes it.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&key](const std::string& e) { return e.rfind(key, 0) == 0; }),
                          environment.end());
        if (entry.size() > key.size()) environment.push_back(entry);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers lead into the strings of `environment`, so that list must be complete by now
    // and stay unchanged until the program has started.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    if (pipe(out) != 0) return run;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    // Does not search PATH, so `program` must be a path. The error number is returned, not put in
    // errno.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With these copies open, the reads below would never see the end of the streams.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        run.output = "cannot start " + program + ": " + std::strerror(spawned);
        return run;
    }
    // Both streams as they come, and each on its own.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* streams[2] = {&run.stdoutText, &run.stderrText};
    int pending = 2;
    char buffer[4096];
    // Both pipes are watched together; reading one to its end first could leave the program
    // blocked on the other once it is full.
    while (pending > 0 && poll(fds, 2, -1) >= 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
                streams[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll() skips negative descriptors, so a finished stream no longer wakes the
                // loop.
                fds[i].fd = -1;
                --pending;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string showcasePath() {
    const char* bin = std::getenv("VIDUV_BIN");
    return std::string(bin ? bin : "build/bin") + "/viduv-showcase";
}

std::string viduvPath() {
    const char* bin = std::getenv("VIDUV_BIN");
    return std::string(bin ? bin : "build/bin") + "/viduv";
}

std::string scratchPath(const std::string& name) {
    const char* dir = std::getenv("VIDUV_WRITABLE_DIR");
    const std::string base = dir ? dir : "/tmp";
    std::error_code ec;
    // The error is taken in `ec` so that nothing is thrown; a missing directory shows when the
    // file is written.
    std::filesystem::create_directories(base, ec);
    return base + "/" + name;
}

std::string assetPath(const std::string& relative) {
    const char* assets = std::getenv("VIDUV_ASSETS");
    return std::string(assets ? assets : "assets") + "/" + relative;
}

bool Picture::load(const std::string& path) {
    engine::Image image;
    // On failure the picture keeps what it held before, so the result must be checked.
    if (!image.initWithImageFile(path)) return false;
    width = image.getWidth();
    height = image.getHeight();
    rgba = image.takePixels();
    return true;
}

engine::Color4B Picture::at(int x, int y) const {
    // Outside the picture the answer is transparent black, not an error.
    if (x < 0 || y < 0 || x >= width || y >= height) return engine::Color4B(0, 0, 0, 0);
    // Four bytes a pixel, row by row: at width 10, the pixel (3, 2) starts at byte (2 * 10 + 3) *
    // 4 = 92.
    const unsigned char* p = rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(x)) * 4;
    return engine::Color4B(p[0], p[1], p[2], p[3]);
}

int colorDistance(const engine::Color4B& a, const engine::Color4B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

engine::Color4B over(const engine::Color4B& top, const engine::Color3B& bottom, float opacity) {
    // Red with alpha 128 over white gives a = 128 / 255, so red stays 255 and green and blue
    // become 127. The result is opaque.
    const float a = top.a / 255.f * opacity;
    auto mix = [a](int t, int b) {
        return static_cast<std::uint8_t>(std::lround(t * a + b * (1.f - a)));
    };
    return engine::Color4B(mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255);
}

}  // namespace desktop_test
