#pragma once
// What the desktop tests look for on screen: a layer of the running scene.

#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"

namespace desktop_test {

// The layer of type T in the running scene, or null.
template <typename T>
T* onScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

}  // namespace desktop_test
