/*
 * Plays the real game inside a test process. SetUp gives the engine's shared objects a known
 * state, startGame runs a scene, and the tap, key and frame helpers drive it through the view, the
 * piano connector and the director's loop. These objects outlive a single test, so TearDown clears
 * the scene, caches, host and seed and then compares the count of live engine objects with the one
 * taken at the end of SetUp. Fixture songs and hidden pictures work through the search path, so
 * they must be in place before the scene is built.
 */
#include "GameTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/TextureCache.h"
#include "engine/action/AnimationCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "midi/MidiFile.h"
#include "piano/BlePianoConnector.h"
#include "piano/BlePianoConnectorImpHeadless.h"
#include "songs/SongCatalogue.h"

namespace gametest {

namespace {

const char* const kFolders[] = {"res/GameScene/character", "res/GameScene/result", "res/GameScene/ui",
                                "res/MainScene", "res/MainScene/help", "Audio", "fonts", "Midi"};

std::string assetsDir() {
    const char* dir = std::getenv("VIDUV_ASSETS");
    return dir ? dir : "assets";
}

}  // namespace

void useAssetSearchPaths(const std::string& front) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(assetsDir());
    std::vector<std::string> paths;
    if (!front.empty()) paths.push_back(front);
    for (const char* folder : kFolders) paths.emplace_back(folder);
    files->setSearchPaths(paths);
}

void GameTest::SetUp() {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setRenderer(nullptr);
    fixtureDir = engine::FileUtils::getInstance()->getWritablePath() + "fixture-songs/";
    // Songs and links left by an earlier test would be found before the package's files.
    // remove_all deletes the links made by hidePictures, not the pictures they point to.
    std::filesystem::remove_all(fixtureDir);
    std::filesystem::create_directories(fixtureDir);
    useAssetSearchPaths(fixtureDir);
    setScreen(768.f, 1024.f);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
    engine::AudioEngine::getInstance()->setEffectsVolume(1.0f);
    // The file is deleted before reload(), so that the store reads a fresh one and not the values
    // of an earlier test.
    std::filesystem::remove(engine::FileUtils::getInstance()->getWritablePath() + "settings.sqlite");
    engine::SettingsStore::getInstance()->reload();
    BlePianoConnector::getInstance(nullptr);
    piano()->connected = false;
    piano()->calls.clear();
    GameHost::setInstance(&host);
    engine::Random::setTestSeed(20240601);
    // Leftovers of earlier tests are released before the count is taken; if they were freed during
    // the test, the count in TearDown would come out too low.
    engine::AutoreleasePool::getInstance()->drain();
    engine::TextureCache::destroyInstance();
    baseline = engine::Ref::liveCount();
}

void GameTest::TearDown() {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    engine::AutoreleasePool::getInstance()->drain();
    // The caches hold what they loaded (the record animation's frames) on purpose.
    engine::SpriteFrameCache::destroyInstance();
    engine::AnimationCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    EXPECT_EQ(engine::Ref::liveCount(), baseline) << "engine objects outlived the game";
    // `host` is a member of this test and is destroyed with it, so the global pointer to it has to
    // be cleared.
    GameHost::setInstance(nullptr);
    engine::Random::clearTestSeed();
    BlePianoConnector::getInstance(nullptr);
}

void GameTest::setScreen(float width, float height, int dpi) {
    engine::GLView* view = engine::GLView::createWithFrameSize("game-test", engine::Size(width, height));
    view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::NO_BORDER);
    view->setDPI(dpi);
    engine::Director::getInstance()->setOpenGLView(view);
}

void GameTest::setDeviceScreen(float frameWidth, float frameHeight) {
    const float sx = frameWidth / 768.f;
    const float sy = frameHeight / 1024.f;
    // The larger ratio is divided by the smaller, so scale is at least 1. For a 1080 x 1920 frame
    // sx is 1.40625 and sy 1.875, which gives 1.3333 and a design of 1024 x 1365.33. No-border
    // then takes the larger factor, 1920 / 1365.33 = 1.40625, at which 768 of the 1024 units fit
    // across.
    const float scale = sx > sy ? sx / sy : sy / sx;
    engine::GLView* view = engine::GLView::createWithFrameSize("game-test", engine::Size(frameWidth, frameHeight));
    view->setDesignResolutionSize(768.f * scale, 1024.f * scale, engine::ResolutionPolicy::NO_BORDER);
    engine::Director::getInstance()->setOpenGLView(view);
}

GameScene* GameTest::startGame(int mode, int song, bool inReview) {
    engine::Scene* scene = GameScene::createScene(mode, song, inReview);
    if (!scene) return nullptr;
    engine::Director::getInstance()->runWithScene(scene);
    // Enters the scene without moving time on. Effects played up to here are cleared next, so
    // played() starts with the test's own actions.
    engine::Director::getInstance()->mainLoop(0.0);
    audio()->clear();
    return game();
}

GameScene* GameTest::game() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<GameScene*>(child)) return layer;
    return nullptr;
}

void GameTest::frames(int count, double dt) {
    for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(dt);
}

void GameTest::tapWorld(const engine::Vec2& world) {
    engine::Director* director = engine::Director::getInstance();
    // The view takes window coordinates, with y downwards, so the point is converted first. Down
    // and up follow each other with no frame between them.
    const engine::Vec2 window = director->convertToUI(world);
    director->getOpenGLView()->handleTouchesBegin(1, window.x, window.y);
    director->getOpenGLView()->handleTouchesEnd(1, window.x, window.y);
}

engine::Vec2 GameTest::worldOf(const engine::Node* node) const {
    // A position is given in the parent's space, so the parent converts it; the node must have
    // one.
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

void GameTest::tapTile(const ViduvSprite* tile) {
    // lowestTarget() and lowestDecoy() can return null, which fails the test here instead of
    // crashing in worldOf().
    if (!tile) {
        ADD_FAILURE() << "no tile to touch";
        return;
    }
    tapWorld(worldOf(tile));
}

ViduvSprite* GameTest::lowestTarget() const {
    const auto& bricks = game()->getBricks();
    // The first four tiles are the lowest row; the size check covers a board with fewer.
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i)
        if (bricks[i]->getColor() == 5 || bricks[i]->getColor() == 6) return bricks[i];
    return nullptr;
}

ViduvSprite* GameTest::lowestDecoy() const {
    const auto& bricks = game()->getBricks();
    // The limit of 2 leaves out colour 4, a decoy that has already lost the game.
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i)
        if (bricks[i]->getColor() <= 2) return bricks[i];
    return nullptr;
}

void GameTest::pianoKey(unsigned command, unsigned state) {
    BlePianoConnector::getInstance()->pianoCommand(command, 0, state);
}

unsigned GameTest::litKeyCommand(int octaves) const {
    return static_cast<unsigned>(game()->getLitKey()->getTag() + 1 + 24 * octaves);
}

engine::RecordingAudioBackend* GameTest::audio() const {
    return static_cast<engine::RecordingAudioBackend*>(engine::AudioEngine::getInstance()->getBackend());
}

BlePianoConnectorImpHeadless* GameTest::piano() const {
    BlePianoConnector::getInstance();
    return BlePianoConnectorImpHeadless::instance();
}

std::vector<std::string> GameTest::pianoCalls() const {
    std::vector<std::string> out;
    for (const std::string& call : piano()->calls)
        if (call != "isConnected") out.push_back(call);
    return out;
}

void GameTest::hidePictures(const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    const fs::path root = assetsDir();
    std::vector<std::string> paths{fixtureDir};
    for (const char* folder : kFolders) {
        const fs::path source = root / folder;
        bool holds = false;
        // One hit is enough to replace the folder by a copy. Each folder is asked, so a picture
        // present in two is hidden in both.
        for (const std::string& name : names) holds = holds || fs::exists(source / name);
        if (!holds) {
            paths.emplace_back(folder);
            continue;
        }
        const fs::path copy = fs::path(fixtureDir) / "hidden" / folder;
        fs::create_directories(copy);
        for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            // The links need absolute targets, as a relative one would be resolved from the link's
            // own folder. create_symlink throws when the link exists, so call this once per test
            // with all the names.
            if (std::find(names.begin(), names.end(), name) == names.end())
                fs::create_symlink(fs::absolute(entry.path()), copy / name);
        }
        paths.push_back(copy.string());
    }
    engine::FileUtils::getInstance()->setSearchPaths(paths);
}

void GameTest::writeFixtureSong(int song, const std::vector<FixtureNote>& notes) {
    MidiFile* file = MidiFile_new(0, 0, 480);
    MidiFileTrack* track = MidiFile_createTrack(file);
    MidiFileTrack_createTempoEvent(track, 0, 120.0f);
    int tick = 0;
    for (const FixtureNote& n : notes) {
        // Notes follow each other without a gap: two of the default length run from tick 0 to 480
        // and from 480 to 960, half a second each at 120 beats a minute.
        MidiFileTrack_createNoteStartAndEndEvents(track, tick, tick + n.ticks, 0, n.note, 96, 0);
        tick += n.ticks;
    }
    saveFixtureFile(song, file);
}

void GameTest::saveFixtureFile(int song, MidiFile* file) {
    const std::string path = fixtureDir + SongCatalogue::midiFileName(song);
    // Not an ASSERT, so that the file is freed even when saving fails. The caller must not use
    // `file` afterwards.
    EXPECT_EQ(MidiFile_save(file, path.c_str()), 0);
    MidiFile_free(file);
}

void GameTest::writeFixtureBytes(int song, const std::vector<unsigned char>& bytes) {
    // Binary mode keeps line-end bytes as they are; the stream's destructor flushes and closes the
    // file.
    std::ofstream out(fixtureDir + SongCatalogue::midiFileName(song), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace gametest
