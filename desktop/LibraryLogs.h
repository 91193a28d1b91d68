#pragma once
// The libraries under the desktop program print their own messages (ALSA's
// errors on a machine without a sound card, SDL's log); routed here into
// engine::log as debug lines, so a normal launch stays quiet and --verbose
// still shows them, prefixed with the library's name ("alsa: ", "SDL: ").

#include <string>

namespace desktop {

// Installs the routes; call once, before SDL starts. Safe to call again.
void routeLibraryLogs();

// The line an ALSA error becomes: "alsa: <file>:<line> (<function>) <text>",
// with ": <strerror(err)>" added for a non-zero err.
std::string alsaLogLine(const char* file, int line, const char* function, int err, const std::string& text);

}  // namespace desktop
