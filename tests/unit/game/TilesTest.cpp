// Tiles and their colours, and the score text.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/base/Random.h"
#include "engine/platform/TextureCache.h"
#include "game/ViduvSprite.h"

namespace {

class TilesTest : public gametest::GameTest {};

TEST_F(TilesTest, EachColorShowsItsPictureAtTheBoardScale) {
    const char* const pictures[] = {"pic_cat_0.png",   "pic_cat_1.png",   "pic_cat_2.png",
                                    "pic_cat_3.png",   "pic_cat_4.png",   "pic_cat_start.png",
                                    "pic_mouse_0.png", "pic_mouse_1.png", "pic_mouse_2.png"};
    for (int color = 0; color < 9; ++color) {
        ViduvSprite* tile = ViduvSprite::create(4, 2, color);
        ASSERT_NE(tile, nullptr) << color;
        EXPECT_EQ(tile->getColor(), color);
        EXPECT_EQ(tile->getRow(), 4);
        EXPECT_EQ(tile->getCol(), 2);
        EXPECT_FLOAT_EQ(tile->getScaleX(), 0.792f);
        EXPECT_FLOAT_EQ(tile->getScaleY(), 0.792f);
        // Comparing texture pointers works because the cache returns the same texture when it is
        // asked for the same file again.
        EXPECT_EQ(tile->getTexture(), engine::TextureCache::getInstance()->addImage(pictures[color])) << color;
        // 169 x 164 scaled into a 134 x 130 cell.
        EXPECT_NEAR(tile->getBoundingBox().size.width, 133.8f, 0.1f);
        // 169 x 0.792 is 133.85 and 164 x 0.792 is 129.89, so a tolerance of 0.1 covers both
        // rounded figures.
        EXPECT_NEAR(tile->getBoundingBox().size.height, 129.9f, 0.1f);
    }
    // 9 and -1 lie just outside the range 0 to 8. Creation refuses them with null, whereas
    // setColor on an existing tile stores 9.
    EXPECT_EQ(ViduvSprite::create(0, 0, 9), nullptr);
    EXPECT_EQ(ViduvSprite::create(0, 0, -1), nullptr);
}

TEST_F(TilesTest, SetColorChangesThePictureAndMirrorsPlayedMiceAtRandom) {
    ViduvSprite* tile = ViduvSprite::create(0, 0, 6);
    tile->setColor(4);
    EXPECT_EQ(tile->getTexture(), engine::TextureCache::getInstance()->addImage("pic_cat_4.png"));
    EXPECT_FALSE(tile->isFlippedX());
    // Colour 9 is stored but has no picture: the texture stays.
    tile->setColor(9);
    EXPECT_EQ(tile->getColor(), 9);
    EXPECT_EQ(tile->getTexture(), engine::TextureCache::getInstance()->addImage("pic_cat_4.png"));

    int mirrored = 0;
    // A fixed seed makes the 64 draws repeatable, so the bounds below cannot pass on one run and
    // fail on the next.
    engine::Random::getInstance()->seed(7);
    for (int i = 0; i < 64; ++i) {
        tile->setColor(7);
        mirrored += tile->isFlippedX() ? 1 : 0;
    }
    // An even chance would mirror about 32 of 64. The bounds leave 24 on either side, yet still
    // catch a tile that never flips or flips every time.
    EXPECT_GT(mirrored, 8);
    EXPECT_LT(mirrored, 56);
    // The same seed mirrors the same way.
    engine::Random::getInstance()->seed(7);
    int again = 0;
    for (int i = 0; i < 64; ++i) {
        tile->setColor(7);
        again += tile->isFlippedX() ? 1 : 0;
    }
    EXPECT_EQ(again, mirrored);
}

TEST(FormatScoreTest, GroupsThousandsWithDots) {
    // 999 and 1000 sit on either side of the first dot, 1234567 needs two dots, and 1000 and 10000
    // show that zeros after a dot are kept.
    const std::pair<int, const char*> cases[] = {{0, "0"},         {100, "100"},         {999, "999"},
                                                 {1000, "1.000"},  {123456, "123.456"}, {1234567, "1.234.567"},
                                                 {10000, "10.000"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(GameScene::formatScore(n), text) << n;
}

}  // namespace
