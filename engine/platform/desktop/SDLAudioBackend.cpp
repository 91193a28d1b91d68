#include "engine/platform/desktop/SDLAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/desktop/MixerLibrary.h"

namespace engine {

namespace {

constexpr int kFallbackBufferFrames = 512;

// The loaded mixer, where it is known to be loaded: a backend exists only then.
const MixerLibrary& mix() { return *MixerLibrary::get(); }

// Opens the mixer with the buffer asked for, or the fallback buffer where the
// device refuses it; the frames granted go to `bufferFrames`.
bool openDevice(const SDLAudioBackend::Config& config, int& bufferFrames) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    for (const int frames : {config.bufferFrames, kFallbackBufferFrames}) {
        if (mix().OpenAudio(config.frequency, AUDIO_S16SYS, 2, frames) == 0) {
            bufferFrames = frames;
            return true;
        }
        if (frames == kFallbackBufferFrames) break;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Decodes a whole file into a chunk in the device's format; null (with a log
// line) when it cannot. Any thread: it touches no state of the backend.
Mix_Chunk* decodeFile(const std::string& path) {
    // Mix_LoadWAV_RW tells WAV, MP3, OGG ... by their bytes. The file is
    // closed here: when decoding fails the mixer does not always close it.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = file ? mix().LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    if (!chunk) log("SDLAudioBackend: cannot decode %s: %s", path.c_str(), Mix_GetError());
    return chunk;
}

}  // namespace

// The background decoder: one thread, a queue of files, and the chunks
// decoded but not yet taken in by the main thread.
struct SDLAudioBackend::Decoder {
    std::mutex mutex;
    std::condition_variable wake;  // work queued, or quit
    std::condition_variable idle;  // the queue ran empty
    std::deque<std::string> queue;
    std::string current;  // being decoded; empty for none
    std::vector<std::pair<std::string, Mix_Chunk*>> done;
    bool quit = false;
    // Main thread only: false once the backend is gone, for tasks posted before.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::thread thread;

    void run(SDLAudioBackend* backend) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || !queue.empty(); });
            if (quit) return;
            current = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            Mix_Chunk* chunk = decodeFile(current);
            lock.lock();
            done.emplace_back(std::move(current), chunk);
            current.clear();
            if (queue.empty()) idle.notify_all();
            std::weak_ptr<bool> token = alive;
            MainThreadQueue::getInstance()->post([token, backend] {
                const std::shared_ptr<bool> live = token.lock();
                if (live && *live) backend->collectDecoded();
            });
        }
    }
};

std::unique_ptr<SDLAudioBackend> SDLAudioBackend::open(const Config& config) {
    if (MixerLibrary::get() == nullptr) {
        log("SDLAudioBackend: SDL2_mixer cannot be loaded: %s", MixerLibrary::loadError().c_str());
        return nullptr;
    }
    int bufferFrames = config.bufferFrames;
    if (!openDevice(config, bufferFrames)) {
        static bool told = false;
        if (!told) {
            log("SDLAudioBackend: no audio device (%s); using SDL's dummy audio driver", SDL_GetError());
            told = true;
        }
        // Over SDL_AUDIODRIVER too: whatever it named did not open.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice(config, bufferFrames)) {
            log("SDLAudioBackend: not even the dummy audio driver opens: %s", SDL_GetError());
            return nullptr;
        }
    }
    if ((mix().Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log("SDLAudioBackend: MP3 decoding is not available: %s", Mix_GetError());

    std::unique_ptr<SDLAudioBackend> backend(new SDLAudioBackend());
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->driver_ = driver ? driver : "";
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    mix().QuerySpec(&frequency, &format, &channels);
    backend->frequency_ = frequency;
    backend->bufferFrames_ = bufferFrames;
    const int count = mix().AllocateChannels(std::max(config.channels, 1));
    backend->channelEffect_.assign(static_cast<std::size_t>(count), 0);
    backend->channelGain_.assign(static_cast<std::size_t>(count), 1.f);
    if (config.preloadInBackground) {
        backend->decoder_ = std::make_unique<Decoder>();
        SDLAudioBackend* self = backend.get();
        backend->decoder_->thread = std::thread([self] { self->decoder_->run(self); });
    }
    return backend;
}

SDLAudioBackend::~SDLAudioBackend() {
    if (decoder_) {
        {
            std::lock_guard<std::mutex> lock(decoder_->mutex);
            decoder_->quit = true;
        }
        decoder_->wake.notify_all();
        decoder_->thread.join();
        *decoder_->alive = false;
        for (auto& entry : decoder_->done)
            if (entry.second) mix().FreeChunk(entry.second);
    }
    mix().HaltChannel(-1);
    mix().HaltMusic();
    if (music_) mix().FreeMusic(music_);
    for (auto& entry : chunks_)
        if (entry.second) mix().FreeChunk(entry.second);
    mix().CloseAudio();
    mix().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- effects ----------------------------------------------------------------

bool SDLAudioBackend::isDecoding(const std::string& path) {
    if (!decoder_) return false;
    std::lock_guard<std::mutex> lock(decoder_->mutex);
    if (decoder_->current == path) return true;
    if (std::find(decoder_->queue.begin(), decoder_->queue.end(), path) != decoder_->queue.end()) return true;
    return std::any_of(decoder_->done.begin(), decoder_->done.end(),
                       [&path](const auto& entry) { return entry.first == path; });
}

Mix_Chunk* SDLAudioBackend::chunkFor(const std::string& path, bool* pending) {
    auto found = chunks_.find(path);
    if (found != chunks_.end()) return found->second;
    if (isDecoding(path)) {
        if (pending) *pending = true;
        return nullptr;
    }
    Mix_Chunk* chunk = decodeFile(path);
    chunks_.emplace(path, chunk);
    return chunk;
}

void SDLAudioBackend::collectDecoded() {
    if (!decoder_) return;
    std::vector<std::pair<std::string, Mix_Chunk*>> done;
    {
        std::lock_guard<std::mutex> lock(decoder_->mutex);
        done.swap(decoder_->done);
    }
    for (auto& entry : done) {
        if (!chunks_.emplace(entry.first, entry.second).second && entry.second) mix().FreeChunk(entry.second);
    }
    // Effects played while their file decoded start now, in the order played.
    for (std::size_t i = 0; i < deferred_.size();) {
        auto found = chunks_.find(deferred_[i].path);
        if (found == chunks_.end()) {
            ++i;
            continue;
        }
        const DeferredPlay play = deferred_[i];
        deferred_.erase(deferred_.begin() + static_cast<long>(i));
        if (found->second) startEffect(found->second, play.params, play.id);
    }
}

void SDLAudioBackend::waitForPreloads() {
    if (!decoder_) return;
    {
        std::unique_lock<std::mutex> lock(decoder_->mutex);
        decoder_->idle.wait(lock, [this] { return decoder_->queue.empty() && decoder_->current.empty(); });
    }
    collectDecoded();
}

void SDLAudioBackend::preloadEffect(const std::string&, const std::string& path) {
    if (path.empty() || chunks_.count(path)) return;
    if (!decoder_) {
        chunkFor(path);
        return;
    }
    if (isDecoding(path)) return;
    {
        std::lock_guard<std::mutex> lock(decoder_->mutex);
        decoder_->queue.push_back(path);
    }
    decoder_->wake.notify_one();
}

int SDLAudioBackend::newEffectId() {
    const int id = nextEffectId_++;
    if (nextEffectId_ <= 0) nextEffectId_ = 1;
    return id;
}

int SDLAudioBackend::playEffect(const std::string&, const std::string& path, const EffectParams& params) {
    if (path.empty()) return 0;
    bool pending = false;
    Mix_Chunk* chunk = chunkFor(path, &pending);
    if (pending) {
        const int id = newEffectId();
        deferred_.push_back(DeferredPlay{path, id, params});
        return id;
    }
    if (!chunk) return 0;
    return startEffect(chunk, params, newEffectId());
}

int SDLAudioBackend::startEffect(Mix_Chunk* chunk, const EffectParams& params, int id) {
    if (params.pitch != 1.0f && !warnedPitch_) {
        log("SDLAudioBackend: effects cannot change pitch here; they play at pitch 1");
        warnedPitch_ = true;
    }
    const int loops = params.loop ? -1 : 0;
    // The channel's volume and panning are set before it starts: the mixer
    // thread may mix a buffer between two calls, and an effect must not sound
    // for a moment at the previous effect's level or side.
    int channel = mix().GroupAvailable(-1);
    if (channel < 0) {
        // Every channel busy: the effect that has sounded longest gives way.
        channel = mix().GroupOldest(-1);
        if (channel < 0) return 0;
        mix().HaltChannel(channel);
    }
    const auto slot = static_cast<std::size_t>(channel);
    if (slot >= channelEffect_.size()) {
        channelEffect_.resize(slot + 1, 0);
        channelGain_.resize(slot + 1, 1.f);
    }
    channelGain_[slot] = params.gain;
    applyChannelVolume(channel);
    // 255/255 removes the panning.
    const float pan = std::clamp(params.pan, -1.f, 1.f);
    const auto left = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - pan)));
    const auto right = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + pan)));
    mix().SetPanning(channel, left, right);
    if (mix().PlayChannel(channel, chunk, loops) < 0) {
        channelEffect_[slot] = 0;
        return 0;
    }
    channelEffect_[slot] = id;
    return id;
}

int SDLAudioBackend::channelOf(int effectId) const {
    if (effectId <= 0) return -1;
    for (std::size_t ch = 0; ch < channelEffect_.size(); ++ch)
        if (channelEffect_[ch] == effectId) return static_cast<int>(ch);
    return -1;
}

bool SDLAudioBackend::isEffectPlaying(int effectId) const {
    const int channel = channelOf(effectId);
    return channel >= 0 && mix().Playing(channel) != 0;
}

void SDLAudioBackend::stopEffect(int effectId) {
    std::erase_if(deferred_, [effectId](const DeferredPlay& play) { return play.id == effectId; });
    const int channel = channelOf(effectId);
    if (channel >= 0) mix().HaltChannel(channel);
}

void SDLAudioBackend::unloadEffect(const std::string&, const std::string& path) {
    // What waited for it is dropped; one still decoding is unloaded once it is in.
    std::erase_if(deferred_, [&path](const DeferredPlay& play) { return play.path == path; });
    if (isDecoding(path)) waitForPreloads();
    auto found = chunks_.find(path);
    if (found == chunks_.end()) return;
    // Mix_FreeChunk halts the channels still playing it first.
    if (found->second) mix().FreeChunk(found->second);
    chunks_.erase(found);
}

std::size_t SDLAudioBackend::getLoadedEffectCount() const {
    return static_cast<std::size_t>(
        std::count_if(chunks_.begin(), chunks_.end(), [](const auto& entry) { return entry.second != nullptr; }));
}

void SDLAudioBackend::applyChannelVolume(int channel) {
    const float level = volume_ * channelGain_[static_cast<std::size_t>(channel)];
    mix().Volume(channel, static_cast<int>(std::lround(std::clamp(level, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void SDLAudioBackend::setEffectsVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    for (std::size_t ch = 0; ch < channelGain_.size(); ++ch) applyChannelVolume(static_cast<int>(ch));
}

// --- music ------------------------------------------------------------------

void SDLAudioBackend::playBackgroundMusic(const std::string&, const std::string& path, bool loop) {
    stopBackgroundMusic();
    if (path.empty()) return;
    music_ = mix().LoadMUS(path.c_str());
    if (!music_) {
        log("SDLAudioBackend: cannot decode %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    // Mix_PlayMusic plays once for 1 and without end for -1.
    if (mix().PlayMusic(music_, loop ? -1 : 1) != 0)
        log("SDLAudioBackend: cannot play %s: %s", path.c_str(), Mix_GetError());
}

void SDLAudioBackend::stopBackgroundMusic() {
    if (!music_) return;
    mix().HaltMusic();
    mix().FreeMusic(music_);
    music_ = nullptr;
}

void SDLAudioBackend::pauseBackgroundMusic() {
    if (music_ && mix().PlayingMusic() && !mix().PausedMusic()) mix().PauseMusic();
}

void SDLAudioBackend::resumeBackgroundMusic() {
    if (music_ && mix().PausedMusic()) mix().ResumeMusic();
}

}  // namespace engine
