#include "HeadlessLaunch.h"

#include "desktop/LaunchOptions.h"

namespace desktop_test {

bool launchHeadless(std::vector<std::string> args, const std::string& web, HeadlessLaunch& out, std::string& error) {
    args.insert(args.end(), {"--headless", "--api-base", web, "--site-base", web});
    const desktop::ParseResult parsed = desktop::parseLaunchOptions(args);
    if (!parsed.ok()) {
        error = parsed.error;
        return false;
    }
    desktop::setLaunchOptions(parsed.options);
    if (!desktop::configureGame(parsed.options, error)) return false;
    out.app = desktop::createApplication(false);
    if (!out.app->applicationDidFinishLaunching()) {
        error = "the application did not launch";
        return false;
    }
    out.game = std::make_unique<desktop::RequestedGame>(parsed.options);
    return true;
}

bool HeadlessProgram::launch(std::vector<std::string> args, std::string& error) {
    return launchHeadless(std::move(args), "http://127.0.0.1:" + std::to_string(web_.port()), launched_, error);
}

}  // namespace desktop_test
