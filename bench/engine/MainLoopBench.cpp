// One frame of the headless engine (Director::mainLoop with the null
// renderer) on a scene of 300 nodes, with 50 running actions and idle, and
// the heap allocations each frame makes (counted by the global operator new
// of this program, bench/support). Targets: under 50 µs per frame; none per idle frame.

#include <benchmark/benchmark.h>

#include "engine/action/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "support/EngineFrames.h"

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

void runFrames(benchmark::State& state, bool withActions) {
    benchsupport::runEngineFrames(state, [withActions] { buildScene(withActions); });
}

void BM_MainLoop_300Nodes_50Actions(benchmark::State& state) { runFrames(state, true); }
void BM_MainLoop_300Nodes_Idle(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(BM_MainLoop_300Nodes_50Actions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainLoop_300Nodes_Idle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
