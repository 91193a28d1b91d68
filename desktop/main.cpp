// The desktop program: viduv [options]; see LaunchOptions.h.

#include <cstdio>

#include "desktop/DesktopRuntime.h"
#include "desktop/LaunchOptions.h"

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
    return desktop::runDesktop(parsed.options);
}
