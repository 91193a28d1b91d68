/*
 * Records each audio call as an AudioEvent appended to events_, so the order of the vector is the
 * order of the calls. Loaded names, the next id and the volume are kept apart from the events, so
 * clear() does not reset them.
 */
#include "engine/platform/RecordingAudioBackend.h"

namespace engine {

// A preload with an empty path is recorded but does not count as loaded.
void RecordingAudioBackend::preloadEffect(const std::string& name, const std::string& path) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::Preload;
    e.name = name;
    e.path = path;
    events_.push_back(e);
    if (!path.empty()) loaded_.insert(name);
}

// Only a found file uses up an id: playing a found, a missing and another found file returns 1, 0
// and 2. Playing does not mark the name as loaded.
int RecordingAudioBackend::playEffect(const std::string& name, const std::string& path, const EffectParams& params) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::Play;
    e.name = name;
    e.path = path;
    e.params = params;
    e.effectId = path.empty() ? 0 : nextId_++;
    events_.push_back(e);
    return e.effectId;
}

void RecordingAudioBackend::stopEffect(int effectId) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::Stop;
    e.effectId = effectId;
    events_.push_back(e);
}

// Recorded even when the name was not loaded; erasing an absent name does nothing.
void RecordingAudioBackend::unloadEffect(const std::string& name, const std::string& path) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::Unload;
    e.name = name;
    e.path = path;
    events_.push_back(e);
    loaded_.erase(name);
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::Volume;
    e.volume = volume;
    events_.push_back(e);
    volume_ = volume;
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& name, const std::string& path, bool loop) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::PlayMusic;
    e.name = name;
    e.path = path;
    e.loop = loop;
    events_.push_back(e);
}

void RecordingAudioBackend::stopBackgroundMusic() {
    AudioEvent e;
    e.kind = AudioEvent::Kind::StopMusic;
    events_.push_back(e);
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    AudioEvent e;
    e.kind = AudioEvent::Kind::PauseMusic;
    events_.push_back(e);
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    AudioEvent e;
    e.kind = AudioEvent::Kind::ResumeMusic;
    events_.push_back(e);
}

std::vector<std::string> RecordingAudioBackend::played() const { return namesOf(AudioEvent::Kind::Play); }

std::vector<std::string> RecordingAudioBackend::preloaded() const { return namesOf(AudioEvent::Kind::Preload); }

// Keeps repeats, so an effect played twice is listed twice.
std::vector<std::string> RecordingAudioBackend::namesOf(AudioEvent::Kind kind) const {
    std::vector<std::string> names;
    for (const AudioEvent& e : events_) {
        if (e.kind == kind) names.push_back(e.name);
    }
    return names;
}

}  // namespace engine
