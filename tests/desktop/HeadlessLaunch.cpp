/*
 * Brings the application up inside the test's own process, for fixtures that need a running
 * program. setUp() comes first, since it gives the shared director its view; launch() then goes
 * through launchHeadless(), which stops at the first step that fails. The director and the launch
 * options are shared by the whole process, so tearDown() has to follow a failed launch too.
 */
#include "HeadlessLaunch.h"

#include "desktop/AssetLocator.h"
#include "desktop/LaunchOptions.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "game/GameLauncher.h"

namespace desktop_test {

bool launchHeadless(std::vector<std::string> args, const std::string& web, HeadlessLaunch& out, std::string& error) {
    args.insert(args.end(), {"--headless", "--api-base", web, "--site-base", web});
    const desktop::ParseResult parsed = desktop::parseLaunchOptions(args);
    if (!parsed.ok()) {
        error = parsed.error;
        return false;
    }
    // Set before the checks below, so a launch refused by them still leaves these options in place
    // until tearDown() puts the defaults back.
    desktop::setLaunchOptions(parsed.options);
    if (!desktop::configureGame(parsed.options, error)) return false;
    out.app = desktop::createApplication(false);
    if (!out.app->applicationDidFinishLaunching()) {
        error = "the application did not launch";
        return false;
    }
    // Made only once the launch has succeeded; until then HeadlessProgram::game() would
    // dereference null.
    out.game = std::make_unique<desktop::RequestedGame>(parsed.options);
    return true;
}

void HeadlessProgram::setUp() {
    engine::FileUtils::getInstance()->setResourceRoot(desktop::findAssetsDirectory());
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setOpenGLView(engine::GLView::createWithFrameSize("test", engine::Size(768, 1024)));
    engine::AudioEngine::getInstance()->setBackend(nullptr);
}

void HeadlessProgram::tearDown() {
    GameLauncher::stopAutoplay();
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setOpenGLView(nullptr);
    reset();
    desktop::setLaunchOptions(desktop::LaunchOptions{});
}

bool HeadlessProgram::launch(std::vector<std::string> args, std::string& error) {
    return launchHeadless(std::move(args), "http://127.0.0.1:" + std::to_string(web_.port()), launched_, error);
}

}  // namespace desktop_test
