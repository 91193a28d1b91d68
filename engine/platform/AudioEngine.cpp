/*
 * Forwards sound requests to one owned backend after bringing the numbers into range and turning
 * file names into full paths. Names are resolved at the time of each call, and the backend gets
 * both name and path, so it has to cope with an empty path. The effects volume is the one setting
 * kept here, because it has to survive a change of backend.
 */
#include "engine/platform/AudioEngine.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/RecordingAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// NaN becomes `fallback`; anything else is clamped.
float clampOr(float value, float low, float high, float fallback) {
    // The NaN test is needed because std::clamp hands NaN back: its comparisons with both limits
    // are false.
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

std::string resolve(const std::string& name) { return FileUtils::getInstance()->fullPathForFilename(name); }

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine engine;
    return &engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadEffect(const std::string& name) { backend_->preloadEffect(name, resolve(name)); }

int AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
    EffectParams params;
    params.loop = loop;
    params.pitch = std::isnan(pitch) || pitch <= 0.0f ? 1.0f : pitch;
    params.pan = clampOr(pan, -1.0f, 1.0f, 0.0f);
    params.gain = clampOr(gain, 0.0f, 1.0f, 1.0f);
    return backend_->playEffect(name, resolve(name), params);
}

void AudioEngine::stopEffect(int effectId) { backend_->stopEffect(effectId); }

void AudioEngine::unloadEffect(const std::string& name) { backend_->unloadEffect(name, resolve(name)); }

void AudioEngine::setEffectsVolume(float volume) {
    // NaN falls back to the volume in force, so the setting stays as it was and is merely sent
    // again; 1.5 becomes 1.
    effectsVolume_ = clampOr(volume, 0.0f, 1.0f, effectsVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    backend_->playBackgroundMusic(name, resolve(name), loop);
}

void AudioEngine::stopBackgroundMusic() { backend_->stopBackgroundMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend_->pauseBackgroundMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeBackgroundMusic(); }

}  // namespace engine
