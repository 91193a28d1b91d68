/*
 * Shows a splash picture, then preloads the piano samples and moves on to the home scene. init
 * builds the picture and queues a delayed call to loadEffects, which drives the rest, so nothing
 * outside has to advance the scene.
 */
#include "app/LoadingScene.h"

#include <cstdio>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/Sequence.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "home/HelloWorld.h"

using namespace engine;

Scene* LoadingScene::scene() {
    LoadingScene* layer = LoadingScene::create();
    if (layer == nullptr) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

LoadingScene* LoadingScene::create() {
    auto* layer = new LoadingScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Drops the reference that `new` gave, since a failed layer never reaches the autorelease
    // pool.
    layer->release();
    return nullptr;
}

bool LoadingScene::init() {
    if (!Layer::init()) return false;
    addBasicElements();
    return true;
}

void LoadingScene::addBasicElements() {
    const Size window = Director::getInstance()->getWinSize();
    width_ = window.width;
    height_ = window.height;
    // A missing picture is tolerated: the delayed step below is still queued, so start-up
    // continues.
    if (Sprite* splash = Sprite::create("default_andriod.png")) {
        splash->setPosition(width_ / 2.f, height_ / 2.f);
        // Only the height is scaled; the width keeps its own size.
        splash->setScaleY(height_ / splash->getContentSize().height);
        addChild(splash);
    }
    // The delay lets the splash be drawn before the preload loop occupies the main thread.
    runAction(Sequence::create(DelayTime::create(kDelaySeconds), CallFunc::create([this] { loadEffects(); })));
}

void LoadingScene::preloadEffects() {
    AudioEngine* audio = AudioEngine::getInstance();
    // Both ends are included: 70 - 50 + 1 = 21 samples.
    for (int note = kFirstNote; note <= kLastNote; ++note) {
        char name[32];
        std::snprintf(name, sizeof name, "piano_%d.mp3", note);
        audio->preloadEffect(name);
    }
}

void LoadingScene::loadEffects() {
    preloadEffects();
    trans();
}

void LoadingScene::trans() {
    // If the home scene cannot be made, the splash stays as the running scene.
    if (Scene* home = HelloWorld::createScene()) Director::getInstance()->replaceScene(home);
}
