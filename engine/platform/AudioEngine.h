#pragma once
// The engine's sound effects and background music. File names are resolved
// through FileUtils's search paths; the sound itself is made by the installed
// AudioBackend (a RecordingAudioBackend until another one is set). Arguments
// out of range are brought into range: volume and gain to [0, 1], pan to
// [-1, 1]; a pitch that is not above 0 (or NaN) plays at 1; a NaN volume is
// ignored. Main thread only.

#include "engine/platform/AudioBackend.h"

#include <memory>
#include <string>

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();

    // Installs a backend (null: a fresh RecordingAudioBackend) and gives it the
    // current effects volume. The engine owns it until it is replaced.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // Valid until the next setBackend().
    AudioBackend* getBackend() const { return backend_.get(); }

    // Loads an effect ahead of its first play. A missing file is not an error
    // here; it simply cannot play later.
    void preloadEffect(const std::string& name);
    // Returns an id for stopEffect(), or 0 when the effect cannot play.
    int playEffect(const std::string& name, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void stopEffect(int effectId);
    void unloadEffect(const std::string& name);

    // The volume of every effect, in [0, 1]; 1 at start.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    void playBackgroundMusic(const std::string& name, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();

private:
    AudioEngine();

    std::unique_ptr<AudioBackend> backend_;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
