/*
 * Formats a printf-style line and delivers it to the installed sink or to stderr. Both log() forms
 * wrap their arguments in a va_list and meet in write(), which asks isLogged() first so that an
 * unwanted line costs no formatting. One process-wide LogState holds the sink, the threshold and
 * the lock that keeps deliveries apart. LogCapture is built on setLogSink(): it swaps its own sink
 * in and later puts the old one back.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::recursive_mutex mutex;  // a sink may log again
    LogSink sink;
    // Mirrors whether sink is set, so isLogged() can answer without taking the mutex.
    std::atomic<bool> hasSink{false};
    std::atomic<int> threshold;

    LogState() {
        // Read once, on first use of the log; later changes to the variable have no effect.
        const char* env = std::getenv("VIDUV_LOG");
        const std::optional<LogLevel> level = env ? parseLogLevel(env) : std::nullopt;
        threshold = static_cast<int>(level.value_or(LogLevel::Info));
    }
};

// Never destroyed: destructors and exit handlers that run after it would
// be gone may still log.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

std::string formatLine(const char* format, va_list args) {
    char small[512];
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(copy, args);
    // Gives the full length without the terminator, even when the text is cut: 511 characters fit
    // in small, 512 take the second pass.
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    std::string line;
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof small) {
        line.assign(small, static_cast<size_t>(needed));
    } else {
        // One extra for the terminator vsnprintf writes; the second resize drops it.
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    return line;
}

void write(LogLevel level, const char* fmt, va_list args) {
    if (fmt == nullptr || !isLogged(level)) return;
    const std::string line = formatLine(fmt, args);
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The threshold is tested again below because the sink may have been removed since isLogged()
    // let the line through.
    if (s.sink) {
        s.sink(line);
    } else if (static_cast<int>(level) <= s.threshold) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(LogLevel::Debug, format, args);
    va_end(args);
}

void log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(level, format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    LogSink previous = std::move(s.sink);
    s.sink = std::move(sink);
    s.hasSink = static_cast<bool>(s.sink);
    return previous;
}

void setLogLevel(LogLevel level) { state().threshold = static_cast<int>(level); }

LogLevel getLogLevel() { return static_cast<LogLevel>(state().threshold.load()); }

bool isLogged(LogLevel level) {
    LogState& s = state();
    return static_cast<int>(level) <= s.threshold || s.hasSink;
}

std::optional<LogLevel> parseLogLevel(std::string_view name) {
    for (LogLevel level : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug})
        if (name == logLevelName(level)) return level;
    return std::nullopt;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error";
        case LogLevel::Warning: return "warning";
        case LogLevel::Info: return "info";
        case LogLevel::Debug: return "debug";
    }
    return "debug";
}

LogCapture::LogCapture() {
    // The sink points at this object. Nested captures must end in reverse order, or a dead one's
    // sink would be put back.
    previous_ = setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

bool LogCapture::contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool LogCapture::containsPart(const std::string& part) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace engine
