/*
 * Checks a URL, then tries one way of opening it and turns to the fallback when that fails.
 * transWith is the entry: isOpenable refuses first, then either the set open function or
 * spawnOpener runs, never both. The opener name and the two handlers are process-wide, shared by
 * all instances, and take effect from the next transWith.
 */
#include "web/QVPageTransControlImplDesktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "web/QVPageTransControl.h"

extern char** environ;

namespace {

std::string& opener() {
    static std::string program = "xdg-open";
    return program;
}

QVPageTransControlImplDesktop::OpenFunction& openFunction() {
    static QVPageTransControlImplDesktop::OpenFunction open;
    return open;
}

QVPageTransControlImplDesktop::Fallback& fallback() {
    static QVPageTransControlImplDesktop::Fallback handler;
    return handler;
}

// Starts the opener program with the URL; true once it runs.
bool spawnOpener(const std::string& url) {
    const std::string program = opener();
    if (program.empty()) {
        engine::log("QVPageTransControlImplDesktop: no opener, not opening %s", url.c_str());
        return false;
    }
    // argv needs writable characters, so the URL is copied; both strings outlive the spawn call.
    std::string argument = url;
    char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (error != 0) {
        engine::log("QVPageTransControlImplDesktop: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    engine::log("QVPageTransControlImplDesktop: opening %s", url.c_str());
    // The opener usually hands the page to a browser and ends at once; reap it
    // without holding up the frame.
    std::thread([pid] {
        // The thread holds its own copy of pid because spawnOpener returns at once. A wait cut
        // short by a signal (EINTR) is repeated, or the ended child would stay a zombie.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The URL as it may appear in the log: control characters shown as '?'.
std::string printable(std::string url) {
    for (char& c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = '?';
    }
    return url;
}

}  // namespace

QVPageTransControlImpl* __createQVPagreTransControlImpl() { return new QVPageTransControlImplDesktop(); }

bool QVPageTransControlImplDesktop::isOpenable(const std::string& url) {
    size_t hostStart = 0;
    if (startsWithNoCase(url, "https://")) hostStart = 8;
    else if (startsWithNoCase(url, "http://")) hostStart = 7;
    else return false;
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#') {
        return false;  // no host
    }
    for (const char c : url) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass; as negative chars they would count as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

void QVPageTransControlImplDesktop::setOpener(std::string program) { opener() = std::move(program); }

const std::string& QVPageTransControlImplDesktop::getOpener() { return opener(); }

void QVPageTransControlImplDesktop::transWith(std::string url) {
    if (!isOpenable(url)) {
        engine::log("QVPageTransControlImplDesktop: refused to open \"%s\" (only http and https pages open)",
                    printable(url).c_str());
        return;
    }
    // A set open function replaces the opener program entirely: when it returns false the program
    // is not tried, and the URL goes to the fallback.
    const bool opened = openFunction() ? openFunction()(url) : spawnOpener(url);
    if (!opened && fallback()) fallback()(url);
}

void QVPageTransControlImplDesktop::setOpenFunction(OpenFunction open) { openFunction() = std::move(open); }

void QVPageTransControlImplDesktop::setFallback(Fallback handler) { fallback() = std::move(handler); }
