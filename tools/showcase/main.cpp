// viduv-showcase [--headless] [--frames N] [--screenshot FILE] [--size WxH]
// [--verbose]: the engine showcase through the desktop runtime, with the
// program's window, sound and screenshot options. Without a frame count a
// headless run lasts 30 frames.

#include <cstdio>
#include <memory>

#include "desktop/DesktopRuntime.h"
#include "desktop/LaunchOptions.h"
#include "desktop/LibraryLogs.h"
#include "desktop/SystemLink.h"
#include "engine/base/Log.h"
#include "tools/showcase/ShowcaseApp.h"

int main(int argc, char** argv) {
    desktop::ParseResult parsed = desktop::parseLaunchOptions(argc, argv);
    if (!parsed.ok() || parsed.options.help || parsed.options.version) {
        std::fputs("usage: viduv-showcase [--headless] [--frames N] [--screenshot FILE] [--size WxH] [--verbose]\n",
                   parsed.ok() ? stdout : stderr);
        if (!parsed.ok()) std::fprintf(stderr, "viduv-showcase: %s\n", parsed.error.c_str());
        return parsed.ok() ? desktop::kExitOk : desktop::kExitUsage;
    }
    if (parsed.options.verbose) engine::setLogLevel(engine::LogLevel::Debug);
    desktop::routeLibraryLogs();
    desktop::setShowcaseFactory([]() -> std::unique_ptr<engine::Application> {
        return std::make_unique<desktop::ShowcaseApp>();
    });
    parsed.options.showcase = true;
    return desktop::runDesktop(parsed.options);
}
