#pragma once
// The headless audio backend: makes no sound and remembers every call, in
// order, so tests can assert what was preloaded and played. Effect ids count
// up from 1; playing a file that was not found returns 0 (and is still
// recorded). Main thread only.

#include "engine/platform/AudioBackend.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

struct AudioEvent {
    enum class Kind { Preload, Play, Stop, Unload, Volume, PlayMusic, StopMusic, PauseMusic, ResumeMusic };
    Kind kind = Kind::Play;
    std::string name;     // Preload, Play, Unload, PlayMusic: as the caller gave it
    std::string path;     // the same resolved through FileUtils; empty when not found
    EffectParams params;  // Play
    int effectId = 0;     // Play: the id returned; Stop: the id given
    float volume = 0.0f;  // Volume
    bool loop = false;    // PlayMusic
};

class RecordingAudioBackend : public AudioBackend {
public:
    void preloadEffect(const std::string& name, const std::string& path) override;
    int playEffect(const std::string& name, const std::string& path, const EffectParams& params) override;
    void stopEffect(int effectId) override;
    void unloadEffect(const std::string& name, const std::string& path) override;
    void setEffectsVolume(float volume) override;
    void playBackgroundMusic(const std::string& name, const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;

    // Every call since the start or the last clear(), oldest first.
    const std::vector<AudioEvent>& events() const { return events_; }
    // Names of the effects played / preloaded, in call order.
    std::vector<std::string> played() const;
    std::vector<std::string> preloaded() const;
    // Preloaded and not unloaded since (a clear() forgets nothing of this).
    bool isLoaded(const std::string& name) const { return loaded_.count(name) != 0; }
    float effectsVolume() const { return volume_; }

    // Forgets the recorded calls; ids keep counting.
    void clear() { events_.clear(); }

private:
    std::vector<std::string> namesOf(AudioEvent::Kind kind) const;

    std::vector<AudioEvent> events_;
    std::set<std::string> loaded_;
    int nextId_ = 1;
    float volume_ = 1.0f;
};

}  // namespace engine
