#include "desktop/SystemLink.h"

#include <cstdio>

#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameAutoplayer.h"
#include "game/GameLauncher.h"
#include "home/HelloWorld.h"
#include "web/WebServiceSettings.h"

namespace desktop {

HelloWorld* homeOnScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* home = dynamic_cast<HelloWorld*>(child)) return home;
    return nullptr;
}

namespace {

ApplicationFactory& showcaseFactory() {
    static ApplicationFactory factory = nullptr;
    return factory;
}

}  // namespace

void setShowcaseFactory(ApplicationFactory factory) { showcaseFactory() = factory; }

std::unique_ptr<engine::Application> createApplication(bool showcase) {
    if (showcase) return showcaseFactory() ? showcaseFactory()() : nullptr;
    return std::make_unique<AppShell>();
}

const char* applicationName(bool showcase) { return showcase ? "ShowcaseApp" : "AppShell"; }

std::optional<long> defaultHeadlessFrames(bool showcase) {
    if (showcase) return 30;
    return std::nullopt;
}

bool configureGame(const LaunchOptions& options, std::string& error) {
    if (options.showcase) return true;
    if (!WebServiceSettings::configure(options.apiBase, options.siteBase)) {
        error = "the game refuses the web address given";
        return false;
    }
    engine::log("viduv: web service %s, web site %s", WebServiceSettings::apiBaseUrl().c_str(),
                WebServiceSettings::siteBaseUrl().c_str());
    return true;
}

int preloadGameSounds(const LaunchOptions& options) {
    if (options.showcase) return 0;
    LoadingScene::preloadEffects();
    const int count = LoadingScene::kLastNote - LoadingScene::kFirstNote + 1;
    engine::log("viduv: %d piano samples preloaded", count);
    return count;
}

bool wantsGame(const LaunchOptions& options) { return !options.showcase && options.song.has_value(); }

bool startRequestedGame(const LaunchOptions& options) {
    if (!wantsGame(options)) return false;
    const HelloWorld* home = homeOnScreen();
    if (!home) {
        engine::log(engine::LogLevel::Error, "viduv: song %d is not started: the home scene is not on screen", *options.song);
        return false;
    }
    GameLauncher::Options game;
    game.song = *options.song;
    game.mode = static_cast<int>(options.mode);
    game.inReview = home->isInReview();
    game.autoplay = options.autoplay;
    // A scene is running, so the game is pushed over it, as the mode popup does.
    if (!GameLauncher::start(game)) {
        engine::log(engine::LogLevel::Error, "viduv: song %d cannot be started", game.song);
        return false;
    }
    if (GameAutoplayer* player = GameLauncher::autoplayer(); player && options.mode == GameMode::Classic)
        player->setInterval(kClassicAutoplayInterval);
    return true;
}

bool requestedGameOver(std::string& result) {
    if (!GameLauncher::isOver()) return false;
    result = GameLauncher::resultText();
    return true;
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
    result_ = result;
    // The run's result: standard output, whatever the log shows.
    std::printf("viduv: game over: %s\n", result.c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace desktop
