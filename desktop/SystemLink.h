#pragma once
// The one place where the desktop program meets the game itself: which
// application object runs (the game's AppShell, or for a developer tool that
// sets LaunchOptions::showcase the application it registered), the web addresses from the command line, the piano samples
// preloaded at start-up, and the game asked for with --song, pushed over the
// home scene.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "desktop/LaunchOptions.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "piano/MidiKeyboardConfig.h"

namespace desktop {

// Seconds of game time between two notes of --autoplay in classic mode: a
// steady player's pace, so the clock and the stored record show a real time.
// In speed mode the autoplayer plays each target as soon as it shows, as the
// accelerating board needs.
inline constexpr double kClassicAutoplayInterval = 0.25;

// Makes the application a developer tool runs in place of the game when
// LaunchOptions::showcase is set (tools/showcase registers the engine showcase).
using ApplicationFactory = std::unique_ptr<engine::Application> (*)();
void setShowcaseFactory(ApplicationFactory factory);

// A new application object; it registers itself as the process's application.
// Null for the showcase when no tool registered one.
std::unique_ptr<engine::Application> createApplication(bool showcase);
// "AppShell" or "ShowcaseApp", as createApplication(showcase) chooses.
const char* applicationName(bool showcase);
// Frames a headless run lasts without --frames: none for the game (it runs
// until it ends itself), 30 for the showcase, which never does.
std::optional<long> defaultHeadlessFrames(bool showcase);

// Hands --api-base and --site-base (and the configuration file) to the game
// before it launches. False with `error` set when the game refuses a value.
bool configureGame(const LaunchOptions& options, std::string& error);

// Preloads the piano note samples the game's loading scene preloads on
// Android (which the desktop start-up skips), so no note decodes its sample
// at the touch that plays it. Call after the application has launched (its
// search paths are set) with the audio backend in place. Returns the number
// of samples asked for: 0 for the showcase.
int preloadGameSounds(const LaunchOptions& options);

}  // namespace desktop
class HelloWorld;
namespace desktop {
// The layer of type T in the running scene, or null.
template <typename T>
T* onScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}
// The home layer of the running scene, or null when another scene is on screen.
HelloWorld* homeOnScreen();

// Whether --song asks for a game (not with --showcase).
bool wantsGame(const LaunchOptions& options);
// Starts the asked-for game the way a player does from the home list: a game
// scene for the song and mode (with the home scene's review flag) is pushed
// over the home scene, so leaving the game shows the list again; --autoplay
// plays it at kClassicAutoplayInterval in classic mode. Call once the home
// scene is on screen. False (with a log line) when there is no game to start
// or the home scene is not the running scene.
bool startRequestedGame(const LaunchOptions& options);
// True once the started game shows its result; `result` gets its text.
bool requestedGameOver(std::string& result);

// The --song game over the frames of a run: started after the first frame
// (which puts the home scene on screen), its result logged once as
// "viduv: game over: <result>" on standard output.
class RequestedGame {
public:
    explicit RequestedGame(const LaunchOptions& options) : options_(options) {}

    // Call after each frame; true on the frame the game's result first shows.
    bool afterFrame();
    bool started() const { return started_; }
    // A game was asked for and could not be started.
    bool failed() const { return failed_; }
    // The game's result text once it is over (the line's <result>), else empty.
    const std::string& result() const { return result_; }

private:
    LaunchOptions options_;
    bool started_ = false;
    bool failed_ = false;
    bool over_ = false;
    std::string result_;
};

// --- the pianos: the computer keyboard and the MIDI keyboard ------------------
// Their settings come from the configuration file (viduv.conf: keyboard_piano
// = on|off, midi_in = NAME, midi_out = NAME), then the VIDUV_PIANO_*
// environment variables, then the command line, each overriding the one before.

struct PianoSettings {
    bool keyboardPiano = true;
    std::string midiIn;   // a part of the input port's name; empty: the first keyboard
    std::string midiOut;  // a part of the output port's name; empty: the keyboard's own
};
// Reads the piano keys of a configuration file into `settings` (other keys
// are left to their readers; an unusable value is logged and skipped). False
// when the file cannot be read.
bool readPianoSettings(const std::string& path, PianoSettings& settings);
// The settings of this run: the file at `configPath` (the default
// configuration file when empty), then the command line.
PianoSettings pianoSettings(const LaunchOptions& options, const std::string& configPath = {});
// The MIDI keyboard's configuration for these settings, with the environment
// variables applied between the file and the command line; problems with
// the variables are logged.
MidiKeyboardConfig midiKeyboardConfig(const PianoSettings& settings, const LaunchOptions& options);
// Hands the MIDI keyboard's configuration to the piano bridge before the game
// launches; returns whether the computer keyboard plays.
bool configurePianos(const LaunchOptions& options);
// --list-midi: writes "in <name>" and "out <name>" lines to `out`, one per
// port; returns the exit code (1 when there is no MIDI system to ask, with
// the reason on stderr).
int printMidiPorts(const LaunchOptions& options, std::FILE* out);

// --- web pages --------------------------------------------------------------------
// A page no opener took: a tips dialog on the running scene shows its address,
// which is also put on the clipboard (when `copy` is true and SDL has one).
// Returns whether the address went to the clipboard.
inline constexpr const char* kUnopenedPageTitle = "无法打开网页";
inline constexpr int kTagUnopenedPage = 4002;
bool showUnopenedPage(const std::string& url, bool copy = true);
// Pages open through SDL_OpenURL (when the desktop has an opener for it,
// xdg-open on PATH), else through showUnopenedPage. For windowed runs.
void installPageOpener();

}  // namespace desktop
