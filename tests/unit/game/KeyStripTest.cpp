// The 24-key strip: its keys and labels, the lit key and the next-note
// marker, and the lights of a connected piano.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "piano/BlePianoConnectorImpHeadless.h"

namespace {

using gametest::FixtureNote;

engine::Texture2D* picture(const char* name) { return engine::TextureCache::getInstance()->addImage(name); }

class KeyStripTest : public gametest::GameTest {
protected:
    engine::Sprite* key(int tag) { return dynamic_cast<engine::Sprite*>(game()->getKeyLayer()->getChildByTag(tag)); }
    engine::Sprite* marker(int tag) {
        return dynamic_cast<engine::Sprite*>(key(tag)->getChildByTag(3000));
    }
    std::vector<std::string> labelsOf(int tag) {
        std::vector<std::string> out;
        for (engine::Node* child : key(tag)->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) out.push_back(label->getString());
        return out;
    }
    // The first and last label texts of a key ("" when it has none, so a
    // missing label fails the comparison instead of crashing the test).
    std::string firstLabelOf(int tag) {
        const std::vector<std::string> labels = labelsOf(tag);
        return labels.empty() ? "" : labels.front();
    }
    std::string lastLabelOf(int tag) {
        const std::vector<std::string> labels = labelsOf(tag);
        return labels.empty() ? "" : labels.back();
    }
    void songOf(const std::vector<int>& notes) {
        std::vector<FixtureNote> song;
        for (int n : notes) song.push_back({n});
        writeFixtureSong(0, song);
    }
};

TEST_F(KeyStripTest, TwentyFourKeysHangUnderTheBoardWithTheirLetters) {
    songOf({60, 62, 64, 65, 67});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    EXPECT_EQ(game->getKeyLayer()->getChildrenCount(), 24u);
    const int whiteTags[14] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23};
    const char* letters[7] = {"c", "d", "e", "f", "g", "a", "b"};
    const float left = (768.f - 644.f) * 0.5f;
    for (int i = 0; i < 14; ++i) {
        engine::Sprite* k = key(whiteTags[i]);
        ASSERT_NE(k, nullptr);
        EXPECT_FLOAT_EQ(k->getPositionX(), left + 46.f * (i + 0.5f));
        EXPECT_FLOAT_EQ(k->getPositionY(), 99.f);
        EXPECT_EQ(firstLabelOf(whiteTags[i]), letters[i % 7]);
    }
    // Black keys sit on the boundaries between white keys: C# between c and d.
    const int blackTags[10] = {1, 3, 6, 8, 10, 13, 15, 18, 20, 22};
    const int slots[10] = {1, 2, 4, 5, 6, 8, 9, 11, 12, 13};
    for (int j = 0; j < 10; ++j) {
        engine::Sprite* k = key(blackTags[j]);
        ASSERT_NE(k, nullptr);
        EXPECT_FLOAT_EQ(k->getPositionX(), left + 46.f * slots[j]);
        EXPECT_EQ(k->getTexture(), picture("pic_qinjianhei.png"));
        // Drawn over the white keys.
        EXPECT_GT(game->getKeyLayer()->getChildren().getIndex(k), game->getKeyLayer()->getChildren().getIndex(key(23)));
    }
}

TEST_F(KeyStripTest, OctaveMarksFollowTheLowestC) {
    struct Case {
        std::vector<int> notes;
        const char* lower;
        const char* upper;
    };
    for (const Case& c : {Case{{48, 50}, "", "1"}, Case{{60, 62}, "1", "2"}, Case{{36, 40}, "1", "1"}}) {
        songOf(c.notes);
        startGame(GameScene::kModeClassic, 0);
        EXPECT_EQ(lastLabelOf(0), c.lower) << c.notes[0];
        EXPECT_EQ(lastLabelOf(12), c.upper) << c.notes[0];
        engine::Director::getInstance()->reset();
    }
}

TEST_F(KeyStripTest, TheFirstNoteIsLitAndTheSecondMarkedOnTheStripAndThePiano) {
    piano()->connected = true;
    songOf({72, 61, 64, 65, 67});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    ASSERT_EQ(game->getMinNote(), 60);
    EXPECT_EQ(game->getLitKey(), key(12));
    EXPECT_EQ(key(12)->getTexture(), picture("pic_qinjianbai_tishi_1.png"));
    EXPECT_EQ(game->getNextKey(), key(1));
    ASSERT_NE(marker(1), nullptr);
    EXPECT_EQ(marker(1)->getTexture(), picture("pic_qinjianhei_tishi_2.png"));
    EXPECT_EQ(marker(1)->getLocalZOrder(), 3000);
    // Every light switches all of the piano's lights off first; only the current key is lit there.
    EXPECT_EQ(pianoCalls(), (std::vector<std::string>{"writeAllLightOn 0", "writeLightOn 13 1"}));

    // A note 24 or more above the lowest C wraps two octaves down.
    game->lightOnKey(60 + 25, true);
    EXPECT_EQ(game->getLitKey(), key(1));
    EXPECT_EQ(marker(1), nullptr);
    EXPECT_EQ(key(12)->getTexture(), picture("pic_qinjianbai.png"));
    EXPECT_EQ(pianoCalls().back(), "writeLightOn 2 1");

    piano()->connected = false;
    piano()->calls.clear();
    game->lightOnKey(64, true);
    EXPECT_EQ(pianoCalls(), (std::vector<std::string>{"writeAllLightOn 0"}));
}

TEST_F(KeyStripTest, TwoEqualNotesShowTheLitKeyBelowAndTheMarkerAbove) {
    songOf({64, 64, 67, 60, 62});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    engine::Sprite* e = key(4);
    ASSERT_EQ(game->getLitKey(), e);
    EXPECT_EQ(e->getTexture(), picture("pic_qinjianbai_tishi_1.png"));
    engine::Sprite* half = marker(4);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->getTexture(), picture("pic_qinjianbai_tishi_2.png"));
    EXPECT_TRUE(half->getTextureRect().equals(engine::Rect(0, 0, 46, 22)));
    EXPECT_TRUE(half->getAnchorPoint().equals(engine::Vec2(0.5f, 0.f)));
    EXPECT_TRUE(half->getPosition().equals(engine::Vec2(23, 22)));

    // Once the first E is played the key is lit again without the marker,
    // and the marker moves on to G.
    tapTile(lowestTarget());
    frames(10);
    EXPECT_EQ(game->getLitKey(), e);
    EXPECT_EQ(marker(4), nullptr);
    ASSERT_NE(marker(7), nullptr);
    EXPECT_TRUE(marker(7)->getTextureRect().equals(engine::Rect(0, 0, 46, 44)));
    EXPECT_EQ(game->getNextKey(), key(7));
}

}  // namespace
