#pragma once
// What AudioEngine needs of a sound system; one class per backend:
// RecordingAudioBackend (headless runs and tests) and the SDL2_mixer backend
// of the desktop runtime. AudioEngine has already checked the arguments:
// volumes and gains are in [0, 1], pans in [-1, 1], pitches above 0.
// Main thread only.

#include <string>

namespace engine {

// How one effect sounds: pitch 1 is unchanged, pan -1 is left and 1 right,
// gain scales this effect on top of the effects volume.
struct EffectParams {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // `name` is the file name as the caller gave it; `path` is its full path
    // through FileUtils, empty when no such file was found.
    virtual void preloadEffect(const std::string& name, const std::string& path) = 0;
    // Returns an id (>= 1) for stopEffect(), or 0 when the effect cannot play.
    virtual int playEffect(const std::string& name, const std::string& path, const EffectParams& params) = 0;
    virtual void stopEffect(int effectId) = 0;
    virtual void unloadEffect(const std::string& name, const std::string& path) = 0;
    // The volume of every effect, in [0, 1].
    virtual void setEffectsVolume(float volume) = 0;

    virtual void playBackgroundMusic(const std::string& name, const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    // Pausing with no music playing, or resuming with none paused, does nothing.
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
};

}  // namespace engine
