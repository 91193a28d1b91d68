// Desktop runtime timings under a real GL context (Mesa under Xvfb in CI):
//   - frame time and draw calls per frame of the showcase and of a
//     speed-mode game played by the autoplayer (target: under 40 calls);
//   - time from a touch injected through the GL view to the audio backend's
//     play call (and to the mixer having the effect on a channel): on a bare
//     listener that plays one effect, and through the game's own path (a
//     touch on the lowest row's target of a running classic game, with the
//     piano samples preloaded as the program preloads them at start-up, and,
//     for comparison, the first touch of each note without the preload).
// A plain program: build/bench/desktop_frame_bench [--frames N] [--size WxH].
// Without DISPLAY it starts its own Xvfb.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "desktop/AssetLocator.h"
#include "desktop/LaunchOptions.h"
#include "tools/showcase/ShowcaseApp.h"
#include "desktop/SystemLink.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/desktop/SDLAudioBackend.h"
#include "engine/platform/desktop/SDLGLView.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/scene/Scene.h"
#include "game/GameAutoplayer.h"
#include "game/GameLauncher.h"
#include "game/GameScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Summary {
    double mean = 0, p50 = 0, p95 = 0, max = 0;
};

Summary summarise(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    for (double x : v) s.mean += x;
    s.mean /= static_cast<double>(v.size());
    s.p50 = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.max = v.back();
    return s;
}

// Forwards to the SDL backend and notes when the play call arrives.
class TimingAudioBackend : public engine::AudioBackend {
public:
    explicit TimingAudioBackend(std::unique_ptr<engine::SDLAudioBackend> inner) : inner_(std::move(inner)) {}

    void preloadEffect(const std::string& n, const std::string& p) override { inner_->preloadEffect(n, p); }
    int playEffect(const std::string& n, const std::string& p, const engine::EffectParams& e) override {
        playCalled = Clock::now();
        ++plays;
        lastPlayed = n;
        const int id = inner_->playEffect(n, p, e);
        playQueued = Clock::now();
        return id;
    }
    void stopEffect(int id) override { inner_->stopEffect(id); }
    void unloadEffect(const std::string& n, const std::string& p) override { inner_->unloadEffect(n, p); }
    void setEffectsVolume(float v) override { inner_->setEffectsVolume(v); }
    void playBackgroundMusic(const std::string& n, const std::string& p, bool l) override {
        inner_->playBackgroundMusic(n, p, l);
    }
    void stopBackgroundMusic() override { inner_->stopBackgroundMusic(); }
    void pauseBackgroundMusic() override { inner_->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() override { inner_->resumeBackgroundMusic(); }

    engine::SDLAudioBackend& inner() { return *inner_; }
    Clock::time_point playCalled, playQueued;
    long plays = 0;
    std::string lastPlayed;

private:
    std::unique_ptr<engine::SDLAudioBackend> inner_;
};

struct Rig {
    engine::SDLGLView* view = nullptr;
    std::unique_ptr<engine::GLRenderer> renderer;
};

constexpr double kSpeedGameDrawCallTarget = 40;

void measureFrames(const char* name, Rig& rig, int frames, double drawCallTarget = 0) {
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < 30; ++i) {  // warm-up: uploads, text, first layout
        director->mainLoop(1.0 / 60.0);
        rig.view->swapBuffers();
    }
    std::vector<double> render, frame;
    double drawCalls = 0, submissions = 0;
    unsigned maxDrawCalls = 0;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        director->mainLoop(1.0 / 60.0);
        rig.renderer->functions().glFinish();
        const auto t1 = Clock::now();
        rig.view->swapBuffers();
        const auto t2 = Clock::now();
        render.push_back(ms(t1 - t0));
        frame.push_back(ms(t2 - t0));
        const auto& stats = rig.renderer->getLastFrameStats();
        drawCalls += stats.drawCalls;
        submissions += stats.submissions;
        maxDrawCalls = std::max(maxDrawCalls, stats.drawCalls);
    }
    const Summary r = summarise(render), f = summarise(frame);
    std::printf("%-28s render+finish ms: mean %.2f p50 %.2f p95 %.2f max %.2f | with swap: mean %.2f p95 %.2f\n",
                name, r.mean, r.p50, r.p95, r.max, f.mean, f.p95);
    std::printf("%-28s draw calls/frame: mean %.1f max %u (from %.1f node draws)", name, drawCalls / frames,
                maxDrawCalls, submissions / frames);
    if (drawCallTarget > 0) std::printf(" | target: under %.0f", drawCallTarget);
    std::printf("\n");
}

// The SDL backend behind a timing probe, installed in the audio engine; null
// (with a line printed) when no sound backend opens.
TimingAudioBackend* installTimingBackend() {
    auto sound = engine::SDLAudioBackend::open();
    if (!sound) {
        std::printf("touch-to-play: no sound backend\n");
        return nullptr;
    }
    auto timing = std::make_unique<TimingAudioBackend>(std::move(sound));
    TimingAudioBackend* probe = timing.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(timing));
    return probe;
}

void measureTouchToPlay(int touches) {
    engine::Director* director = engine::Director::getInstance();
    TimingAudioBackend* probe = installTimingBackend();
    if (!probe) return;
    const std::string driver = probe->inner().getDriverName();
    const int frequency = probe->inner().getFrequency(), buffer = probe->inner().getBufferFrames();
    engine::AudioEngine::getInstance()->preloadEffect("piano_60.mp3");

    engine::Scene* scene = engine::Scene::create();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) {
        engine::AudioEngine::getInstance()->playEffect("piano_60.mp3");
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    director->replaceScene(scene);
    director->mainLoop(1.0 / 60.0);

    std::vector<double> toCall, toQueued;
    for (int i = 0; i < touches; ++i) {
        const auto t0 = Clock::now();
        director->getOpenGLView()->handleTouchesBegin(0, 100.f, 100.f);
        toCall.push_back(ms(probe->playCalled - t0));
        toQueued.push_back(ms(probe->playQueued - t0));
        director->getOpenGLView()->handleTouchesEnd(0, 100.f, 100.f);
        if (i % 16 == 15) director->mainLoop(1.0 / 60.0);
    }
    const Summary c = summarise(toCall), q = summarise(toQueued);
    std::printf("touch-to-play (%d touches)   to backend play call ms: p50 %.4f p95 %.4f max %.4f\n", touches, c.p50,
                c.p95, c.max);
    std::printf("touch-to-play                to effect on a mixer channel ms: p50 %.4f p95 %.4f max %.4f\n", q.p50,
                q.p95, q.max);
    const double bufferMs = frequency ? 1000.0 * buffer / frequency : 0.0;
    std::printf("touch-to-play                device buffer %d frames at %d Hz (%s driver): heard within %.1f ms more\n",
                buffer, frequency, driver.c_str(), bufferMs);
    // The windowed loop handles an event when it arrives (no frame wait);
    // the mixer takes a new effect at its next buffer: half a buffer later on
    // average, a whole one at worst.
    // (desktop_startup_bench measures it through the program's own loop.)
    std::printf("touch-to-play                estimated to the mixer taking the sound ms: median %.2f worst %.2f\n",
                q.p50 + bufferMs / 2, q.max + bufferMs);
    engine::AudioEngine::getInstance()->setBackend(nullptr);
}

// The lowest row's target of a game, as a player sees it, or null.
ViduvSprite* lowestTarget(const GameScene* game) {
    const auto& bricks = game->getBricks();
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i)
        if (bricks[i]->getColor() == 5 || bricks[i]->getColor() == 6) return bricks[i];
    return nullptr;
}

struct TouchTimes {
    std::vector<double> toCall, toQueued;  // ms to the backend's play call, to the effect on a channel
};

// Touches on the lowest row's target of classic games of `song`, one a
// frame, each timed from the touch to the backend's play call and to the
// effect on a mixer channel (a sample not loaded yet decodes there). A new game
// starts whenever one ends; with `firstOfEachNote` only a note's first
// sounding counts, over one game.
TouchTimes gameTouchToPlay(TimingAudioBackend* probe, int song, int touches, bool firstOfEachNote) {
    engine::Director* director = engine::Director::getInstance();
    TouchTimes out;
    std::set<std::string> heard;
    GameScene* game = nullptr;
    // Enough frames for every touch and for the result layer of each game; a
    // bound in case a game stops taking touches.
    for (long frame = 0; frame < 20L * touches + 600 && static_cast<int>(out.toCall.size()) < touches; ++frame) {
        if (!game || game->getScoreLayer()) {
            if (game && firstOfEachNote) break;  // the song's notes have all sounded
            engine::Scene* scene = GameScene::createScene(GameScene::kModeClassic, song, false);
            if (!scene) break;
            director->replaceScene(scene);
            director->mainLoop(1.0 / 60.0);
            game = GameAutoplayer::runningGame();
            if (!game) break;
        }
        director->mainLoop(1.0 / 60.0);
        ViduvSprite* target = game->isTouchLocked() ? nullptr : lowestTarget(game);
        if (!target) continue;
        const engine::Vec2 world = game->getViduvLayer()->convertToWorldSpace(target->getPosition());
        const engine::Vec2 window = director->convertToUI(world);
        const long before = probe->plays;
        const auto t0 = Clock::now();
        director->getOpenGLView()->handleTouchesBegin(0, window.x, window.y);
        const bool played = probe->plays != before;
        const bool first = played && heard.insert(probe->lastPlayed).second;
        if (played && (!firstOfEachNote || first)) {
            out.toCall.push_back(ms(probe->playCalled - t0));
            out.toQueued.push_back(ms(probe->playQueued - t0));
        }
        director->getOpenGLView()->handleTouchesEnd(0, window.x, window.y);
    }
    return out;
}

void measureGameTouchToPlay(int touches) {
    engine::Director* director = engine::Director::getInstance();
    TimingAudioBackend* probe = installTimingBackend();
    if (!probe) return;
    constexpr int kSong = 1;

    // Without the start-up preload: each note decodes its sample at its first touch.
    const TouchTimes cold = gameTouchToPlay(probe, kSong, touches, true);
    engine::AudioEngine::getInstance()->setBackend(nullptr);
    probe = installTimingBackend();
    if (!probe) return;
    desktop::LaunchOptions options;
    options.song = kSong;
    desktop::preloadGameSounds(options);
    const TouchTimes warm = gameTouchToPlay(probe, kSong, touches, false);
    const Summary c = summarise(warm.toCall), q = summarise(warm.toQueued);
    const Summary coldQ = summarise(cold.toQueued);
    std::printf("touch-to-play, game (%zu touches on the targets of classic song %d, samples preloaded)\n",
                warm.toCall.size(), kSong);
    std::printf("touch-to-play, game          to backend play call ms: p50 %.4f p95 %.4f max %.4f\n", c.p50, c.p95,
                c.max);
    std::printf("touch-to-play, game          to effect on a mixer channel ms: p50 %.4f p95 %.4f max %.4f\n", q.p50,
                q.p95, q.max);
    const double bufferMs = probe->inner().getFrequency()
                                ? 1000.0 * probe->inner().getBufferFrames() / probe->inner().getFrequency()
                                : 0.0;
    std::printf("touch-to-play, game          estimated to the mixer taking the sound ms: median %.2f worst %.2f\n",
                q.p50 + bufferMs / 2, q.max + bufferMs);
    std::printf("touch-to-play, game          not preloaded, first touch of each of %zu notes, to a mixer channel ms: "
                "p50 %.4f max %.4f\n",
                cold.toQueued.size(), coldQ.p50, coldQ.max);
    director->replaceScene(engine::Scene::create());
    director->mainLoop(1.0 / 60.0);
    engine::AudioEngine::getInstance()->setBackend(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, width = 768, height = 1024;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    std::unique_ptr<desktop_test::VirtualDisplay> display;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        display = std::make_unique<desktop_test::VirtualDisplay>();
        if (!display->ok()) {
            std::fprintf(stderr, "desktop_frame_bench: %s\n", display->error().c_str());
            return 1;
        }
    }
    const std::string assets = desktop::findAssetsDirectory();
    if (assets.empty()) {
        std::fprintf(stderr, "desktop_frame_bench: no assets (set VIDUV_ASSETS)\n");
        return 1;
    }
    engine::FileUtils::getInstance()->setResourceRoot(assets);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "desktop_frame_bench: %s\n", SDL_GetError());
        return 1;
    }
    engine::SDLGLView::WindowOptions options;
    options.width = width;
    options.height = height;
    options.resizable = false;
    Rig rig;
    rig.view = engine::SDLGLView::create("bench", options);
    if (!rig.view) return 1;
    rig.view->retain();
    rig.view->setSwapInterval(0);
    rig.renderer = engine::GLRenderer::create(&engine::SDLGLView::getProcAddress, rig.view->getContextKind());
    if (!rig.renderer) return 1;
    rig.renderer->setFramebufferSize(width, height);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(rig.view);
    director->setRenderer(rig.renderer.get());
    std::printf("GL: %s on %s, %d x %d, %d frames\n",
                reinterpret_cast<const char*>(rig.renderer->functions().glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(rig.renderer->functions().glGetString(GL_RENDERER)), width, height,
                frames);

    {
        desktop::ShowcaseApp showcase;
        showcase.applicationDidFinishLaunching();
        measureFrames("showcase", rig, frames);
        director->reset();
    }
    {
        std::unique_ptr<engine::Application> app = desktop::createApplication(false);
        app->applicationDidFinishLaunching();
        director->mainLoop(1.0 / 60.0);
        desktop::LaunchOptions game;
        game.song = 1;
        game.mode = desktop::GameMode::Speed;
        game.autoplay = true;
        if (desktop::startRequestedGame(game))
            measureFrames("speed-mode game (autoplay)", rig, frames, kSpeedGameDrawCallTarget);
        GameLauncher::stopAutoplay();
        measureTouchToPlay(500);
        measureGameTouchToPlay(500);
        director->reset();
    }

    director->setRenderer(nullptr);
    rig.renderer.reset();
    director->setOpenGLView(nullptr);
    rig.view->release();
    SDL_Quit();
    return 0;
}
