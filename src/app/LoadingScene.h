#pragma once
// The Android splash: the launch picture, stretched to the window height,
// for half a second; then the 21 piano note samples (notes 50 to 70) are
// preloaded at once and the home scene replaces this one without a
// transition. Main thread only.

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class LoadingScene : public engine::Layer {
public:
    static constexpr int kFirstNote = 50;
    static constexpr int kLastNote = 70;
    static constexpr double kDelaySeconds = 0.5;

    // A new scene holding a new loading layer; null when it cannot be made.
    static engine::Scene* scene();
    // Autoreleased, or null when the layer cannot be initialised.
    static LoadingScene* create();
    bool init() override;

    // Preloads the piano note samples this scene preloads ("piano_50.mp3" to
    // "piano_70.mp3") through the audio engine; the search paths must hold
    // the Audio folder. For start-ups that skip this scene.
    static void preloadEffects();

    void addBasicElements();
    void loadEffects();
    void trans();

protected:
    LoadingScene() = default;

private:
    float width_ = 0.f;
    float height_ = 0.f;
};
