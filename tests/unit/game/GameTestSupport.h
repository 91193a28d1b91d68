#pragma once
// A headless game for tests: a 768 x 1024 screen (or another size), the real
// application package through the resource search path, the recording audio
// backend, the headless piano, a recording game host, a fixed tile seed and a
// fresh settings store. Helpers play by touches (in window coordinates, the
// way the platform delivers them) and by piano commands, and step the clock.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "game/GameHost.h"
#include "game/GameScene.h"

class BlePianoConnectorImpHeadless;
struct MidiFile;

namespace gametest {

// The game host's calls, in order: "vibrate 200", "changeVolume 0", ...
class RecordingGameHost : public GameHost {
public:
    std::vector<std::string> calls;
    void vibrate(int milliseconds) override { calls.push_back("vibrate " + std::to_string(milliseconds)); }
    void changeVolume(bool up) override { calls.push_back(std::string("changeVolume ") + (up ? "1" : "0")); }
};

// A note of a fixture song: note number and duration in ticks (480 a beat).
struct FixtureNote {
    int note;
    int ticks = 480;
};

// Points the engine at the application package (VIDUV_ASSETS) with the
// eight resource folders; `front`, when given, is searched first.
void useAssetSearchPaths(const std::string& front = {});

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the screen (frame = design size, no-border policy) before a game starts.
    void setScreen(float width, float height, int dpi = 160);
    // The screen the application sets up on a device of this frame size: the
    // 768 x 1024 design grown along the frame's longer side (no-border), so a
    // 1080 x 1920 phone shows 768 x 1365.33 from the visible origin (128, 0).
    void setDeviceScreen(float frameWidth, float frameHeight);

    // Builds a game scene, runs it and enters it (one frame of 0 s).
    GameScene* startGame(int mode, int song, bool inReview = false);
    // The game layer of the running scene, or null.
    GameScene* game() const;

    void frames(int count, double dt = 1.0 / 60.0);
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    // A touch down and up at a world (design) point.
    void tapWorld(const engine::Vec2& world);
    // A touch on the middle of a tile.
    void tapTile(const ViduvSprite* tile);
    // The world position of a tile's centre.
    engine::Vec2 worldOf(const engine::Node* node) const;
    // The target (color 5 or 6) of the lowest row, or null.
    ViduvSprite* lowestTarget() const;
    // A decoy (color 0 to 2) of the lowest row, or null.
    ViduvSprite* lowestDecoy() const;
    // A piano key press (state 1) or release (state 0).
    void pianoKey(unsigned command, unsigned state = 1);
    // The piano command of the lit strip key (its tag + 1, plus `octaves` × 24).
    unsigned litKeyCommand(int octaves = 0) const;

    // The names of the effects played since the last clear.
    std::vector<std::string> played() const { return audio()->played(); }
    engine::RecordingAudioBackend* audio() const;
    BlePianoConnectorImpHeadless* piano() const;
    // The piano's commands other than the isConnected queries.
    std::vector<std::string> pianoCalls() const;

    // A broken package: from now on the named pictures are found nowhere.
    // Each resource folder that holds one is searched through a copy (links)
    // without it. Call before startGame.
    void hidePictures(const std::vector<std::string>& names);

    // Writes a one-track format-0 song into the writable directory under the
    // catalogue file name of `song`, where the loader finds it first.
    void writeFixtureSong(int song, const std::vector<FixtureNote>& notes);
    // Saves (and frees) a file built by the test under the catalogue name of `song`.
    void saveFixtureFile(int song, MidiFile* file);
    // Writes raw bytes under the catalogue name of `song` (a broken file).
    void writeFixtureBytes(int song, const std::vector<unsigned char>& bytes);

    RecordingGameHost host;
    engine::LogCapture logs;
    std::string fixtureDir;
    long baseline = 0;
};

}  // namespace gametest
