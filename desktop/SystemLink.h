#pragma once
// The one place where the desktop program meets the game itself: which
// application object runs (the game's AppShell when it is part of the build,
// else, or with --showcase, the engine showcase), the web addresses from the
// command line, and the game asked for with --song, pushed over the home scene.

#include <memory>
#include <optional>
#include <string>

#include "desktop/LaunchOptions.h"
#include "engine/platform/Application.h"

namespace desktop {

// True when the game is built into this program.
bool hasGame();

// A new application object; it registers itself as the process's application.
std::unique_ptr<engine::Application> createApplication(bool showcase);
// "AppShell" or "ShowcaseApp", as createApplication(showcase) chooses.
const char* applicationName(bool showcase);
// Frames a headless run lasts without --frames: none for the game (it runs
// until it ends itself), 30 for the showcase, which never does.
std::optional<long> defaultHeadlessFrames(bool showcase);

// Hands --api-base and --site-base (and the configuration file) to the game
// before it launches. False with `error` set when the game refuses a value.
bool configureGame(const LaunchOptions& options, std::string& error);

// Whether --song asks for a game that this program can start.
bool wantsGame(const LaunchOptions& options);
// Starts the asked-for game the way a player does from the home list: a game
// scene for the song and mode (with the home scene's review flag) is pushed
// over the home scene, so leaving the game shows the list again. Call once
// the home scene is on screen. False (with a log line) when there is no game
// to start or the home scene is not the running scene.
bool startRequestedGame(const LaunchOptions& options);
// True once the started game shows its result; `result` gets its text.
bool requestedGameOver(std::string& result);

// The --song game over the frames of a run: started after the first frame
// (which puts the home scene on screen), its result logged once as
// "viduv: game over: <result>".
class RequestedGame {
public:
    explicit RequestedGame(const LaunchOptions& options) : options_(options) {}

    // Call after each frame; true on the frame the game's result first shows.
    bool afterFrame();
    bool started() const { return started_; }
    // A game was asked for and could not be started.
    bool failed() const { return failed_; }

private:
    LaunchOptions options_;
    bool started_ = false;
    bool failed_ = false;
    bool over_ = false;
};

}  // namespace desktop
