// The desktop's game host: volume steps move the effects volume, a vibration
// is a log line.

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "game/GameHost.h"

namespace {

TEST(GameHostDesktopTest, VolumeStepsAreTenthsOfTheEffectsVolumeWithinZeroAndOne) {
    // Drops a host that an earlier test may have set, so that getInstance() gives the desktop's
    // own.
    GameHost::setInstance(nullptr);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->setBackend(std::make_unique<engine::RecordingAudioBackend>());
    audio->setEffectsVolume(0.5f);
    GameHost* host = GameHost::getInstance();
    host->changeVolume(false);
    // EXPECT_NEAR, because 0.1 has no exact float form and each step can add a rounding error.
    EXPECT_NEAR(audio->getEffectsVolume(), 0.4f, 1e-6);
    host->changeVolume(true);
    host->changeVolume(true);
    EXPECT_NEAR(audio->getEffectsVolume(), 0.6f, 1e-6);
    auto* backend = static_cast<engine::RecordingAudioBackend*>(audio->getBackend());
    EXPECT_NEAR(backend->effectsVolume(), 0.6f, 1e-6);
    // Twenty steps of 0.1 are more than the whole range: without the limits, 0.6 would rise to 2.6
    // here and 1.0 would fall to -1.0 below.
    for (int i = 0; i < 20; ++i) host->changeVolume(true);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    for (int i = 0; i < 20; ++i) host->changeVolume(false);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);

    engine::LogCapture logs;
    host->vibrate(200);
    EXPECT_TRUE(logs.contains("GameHost: vibrate 200 ms"));
}

}  // namespace
