// The SDL2_mixer sound backend, mixing into SDL's disk audio driver (a raw
// file of 16-bit stereo samples written in real time): a played effect shows
// up in the samples with its pitch, volume and pan; a stopped one goes quiet;
// MP3 decodes; without a device the backend still opens.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/desktop/SDLAudioBackend.h"

namespace {

using engine::EffectParams;
using engine::SDLAudioBackend;

constexpr int kRate = 44100;
constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 0.5;
// Frames mixed but not yet in the file at any moment: the device's buffers
// (512 frames each) and the file's stdio buffer (up to 8 KiB, 2048 frames).
constexpr long kInFlight = 3 * 512 + 2048;

// A mono 16-bit WAV file of a sine tone.
std::string writeTone(const std::string& name, double seconds) {
    const std::string path = desktop_test::scratchPath(name);
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::vector<unsigned char> bytes;
    auto u32 = [&bytes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&bytes](std::uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    const std::uint32_t dataSize = frames * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataSize);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(dataSize);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double s = kToneAmplitude * std::sin(2.0 * M_PI * kToneHz * i / kRate);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0))));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// What the disk driver wrote: interleaved left/right 16-bit samples.
struct Recording {
    std::vector<std::int16_t> left, right;

    int peak(const std::vector<std::int16_t>& channel) const {
        int p = 0;
        for (std::int16_t s : channel) p = std::max(p, std::abs(static_cast<int>(s)));
        return p;
    }
    int peakLeft() const { return peak(left); }
    int peakRight() const { return peak(right); }
    // First frame louder than `level`, or -1.
    long onset(int level) const {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (std::abs(left[i]) > level || std::abs(right[i]) > level) return static_cast<long>(i);
        return -1;
    }
    // Frequency from the upward zero crossings of the left channel between frames.
    double frequency(std::size_t from, std::size_t to) const {
        int crossings = 0;
        for (std::size_t i = from + 1; i < to && i < left.size(); ++i)
            if (left[i - 1] < 0 && left[i] >= 0) ++crossings;
        return crossings * static_cast<double>(kRate) / static_cast<double>(to - from);
    }
};

class AudioTest : public ::testing::Test {
protected:
    // Opens the backend on the disk driver with its own output file.
    std::unique_ptr<SDLAudioBackend> open(const std::string& name, bool preloadInBackground = false) {
        output_ = desktop_test::scratchPath(name + ".raw");
        std::remove(output_.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        SDLAudioBackend::Config config;
        config.frequency = kRate;
        config.bufferFrames = 512;
        config.preloadInBackground = preloadInBackground;
        auto backend = SDLAudioBackend::open(config);
        EXPECT_NE(backend, nullptr);
        if (backend) {
            EXPECT_EQ(backend->getDriverName(), "disk");
        }
        return backend;
    }
    // Sample frames the driver has written so far.
    long framesWritten() const {
        std::ifstream in(output_, std::ios::binary | std::ios::ate);
        return in ? static_cast<long>(in.tellg()) / 4 : 0;
    }
    // Waits (up to 5 s, the driver runs in real time) until `more` frames
    // beyond what is written now are in the file.
    void waitForFrames(long more) {
        const long target = framesWritten() + more;
        for (int i = 0; i < 500 && framesWritten() < target; ++i) SDL_Delay(10);
    }
    // Waits (up to 5 s) until the effect has finished.
    static void waitUntilDone(SDLAudioBackend& backend, int id) {
        for (int i = 0; i < 500 && backend.isEffectPlaying(id); ++i) SDL_Delay(10);
    }

    // Closes the device (which finishes the file) and reads the samples.
    Recording finish(std::unique_ptr<SDLAudioBackend> backend) {
        backend.reset();
        std::ifstream in(output_, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Recording r;
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            auto sample = [&bytes](std::size_t at) {
                return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
            };
            r.left.push_back(sample(i));
            r.right.push_back(sample(i + 2));
        }
        return r;
    }

    std::string output_;
};

TEST_F(AudioTest, APlayedEffectAppearsInTheSamplesAfterSilence) {
    const std::string tone = writeTone("tone.wav", 0.2);
    auto backend = open("played");
    ASSERT_NE(backend, nullptr);
    backend->preloadEffect("tone.wav", tone);
    EXPECT_EQ(backend->getLoadedEffectCount(), 1u);
    waitForFrames(kRate / 10);
    const long before = framesWritten();
    const int id = backend->playEffect("tone.wav", tone, EffectParams{});
    EXPECT_GT(id, 0);
    EXPECT_TRUE(backend->isEffectPlaying(id));
    waitUntilDone(*backend, id);
    EXPECT_FALSE(backend->isEffectPlaying(id)) << "a 0.2 s effect ends";
    waitForFrames(kRate / 10);
    const Recording r = finish(std::move(backend));

    const long onset = r.onset(500);
    ASSERT_GT(onset, 0) << "no effect in " << r.left.size() << " frames";
    // What was written before the play call is silence; the effect follows
    // within what was mixed but not yet on file then.
    EXPECT_GE(onset, before);
    EXPECT_LE(onset, before + kInFlight);
    EXPECT_EQ(r.peak(std::vector<std::int16_t>(r.left.begin(), r.left.begin() + onset)), 0);
    const std::size_t start = static_cast<std::size_t>(onset);
    EXPECT_NEAR(r.frequency(start, start + kRate / 10), kToneHz, 25.0);
    EXPECT_NEAR(r.peakLeft(), kToneAmplitude * 32767, 800);
    EXPECT_NEAR(r.peakRight(), kToneAmplitude * 32767, 800);
    // The tone ends 0.2 s after it began; the rest is silence again.
    const std::size_t after = start + static_cast<std::size_t>(0.25 * kRate);
    ASSERT_LT(after, r.left.size());
    EXPECT_EQ(r.peak(std::vector<std::int16_t>(r.left.begin() + static_cast<long>(after), r.left.end())), 0);
}

TEST_F(AudioTest, EffectsPlayedWhileTheirFileDecodesInTheBackgroundSoundOnceItIsIn) {
    const std::string tone = writeTone("background.wav", 0.2);
    const std::string other = writeTone("background-stopped.wav", 0.2);
    auto backend = open("background", true);
    ASSERT_NE(backend, nullptr);
    backend->preloadEffect("background.wav", tone);
    backend->preloadEffect("background-stopped.wav", other);
    // Until the main thread takes a decoded file in, a play waits for it.
    const int id = backend->playEffect("background.wav", tone, EffectParams{});
    const int stopped = backend->playEffect("background-stopped.wav", other, EffectParams{});
    EXPECT_GT(id, 0) << "the id is given at once";
    EXPECT_GT(stopped, id);
    EXPECT_FALSE(backend->isEffectPlaying(id));
    backend->stopEffect(stopped);
    backend->waitForPreloads();
    EXPECT_EQ(backend->getLoadedEffectCount(), 2u);
    EXPECT_TRUE(backend->isEffectPlaying(id)) << "it started as soon as it was decoded";
    EXPECT_FALSE(backend->isEffectPlaying(stopped)) << "stopped before it could start";
    waitUntilDone(*backend, id);
    waitForFrames(kRate / 10);
    const Recording r = finish(std::move(backend));
    EXPECT_NEAR(r.peakLeft(), kToneAmplitude * 32767, 800) << "one tone, not two on top of each other";
}

TEST_F(AudioTest, EffectsVolumeGainAndPanScaleTheChannels) {
    const std::string tone = writeTone("tone-level.wav", 0.15);
    struct Case {
        const char* name;
        float volume;
        EffectParams params;
        double left, right;  // expected peaks as a fraction of the tone's
    };
    EffectParams half;
    half.gain = 0.5f;
    EffectParams right;
    right.pan = 1.f;
    EffectParams leftish;
    leftish.pan = -0.5f;
    const Case cases[] = {
        {"volume 1", 1.f, EffectParams{}, 1.0, 1.0},
        {"volume 0.5", 0.5f, EffectParams{}, 0.5, 0.5},
        {"volume 0 is silence", 0.f, EffectParams{}, 0.0, 0.0},
        {"gain 0.5 on volume 0.5", 0.5f, half, 0.25, 0.25},
        {"pan right", 1.f, right, 0.0, 1.0},
        {"pan half left", 1.f, leftish, 1.0, 0.5},
    };
    const double full = kToneAmplitude * 32767;
    for (const Case& c : cases) {
        auto backend = open("level");
        ASSERT_NE(backend, nullptr);
        backend->setEffectsVolume(c.volume);
        waitUntilDone(*backend, backend->playEffect("tone-level.wav", tone, c.params));
        const Recording r = finish(std::move(backend));
        // Channel volume and panning have 1/128 and 1/255 steps.
        EXPECT_NEAR(r.peakLeft(), c.left * full, 0.03 * full + 50) << c.name;
        EXPECT_NEAR(r.peakRight(), c.right * full, 0.03 * full + 50) << c.name;
    }
}

TEST_F(AudioTest, AStoppedLoopGoesQuiet) {
    const std::string tone = writeTone("tone-loop.wav", 0.05);
    auto backend = open("stopped");
    ASSERT_NE(backend, nullptr);
    EffectParams loop;
    loop.loop = true;
    const int id = backend->playEffect("tone-loop.wav", tone, loop);
    waitForFrames(kRate / 5);
    EXPECT_TRUE(backend->isEffectPlaying(id)) << "a looped 50 ms effect still sounds after 200 ms";
    backend->stopEffect(id);
    EXPECT_FALSE(backend->isEffectPlaying(id));
    const long stoppedAt = framesWritten() + kInFlight;
    waitForFrames(kRate / 5);
    const Recording r = finish(std::move(backend));
    const long onset = r.onset(500);
    ASSERT_GE(onset, 0);
    ASSERT_GT(static_cast<long>(r.left.size()), stoppedAt + kRate / 10);
    EXPECT_GT(r.peak(std::vector<std::int16_t>(r.left.begin() + onset, r.left.begin() + onset + kRate / 10)), 5000)
        << "the loop sounded for 0.1 s after it began";
    EXPECT_EQ(r.peak(std::vector<std::int16_t>(r.left.begin() + stoppedAt, r.left.end())), 0) << "silence after the stop";
}

TEST_F(AudioTest, PianoSamplesDecodeFromMp3) {
    const std::string piano = desktop_test::assetPath("Audio/piano_60.mp3");
    auto backend = open("mp3");
    ASSERT_NE(backend, nullptr);
    EXPECT_GT(backend->playEffect("piano_60.mp3", piano, EffectParams{}), 0);
    waitForFrames(kRate / 4);
    const Recording r = finish(std::move(backend));
    EXPECT_GT(r.peakLeft(), 1000);
    EXPECT_GE(r.onset(100), 0);
}

TEST_F(AudioTest, MissingOrUndecodableFilesDoNotPlay) {
    const std::string junk = desktop_test::scratchPath("junk.wav");
    std::ofstream(junk) << "not a sound";
    auto backend = open("junk");
    ASSERT_NE(backend, nullptr);
    engine::LogCapture log;
    EXPECT_EQ(backend->playEffect("none.mp3", "", EffectParams{}), 0);
    EXPECT_EQ(backend->playEffect("junk.wav", junk, EffectParams{}), 0);
    EXPECT_EQ(backend->playEffect("junk.wav", junk, EffectParams{}), 0);
    EXPECT_EQ(backend->getLoadedEffectCount(), 0u);
    // Decoding is tried once; the failure is remembered.
    int lines = 0;
    for (const std::string& line : log.lines()) lines += line.find("cannot decode") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(AudioTest, WithoutADeviceTheDummyDriverIsUsedAndSaidOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::LogCapture log;
    auto backend = SDLAudioBackend::open();
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->isDummyDriver());
    EXPECT_TRUE(log.containsPart("using SDL's dummy audio driver"));
    const std::string tone = writeTone("tone-dummy.wav", 0.05);
    EXPECT_GT(backend->playEffect("tone-dummy.wav", tone, EffectParams{}), 0);
    backend.reset();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);

    // The next start without a device falls back as quietly.
    auto again = SDLAudioBackend::open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isDummyDriver());
    again.reset();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    int lines = 0;
    for (const std::string& line : log.lines()) lines += line.find("using SDL's dummy audio driver") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// SDL keeps hints and driver state until SDL_Quit.
class SdlEnvironment : public ::testing::Environment {
public:
    void TearDown() override { SDL_Quit(); }
};
const auto* const kSdl = ::testing::AddGlobalTestEnvironment(new SdlEnvironment());

}  // namespace
