#include "desktop/DesktopRuntime.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "desktop/AssetLocator.h"
#include "desktop/InputRouter.h"
#include "desktop/Screenshot.h"
#include "desktop/SongCommands.h"
#include "desktop/SystemLink.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Image.h"
#include "engine/platform/desktop/SDLAudioBackend.h"
#include "engine/platform/desktop/SDLGLView.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/gl/GLRenderer.h"
#include "game/GameLauncher.h"
#include "piano/MidiPortChoice.h"

namespace desktop {

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
constexpr long kDefaultScreenshotFrames = 30;
// Longest real-time step a windowed frame takes (after a stall or a drag).
constexpr double kMaxStep = 0.25;

bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// --- desktop play: the window's face and the keyboard piano --------------------

// The game's name (as the title picture shows it), the window's title.
constexpr const char* kWindowTitle = "小老鼠学钢琴";
// The window's icon: the mouse of the target tiles.
constexpr const char* kWindowIcon = "res/GameScene/character/pic_mouse_0.png";

// Gives the window its icon; false (with a log line) when the picture is missing.
bool setWindowIcon(SDL_Window* window) {
    engine::Image icon;
    const std::string path = engine::FileUtils::getInstance()->getResourceRoot() + "/" + kWindowIcon;
    if (!window || !icon.initWithImageFile(path)) {
        engine::log("viduv: no window icon (%s)", kWindowIcon);
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(icon.getPixels().data()), icon.getWidth(), icon.getHeight(), 32,
        icon.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

// The computer keyboard plays through the same connector commands as a MIDI
// keyboard, unless turned off (--no-keyboard-piano, keyboard_piano = off).
void setUpKeyboardPiano(InputRouter& input, bool on) {
    input.setKeyboardPiano(on);
    engine::log(engine::LogLevel::Info, "viduv: the computer keyboard %s",
                on ? "plays the piano (Z..M, Q..U; Tab mode, Space select)" : "does not play the piano");
}

// The window, its renderer and its input; torn down renderer first.
struct Window {
    engine::SDLGLView* view = nullptr;  // retained
    std::unique_ptr<engine::GLRenderer> renderer;
    std::unique_ptr<InputRouter> input;

    ~Window() {
        engine::Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
        input.reset();
        if (view) view->release();
    }
};

// The half of a window that is SDL and GL only: the window, its context and
// the renderer's GL objects. Made on the main thread while the launch builds
// the scenes on another; it touches no engine object.
struct SurfaceAndRenderer {
    std::unique_ptr<engine::SDLGLView::Surface> window;
    std::unique_ptr<engine::GLRenderer> renderer;  // goes before its context
};

// The surface, or nothing with the reason in `why`.
std::optional<SurfaceAndRenderer> openSurface(const LaunchOptions& options, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("SDL video does not start: ") + SDL_GetError();
        return std::nullopt;
    }
    engine::SDLGLView::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    // A screenshot run shows nothing and keeps its size.
    windowOptions.hidden = !options.screenshot.empty();
    windowOptions.resizable = options.screenshot.empty();
    SurfaceAndRenderer surface;
    surface.window = engine::SDLGLView::Surface::open(kWindowTitle, windowOptions);
    if (!surface.window) {
        why = "no GL window can be made";
        return std::nullopt;
    }
    surface.renderer = engine::GLRenderer::create(&engine::SDLGLView::getProcAddress, surface.window->getContextKind());
    if (!surface.renderer) {
        why = "the GL renderer does not start";
        return std::nullopt;
    }
    return surface;
}

// The window's view over the surface, showing the scenes the launch laid out
// on `launchView`, and the window's input.
std::unique_ptr<Window> attachWindow(SurfaceAndRenderer surface, const engine::GLView& launchView) {
    auto window = std::make_unique<Window>();
    window->renderer = std::move(surface.renderer);
    window->view = engine::SDLGLView::create(kWindowTitle, std::move(surface.window));
    window->view->retain();
    setWindowIcon(window->view->getWindow());
    window->view->takeScreenModelFrom(launchView);
    const engine::Size frame = window->view->getFrameSize();
    window->renderer->setFramebufferSize(static_cast<int>(frame.width), static_cast<int>(frame.height));
    window->input = std::make_unique<InputRouter>(window->view, window->view->getPixelRatioX(),
                                                  window->view->getPixelRatioY());
    routeFileDrops(*window->input);
    return window;
}

// Makes `locale` the calling thread's own while it lives (the process's
// locale may change meanwhile without this thread seeing it), then frees it.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t locale) : locale_(locale), previous_(locale ? uselocale(locale) : nullptr) {}
    ~ThreadLocale() {
        if (!locale_) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t locale_;
    locale_t previous_;
};

// Launches the application on a thread of its own while `beside` runs on
// this one; returns what the launch returned. Until both are done the engine's
// objects are the launch's alone: `beside` may use SDL and GL, and the log,
// and nothing else of the engine. Without a thread to be had, `beside` runs
// first and then the launch.
bool launchBeside(engine::Application& app, const std::function<void()>& beside) {
    // SDL switches the process's locale for a moment while it opens its
    // window (for the input method); the launch reads numbers from files and
    // keeps the locale of the moment it began.
    locale_t launchLocale = duplocale(LC_GLOBAL_LOCALE);
    std::future<bool> launched;
    try {
        launched = std::async(std::launch::async, [&app, launchLocale] {
            ThreadLocale locale(launchLocale);
            return app.applicationDidFinishLaunching();
        });
    } catch (const std::system_error& error) {
        if (launchLocale) freelocale(launchLocale);
        engine::log("viduv: the launch waits for the window: no thread for it (%s)", error.what());
        beside();
        return app.applicationDidFinishLaunching();
    }
    beside();
    return launched.get();
}

void installSound() {
    engine::SDLAudioBackend::Config config;
    // The samples decode beside the frames; one played before it is ready
    // sounds as soon as it is.
    config.preloadInBackground = true;
    if (std::unique_ptr<engine::SDLAudioBackend> sound = engine::SDLAudioBackend::open(config)) {
        engine::log(engine::LogLevel::Info, "viduv: sound through SDL audio driver %s, %d Hz, %d-frame buffer",
                    sound->getDriverName().c_str(), sound->getFrequency(), sound->getBufferFrames());
        engine::AudioEngine::getInstance()->setBackend(std::move(sound));
    } else {
        engine::log(engine::LogLevel::Warning, "viduv: no sound at all; effects are only recorded");
        engine::AudioEngine::getInstance()->setBackend(nullptr);
    }
}

// What a window event asks of the frame loop.
void handleWindowEvent(const SDL_WindowEvent& event, Window& window, engine::Application& app) {
    engine::Director* director = engine::Director::getInstance();
    engine::SDLGLView* view = window.view;
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (view->syncFrameSize()) {
                const engine::Size size = view->getFrameSize();
                window.renderer->setFramebufferSize(static_cast<int>(size.width), static_cast<int>(size.height));
            }
            window.input->setPixelRatio(view->getPixelRatioX(), view->getPixelRatioY());
            director->setNeedsRedraw();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            app.applicationDidEnterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (!director->isAnimating()) app.applicationWillEnterForeground();
            director->setNeedsRedraw();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            director->setNeedsRedraw();
            break;
        default:
            break;
    }
}

// Wakes the windowed loop from its wait on events when work is posted to
// the main thread from another thread (a MIDI note, a finished download).
class MainThreadWake {
public:
    MainThreadWake() : type_(SDL_RegisterEvents(1)) {
        if (type_ == static_cast<Uint32>(-1)) return;
        const Uint32 type = type_;
        engine::MainThreadQueue::getInstance()->setWakeHook([type] {
            SDL_Event event{};
            event.type = type;
            SDL_PushEvent(&event);
        });
    }
    ~MainThreadWake() {
        if (type_ != static_cast<Uint32>(-1)) engine::MainThreadQueue::getInstance()->setWakeHook(nullptr);
    }
    MainThreadWake(const MainThreadWake&) = delete;
    MainThreadWake& operator=(const MainThreadWake&) = delete;
    bool is(const SDL_Event& event) const { return type_ != static_cast<Uint32>(-1) && event.type == type_; }

private:
    Uint32 type_;
};

// Runs windowed frames; returns the exit code.
//
// A fixed-step run (a screenshot) draws every frame as fast as it can. A
// real-time run draws only frames that can differ from the last one: between
// frames it waits on its events until the next frame is due (one animation
// interval after the last while something moves, the next timer while only
// timers wait, no deadline while nothing can change), and handles each input
// event, and each piece of work posted from another thread, as it arrives.
int runWindowed(const LaunchOptions& options, Window& window, engine::Application& app,
                const std::function<void()>& afterFirstFrame) {
    engine::Director* director = engine::Director::getInstance();
    engine::SDLGLView* view = window.view;
    const bool screenshot = !options.screenshot.empty();
    // -1: no limit.
    const long limit = options.frames ? *options.frames : (screenshot ? kDefaultScreenshotFrames : -1);
    const bool fixedStep = screenshot;
    // A run with a frame count (or a screenshot) runs every frame; otherwise
    // frames come on demand.
    const bool onDemand = !fixedStep && limit < 0;
    // Frames are paced by the wait on events, not by the display: a swap that
    // blocked for the display would hold back the input that arrives meanwhile.
    view->setSwapInterval(0);
    director->setDrawOnlyWhenChanged(onDemand);
    MainThreadWake wake;

    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    // The first frame is due at once.
    Uint64 last = SDL_GetPerformanceCounter() -
                  static_cast<Uint64>(std::max(director->getAnimationInterval(), 0.0) / tick);
    long frame = 0, drawn = 0;
    bool shotTaken = false;
    bool failed = false;
    RequestedGame game{options};

    // One frame of `dt` seconds, presented when it drew.
    auto runFrame = [&](double dt) {
        director->mainLoop(dt);
        if (view->isEnded()) return;
        ++frame;
        game.afterFrame();
        if (screenshot && frame == limit) {
            if (!writeScreenshot(*window.renderer, options.screenshot)) failed = true;
            shotTaken = true;
        }
        if (director->didDrawLastFrame()) {
            view->swapBuffers();
            ++drawn;
            if (drawn == 1) {
                engine::log("viduv: first frame shown at %.3f ms of the monotonic clock",
                            std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
                afterFirstFrame();
            }
        }
    };
    // The real time since the last frame; a stall of a moving scene counts as
    // kMaxStep at most, while a scene that slept (timers only) gets it all.
    auto stepSinceLast = [&](bool moving) {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = static_cast<double>(now - last) * tick;
        last = now;
        return moving ? std::min(elapsed, kMaxStep) : elapsed;
    };
    auto handle = [&](const SDL_Event& event) {
        if (wake.is(event)) {
            engine::MainThreadQueue::getInstance()->runPending();
            return;
        }
        if (window.input->handle(event)) return;
        if (event.type == SDL_QUIT) director->end();
        else if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event.window, window, app);
    };

    while (!view->isEnded() && !failed && (limit < 0 || frame < limit)) {
        if (!onDemand) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) handle(event);
            if (!director->isAnimating() && !view->isEnded()) {
                SDL_WaitEventTimeout(nullptr, 100);  // in the background: no frames
                continue;
            }
            const Uint64 start = SDL_GetPerformanceCounter();
            runFrame(fixedStep ? kFixedStep : stepSinceLast(true));
            if (!fixedStep) {
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) * tick;
                const double wait = director->getAnimationInterval() - spent;
                if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
            }
            continue;
        }

        // Wait for the frame's deadline, handling events as they come.
        const double interval = director->getAnimationInterval() > 0.0 ? director->getAnimationInterval() : kFixedStep;
        bool moving = true;
        for (;;) {
            // Negative: nothing can change until an event; else the time until
            // a change, but frames stay an interval apart.
            const double untilChange = director->getTimeUntilNextFrame();
            moving = untilChange == 0.0;
            const double sinceLast = static_cast<double>(SDL_GetPerformanceCounter() - last) * tick;
            const double wait = untilChange < 0.0 ? -1.0 : std::max(untilChange, interval - sinceLast);
            if (wait >= 0.0 && wait <= 0.0005) break;
            SDL_Event event;
            const int timeoutMs = wait < 0.0 ? -1 : std::max(1, static_cast<int>(std::ceil(wait * 1000.0)));
            const int got = SDL_WaitEventTimeout(&event, timeoutMs);
            if (!got) {
                if (wait >= 0.0) break;  // the deadline
                continue;
            }
            // An event after the frame was due: that frame (the time slept,
            // for the timers) comes first, so what the event starts begins now.
            if (static_cast<double>(SDL_GetPerformanceCounter() - last) * tick >= interval &&
                director->isAnimating()) {
                runFrame(stepSinceLast(moving));
                if (view->isEnded() || failed) break;
            }
            handle(event);
            while (SDL_PollEvent(&event)) handle(event);
            if (view->isEnded()) break;
        }
        if (view->isEnded() || failed) break;
        runFrame(stepSinceLast(moving));
    }
    engine::log("viduv: %ld frames drawn", drawn);
    if (frame != drawn) engine::log("viduv: %ld frames run", frame);
    if (failed) return kExitFailure;
    if (screenshot && !shotTaken) {
        engine::log(engine::LogLevel::Error, "viduv: the program ended after %ld frames, before the screenshot", frame);
        return kExitFailure;
    }
    return kExitOk;
}

// Sleeps out the rest of each frame of a paced run: frames are due one
// animation interval apart. A run that fell more than a frame behind (a
// stall) counts again from now rather than racing to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    void waitForNextFrame(double interval) {
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        due_ += step;
        const Clock::time_point now = Clock::now();
        if (due_ > now) std::this_thread::sleep_until(due_);
        else if (now - due_ > step) due_ = now;
    }

private:
    Clock::time_point due_ = Clock::now();
};

int runHeadless(const LaunchOptions& options) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    const long limit = headlessFrameLimit(options).value_or(-1);
    const bool paced = pacesHeadlessFrames(options);
    FramePacer pacer;
    long frame = 0;
    RequestedGame game{options};
    while (!view->isEnded() && (limit < 0 || frame < limit)) {
        director->mainLoop(kFixedStep);
        ++frame;
        // A game played to its end is the end of a run without a frame count.
        const bool over = game.afterFrame();
        // A game that cannot start (or shows the unplayable-song tip, which
        // no player is there to close) fails the run, frame count or not.
        const std::string unplayable = game.started() ? GameLauncher::whyUnplayable() : std::string();
        if (game.failed() || !unplayable.empty()) {
            // The one way to fail besides the launcher's: no home scene to start it from.
            std::fprintf(stderr, "viduv: song %d cannot be played: %s\n", options.song.value_or(-1),
                         unplayable.empty() ? "the home scene is not on screen" : unplayable.c_str());
            engine::log("viduv: %ld headless frames", frame);
            return kExitFailure;
        }
        if (over && !options.frames) break;
        if (paced) {
            const double interval = director->getAnimationInterval();
            pacer.waitForNextFrame(interval > 0.0 ? interval : kFixedStep);
        }
    }
    engine::log("viduv: %ld headless frames", frame);
    return kExitOk;
}

}  // namespace

std::optional<long> headlessFrameLimit(const LaunchOptions& options) {
    if (options.frames) return options.frames;
    // A screenshot asked for and no display to take it from: run its frames
    // and stop, rather than running the game without end.
    if (!options.screenshot.empty()) return kDefaultScreenshotFrames;
    return defaultHeadlessFrames(options.showcase);
}

bool pacesHeadlessFrames(const LaunchOptions& options) {
    // Tests run whole autoplayed classic games headless, as fast as the
    // machine goes; such a game ends the run when its song is played. An
    // autoplayed speed game never ends by itself: without a frame count it is
    // a demo, in real time.
    const bool endsByItself = options.autoplay && wantsGame(options) && options.mode == GameMode::Classic;
    return !headlessFrameLimit(options) && !endsByItself;
}

void routeFileDrops(InputRouter& input) {
    input.setFileDropHandler([](const std::string& path) { handleDroppedFile(path); });
}

std::string missingDisplayReason() {
    if (envSet("DISPLAY") || envSet("WAYLAND_DISPLAY")) return "";
    return "DISPLAY and WAYLAND_DISPLAY are not set";
}

int runDesktop(const LaunchOptions& options) {
    setLaunchOptions(options);
    if (options.listMidi) return printMidiPorts(options, stdout);

    const std::string assets = findAssetsDirectory();
    if (assets.empty()) {
        engine::log(engine::LogLevel::Error, "viduv: no application package found (looked in %s); set VIDUV_ASSETS",
                    describeAssetSearch().c_str());
        return kExitFailure;
    }
    engine::FileUtils::getInstance()->setResourceRoot(assets);
    engine::log(engine::LogLevel::Info, "viduv: resources from %s, writable directory %s, cache %s", assets.c_str(),
                engine::FileUtils::getInstance()->getWritablePath().c_str(),
                engine::FileUtils::getInstance()->getCachePath().c_str());

    std::string refused;
    if (!configureGame(options, refused)) {
        std::fputs(usageErrorLine(refused).c_str(), stderr);
        return kExitUsage;
    }
    const bool keyboardPiano = configurePianos(options);
    std::unique_ptr<engine::Application> app = createApplication(options.showcase);
    if (!app) {
        engine::log(engine::LogLevel::Error, "viduv: no application to run");
        return kExitFailure;
    }
    app->initGLContextAttrs();

    engine::Director* director = engine::Director::getInstance();
    engine::NullRenderer nullRenderer;
    // The sound device opens once the first frame is shown (below), or for
    // no window not at all: the recording backend touches no device. No sound
    // can be asked for before: input is handled after that frame.
    engine::AudioEngine::getInstance()->setBackend(nullptr);
    // The view the application launches on, the window's size. A window is
    // opened meanwhile, and its view takes this one's screen model over.
    director->setOpenGLView(engine::GLView::createWithFrameSize(
        "viduv", engine::Size(static_cast<float>(options.width), static_cast<float>(options.height))));
    director->setRenderer(&nullRenderer);
    engine::GLView* launchView = director->getOpenGLView();
    std::string noDisplay = options.headless ? std::string() : missingDisplayReason();

    std::unique_ptr<Window> window;
    // What the program runs on, once that is known.
    auto announce = [&] {
        if (!options.headless && !window)
            engine::log(engine::LogLevel::Warning, "viduv: no display (%s); running headless", noDisplay.c_str());
        if (options.song) {
            engine::log("viduv: song %d in %s mode%s%s", *options.song, modeName(options.mode),
                        options.autoplay ? " with autoplay" : "", wantsGame(options) ? "" : ": no game to play it");
        }
        const engine::Size frame = director->getOpenGLView()->getFrameSize();
        engine::log("viduv: %s on a %s, %.0f x %.0f pixels", applicationName(options.showcase),
                    window ? (window->view->getContextKind() == engine::GLRenderer::ContextKind::GLES2
                                  ? "GL ES 2 window"
                                  : "GL 2.1 window")
                           : "headless view",
                    frame.width, frame.height);
    };
    bool launched = false;
    if (!options.headless && noDisplay.empty()) {
        // Scenes are laid out once, for the launch's visible area: a resized
        // window shows that area whole, between black bars.
        launchView->setKeepVisibleAreaOnResize(true);
        installPageOpener();
        // The MIDI keyboard is looked for once the first frame is shown, and
        // the requests the launch makes go out then: loading libcurl beside
        // the GL driver would hold both up.
        holdPianoBridge(true);
        engine::HttpClient::getInstance()->setHeld(true);
        std::optional<SurfaceAndRenderer> surface;
        launched = launchBeside(*app, [&] { surface = openSurface(options, noDisplay); });
        if (surface) {
            window = attachWindow(std::move(*surface), *launchView);
            setUpKeyboardPiano(*window->input, keyboardPiano);
            director->setOpenGLView(window->view);
            director->setRenderer(window->renderer.get());
        } else {
            holdPianoBridge(false);
            engine::HttpClient::getInstance()->setHeld(false);
        }
        announce();
    } else {
        announce();
        launched = app->applicationDidFinishLaunching();
    }

    int code = kExitOk;
    if (!launched) {
        engine::log(engine::LogLevel::Error, "viduv: the application did not launch");
        code = kExitFailure;
    } else {
        // After the launch, which set the search paths the samples are found
        // through, and before the first touch can play one. A window shows
        // its first frame first: opening the device and decoding the samples
        // take longer than drawing it.
        if (window) {
            code = runWindowed(options, *window, *app, [&options] {
                engine::HttpClient::getInstance()->setHeld(false);
                installSound();
                preloadGameSounds(options);
                holdPianoBridge(false);
            });
        } else {
            preloadGameSounds(options);
            code = runHeadless(options);
            if (!options.screenshot.empty()) {
                engine::log(engine::LogLevel::Error, "viduv: no screenshot written to %s: there is no display to draw on",
                            options.screenshot.c_str());
                code = kExitFailure;
            }
        }
    }

    // Scenes go while their textures' context still exists, then the
    // renderer, the window and the sound device.
    director->end();
    director->mainLoop(0.0);
    director->setRenderer(nullptr);
    window.reset();
    director->setOpenGLView(nullptr);
    engine::AudioEngine::getInstance()->setBackend(nullptr);
    app.reset();
    SDL_Quit();
    return code;
}

}  // namespace desktop
