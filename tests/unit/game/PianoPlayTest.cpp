// Play from a connected piano: the lit key and its twins, wrong keys,
// releases, the volume buttons, the link events and the toggle.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/MenuItemToggle.h"
#include "piano/BlePianoConnector.h"
#include "piano/BlePianoConnectorImpHeadless.h"
#include "result/ScoreLayer.h"
#include "ui/TipsLayer.h"

namespace {

using engine::Vec2;

// Walks the tree depth first, a node before its children, and appends each label's text to out
// without clearing it. The node must not be null. It reaches labels at any depth, so a test need
// not know how a dialog nests its parts.
void collectLabels(engine::Node* node, std::vector<std::string>& out) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) out.push_back(label->getString());
    for (engine::Node* child : node->getChildren()) collectLabels(child, out);
}

class PianoPlayTest : public gametest::GameTest {
protected:
    void SetUp() override {
        // The base set-up runs first, then the song and the connected flag are put in place,
        // because each test calls startGame afterwards and the scene picks both up from there.
        GameTest::SetUp();
        writeFixtureSong(0, {{60}, {62}, {64}, {65}, {67}, {69}});
        piano()->connected = true;
    }
    // Key commands run from 1 to 24, and this gives the one after the lit key: 1 becomes 2, and 24
    // % 24 + 1 wraps round to 1. Call it afresh for each press, since the lit key moves on with
    // every note played.
    unsigned wrongKey() const { return litKeyCommand() % 24 + 1; }
};

TEST_F(PianoPlayTest, TheLitKeyStartsTheGameAndOtherKeysWaitUntilThen) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    pianoKey(wrongKey());
    EXPECT_EQ(game->getGameState(), GameScene::kReady);
    EXPECT_TRUE(played().empty());
    pianoKey(litKeyCommand());
    EXPECT_EQ(game->getGameState(), GameScene::kPlaying);
    EXPECT_TRUE(game->isStarted());
    EXPECT_EQ(played(), (std::vector<std::string>{"piano_60.mp3"}));
    EXPECT_TRUE(logs.contains("GameScene::onCommand"));
    // The strip and the piano now show D.
    EXPECT_EQ(game->getLitKey()->getTag(), 2);
    // Light commands count keys from 1 while tags count from 0, so the key with tag 2 is written
    // as 3.
    EXPECT_EQ(pianoCalls().back(), "writeLightOn 3 1");
}

TEST_F(PianoPlayTest, TwinKeysPlayReleasesNeverDoAndAWholeSongCompletes) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    pianoKey(litKeyCommand());
    frames(6);
    pianoKey(litKeyCommand(1));  // 24 keys up
    frames(6);
    pianoKey(litKeyCommand(2), 0);  // a release
    frames(6);
    // Two notes were pressed and the third command was a release, so the count has to stay at two.
    EXPECT_EQ(played().size(), 2u);
    // The second condition keeps the loop finite if the song never reaches kOver: it gives up at
    // ten sounds, four more than the song has notes.
    while (game->getGameState() != GameScene::kOver && played().size() < 10) {
        pianoKey(litKeyCommand(3));
        frames(6);
    }
    EXPECT_EQ(played().size(), 6u);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    EXPECT_TRUE(game->isCompleted());
}

// The black key that plays a song's last note builds the result layer and is
// then posted as "bleBlackDown": that press is not the replay button. A black
// key on a later frame is.
TEST_F(PianoPlayTest, TheBlackKeyThatFinishesASongIsNotAlsoReplay) {
    // A two-note song makes the C sharp its last note, so one black key press both finishes the
    // song and could be taken for replay.
    writeFixtureSong(0, {{60}, {61}});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    pianoKey(litKeyCommand());
    frames(6);
    ASSERT_EQ(litKeyCommand(), 2u) << "C sharp, a black key";
    pianoKey(litKeyCommand());
    frames(2);
    // The local pointer is the game that was started, while this->game() looks up the one now
    // running. If they are equal, no replay has replaced it.
    ASSERT_EQ(this->game(), game) << "the game was replayed";
    ASSERT_NE(game->getScoreLayer(), nullptr);
    EXPECT_TRUE(game->isCompleted());

    pianoKey(2);
    frames(1);
    ASSERT_NE(this->game(), nullptr);
    // After a replay the old pointer is only compared, not followed, since its scene may be gone.
    EXPECT_NE(this->game(), game) << "a black key later is replay";
    EXPECT_EQ(this->game()->getGameState(), GameScene::kReady);
}

TEST_F(PianoPlayTest, AWrongKeyLosesOnlyTheLowestRowAndShowsNoMark) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    // Before the start tile a wrong key is ignored, even once playing.
    tapTile(lowestDecoy());
    // In classic mode a tap on a decoy before the start tile gets the game going without losing
    // it, which creates the state tested next: playing, with the start tile still unplayed.
    ASSERT_EQ(game->getGameState(), GameScene::kPlaying);
    pianoKey(wrongKey());
    EXPECT_FALSE(game->isTouchLocked());
    pianoKey(litKeyCommand());
    frames(10);
    // A mark on a tile would be an extra child. The children of the four lowest tiles are
    // therefore counted just before the wrong key and again just after, with no frame between that
    // could change them.
    std::size_t childrenBefore = 0;
    for (std::size_t i = 0; i < 4; ++i) childrenBefore += game->getBricks()[i]->getChildrenCount();
    pianoKey(wrongKey());
    std::size_t childrenAfter = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int color = game->getBricks()[i]->getColor();
        EXPECT_TRUE(color == 4 || color == 8) << color;
        childrenAfter += game->getBricks()[i]->getChildrenCount();
    }
    EXPECT_EQ(childrenAfter, childrenBefore);
    EXPECT_TRUE(game->isTouchLocked());
    EXPECT_EQ(played().back(), "error.mp3");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"vibrate 200"}));
    // The result follows a loss after 0.2 s, and 13 frames at 60 a second are about 0.217 s, just
    // enough to see it.
    frames(13);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    EXPECT_FALSE(game->isCompleted());
    // Nothing counts after the loss.
    const auto count = played().size();
    pianoKey(litKeyCommand());
    EXPECT_EQ(played().size(), count);
}

TEST_F(PianoPlayTest, InSpeedModeAWrongKeyLosesEvenBeforeTheStartTile) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    // A tap in the corner of the screen is enough to start speed mode, and the start tile remains
    // unplayed. The same wrong key that classic mode ignores at this point loses here.
    tapWorld(Vec2(10, 10));
    ASSERT_EQ(game->getGameState(), GameScene::kPlaying);
    pianoKey(wrongKey());
    EXPECT_TRUE(game->isTouchLocked());
    frames(13);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    EXPECT_EQ(game->getScoreLayer()->getBest(), 0);
}

// A touch loss locks the piano as a key loss does: a wrong key in the 0.2 s
// before the result plays no second loss.
TEST_F(PianoPlayTest, AfterASpeedLossByTouchNoKeyPlaysTheLossAgain) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    tapTile(lowestTarget());
    frames(2);
    tapTile(lowestDecoy());
    EXPECT_TRUE(game->isTouchLocked());
    // One wrong and one correct key at once, then another wrong key 6 frames (0.1 s) later: all
    // three fall within the 0.2 s wait, so one error sound and one vibration are all that may be
    // recorded.
    pianoKey(wrongKey());
    pianoKey(litKeyCommand());
    frames(6);
    pianoKey(wrongKey());
    EXPECT_EQ(played(), (std::vector<std::string>{"piano_60.mp3", "error.mp3"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"vibrate 200"}));
    frames(13);
    ASSERT_NE(game->getScoreLayer(), nullptr);
    // The start tile was the only note played, and it is worth 100.
    EXPECT_EQ(game->getScoreLayer()->getBest(), 100);
}

TEST_F(PianoPlayTest, SpeedModeByPiano) {
    GameScene* game = startGame(GameScene::kModeSpeed, 0);
    pianoKey(litKeyCommand());
    EXPECT_EQ(game->getStatusLabel()->getString(), "100");
    EXPECT_NE(game->getStartTileY(), -9999.f) << "the key played the start tile";
    // Seven more presses after the start tile make eight notes, hence 800 points.
    for (int i = 1; i < 8; ++i) {
        frames(2);
        pianoKey(litKeyCommand());
    }
    EXPECT_EQ(game->getScore(), 800);
    EXPECT_EQ(game->getStatusLabel()->getString(), "800");
    EXPECT_EQ(played().size(), 8u);
    // The melody has six notes, so the seventh press, at index 6, is back at the first pitch.
    EXPECT_EQ(played()[6], "piano_60.mp3");
}

TEST_F(PianoPlayTest, VolumeButtonsWorkOnlyWhilePlaying) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    pianoKey(135);
    pianoKey(136);
    EXPECT_TRUE(host.calls.empty());
    pianoKey(litKeyCommand());
    pianoKey(135);
    // The zero that makes a note key a release does not matter for a volume button: 136 still
    // changes the volume. Command 133 on the next line adds no call.
    pianoKey(136, 0);
    pianoKey(133);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"changeVolume 0", "changeVolume 1"}));
    // Stopping the timer ends the time in which the buttons work. The recorded calls are cleared
    // first, so an empty list proves that the last press did nothing.
    game->stopTimer();
    host.calls.clear();
    pianoKey(136);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(PianoPlayTest, LinkEventsSetTheToggleAndANoBleErrorShowsTheTip) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    engine::MenuItemToggle* toggle = game->getConnectToggle();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);

    piano()->connected = false;
    BlePianoConnector::getInstance()->pianoDisconnected(BLE_PIANO_ERROR_NONE);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(game->getChildByTag(4000), nullptr);

    BlePianoConnector::getInstance()->pianoDisconnected(BLE_PIANO_ERROR_NO_BLE);
    auto* tips = dynamic_cast<TipsLayer*>(game->getChildByTag(4000));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getLocalZOrder(), 4000);
    EXPECT_EQ(tips->getDelegate(), nullptr);
    std::vector<std::string> texts;
    collectLabels(tips, texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "提示"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "设备不支持蓝牙4.0"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "确定"), texts.end());

    // Coming back relights the current key on the piano.
    piano()->connected = true;
    // Drops the calls made since the scene was started, so the comparison below sees only what the
    // reconnection writes: all lights off, then command 1 for the C with tag 0.
    piano()->calls.clear();
    BlePianoConnector::getInstance()->pianoConnected();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(pianoCalls(), (std::vector<std::string>{"writeAllLightOn 0", "writeLightOn 1 1"}));
    piano()->connected = false;
    BlePianoConnector::getInstance()->pianoPause();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
}

TEST_F(PianoPlayTest, TappingTheToggleStartsTheLinkButNeverChangesItsPicture) {
    // Overrides the connected piano from SetUp, and has to do so before the scene is created for
    // the toggle to start at index 0.
    piano()->connected = false;
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    engine::MenuItemToggle* toggle = game->getConnectToggle();
    const engine::Rect box = toggle->getBoundingBox();
    // The bounding box is given in the space of the toggle's parent, so its centre has to be
    // converted by the parent and not by the toggle itself.
    tapWorld(toggle->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
    // The tap only asks for a link. The index stays at 0 until a link event reports the
    // connection.
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(pianoCalls().back(), "start");
    // The tap went to the toggle, not to the board.
    EXPECT_EQ(game->getGameState(), GameScene::kReady);
}

}  // namespace
