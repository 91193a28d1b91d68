// One frame of the headless engine (Director::mainLoop with the null
// renderer) on a widget scene: 300 sprites (20 of them on a clipped board),
// 40 system-font labels and 50 running actions (moves, turns, fades, frame
// animations), and the same scene idle. Counts the heap allocations each
// frame makes with this program's global operator new. Targets: under 50 µs
// per frame; no allocation in an idle frame.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/action/Animate.h"
#include "engine/action/Animation.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Director.h"
#include "engine/platform/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "support/EngineFrames.h"

namespace {

using namespace engine;

constexpr int kSprites = 300;
constexpr int kBoardSprites = 20;
constexpr int kLabels = 40;
constexpr int kActions = 50;

// A 128 × 32 strip of four 32 × 32 pictures (opaque squares with a clear border).
Texture2D* stripTexture() {
    std::vector<unsigned char> rgba(128 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * 128 + x) * 4];
            const bool border = x % 32 < 2 || x % 32 > 29 || y < 2 || y > 29;
            p[0] = static_cast<unsigned char>(x * 2), p[1] = 120, p[2] = static_cast<unsigned char>(y * 8);
            p[3] = border ? 0 : 255;
        }
    }
    return Texture2D::createWithData(rgba.data(), rgba.size(), 128, 32);
}

Action* actionFor(int i, Animation* animation) {
    switch (i % 4) {
        case 0: return RepeatForever::create(RotateBy::create(2.0, 360.f));
        case 1:
            return RepeatForever::create(
                Sequence::create(MoveBy::create(0.5, Vec2(0, 20)), MoveBy::create(0.5, Vec2(0, -20))));
        case 2:
            return RepeatForever::create(
                Sequence::create(EaseIn::create(FadeTo::create(0.4, 60), 1.4), FadeTo::create(0.4, 255)));
        default: return RepeatForever::create(Animate::create(animation));
    }
}

void buildScene(bool withActions) {
    Director* director = Director::getInstance();
    director->reset();
    Scene* scene = Scene::create();
    Texture2D* texture = stripTexture();
    Vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i) frames.pushBack(SpriteFrame::createWithTexture(texture, Rect(32.f * i, 0, 32, 32)));
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);

    // The board: a clipped window of tiles, as the game has.
    Sprite* stencil = Sprite::createWithTexture(texture, Rect(0, 0, 32, 32));
    stencil->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    stencil->setScale(536.f / 32, 650.f / 32);
    ClippingNode* board = ClippingNode::create(stencil);
    board->setAlphaThreshold(0.f);
    board->setPosition(116, 127);
    scene->addChild(board, 60);
    Node* tiles = Node::create();
    board->addChild(tiles);

    int actions = 0;
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrame(frames.at(static_cast<size_t>(i % 4)));
        sprite->setPosition(static_cast<float>((i * 37) % 700), static_cast<float>((i * 53) % 1300));
        sprite->setScale(0.792f);
        if (i % 7 == 0) sprite->setFlippedX(true);
        (i < kBoardSprites ? tiles : static_cast<Node*>(scene))->addChild(sprite, i % 5);
        if (withActions && actions < kActions && i % 6 == 0) {
            sprite->runAction(actionFor(actions, animation));
            ++actions;
        }
    }
    const char* texts[] = {"经典模式", "极速模式", "最佳: 1:15", "小星星", "Twinkle, twinkle"};
    for (int i = 0; i < kLabels; ++i) {
        Label* label = Label::createWithSystemFont(texts[i % 5], "Arial", i % 2 ? 36.f : 18.f);
        label->setTextColor(Color4B(177, 76, 0, 255));
        label->setPosition(static_cast<float>(40 + (i % 8) * 90), static_cast<float>(60 + (i / 8) * 200));
        scene->addChild(label, 50);
    }
    director->runWithScene(scene);
    for (int i = 0; i < 120; ++i) director->mainLoop(1.0 / 60.0);  // warm up: labels rasterised, capacities settle
}

void runFrames(benchmark::State& state, bool withActions) {
    benchsupport::runEngineFrames(state, [withActions] { buildScene(withActions); });
}

void BM_WidgetScene_300Sprites_40Labels_50Actions(benchmark::State& state) { runFrames(state, true); }
void BM_WidgetScene_Idle(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(BM_WidgetScene_300Sprites_40Labels_50Actions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WidgetScene_Idle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
