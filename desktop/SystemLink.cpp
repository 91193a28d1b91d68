#include "desktop/SystemLink.h"

#include "desktop/ShowcaseApp.h"
#include "engine/base/Log.h"

#if VIDUV_HAVE_APPSHELL
#include "app/AppShell.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameLauncher.h"
#include "home/HelloWorld.h"
#include "web/WebServiceSettings.h"
#endif

namespace desktop {

#if VIDUV_HAVE_APPSHELL
namespace {

// The home layer of the running scene, or null when another scene is on screen.
HelloWorld* homeOnScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* home = dynamic_cast<HelloWorld*>(child)) return home;
    return nullptr;
}

}  // namespace
#endif

bool hasGame() {
#if VIDUV_HAVE_APPSHELL
    return true;
#else
    return false;
#endif
}

std::unique_ptr<engine::Application> createApplication(bool showcase) {
#if VIDUV_HAVE_APPSHELL
    if (!showcase) return std::make_unique<AppShell>();
#endif
    (void)showcase;
    return std::make_unique<ShowcaseApp>();
}

const char* applicationName(bool showcase) { return hasGame() && !showcase ? "AppShell" : "ShowcaseApp"; }

std::optional<long> defaultHeadlessFrames(bool showcase) {
    if (hasGame() && !showcase) return std::nullopt;
    return 30;
}

bool configureGame(const LaunchOptions& options, std::string& error) {
#if VIDUV_HAVE_APPSHELL
    if (options.showcase) return true;
    if (!WebServiceSettings::configure(options.apiBase, options.siteBase)) {
        error = "the game refuses the web address given";
        return false;
    }
    engine::log("viduv: web service %s, web site %s", WebServiceSettings::apiBaseUrl().c_str(),
                WebServiceSettings::siteBaseUrl().c_str());
#else
    (void)options;
    (void)error;
#endif
    return true;
}

bool wantsGame(const LaunchOptions& options) { return hasGame() && !options.showcase && options.song.has_value(); }

bool startRequestedGame(const LaunchOptions& options) {
#if VIDUV_HAVE_APPSHELL
    if (!wantsGame(options)) return false;
    const HelloWorld* home = homeOnScreen();
    if (!home) {
        engine::log("viduv: song %d is not started: the home scene is not on screen", *options.song);
        return false;
    }
    GameLauncher::Options game;
    game.song = *options.song;
    game.mode = static_cast<int>(options.mode);
    game.inReview = home->isInReview();
    game.autoplay = options.autoplay;
    // A scene is running, so the game is pushed over it, as the mode popup does.
    if (!GameLauncher::start(game)) {
        engine::log("viduv: song %d cannot be started", game.song);
        return false;
    }
    return true;
#else
    engine::log("viduv: song %d was asked for, but this program has no game", options.song.value_or(-1));
    return false;
#endif
}

bool requestedGameOver(std::string& result) {
#if VIDUV_HAVE_APPSHELL
    if (!GameLauncher::isOver()) return false;
    result = GameLauncher::resultText();
    return true;
#else
    (void)result;
    return false;
#endif
}

bool RequestedGame::afterFrame() {
    if (!wantsGame(options_) || over_ || failed_) return false;
    if (!started_) {
        started_ = true;
        failed_ = !startRequestedGame(options_);
        return false;
    }
    std::string result;
    if (!requestedGameOver(result)) return false;
    over_ = true;
    engine::log("viduv: game over: %s", result.c_str());
    return true;
}

}  // namespace desktop
