// The desktop program: viduv [options]; see LaunchOptions.h.

#include <cstdio>
#include <string>

#include "desktop/DesktopRuntime.h"
#include "desktop/LaunchOptions.h"
#include "desktop/SongCommands.h"

int main(int argc, char** argv) {
    const desktop::ParseResult parsed = desktop::parseLaunchOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "viduv: %s\n%s", parsed.error.c_str(), desktop::launchUsage().c_str());
        return desktop::kExitUsage;
    }
    if (parsed.options.help) {
        std::fputs(desktop::launchUsage().c_str(), stdout);
        return desktop::kExitOk;
    }
    desktop::LaunchOptions options = parsed.options;

    // --- the song library: commands that run instead of the game, and a
    // song file imported before it is played.
    if (desktop::wantsSongLibraryCommand(options)) return desktop::runSongLibraryCommand(options);
    if (!options.songFile.empty()) {
        std::string error;
        if (!desktop::importSongFile(options, error)) {
            std::fprintf(stderr, "viduv: %s\n", error.c_str());
            return desktop::kExitFailure;
        }
    }

    return desktop::runDesktop(options);
}
