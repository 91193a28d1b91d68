#pragma once
// The Android system log, as the library's stand-in for it: a line is written
// to stderr in logcat's brief form ("D/main: text") and, when a sink is
// installed, handed to it. Not the engine's debug log.

#include <functional>
#include <string>

namespace AndroidLog {

using Sink = std::function<void(const std::string& tag, const std::string& text)>;

// A debug line under a tag.
void debug(const char* tag, const char* text);

// Installs a sink (empty: none) and returns the previous one.
Sink setSink(Sink sink);

}  // namespace AndroidLog
