// The rows of tiles: the set-up board, decoy colours, tips, positions,
// classic rows and fillers, and short songs.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace {

using gametest::FixtureNote;

// Names the tip pictures on a tile in the order of its children, not of the table. A child is
// recognised by its texture pointer, which relies on the texture cache handing out one texture per
// file name; children that are no sprites or carry other pictures are passed over.
std::vector<std::string> tipsOf(const ViduvSprite* tile) {
    std::vector<std::string> out;
    const char* names[] = {"pic_zimu_c.png",  "pic_zimu_d.png",  "pic_zimu_e.png",  "pic_zimu_f.png",
                           "pic_zimu_g.png",  "pic_zimu_a.png",  "pic_zimu_b.png",  "pic_shuzi1.png",
                           "pic_shuzi2.png",  "pic_shuzi3.png",  "pic_shenghao.png"};
    for (engine::Node* child : tile->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        for (const char* name : names)
            if (sprite && sprite->getTexture() == engine::TextureCache::getInstance()->addImage(name)) out.push_back(name);
    }
    return out;
}

class BoardTest : public gametest::GameTest {
protected:
    void songOf(const std::vector<int>& notes) {
        std::vector<FixtureNote> song;
        for (int n : notes) song.push_back({n});
        writeFixtureSong(0, song);
    }
    // The note a row's target carries, read from its tips is not possible for
    // every note; the rows are checked through the record order instead.
    const ViduvSprite* targetOfRow(std::size_t row) {
        const auto& bricks = game()->getBricks();
        // A colour of 5 or more marks a target. Tiles are stored row by row from the bottom and
        // the row must exist: row 4 reads tiles 16 to 19.
        for (std::size_t c = 0; c < 4; ++c)
            if (bricks[row * 4 + c]->getColor() >= 5) return bricks[row * 4 + c];
        return nullptr;
    }
};

TEST_F(BoardTest, TheSetUpBoardHasAStartRowAndFourRowsOfTargetsAndDecoys) {
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    const auto& bricks = game->getBricks();
    ASSERT_EQ(bricks.size(), 20u);
    EXPECT_EQ(game->getRowCount(), 5);
    EXPECT_EQ(game->getRowNoteIndex(), 5);
    for (int row = 0; row < 5; ++row) {
        int targets = 0, target = -1;
        for (int c = 0; c < 4; ++c) {
            const ViduvSprite* tile = bricks[static_cast<std::size_t>(row * 4 + c)];
            EXPECT_EQ(tile->getParent(), game->getViduvLayer());
            EXPECT_EQ(tile->getLocalZOrder(), 5);
            // Four columns of 134 make 536, centred on x = 384, so the left edge is at 116 and the
            // tile centres are at 183, 317, 451 and 585.
            EXPECT_FLOAT_EQ(tile->getPositionX(), 384.f - 268.f + 134.f * c + 67.f);
            EXPECT_FLOAT_EQ(tile->getPositionY(), 188.f + 130.f * row);
            if (tile->getColor() >= 5) {
                ++targets;
                target = c;
                EXPECT_EQ(tile->getColor(), row == 0 ? 5 : 6);
            }
        }
        ASSERT_EQ(targets, 1) << "row " << row;
        // Decoys look at the mouse: 1 right of it, 2 left of it, 0 elsewhere.
        for (int c = 0; c < 4; ++c) {
            const int color = bricks[static_cast<std::size_t>(row * 4 + c)]->getColor();
            if (c == target) continue;
            // With the target in column 1 of an upper row, the colours read 2, 6, 1, 0.
            EXPECT_EQ(color, c - target == 1 ? 1 : target - c == 1 ? 2 : 0) << "row " << row << " col " << c;
        }
    }
}

TEST_F(BoardTest, TargetsNameTheirNoteWithLetterOctaveAndSharp) {
    // Row r shows note r, so the sixth note is not on the board yet. The expected digit is note /
    // 12 - 4, left out when it is 0: 61 gives 1, 59 none, 84 gives 3 and 72 gives 2.
    songOf({61, 59, 84, 62, 72, 60});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    EXPECT_EQ(tipsOf(targetOfRow(0)), (std::vector<std::string>{"pic_zimu_c.png", "pic_shuzi1.png", "pic_shenghao.png"}));
    EXPECT_EQ(tipsOf(targetOfRow(1)), (std::vector<std::string>{"pic_zimu_b.png"}));
    EXPECT_EQ(tipsOf(targetOfRow(2)), (std::vector<std::string>{"pic_zimu_c.png", "pic_shuzi3.png"}));
    EXPECT_EQ(tipsOf(targetOfRow(4)), (std::vector<std::string>{"pic_zimu_c.png", "pic_shuzi2.png"}));
    EXPECT_EQ(game->picTipFile(48), "pic_zimu_c.png");
    EXPECT_EQ(game->picTipFile(47), "");
    EXPECT_EQ(game->picTipFile(game->getMaxNote() + 1), "");
    EXPECT_EQ(game->picTipFile(70), "pic_zimu_a.png");
}

TEST_F(BoardTest, AClassicSongGetsOneRealRowPerNoteThenFillers) {
    songOf({60, 62, 64, 65, 67, 69, 71});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    std::vector<int> rowsWithTargets;
    // The board opens with notes 0 to 4, so each tap brings in the row five places on: notes 0 and
    // 1 bring in the last real rows (5 and 6), notes 2 to 5 bring in fillers, and the seventh ends
    // the game.
    for (int note = 0; note < 7; ++note) {
        ASSERT_NE(lowestTarget(), nullptr) << note;
        tapTile(lowestTarget());
        // Eight frames of 1/60 s, about 0.13 s, let the board move on before its rows are read
        // again.
        frames(8);
        // After note k the upper row is real while k + 5 < 7, else a filler.
        const auto& bricks = game->getBricks();
        if (game->getGameState() == GameScene::kOver) break;
        ASSERT_EQ(bricks.size(), 20u);
        // A filler is told from a real row by its parent, which is not the layer that holds the
        // real tiles.
        const bool realTop = bricks[16]->getParent() == game->getViduvLayer();
        EXPECT_EQ(realTop, note + 5 < 7) << note;
    }
    EXPECT_EQ(game->getGameState(), GameScene::kOver);
}

TEST_F(BoardTest, ASongShorterThanTheBoardStartsOverAtItsFirstNote) {
    songOf({60, 64, 67});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    ASSERT_EQ(game->getBricks().size(), 20u);
    std::vector<std::vector<std::string>> tips;
    for (std::size_t row = 0; row < 5; ++row) tips.push_back(tipsOf(targetOfRow(row)));
    // Three notes go round the five rows as 0, 1, 2, 0, 1, so rows 3 and 4 repeat rows 0 and 1.
    // Row 2 has to differ, or equal tips would prove nothing.
    EXPECT_EQ(tips[3], tips[0]);
    EXPECT_EQ(tips[4], tips[1]);
    EXPECT_NE(tips[2], tips[0]);
}

// A broken package without the plain cat (a decoy in every row) and the
// background: the rows keep four tiles, blank ones where the picture is
// missing, and the whole song plays.
TEST_F(BoardTest, MissingPicturesLeaveBlankTilesAndAPlayableGame) {
    songOf({60, 62, 64, 65, 67, 69});
    // Has to come before startGame, which loads the pictures. The song is still found, because the
    // fixture folder stays first in the search path.
    hidePictures({"pic_cat_0.png", "pic_play_bg.png"});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(logs.containsPart("\"pic_cat_0.png\" is missing"));
    EXPECT_TRUE(logs.containsPart("\"pic_play_bg.png\" is missing"));
    const auto& bricks = game->getBricks();
    ASSERT_EQ(bricks.size(), 20u);
    int blank = 0;
    for (std::size_t i = 0; i < bricks.size(); ++i) {
        const ViduvSprite* tile = bricks[i];
        EXPECT_EQ(tile->getParent(), game->getViduvLayer());
        EXPECT_EQ(tile->getCol(), static_cast<int>(i % 4)) << i;
        EXPECT_FLOAT_EQ(tile->getPositionX(), 384.f - 268.f + 134.f * static_cast<float>(i % 4) + 67.f);
        if (tile->getColor() != 0) continue;
        ++blank;
        EXPECT_EQ(tile->getTexture(), nullptr);
        // The cell it stands in, so that it is still touched where it stands.
        EXPECT_NEAR(tile->getBoundingBox().size.width, 134.f, 0.01f);
        EXPECT_NEAR(tile->getBoundingBox().size.height, 130.f, 0.01f);
    }
    // A row has three decoys and at most two of them stand next to the target, so at least one in
    // each of the five rows is a plain cat.
    EXPECT_GE(blank, 5) << "every row has a plain cat";

    // The limit of 10 effects ends the loop should the game not finish. startGame has cleared the
    // list, so a full play leaves one effect per note, 6 in all.
    while (game->getGameState() != GameScene::kOver && played().size() < 10) {
        ASSERT_NE(lowestTarget(), nullptr);
        tapTile(lowestTarget());
        frames(8);
    }
    EXPECT_EQ(played().size(), 6u);
    EXPECT_TRUE(game->isCompleted());
    EXPECT_NE(game->getScoreLayer(), nullptr);
}

TEST_F(BoardTest, ABlankDecoyStillLosesTheGame) {
    songOf({60, 62, 64, 65, 67, 69});
    hidePictures({"pic_cat_0.png"});
    GameScene* game = startGame(GameScene::kModeClassic, 0);
    tapTile(lowestTarget());
    frames(8);
    ViduvSprite* blank = nullptr;
    // The first tap has moved the board on, so this is a new lowest row whose target is still to
    // be played.
    for (std::size_t i = 0; i < 4; ++i)
        if (game->getBricks()[i]->getColor() == 0) blank = game->getBricks()[i];
    ASSERT_NE(blank, nullptr);
    tapTile(blank);
    EXPECT_EQ(blank->getColor(), 4);
    EXPECT_NE(blank->getTexture(), nullptr) << "a lost cat has its own picture";
    EXPECT_EQ(played().back(), "error.mp3");
    EXPECT_TRUE(game->isTouchLocked());
}

}  // namespace
