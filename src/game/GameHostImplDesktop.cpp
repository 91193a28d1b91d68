// The desktop's game host: volume steps move the mixer's effects volume by a
// tenth; there is nothing to vibrate, so a vibration is only logged.

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "game/GameHost.h"

namespace {

constexpr float kVolumeStep = 0.1f;

class GameHostImplDesktop : public GameHost {
public:
    void vibrate(int milliseconds) override { engine::log("GameHost: vibrate %d ms", milliseconds); }

    void changeVolume(bool up) override {
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        const float volume = audio->getEffectsVolume() + (up ? kVolumeStep : -kVolumeStep);
        audio->setEffectsVolume(std::clamp(volume, 0.0f, 1.0f));
    }
};

}  // namespace

GameHost* createGameHost() { return new GameHostImplDesktop(); }
