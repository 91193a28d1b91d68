// One frame of the headless engine (Director::mainLoop with the null
// renderer) on a scene of 300 nodes, with 50 running actions and idle, and
// the heap allocations each frame makes (counted by the global operator new
// of this program). Targets: under 50 µs per frame; none per idle frame.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "engine/action/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

namespace {

using namespace engine;

constexpr int kNodes = 300;
constexpr int kActions = 50;

class Ticker : public Node {
public:
    void update(float dt) override { elapsed += dt; }
    double elapsed = 0.0;
};

// 300 nodes: 20 rows (plain nodes) of 14 coloured tiles; a few tick every frame.
void buildScene(bool withActions) {
    Director* director = Director::getInstance();
    director->reset();
    Scene* scene = Scene::create();
    int made = 0;
    int actions = 0;
    while (made < kNodes) {
        Node* row = Node::create();
        row->setPosition(0, static_cast<float>(made));
        scene->addChild(row, made % 7);
        ++made;
        for (int i = 0; i < 14 && made < kNodes; ++i, ++made) {
            LayerColor* tile = LayerColor::create(Color4B(200, 100, 50, 255), 40, 40);
            tile->setPosition(static_cast<float>(i * 50), 0);
            tile->setAnchorPoint(Vec2(0.5f, 0.5f));
            row->addChild(tile, i % 3);
            if (withActions && actions < kActions) {
                switch (actions % 3) {
                    case 0:
                        tile->runAction(RepeatForever::create(RotateBy::create(2.0, 360.f)));
                        break;
                    case 1:
                        tile->runAction(RepeatForever::create(Sequence::create(
                            MoveBy::create(0.5, Vec2(0, 20)), MoveBy::create(0.5, Vec2(0, -20)))));
                        break;
                    default:
                        tile->runAction(RepeatForever::create(Sequence::create(
                            EaseIn::create(FadeTo::create(0.4, 60), 1.4), FadeTo::create(0.4, 255),
                            CallFuncN::create([](Node* n) { n->setLocalZOrder(n->getLocalZOrder()); }))));
                        break;
                }
                ++actions;
            }
        }
        if (made % 5 == 0) {
            auto* ticker = new Ticker();
            ticker->autorelease();
            row->addChild(ticker);
            ticker->scheduleUpdate();
            ++made;
        }
    }
    director->runWithScene(scene);
    for (int i = 0; i < 120; ++i) director->mainLoop(1.0 / 60.0);  // warm up: capacities settle
}

struct Headless {
    Headless() {
        Director* director = Director::getInstance();
        view = GLView::createWithFrameSize("bench", Size(1080, 1920));
        view->setDesignResolutionSize(1024.f, 1365.333f, ResolutionPolicy::NO_BORDER);
        director->setOpenGLView(view);
        director->setRenderer(&renderer);
    }
    GLView* view;
    NullRenderer renderer;
};

Headless& headless() {
    static Headless h;
    return h;
}

void runFrames(benchmark::State& state, bool withActions) {
    headless();
    const unsigned long beforeBuild = benchsupport::allocationCount();
    buildScene(withActions);
    // Building does allocate: this shows the counter counts.
    state.counters["allocs_to_build"] = static_cast<double>(benchsupport::allocationCount() - beforeBuild);
    Director* director = Director::getInstance();
    const unsigned long before = benchsupport::allocationCount();
    std::size_t frames = 0;
    for (auto _ : state) {
        director->mainLoop(1.0 / 60.0);
        ++frames;
    }
    const unsigned long allocations = benchsupport::allocationCount() - before;
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["draw_calls"] = headless().renderer.getDrawCallCount();
    state.counters["running_actions"] =
        static_cast<double>(director->getActionManager()->getNumberOfRunningActions());
    director->reset();
}

void BM_MainLoop_300Nodes_50Actions(benchmark::State& state) { runFrames(state, true); }
void BM_MainLoop_300Nodes_Idle(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(BM_MainLoop_300Nodes_50Actions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainLoop_300Nodes_Idle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
