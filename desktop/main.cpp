// The desktop program: viduv [options]; see LaunchOptions.h.
//
// Standard output carries what was asked for (--help, --version, a game's
// result); standard error the log (info lines and up by default).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/DesktopRuntime.h"
#include "desktop/LaunchOptions.h"
#include "desktop/LibraryLogs.h"
#include "desktop/SongCommands.h"
#include "engine/base/Log.h"

int main(int argc, char** argv) {
    const desktop::ParseResult parsed = desktop::parseLaunchOptions(argc, argv);
    if (!parsed.ok()) {
        std::fputs(desktop::usageErrorLine(parsed.error).c_str(), stderr);
        return desktop::kExitUsage;
    }
    if (parsed.options.help) {
        std::fputs(desktop::launchUsage().c_str(), stdout);
        return desktop::kExitOk;
    }
    if (parsed.options.version) {
        std::fputs(desktop::versionLine().c_str(), stdout);
        return desktop::kExitOk;
    }
    if (parsed.options.verbose) {
        engine::setLogLevel(engine::LogLevel::Debug);
    } else if (const char* level = std::getenv("VIDUV_LOG"); level && *level && !engine::parseLogLevel(level)) {
        engine::log(engine::LogLevel::Warning, "viduv: VIDUV_LOG=%s is not error, warning, info or debug; using info",
                    level);
    }
    desktop::routeLibraryLogs();
    desktop::LaunchOptions options = parsed.options;

    // --- the song library: commands that run instead of the game, and a
    // song file imported before it is played.
    if (desktop::wantsSongLibraryCommand(options)) return desktop::runSongLibraryCommand(options);
    if (!options.songFile.empty()) {
        std::string error;
        if (!desktop::importSongFile(options, error)) {
            engine::log(engine::LogLevel::Error, "viduv: %s", error.c_str());
            return desktop::kExitFailure;
        }
    }

    if (const std::string problem = desktop::songNumberProblem(options); !problem.empty()) {
        std::fputs(desktop::usageErrorLine(problem).c_str(), stderr);
        return desktop::kExitUsage;
    }

    return desktop::runDesktop(options);
}
