#pragma once
// The engine's one log. Every line the system writes goes through log(); a
// sink installed with setLogSink() receives each line without its newline.
//
// Lines have a level. The plain log(format, ...) form writes a debug line:
// the system's fixed diagnostic texts, hidden on a terminal unless asked for.
// The default sink (stderr) shows the lines at or above the threshold, which
// starts from VIDUV_LOG ("error", "warning", "info" or "debug"; info when
// unset or not one of these). An installed sink receives every line, whatever
// the threshold, so tests can assert the debug texts.
// Any thread may log; lines reach the sink one at a time.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// From the most to the least severe.
enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

using LogSink = std::function<void(const std::string& line)>;

// printf-style debug line; the formatted line goes to the current sink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style line at `level`.
void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Installs a sink and returns the previous one. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);

// The threshold of the default sink: lines less severe than it are dropped.
void setLogLevel(LogLevel level);
LogLevel getLogLevel();
// Whether a line at `level` reaches a sink (always true with a sink
// installed); lets a caller skip building an expensive line.
bool isLogged(LogLevel level);

// "error", "warning", "info" or "debug" (exactly, lower case); nothing else.
std::optional<LogLevel> parseLogLevel(std::string_view name);
const char* logLevelName(LogLevel level);

// Collects every log line while it lives, then puts the previous sink back.
// Tests use it to assert the fixed texts the system writes.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // True when some captured line equals `line` exactly.
    bool contains(const std::string& line) const;
    // True when some captured line contains `part`.
    bool containsPart(const std::string& part) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace engine
