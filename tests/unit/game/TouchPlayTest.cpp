// Classic mode by touch: right notes sound and move the board, wrong ones
// lose; the clock, the hit areas, completion, replay and home.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scene.h"
#include "piano/BlePianoConnector.h"
#include "piano/BlePianoConnectorImpHeadless.h"
#include "result/ScoreLayer.h"

namespace {

using engine::Vec2;
using gametest::FixtureNote;

class TouchPlayTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writeFixtureSong(0, {{60}, {62}, {64}, {65}, {67}, {69}});
    }
    // Plays the lowest row's target and lets the board settle.
    void playNext(int settleFrames = 12) {
        ViduvSprite* target = lowestTarget();
        ASSERT_NE(target, nullptr);
        tapTile(target);
        frames(settleFrames);
    }
    static std::size_t nodesUnder(const engine::Node* node) {
        std::size_t count = 1;
        for (const engine::Node* child : node->getChildren()) count += nodesUnder(child);
        return count;
    }
    std::vector<int> colorsOfLowestRow() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < 4; ++i) out.push_back(game()->getBricks()[i]->getColor());
        return out;
    }
};

TEST_F(TouchPlayTest, APerfectGameSoundsEveryNoteMovesTheBoardAndKeepsTheTime) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    // The first touch starts the game; the clock waits for the first correct note.
    tapTile(lowestDecoy());
    EXPECT_EQ(game->getGameState(), GameScene::kPlaying);
    seconds(5);
    EXPECT_EQ(game->getStatusLabel()->getString(), "0/00");
    EXPECT_TRUE(played().empty());

    const float y0 = game->getViduvLayer()->getPositionY();
    for (int note = 0; note < 6; ++note) {
        playNext(60);  // a second per note
        if (note < 5) {
            EXPECT_FLOAT_EQ(game->getViduvLayer()->getPositionY(), y0 - 130.f * (note + 1));
        }
    }
    EXPECT_EQ(played(), (std::vector<std::string>{"piano_60.mp3", "piano_62.mp3", "piano_64.mp3", "piano_65.mp3",
                                                  "piano_67.mp3", "piano_69.mp3"}));
    // After the last note the board moves one row more and the result shows at once.
    EXPECT_FLOAT_EQ(game->getViduvLayer()->getPositionY(), y0 - 130.f * 7);
    EXPECT_EQ(game->getGameState(), GameScene::kOver);
    EXPECT_TRUE(game->isCompleted());
    EXPECT_EQ(game->getPlayIndex(), 5);
    ScoreLayer* result = game->getScoreLayer();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getLocalZOrder(), 600);
    // Five seconds of the clock ran between the first and the last note, not ten.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt("001_little_star.mid_0"), 5);
    EXPECT_EQ(result->getBest(), 5);
    EXPECT_EQ(pianoCalls().back(), "writeAllLightOn 0");
}

// Every note retires the lowest row; once the board has carried it out of the
// window its tiles, tips and marks leave the tree, so a long song does not
// pile up nodes.
TEST_F(TouchPlayTest, RetiredRowsLeaveTheBoardAndTheTreeStaysTheSameSize) {
    writeFixtureSong(0, std::vector<FixtureNote>(30, FixtureNote{60}));
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    std::vector<ViduvSprite*> firstRow(game->getBricks().begin(), game->getBricks().begin() + 4);
    for (ViduvSprite* tile : firstRow) tile->retain();  // to look at them once they are gone

    playNext(8);
    for (ViduvSprite* tile : firstRow) {
        EXPECT_EQ(game->getBricks().getIndex(tile), -1);
        EXPECT_EQ(tile->getParent(), nullptr);
        EXPECT_EQ(tile->getNumberOfRunningActions(), 0u);
    }
    std::size_t nodesAtTen = 0;
    for (int note = 1; note < 25; ++note) {
        playNext(8);
        ASSERT_EQ(game->getBricks().size(), 20u) << note;
        if (note == 10) nodesAtTen = nodesUnder(game);
    }
    EXPECT_EQ(nodesUnder(game), nodesAtTen);
    EXPECT_EQ(game->getPlayIndex(), 25);
    for (ViduvSprite* tile : firstRow) tile->release();
}

// 0 stands for "no record": a song played in under a second takes 1.
TEST_F(TouchPlayTest, AClassicGameShorterThanASecondStoresOneSecond) {
    writeFixtureSong(0, {{60}, {62}});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    playNext();
    playNext();
    ASSERT_NE(game->getScoreLayer(), nullptr);
    EXPECT_TRUE(game->isCompleted());
    EXPECT_LT(game->getElapsed(), 1.0);
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt("001_little_star.mid_0"), 1);
    EXPECT_TRUE(game->getScoreLayer()->isNewRecord());
    EXPECT_EQ(game->getScoreLayer()->getScoreLabel()->getString(), "0/01");
}

TEST_F(TouchPlayTest, TheStatusShowsMinutesAndSeconds) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    playNext(0);
    seconds(75);
    EXPECT_EQ(game->getStatusLabel()->getString(), "1/15");
    seconds(525);
    EXPECT_EQ(game->getStatusLabel()->getString(), "10/00");
}

TEST_F(TouchPlayTest, BeforeTheStartOnlyTheStartTileReacts) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    tapTile(lowestDecoy());
    tapTile(game->getBricks()[5]);
    frames(20);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(game->getBricks().size(), 20u);
    EXPECT_FALSE(game->isStarted());
    EXPECT_EQ(lowestTarget()->getColor(), 5);
}

TEST_F(TouchPlayTest, AWrongTileLosesWithSoundMarksAndVibration) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    playNext();
    ViduvSprite* decoy = lowestDecoy();
    ASSERT_NE(decoy, nullptr);
    ViduvSprite* target = lowestTarget();
    tapTile(decoy);
    EXPECT_EQ(decoy->getColor(), 4);
    EXPECT_EQ(target->getColor(), 8);
    for (int color : colorsOfLowestRow()) EXPECT_TRUE(color == 4 || color == 8);
    EXPECT_TRUE(game->isTouchLocked());
    EXPECT_EQ(played().back(), "error.mp3");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"vibrate 200"}));
    // The clock has stopped, the result follows 0.2 s later.
    frames(11);
    EXPECT_EQ(game->getScoreLayer(), nullptr);
    frames(2);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    EXPECT_FALSE(game->isCompleted());
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt("001_little_star.mid_0"), 0);
    // Nothing reacts any more.
    const auto before = played().size();
    tapTile(target);
    EXPECT_EQ(played().size(), before);
}

TEST_F(TouchPlayTest, AnUpperRowAfterTheStartLosesEvenOnATarget) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    playNext();
    // The second row's target, far above the lowest row's enlarged boxes.
    ViduvSprite* upper = nullptr;
    for (std::size_t i = 4; i < 8; ++i)
        if (game->getBricks()[i]->getColor() == 6) upper = game->getBricks()[i];
    ASSERT_NE(upper, nullptr);
    tapWorld(worldOf(upper) + Vec2(0, 40));
    EXPECT_EQ(upper->getColor(), 8);
    EXPECT_EQ(played().back(), "error.mp3");
    EXPECT_TRUE(game->isTouchLocked());
}

TEST_F(TouchPlayTest, HalfATileAboveTheLowestTargetStillPlaysIt) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    ViduvSprite* start = lowestTarget();
    // 0.45 of a tile above its top edge, inside the second row.
    const engine::Rect box = start->getBoundingBox();
    const Vec2 inRowAbove(box.getMidX(), box.getMaxY() + box.size.height * 0.45f);
    tapWorld(game->getViduvLayer()->convertToWorldSpace(inRowAbove));
    EXPECT_EQ(start->getColor(), 7);
    EXPECT_EQ(played(), (std::vector<std::string>{"piano_60.mp3"}));
}

// The screens of a tablet, a phone, a landscape tablet and a narrow window:
// the board is scaled with the stage, so the hit band has to scale with it.
struct Screen {
    const char* what;
    float width, height;
    bool device;  // the application's screen model; else the design is the frame
};
const Screen kScreens[] = {
    {"768 x 1024", 768, 1024, true},
    {"1080 x 1920", 1080, 1920, true},
    {"2048 x 1536", 2048, 1536, true},
    {"600 x 1024", 600, 1024, false},
};

TEST_F(TouchPlayTest, EveryUpperTileLosesAfterTheStartOnEveryScreen) {
    for (const Screen& screen : kScreens) {
        for (std::size_t row = 1; row <= 4; ++row) {
            SCOPED_TRACE(std::string(screen.what) + ", row " + std::to_string(row) + " above the lowest");
            engine::Director::getInstance()->reset();
            if (screen.device) setDeviceScreen(screen.width, screen.height);
            else setScreen(screen.width, screen.height);
            GameScene* game = startGame(GameScene::kModeClassic, 0);
            playNext();
            ViduvSprite* upper = nullptr;
            for (std::size_t i = 4 * row; i < 4 * row + 4; ++i)
                if (game->getBricks()[i]->getColor() == 6) upper = game->getBricks()[i];
            ASSERT_NE(upper, nullptr);
            // A little above its centre, clear of the enlarged box of the tile below.
            tapWorld(game->getViduvLayer()->convertToWorldSpace(upper->getPosition() + Vec2(0, 20)));
            EXPECT_EQ(upper->getColor(), 8);
            EXPECT_EQ(played().back(), "error.mp3");
            EXPECT_TRUE(game->isTouchLocked());
        }
    }
}

// The band runs from 119 to 769 in the board window, whatever the scale: the
// top row's upper edge (769 to 773) hits nothing, just below it loses.
TEST_F(TouchPlayTest, TouchesAboveSevenSixtyNineInTheBoardWindowHitNothing) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        engine::Director::getInstance()->reset();
        if (screen.device) setDeviceScreen(screen.width, screen.height);
        else setScreen(screen.width, screen.height);
        GameScene* game = startGame(GameScene::kModeClassic, 0);
        playNext();
        ViduvSprite* top = game->getBricks()[19];
        const engine::Node* window = game->getBoardWindow();
        const Vec2 inWindow = window->convertToNodeSpace(worldOf(top));
        ASSERT_GT(inWindow.y + 65.f, 771.f) << "the top row reaches above the band";
        tapWorld(window->convertToWorldSpace(Vec2(inWindow.x, 771.f)));
        frames(5);
        EXPECT_EQ(played().size(), 1u);
        EXPECT_FALSE(game->isTouchLocked());
        tapWorld(window->convertToWorldSpace(Vec2(inWindow.x, 767.f)));
        EXPECT_EQ(played().back(), "error.mp3");
        EXPECT_TRUE(game->isTouchLocked());
    }
}

TEST_F(TouchPlayTest, ReplayKeepsModeSongAndReviewFlagAndTheNewGameKeepsThePiano) {
    piano()->connected = true;
    GameScene* first = startGame(GameScene::kModeClassic, 0, true);
    playNext();
    tapTile(lowestDecoy());
    frames(15);
    ASSERT_NE(first->getScoreLayer(), nullptr);
    piano()->calls.clear();
    first->onRestartButton();
    frames(1);
    GameScene* second = game();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->getMode(), GameScene::kModeClassic);
    EXPECT_EQ(second->getSongIndex(), 0);
    EXPECT_TRUE(second->isInReview());
    EXPECT_EQ(second->getGameState(), GameScene::kReady);
    EXPECT_EQ(second->getBricks().size(), 20u);
    // The old game went without switching the new game's first key off.
    EXPECT_EQ(BlePianoConnector::getInstance()->getDelegate(), static_cast<BlePianoConnectorDelegate*>(second));
    EXPECT_EQ(pianoCalls(), (std::vector<std::string>{"writeAllLightOn 0", "writeLightOn 1 1"}));
}

TEST_F(TouchPlayTest, HomePopsTheGameAndTheGameLetsGoOfThePiano) {
    engine::Scene* home = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(home);
    frames(1);
    engine::Director::getInstance()->pushScene(GameScene::createScene(GameScene::kModeSpeed, 0, false));
    frames(1);
    GameScene* g = game();
    ASSERT_NE(g, nullptr);
    tapTile(lowestTarget());
    frames(2);
    tapTile(lowestDecoy());
    frames(15);
    ASSERT_NE(g->getScoreLayer(), nullptr);
    piano()->calls.clear();
    g->onHomeButton();
    frames(1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), home);
    EXPECT_EQ(BlePianoConnector::getInstance()->getDelegate(), nullptr);
    EXPECT_EQ(pianoCalls(), (std::vector<std::string>{"writeAllLightOn 0"}));
}

TEST_F(TouchPlayTest, ASecondStopTimerOnlySwitchesTheLightsAndMusicAgain) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    playNext();
    game->stopTimer();
    ScoreLayer* result = game->getScoreLayer();
    ASSERT_NE(result, nullptr);
    audio()->clear();
    piano()->calls.clear();
    game->stopTimer();
    EXPECT_EQ(game->getScoreLayer(), result);
    EXPECT_EQ(pianoCalls(), (std::vector<std::string>{"writeAllLightOn 0"}));
    ASSERT_EQ(audio()->events().size(), 1u);
    EXPECT_EQ(audio()->events()[0].kind, engine::AudioEvent::Kind::ResumeMusic);
}

}  // namespace
