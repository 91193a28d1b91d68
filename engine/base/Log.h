#pragma once
// The engine's one debug log. Every line the system writes goes through log();
// a sink installed with setLogSink() receives each line without its newline.
// Main thread only, like the rest of the engine.

#include <functional>
#include <string>
#include <vector>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

// printf-style; the formatted line goes to the current sink (stderr by default).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink and returns the previous one. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);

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
