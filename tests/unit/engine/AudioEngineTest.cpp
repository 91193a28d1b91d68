/*
 * Drives the audio engine against a backend that records calls instead of playing sound, then
 * reads the recorded events in order. Set-up builds a temporary package with two stub files,
 * points the shared file utilities at it and hands the engine a new recorder, to which the tests
 * keep a raw pointer. A call made on the engine comes out as an event holding the resolved path,
 * the effect id and the parameters after range checks. The engine and the file utilities are
 * shared by all tests here, so the volume is set anew before each one and the file paths are put
 * back afterwards.
 */
#include "engine/platform/AudioEngine.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::AudioEvent;
using engine::RecordingAudioBackend;
using Kind = engine::AudioEvent::Kind;

namespace {

// A package with two sounds in its "Audio" folder and a fresh recording backend.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("viduv-audio-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Audio");
        std::ofstream(root_ / "Audio" / "piano_60.mp3") << "ID3";
        std::ofstream(root_ / "Audio" / "error.mp3") << "ID3";
        files_ = engine::FileUtils::getInstance();
        // Root and search paths are read before they are replaced, so that TearDown can restore
        // them.
        savedRoot_ = files_->getResourceRoot();
        savedPaths_ = files_->getSearchPaths();
        files_->setResourceRoot(root_.string());
        files_->setSearchPaths({"Audio"});

        audio_ = AudioEngine::getInstance();
        // The engine keeps its volume from one test to the next and passes it to a new backend, so
        // it has to start from a known value.
        audio_->setEffectsVolume(1.0f);
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The pointer must be taken before the move empties the unique_ptr. It is good only as
        // long as the engine holds this backend.
        recorder_ = backend.get();
        audio_->setBackend(std::move(backend));
        // Drops anything recorded during installation, so that event indexes in the tests start at
        // 0.
        recorder_->clear();
    }
    void TearDown() override {
        // Given null, the engine puts a recording backend of its own in place. recorder_ must not
        // be used after this.
        audio_->setBackend(nullptr);
        files_->setResourceRoot(savedRoot_);
        files_->setSearchPaths(savedPaths_);
        fs::remove_all(root_);
    }
    std::string inAudio(const std::string& name) const { return (root_ / "Audio" / name).string(); }

    fs::path root_;
    engine::FileUtils* files_ = nullptr;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    AudioEngine* audio_ = nullptr;
    RecordingAudioBackend* recorder_ = nullptr;
};

TEST_F(AudioEngineTest, PreloadsAndPlaysAreRecordedInOrderWithNameAndResolvedPath) {
    audio_->preloadEffect("piano_60.mp3");
    audio_->preloadEffect("piano_71.mp3");  // not in the package
    const int first = audio_->playEffect("piano_60.mp3");
    const int second = audio_->playEffect("error.mp3", true, 0.5f, -0.25f, 0.75f);
    // A play whose file is not found is still recorded, but returns id 0. That makes five events:
    // two preloads at 0 and 1, three plays at 2 to 4.
    const int missing = audio_->playEffect("piano_71.mp3");

    EXPECT_GE(first, 1);
    EXPECT_GE(second, 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(recorder_->preloaded(), (std::vector<std::string>{"piano_60.mp3", "piano_71.mp3"}));
    EXPECT_EQ(recorder_->played(), (std::vector<std::string>{"piano_60.mp3", "error.mp3", "piano_71.mp3"}));
    EXPECT_TRUE(recorder_->isLoaded("piano_60.mp3"));
    EXPECT_FALSE(recorder_->isLoaded("piano_71.mp3"));

    const auto& events = recorder_->events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].path, inAudio("piano_60.mp3"));
    // A name that cannot be resolved is recorded with an empty path.
    EXPECT_EQ(events[1].path, "");
    const AudioEvent& plain = events[2];
    EXPECT_EQ(plain.kind, Kind::Play);
    EXPECT_EQ(plain.path, inAudio("piano_60.mp3"));
    EXPECT_EQ(plain.effectId, first);
    // With only a name given, the effect plays once at pitch 1, centred, with full gain.
    EXPECT_FALSE(plain.params.loop);
    EXPECT_EQ(plain.params.pitch, 1.0f);
    EXPECT_EQ(plain.params.pan, 0.0f);
    EXPECT_EQ(plain.params.gain, 1.0f);
    const AudioEvent& shaped = events[3];
    EXPECT_EQ(shaped.path, inAudio("error.mp3"));
    EXPECT_TRUE(shaped.params.loop);
    EXPECT_EQ(shaped.params.pitch, 0.5f);
    EXPECT_EQ(shaped.params.pan, -0.25f);
    EXPECT_EQ(shaped.params.gain, 0.75f);

    audio_->unloadEffect("piano_60.mp3");
    EXPECT_FALSE(recorder_->isLoaded("piano_60.mp3"));
    recorder_->clear();
    EXPECT_TRUE(recorder_->events().empty());
    // Ids exceed the earlier ones even though the effect was unloaded and the record emptied, so
    // an old id is not handed out again here.
    EXPECT_GT(audio_->playEffect("piano_60.mp3"), second);  // ids keep counting after clear()
}

TEST_F(AudioEngineTest, ArgumentsOutOfRangeAreBroughtIntoRange) {
    struct Case {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    };
    const float nan = std::nanf("");
    // Pan is clamped to -1..1 and gain to 0..1, so 3 and 4 both become 1. Pitch is not clamped:
    // zero or less turns into 1, while 2 passes unchanged. NaN gives each parameter its default:
    // 1, 0 and 1.
    const Case cases[] = {
        {2.0f, 3.0f, 4.0f, 2.0f, 1.0f, 1.0f},
        {0.0f, -3.0f, -1.0f, 1.0f, -1.0f, 0.0f},
        {-1.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f},
        {nan, nan, nan, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) audio_->playEffect("error.mp3", false, c.pitch, c.pan, c.gain);
    // One event per call lets index i pair each event with its case.
    ASSERT_EQ(recorder_->events().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& p = recorder_->events()[i].params;
        EXPECT_EQ(p.pitch, cases[i].wantPitch);
        EXPECT_EQ(p.pan, cases[i].wantPan);
        EXPECT_EQ(p.gain, cases[i].wantGain);
    }

    audio_->setEffectsVolume(0.4f);
    EXPECT_EQ(audio_->getEffectsVolume(), 0.4f);
    // NaN is ignored and the old 0.4 stays, whereas 1.5 and -2 are clamped to 1 and 0.
    audio_->setEffectsVolume(nan);
    EXPECT_EQ(audio_->getEffectsVolume(), 0.4f);
    audio_->setEffectsVolume(1.5f);
    EXPECT_EQ(recorder_->effectsVolume(), 1.0f);
    audio_->setEffectsVolume(-2.0f);
    EXPECT_EQ(recorder_->effectsVolume(), 0.0f);
}

TEST_F(AudioEngineTest, MusicCallsReachTheBackendAndANewBackendGetsTheVolume) {
    audio_->playBackgroundMusic("error.mp3", false);
    audio_->pauseBackgroundMusic();
    audio_->resumeBackgroundMusic();
    audio_->stopBackgroundMusic();
    const int id = audio_->playEffect("piano_60.mp3", true);
    audio_->stopEffect(id);

    const auto& events = recorder_->events();
    // Four music calls, then the play at index 4 that supplied the id, then its stop at index 5.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, Kind::PlayMusic);
    EXPECT_EQ(events[0].path, inAudio("error.mp3"));
    EXPECT_FALSE(events[0].loop);
    EXPECT_EQ(events[1].kind, Kind::PauseMusic);
    EXPECT_EQ(events[2].kind, Kind::ResumeMusic);
    EXPECT_EQ(events[3].kind, Kind::StopMusic);
    EXPECT_EQ(events[5].kind, Kind::Stop);
    EXPECT_EQ(events[5].effectId, id);

    audio_->setEffectsVolume(0.3f);
    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* fresh = next.get();
    // This replaces the backend behind recorder_ and events, so from here on only fresh may be
    // read.
    audio_->setBackend(std::move(next));
    EXPECT_EQ(audio_->getBackend(), fresh);
    EXPECT_EQ(fresh->effectsVolume(), 0.3f);

    audio_->setBackend(nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudioBackend*>(audio_->getBackend()), nullptr);
}

}  // namespace
