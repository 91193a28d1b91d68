/*
 * Connects the parsed launch options to the game, the pianos and the system's web browser.
 * Settings are resolved first, from defaults, configuration file, environment and command line,
 * and then handed to the web service and the piano bridge. A requested song is started and watched
 * by RequestedGame, which is driven once per frame. Showcase runs bypass the game's configuration,
 * its sounds and the piano setup. Web pages go to the desktop's opener, with an on-screen message
 * as the fallback.
 */
#include "desktop/SystemLink.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameAutoplayer.h"
#include "game/GameLauncher.h"
#include "home/HelloWorld.h"
#include "piano/MidiPortChoice.h"
#include "ui/TipsLayer.h"
#include "web/QVPageTransControlImplDesktop.h"
#include "web/WebServiceSettings.h"

namespace desktop {

HelloWorld* homeOnScreen() { return onScreen<HelloWorld>(); }

namespace {

// Null until setShowcaseFactory is called; createApplication(true) then returns a null pointer,
// which its caller has to expect.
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
    // Has to come before the log line below, which prints the addresses in force.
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
    // Both end notes are included, hence the + 1: notes 3 to 5 would make 3 samples. The count
    // comes from the constants, not from what was loaded.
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
    // Passes the enum's own numbers, 0 for classic and 2 for speed, so GameMode's values must not
    // be renumbered.
    game.mode = static_cast<int>(options.mode);
    game.inReview = home->isInReview();
    game.autoplay = options.autoplay;
    // A scene is running, so the game is pushed over it, as the mode popup does.
    if (!GameLauncher::start(game)) {
        engine::log(engine::LogLevel::Error, "viduv: song %d cannot be started", game.song);
        return false;
    }
    // Asked for after the start has succeeded. The pointer is tested, and speed mode keeps the
    // player's own interval.
    if (GameAutoplayer* player = GameLauncher::autoplayer(); player && options.mode == GameMode::Classic)
        player->setInterval(kClassicAutoplayInterval);
    return true;
}

bool requestedGameOver(std::string& result) {
    if (!GameLauncher::isOver()) return false;
    result = GameLauncher::resultText();
    return true;
}

// The first call starts the game and later calls poll it. True is returned once, on the frame that
// finds the game over; after that, or after a failed start, the call does nothing and returns
// false.
bool RequestedGame::afterFrame() {
    if (!wantsGame(options_) || over_ || failed_) return false;
    if (!started_) {
        // Set before the attempt, so a start that fails is not tried again on the next frame.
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

// --- the pianos ------------------------------------------------------------------

bool readPianoSettings(const std::string& path, PianoSettings& settings) {
    // The callback gets one key and value at a time, so a later line overrides an earlier one. A
    // bad keyboard_piano value is logged and leaves the setting as it was; other keys are passed
    // over silently.
    return WebServiceSettings::readSettingLines(path, [&](const std::string& key, const std::string& value, int number) {
        if (key == "keyboard_piano") {
            if (value == "on") settings.keyboardPiano = true;
            else if (value == "off") settings.keyboardPiano = false;
            else engine::log("viduv: %s:%d: keyboard_piano is on or off, not \"%s\"", path.c_str(), number, value.c_str());
        } else if (key == "midi_in") {
            settings.midiIn = value;
        } else if (key == "midi_out") {
            settings.midiOut = value;
        }
    });
}

// Later sources win: defaults, then the file, then the command line. An empty option means "not
// given" and keeps the file's value. The command line can turn the keyboard piano off but not on.
PianoSettings pianoSettings(const LaunchOptions& options, const std::string& configPath) {
    PianoSettings settings;
    const std::string path = configPath.empty() ? WebServiceSettings::defaultConfigPath() : configPath;
    if (!path.empty()) readPianoSettings(path, settings);
    if (options.noKeyboardPiano) settings.keyboardPiano = false;
    if (!options.midiIn.empty()) settings.midiIn = options.midiIn;
    if (!options.midiOut.empty()) settings.midiOut = options.midiOut;
    return settings;
}

MidiKeyboardConfig midiKeyboardConfig(const PianoSettings& settings, const LaunchOptions& options) {
    MidiKeyboardConfig fromFile;
    fromFile.inputPort = settings.midiIn;
    fromFile.outputPort = settings.midiOut;
    std::string problems;
    // The file's ports serve as the starting point for the environment. Names from the command
    // line are already in `settings`, but they are applied again below so that the environment
    // cannot displace them.
    MidiKeyboardConfig config = MidiKeyboardConfig::fromEnvironment(&problems, fromFile);
    if (!problems.empty()) engine::log("piano: %s", problems.c_str());
    // The command line has the last word.
    if (!options.midiIn.empty()) config.inputPort = options.midiIn;
    if (!options.midiOut.empty()) config.outputPort = options.midiOut;
    return config;
}

// Returns whether the computer keyboard should play. For the showcase it is false and the piano
// bridge is left unconfigured.
bool configurePianos(const LaunchOptions& options) {
    if (options.showcase) return false;
    const PianoSettings settings = pianoSettings(options);
    const MidiKeyboardConfig config = midiKeyboardConfig(settings, options);
    configurePianoBridge(config);
    engine::log("viduv: computer keyboard piano %s; MIDI input \"%s\", output \"%s\"",
                settings.keyboardPiano ? "on" : "off", config.inputPort.c_str(), config.outputPort.c_str());
    return settings.keyboardPiano;
}

int printMidiPorts(const LaunchOptions& options, std::FILE* out) {
    // Builds the configuration the same way as configurePianos, so the listing runs under the
    // settings a game would use.
    const MidiPortList list = listMidiPorts(midiKeyboardConfig(pianoSettings(options), options));
    if (!list.problem.empty()) {
        std::fprintf(stderr, "viduv: no MIDI ports to list: %s\n", list.problem.c_str());
        return 1;
    }
    for (const std::string& name : list.inputs) std::fprintf(out, "in %s\n", name.c_str());
    for (const std::string& name : list.outputs) std::fprintf(out, "out %s\n", name.c_str());
    return 0;
}

// --- web pages -------------------------------------------------------------------

namespace {

// Whether an executable of that name is on PATH.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // A missing PATH becomes "", which gives one empty entry and so a false result.
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // min turns find's npos into the string's length, so the last entry needs no ':'. For
        // "/bin:/usr/bin" the entries are 0 to 4 and 5 to 13; start then becomes 14, past the size
        // of 13, and the loop ends.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool showUnopenedPage(const std::string& url, bool copy) {
    // SDL returns 0 on success. `copied` also picks the wording below, so the user is not told to
    // paste an address that never reached the clipboard.
    const bool copied = copy && SDL_SetClipboardText(url.c_str()) == 0;
    engine::log("viduv: no program opens web pages here; showing %s%s", url.c_str(),
                copied ? " (copied to the clipboard)" : "");
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return copied;
    // Takes away the message left by an earlier page, so that repeated failures do not stack up.
    scene->removeChildByTag(kTagUnopenedPage, true);
    if (TipsLayer* tips = TipsLayer::create()) {
        const std::string message =
            std::string(copied ? "没有能打开网页的程序。网址已复制到剪贴板，可以粘贴到浏览器里打开：\n"
                               : "没有能打开网页的程序。请在浏览器里打开这个网址：\n") + url;
        tips->showTips(kUnopenedPageTitle, message.c_str(), "确定", nullptr);
        scene->addChild(tips, 4000, kTagUnopenedPage);
    }
    return copied;
}

void installPageOpener() {
    // Returning false reports that the page was not opened; true means SDL accepted the request,
    // not that a browser has shown it.
    QVPageTransControlImplDesktop::setOpenFunction([](const std::string& url) {
        // SDL hands the page to xdg-open and cannot tell when that is missing.
        if (!onPath("xdg-open")) return false;
        if (SDL_OpenURL(url.c_str()) != 0) {
            engine::log("viduv: SDL_OpenURL(%s) failed: %s", url.c_str(), SDL_GetError());
            return false;
        }
        engine::log("viduv: opening %s", url.c_str());
        return true;
    });
    QVPageTransControlImplDesktop::setFallback([](const std::string& url) { showUnopenedPage(url); });
}

}  // namespace desktop
