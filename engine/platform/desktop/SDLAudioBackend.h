#pragma once
// The desktop sound backend over SDL2_mixer. Effects are decoded whole into
// Mix_Chunks (MP3 and WAV, keyed by full path) and mixed on up to
// `channels` channels, through a small device buffer so a played effect is
// heard within a few milliseconds. When no audio device can be opened the
// backend runs on SDL's dummy driver (said once in the log), so the program
// always starts. Effects volume × per-effect gain is the channel volume
// (Mix_Volume); pan uses Mix_SetPanning; SDL_mixer cannot change pitch, so
// effects always play at pitch 1. Main thread only; SDL's audio subsystem
// belongs to this object while it lives.
//
// With Config::preloadInBackground, preloadEffect only queues the file: one
// worker thread decodes the queue in order, and an effect played while its
// file waits or decodes starts as soon as it is decoded (the main-thread
// queue brings the news, in a later frame or at once where the platform
// wakes on posted work). Its id is valid at once, so it can be stopped first.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SDLAudioBackend : public AudioBackend {
public:
    struct Config {
        int frequency = 44100;   // Hz
        int bufferFrames = 256;  // sample frames per device buffer (512 where the device refuses 256)
        int channels = 32;       // effects that can sound at once
        bool preloadInBackground = false;
    };

    // Null only when not even the dummy driver opens (with a log line).
    static std::unique_ptr<SDLAudioBackend> open(const Config& config);
    static std::unique_ptr<SDLAudioBackend> open() { return open(Config{}); }
    ~SDLAudioBackend() override;
    SDLAudioBackend(const SDLAudioBackend&) = delete;
    SDLAudioBackend& operator=(const SDLAudioBackend&) = delete;

    void preloadEffect(const std::string& name, const std::string& path) override;
    int playEffect(const std::string& name, const std::string& path, const EffectParams& params) override;
    void stopEffect(int effectId) override;
    void unloadEffect(const std::string& name, const std::string& path) override;
    void setEffectsVolume(float volume) override;
    void playBackgroundMusic(const std::string& name, const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;

    // The SDL audio driver in use ("dummy" after the fallback).
    const std::string& getDriverName() const { return driver_; }
    bool isDummyDriver() const { return driver_ == "dummy"; }
    // The rate the device granted, and the mixing buffer: the mixer opens the
    // device without letting SDL change the buffer size, so SDL calls it with
    // exactly the frames asked for (a sound server may add its own latency,
    // which nothing here can see).
    int getFrequency() const { return frequency_; }
    int getBufferFrames() const { return bufferFrames_; }
    // Effects decoded and held now.
    std::size_t getLoadedEffectCount() const;
    // Main thread: waits until every queued preload is decoded, takes them
    // in and starts the effects played meanwhile.
    void waitForPreloads();
    // Whether an effect id from playEffect is still sounding.
    bool isEffectPlaying(int effectId) const;

private:
    struct Decoder;
    struct DeferredPlay {
        std::string path;
        int id;
        EffectParams params;
    };

    SDLAudioBackend() = default;
    // The decoded effect, decoding it on first use; null when it cannot be
    // or while the background decoder has it (then `pending` is set).
    Mix_Chunk* chunkFor(const std::string& path, bool* pending = nullptr);
    int startEffect(Mix_Chunk* chunk, const EffectParams& params, int id);
    int newEffectId();
    // Main thread: takes in what the background decoder finished and starts
    // the effects that waited for it.
    void collectDecoded();
    bool isDecoding(const std::string& path);
    int channelOf(int effectId) const;
    void applyChannelVolume(int channel);

    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // owned; null = failed to decode
    std::unique_ptr<Decoder> decoder_;                    // null without background preloads
    std::vector<DeferredPlay> deferred_;
    std::vector<int> channelEffect_;                      // effect id per channel
    std::vector<float> channelGain_;
    int nextEffectId_ = 1;
    float volume_ = 1.0f;
    Mix_Music* music_ = nullptr;  // owned
    std::string driver_;
    int frequency_ = 0;
    int bufferFrames_ = 0;
    bool warnedPitch_ = false;
};

}  // namespace engine
