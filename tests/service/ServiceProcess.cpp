/*
 * Runs the service program as a child process and collects what it prints. spawn() starts the
 * program with stdout and stderr sent to two files from tempName(). runService() then waits for it
 * to exit and reads both files back, while ServiceProcess leaves it running and polls the stdout
 * file for the line that names its port. A child is reaped once: after a successful wait the pid
 * is dropped, and stop() returns the stored status from then on.
 */
#include "ServiceProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; spawn() passes it on so that the child inherits
// the environment of the tests.
extern char** environ;

namespace servicetest {
namespace {

namespace fs = std::filesystem;

// The counter is shared by all stems, so no two calls in one process get the same name: the third
// call in process 4321 could give "out-4321-3.txt".
std::string tempName(const std::string& stem) {
    static int counter = 0;
    return scratchDir("service-process") + stem + "-" + std::to_string(getpid()) + "-" +
           std::to_string(++counter) + ".txt";
}

pid_t spawn(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
    std::vector<std::string> words = {programPath()};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of `words`, so `words` must not change or go away before
    // posix_spawn() has returned.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input gets end of file at once instead of waiting on the terminal of
    // the test run.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child ends. A child killed by a signal has no exit status and gives -1, the
// same as a failed wait.
int waitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string programPath() {
    const char* bin = std::getenv("VIDUV_BIN");
    return std::string(bin != nullptr ? bin : "build/bin") + "/viduv-service";
}

std::string scratchDir(const std::string& name) {
    const char* writable = std::getenv("VIDUV_WRITABLE_DIR");
    const fs::path dir = fs::path(writable != nullptr ? writable : "/tmp") / name;
    // Remembers the directories already emptied by this process. Only the first call for a name
    // clears it; tempName() comes through here every time, and clearing again would delete the
    // output of a running server.
    static std::vector<std::string> made;
    if (std::find(made.begin(), made.end(), dir.string()) == made.end()) {
        fs::remove_all(dir);
        made.push_back(dir.string());
    }
    fs::create_directories(dir);
    return dir.string() + "/";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string demoBanner(const std::string& name) { return std::string(VIDUV_SOURCE_DIR) + "/service/demo/" + name; }

CommandResult runService(const std::vector<std::string>& args) {
    CommandResult result;
    const std::string out = tempName("out");
    const std::string err = tempName("err");
    const pid_t pid = spawn(args, out, err);
    // The program could not be started, so the result keeps its defaults: status -1 and empty
    // texts.
    if (pid < 0) return result;
    // The files are read only after the exit, when the output is complete.
    result.status = waitFor(pid);
    result.out = readFile(out);
    result.err = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

CommandResult admin(const std::string& db, const std::vector<std::string>& args) {
    std::vector<std::string> words = {"admin", "--db", db};
    words.insert(words.end(), args.begin(), args.end());
    return runService(words);
}

ServiceProcess::ServiceProcess(const std::string& db, const std::vector<std::string>& extra)
    : outPath_(tempName("serve-out")), errPath_(tempName("serve-err")) {
    std::vector<std::string> args = {"serve", "--listen", "127.0.0.1:0", "--db", db};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = spawn(args, outPath_, errPath_);
    if (pid_ < 0) return;
    const std::string marker = "listening on http://127.0.0.1:";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        const std::string out = readFile(outPath_);
        if (const size_t at = out.find(marker); at != std::string::npos) {
            // atoi() stops at the first character that is no digit, so text after the port does no
            // harm.
            port_ = std::atoi(out.c_str() + at + marker.size());
            base_ = "http://127.0.0.1:" + std::to_string(port_);
            return;
        }
        // WNOHANG makes this a check and not a wait: it returns 0 while the child still runs. Once
        // the child is reaped its pid may be reused, so pid_ is reset and stop() will not signal
        // it.
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
            return;
        }
        // When the ten seconds run out, base_ is still empty and running() is false, but pid_
        // stays set so that stop() still ends the child.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServiceProcess::~ServiceProcess() {
    stop();
    fs::remove(outPath_);
    fs::remove(errPath_);
}

// May be called again, as the destructor does: without a live pid it sends nothing and returns the
// status stored before.
int ServiceProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        status_ = waitFor(pid_);
        pid_ = -1;
    }
    base_.clear();
    return status_;
}

std::string ServiceProcess::output() const { return readFile(outPath_) + readFile(errPath_); }

}  // namespace servicetest
