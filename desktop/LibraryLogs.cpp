#include "desktop/LibraryLogs.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#if VIDUV_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "engine/base/Log.h"

namespace desktop {

namespace {

#if VIDUV_HAVE_ALSA
// SDL loads the same libasound that we link, so this handler is the one its
// sound driver's errors reach.
void alsaError(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    engine::log("%s", alsaLogLine(file, line, function, err, text).c_str());
}
#endif

void sdlOutput(void*, int category, SDL_LogPriority priority, const char* message) {
    (void)category;
    const engine::LogLevel level = priority >= SDL_LOG_PRIORITY_CRITICAL ? engine::LogLevel::Error
                                                                          : engine::LogLevel::Debug;
    engine::log(level, "SDL: %s", message ? message : "");
}

}  // namespace

std::string alsaLogLine(const char* file, int line, const char* function, int err, const std::string& text) {
    char where[256];
    std::snprintf(where, sizeof where, "alsa: %s:%d (%s) ", file ? file : "?", line, function ? function : "?");
    std::string out = where;
    out.append(text);
    if (err != 0) out.append(": ").append(std::strerror(err < 0 ? -err : err));
    return out;
}

void routeLibraryLogs() {
#if VIDUV_HAVE_ALSA
    snd_lib_error_set_handler(&alsaError);
#endif
    SDL_LogSetOutputFunction(&sdlOutput, nullptr);
    // SDL drops most of its messages below "critical" before they reach the
    // output; with debug lines shown, it says what it has to say.
    if (engine::getLogLevel() == engine::LogLevel::Debug) SDL_LogSetAllPriority(SDL_LOG_PRIORITY_INFO);
}

}  // namespace desktop
