// Game scene benchmarks, headless with the real package and the null
// renderer. Targets: a scene built in under 20 ms, a frame of a full speed
// board in under 20 µs, a 30-minute speed game (60 frames a second of game
// time) in under 5 s with the node count and resident memory bounded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scene.h"
#include "game/GameAutoplayer.h"
#include "game/GameScene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// An audio backend that forgets what it plays: a long game must not grow a list.
class SilentAudio : public engine::RecordingAudioBackend {
public:
    int playEffect(const std::string&, const std::string&, const engine::EffectParams&) override { return 1; }
};

engine::NullRenderer renderer;

void setUpEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* assets = std::getenv("VIDUV_ASSETS");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(assets ? assets : VIDUV_ASSETS_DIR);
    files->setSearchPaths({"res/GameScene/character", "res/GameScene/result", "res/GameScene/ui", "res/MainScene",
                           "res/MainScene/help", "Audio", "fonts", "Midi"});
    engine::GLView* view = engine::GLView::createWithFrameSize("bench", engine::Size(768, 1024));
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::NO_BORDER);
    engine::Director::getInstance()->setOpenGLView(view);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<SilentAudio>());
    // The game logs every tile and, in speed mode, every frame: keep the
    // terminal out of the measurement.
    engine::setLogSink([](const std::string&) {});
    engine::Random::setTestSeed(1234);
}

void resetDirector() {
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance()->drain();
}

std::size_t countNodes(const engine::Node* node) {
    std::size_t n = 1;
    for (const engine::Node* child : node->getChildren()) n += countNodes(child);
    return n;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

GameScene* runGame(int mode, int song) {
    engine::Scene* scene = GameScene::createScene(mode, song, false);
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->mainLoop(0.0);
    return GameAutoplayer::runningGame();
}

// Load the song, build the screen, the strip and the five rows.
void BM_BuildGameScene(benchmark::State& state) {
    setUpEngine();
    resetDirector();
    const int song = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Scene* scene = GameScene::createScene(GameScene::kModeClassic, song, false);
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance()->drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildGameScene)->Arg(0)->Arg(29)->Unit(benchmark::kMillisecond);

// One frame (scheduler, actions, the game's update, null render, pool drain)
// of a speed game with a full board, the autoplayer keeping it going.
void BM_SpeedGameFrame(benchmark::State& state) {
    setUpEngine();
    resetDirector();
    engine::Director::getInstance()->setRenderer(&renderer);
    runGame(GameScene::kModeSpeed, 0);
    GameAutoplayer player;
    player.start();
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < 600; ++i) director->mainLoop(kFrame);  // 10 s in: rows retiring and fading
    for (auto _ : state) director->mainLoop(kFrame);
    GameScene* game = GameAutoplayer::runningGame();
    state.counters["over"] = game && game->getGameState() == GameScene::kOver ? 1 : 0;
    state.counters["nodes"] = static_cast<double>(countNodes(director->getRunningScene()));
    player.stop();
    director->setRenderer(nullptr);
    resetDirector();
}
BENCHMARK(BM_SpeedGameFrame)->Unit(benchmark::kMicrosecond);

// The game's own per-frame update on a full speed board (the bottom-line test).
void BM_SpeedUpdateOnly(benchmark::State& state) {
    setUpEngine();
    resetDirector();
    GameScene* game = runGame(GameScene::kModeSpeed, 0);
    GameAutoplayer player;
    player.step(kFrame);  // the start tile: the scroll begins
    for (auto _ : state) game->update(static_cast<float>(kFrame));
    resetDirector();
}
BENCHMARK(BM_SpeedUpdateOnly)->Unit(benchmark::kMicrosecond);

// Thirty minutes of a speed game played perfectly, as fast as the machine runs it.
void BM_ThirtyMinuteSpeedGame(benchmark::State& state) {
    setUpEngine();
    for (auto _ : state) {
        state.PauseTiming();
        resetDirector();
        engine::Director* director = engine::Director::getInstance();
        director->setRenderer(&renderer);
        runGame(GameScene::kModeSpeed, 28);
        GameAutoplayer player;
        player.start();
        std::size_t maxNodes = 0;
        double rssAfterMinute = 0.0, rssMax = 0.0;
        state.ResumeTiming();
        const int total = 30 * 60 * 60;
        for (int frame = 1; frame <= total; ++frame) {
            director->mainLoop(kFrame);
            if (frame % 600 == 0) {
                maxNodes = std::max(maxNodes, countNodes(director->getRunningScene()));
                const double rss = residentMegabytes();
                if (frame == 3600) rssAfterMinute = rss;
                rssMax = std::max(rssMax, rss);
            }
        }
        state.PauseTiming();
        GameScene* game = GameAutoplayer::runningGame();
        state.counters["notes"] = player.getNotesPlayed();
        state.counters["lost"] = game && game->getGameState() == GameScene::kOver ? 1 : 0;
        state.counters["nodes_max"] = static_cast<double>(maxNodes);
        state.counters["nodes_end"] = static_cast<double>(countNodes(director->getRunningScene()));
        state.counters["rss_mb_1min"] = rssAfterMinute;
        state.counters["rss_mb_max"] = rssMax;
        player.stop();
        director->setRenderer(nullptr);
        resetDirector();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThirtyMinuteSpeedGame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
