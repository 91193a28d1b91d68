// Speed mode: the start tile starts an accelerating scroll, 100 points a
// note, the melody starts over, and a row passing the bottom line loses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LabelAtlas.h"
#include "result/ScoreLayer.h"
#include "engine/platform/SettingsStore.h"

namespace {

using engine::Vec2;

class SpeedModeTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writeFixtureSong(0, {{60}, {62}, {64}, {65}, {67}, {69}});
    }
    void playNext() {
        ViduvSprite* target = lowestTarget();
        ASSERT_NE(target, nullptr);
        tapTile(target);
    }
    // Starts a speed game, plays the start tile and lets the next row slip
    // out, until the result shows: the scroll needs about 3.5 s to push that
    // row below the line at 62. Returns the row's first tile.
    const ViduvSprite* missTheRowAfterTheStart() {
        startGame(GameScene::kModeSpeed, 0);
        playNext();
        const ViduvSprite* lowest = game()->getBricks()[0];
        int count = 0;
        for (; game()->getScoreLayer() == nullptr && count < 60 * 10; ++count) frames(1);
        EXPECT_GT(count, 60 * 3);
        EXPECT_LT(count, 60 * 5);
        return lowest;
    }
    // The log lines that are one number alone ("%f").
    std::vector<double> loggedHeights() const {
        std::vector<double> out;
        for (const std::string& line : logs.lines()) {
            char* end = nullptr;
            const double value = std::strtod(line.c_str(), &end);
            if (!line.empty() && end == line.c_str() + line.size()) out.push_back(value);
        }
        return out;
    }
};

TEST_F(SpeedModeTest, ScoresAHundredANoteAndStartsTheMelodyOver) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    EXPECT_EQ(game->getStatusLabel()->getString(), "0");
    playNext();
    EXPECT_EQ(game->getStatusLabel()->getString(), "100");
    EXPECT_NE(game->getStartTileY(), -9999.f);
    EXPECT_FLOAT_EQ(game->getFadeBase(), 0.5f * 0.995f);
    for (int i = 0; i < 8; ++i) {
        frames(1);
        playNext();
    }
    EXPECT_EQ(game->getScore(), 900);
    EXPECT_EQ(game->getStatusLabel()->getString(), "900");
    EXPECT_EQ(played(), (std::vector<std::string>{"piano_60.mp3", "piano_62.mp3", "piano_64.mp3", "piano_65.mp3",
                                                  "piano_67.mp3", "piano_69.mp3", "piano_60.mp3", "piano_62.mp3",
                                                  "piano_64.mp3"}));
    // One new row per note keeps six rows in play; new rows have plain decoys.
    EXPECT_EQ(game->getBricks().size(), 24u);
    for (std::size_t i = 20; i < 24; ++i) {
        const int color = game->getBricks()[i]->getColor();
        EXPECT_TRUE(color == 0 || color == 6) << color;
    }
}

// The game's label counts in plain digits after the start tile; the result
// layer groups the thousands.
TEST_F(SpeedModeTest, TenNotesShowAThousandAndTheResultGroupsIt) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    for (int i = 0; i < 10; ++i) {
        playNext();
        frames(1);
    }
    EXPECT_EQ(game->getStatusLabel()->getString(), "1000");
    tapTile(lowestDecoy());
    frames(13);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    ASSERT_NE(game->getScoreLayer()->getScoreLabel(), nullptr);
    EXPECT_EQ(game->getScoreLayer()->getScoreLabel()->getString(), "1.000");
}

TEST_F(SpeedModeTest, TheBoardScrollsOnItsOwnFasterAndFaster) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    seconds(2);
    EXPECT_FLOAT_EQ(game->getViduvLayer()->getPositionY(), 0.f);
    playNext();
    auto expected = [](double t) { return -8.0e9 * std::pow(t / 800000.0, 1.4); };
    seconds(1);
    EXPECT_NEAR(game->getViduvLayer()->getPositionY(), expected(1.0), 0.5);
    seconds(1);
    const float at2 = game->getViduvLayer()->getPositionY();
    EXPECT_NEAR(at2, expected(2.0), 0.5);
    // The second second covers more ground than the first.
    EXPECT_LT(at2 - expected(1.0), expected(1.0));
}

TEST_F(SpeedModeTest, ARetiredRowMovesWithTheBoardUntilTheWindowNoLongerShowsIt) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    std::vector<ViduvSprite*> row(game->getBricks().begin(), game->getBricks().begin() + 4);
    for (ViduvSprite* tile : row) tile->retain();  // to look at them once they are gone
    playNext();  // the start tile: its row retires
    for (ViduvSprite* tile : row) EXPECT_EQ(game->getBricks().getIndex(tile), -1);
    seconds(1.5);
    for (ViduvSprite* tile : row) {
        EXPECT_EQ(tile->getParent(), game->getViduvLayer()) << "still in the window";
        EXPECT_TRUE(tile->isVisible());
        EXPECT_EQ(tile->getOpacity(), 255) << "no fade before 10 s";
    }
    seconds(1.0);  // the scroll has carried the row below the window
    for (ViduvSprite* tile : row) {
        EXPECT_EQ(tile->getParent(), nullptr) << "clipped away for good, so gone";
        EXPECT_EQ(tile->getNumberOfRunningActions(), 0u);
    }
    EXPECT_EQ(game->getGameState(), GameScene::kPlaying);
    for (ViduvSprite* tile : row) tile->release();
}

TEST_F(SpeedModeTest, ARowPassingTheBottomLineLoses) {
    const ViduvSprite* lowest = missTheRowAfterTheStart();
    GameScene* game = this->game();
    for (std::size_t i = 0; i < 4; ++i) {
        const int color = game->getBricks()[i]->getColor();
        EXPECT_TRUE(color == 4 || color == 8) << color;
    }
    EXPECT_EQ(game->getBricks()[0], lowest) << "the row that slipped out is the one the start left lowest";
    EXPECT_EQ(game->getGameState(), GameScene::kOver);
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt("001_little_star.mid_2"), 100);
    ASSERT_NE(game->getScoreLayer()->getScoreLabel(), nullptr);
    EXPECT_EQ(game->getScoreLayer()->getScoreLabel()->getString(), "100");
    // Every frame logs the lowest row's height on the stage; the game is lost
    // on the first frame that finds it under the line.
    const std::vector<double> heights = loggedHeights();
    ASSERT_GE(heights.size(), 2u);
    EXPECT_LT(heights.back(), 62.0);
    for (std::size_t i = 0; i + 1 < heights.size(); ++i) EXPECT_GE(heights[i], 62.0) << "frame " << i;
}

// The line is a height in the board window: a screen whose visible origin is
// raised (a landscape frame) loses the row as soon as a portrait one does.
TEST_F(SpeedModeTest, ARowPassesTheBottomLineAtTheSameMomentOnEveryScreen) {
    struct Screen {
        const char* what;
        float width, height;
    };
    for (const Screen& screen : {Screen{"768 x 1024", 768, 1024}, Screen{"1080 x 1920", 1080, 1920},
                                 Screen{"2048 x 1536", 2048, 1536}}) {
        SCOPED_TRACE(screen.what);
        engine::Director::getInstance()->reset();
        setDeviceScreen(screen.width, screen.height);
        const ViduvSprite* lowest = missTheRowAfterTheStart();
        // Lost just under the line at 62 in the board window, then lifted back by a row.
        const float y = game()->getBoardWindow()->convertToNodeSpace(worldOf(lowest)).y;
        EXPECT_LT(y, 62.f + 130.f);
        EXPECT_GT(y, 62.f + 130.f - 10.f);
    }
}

TEST_F(SpeedModeTest, OnlyTheLowestRowIsTestedAndAWrongTileStopsEverything) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    playNext();
    frames(30);
    // An upper row's tile does nothing in speed mode.
    tapTile(game->getBricks()[9]);
    EXPECT_EQ(game->getScore(), 100);
    EXPECT_EQ(played().size(), 1u);

    tapTile(lowestDecoy());
    EXPECT_EQ(played().back(), "error.mp3");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"vibrate 200"}));
    const float stopped = game->getViduvLayer()->getPositionY();
    frames(13);
    EXPECT_FLOAT_EQ(game->getViduvLayer()->getPositionY(), stopped);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    EXPECT_EQ(game->getScoreLayer()->getBest(), 100);
}

}  // namespace
