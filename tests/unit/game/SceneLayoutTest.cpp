// The game screen: what is where, at which z-order, on a tablet and on a
// narrow screen; the toggle and the review flag; the seeded tile columns.

#include <gtest/gtest.h>

#include <cstdint>

#include "GameTestSupport.h"
#include "engine/base/Random.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"
#include "engine/platform/TextureCache.h"
#include "piano/BlePianoConnector.h"
#include "piano/BlePianoConnectorImpHeadless.h"

namespace {

using engine::Vec2;

class SceneLayoutTest : public gametest::GameTest {
protected:
    // Children of a node that show a picture, by z-order.
    std::vector<engine::Node*> withPicture(engine::Node* parent, const char* picture, int z) {
        std::vector<engine::Node*> found;
        // Pictures are compared by texture pointer, which works because the cache hands out one
        // texture per name. Only direct children count, and a sprite with the right picture at
        // another z-order is left out, so a size of 1 also rules out duplicates.
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(picture);
        for (engine::Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->getTexture() == texture && child->getLocalZOrder() == z) found.push_back(child);
        }
        return found;
    }
};

TEST_F(SceneLayoutTest, ATabletScreenHasEveryPieceInItsPlace) {
    GameScene* game = startGame(GameScene::kModeClassic, 0, false);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(withPicture(game, "pic_play_bg.png", 0).size(), 1u);
    EXPECT_EQ(withPicture(game, "pic_play_tree.png", 2000).size(), 1u);

    engine::Layer* stage = game->getStageLayer();
    EXPECT_EQ(stage->getParent(), game);
    EXPECT_EQ(stage->getLocalZOrder(), 60);
    // min(768 / 644, (1024 - 158) / 760)
    EXPECT_NEAR(stage->getScale(), 866.f / 760.f, 1e-4);
    // 768 / 644 is about 1.19 and 866 / 760 about 1.14, so the height decides the scale. The layer
    // is raised by half the height it gains: 1024 * 0.1395 / 2 is about 71.
    EXPECT_NEAR(stage->getPositionY(), 1024.f * (866.f / 760.f - 1.f) * 0.5f, 1e-3);
    EXPECT_EQ(withPicture(stage, "pic_play_box_background.png", 0).size(), 1u);
    EXPECT_EQ(withPicture(stage, "bg_2.png", 30).size(), 2u);
    EXPECT_EQ(game->getBoardWindow()->getParent(), stage);
    EXPECT_EQ(game->getBoardWindow()->getLocalZOrder(), 60);
    EXPECT_EQ(game->getViduvLayer()->getParent(), game->getBoardWindow());
    EXPECT_EQ(stage->getChildByTag(200), game->getKeyLayer());
    EXPECT_EQ(game->getKeyLayer()->getLocalZOrder(), 200);

    // The box ends under the status digits; the board window shows rows 0 to 4.
    engine::Node* box = withPicture(stage, "pic_play_box_background.png", 0).front();
    EXPECT_NEAR(stage->convertToWorldSpace(Vec2(0, box->getBoundingBox().getMaxY())).y, 929.f, 1.f);
    engine::ClippingNode* window = game->getBoardWindow();
    // Rows are 130 apart, starting at 188 in stage space. Row 4 at 708 must show and row 5 at 838
    // must be clipped. The points go through the stage's conversion because the stage is scaled
    // and shifted.
    EXPECT_TRUE(window->isPointVisible(stage->convertToWorldSpace(Vec2(384, 188))));
    EXPECT_TRUE(window->isPointVisible(stage->convertToWorldSpace(Vec2(384, 188 + 4 * 130))));
    EXPECT_FALSE(window->isPointVisible(stage->convertToWorldSpace(Vec2(384, 188 + 5 * 130))));

    engine::LabelAtlas* status = game->getStatusLabel();
    EXPECT_EQ(status->getString(), "0/00");
    EXPECT_EQ(status->getLocalZOrder(), 3);
    EXPECT_TRUE(status->getPosition().equals(Vec2(12, 1024 - 56)));
    EXPECT_TRUE(status->getAnchorPoint().equals(Vec2(0, 0.5f)));

    engine::MenuItemToggle* toggle = game->getConnectToggle();
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // With its anchor at (1, 1), the position is the toggle's upper right corner: 12 from the
    // right edge and 20 from the top.
    EXPECT_TRUE(toggle->getPosition().equals(Vec2(768 - 12, 1024 - 20)));
    EXPECT_TRUE(toggle->getAnchorPoint().equals(Vec2(1, 1)));
    EXPECT_EQ(toggle->getParent()->getLocalZOrder(), 50);

    // The cast picks the scene's delegate base, whose address can differ from that of the scene
    // object itself.
    EXPECT_EQ(BlePianoConnector::getInstance()->getDelegate(), static_cast<BlePianoConnectorDelegate*>(game));
    EXPECT_EQ(game->getGameState(), GameScene::kReady);
}

TEST_F(SceneLayoutTest, ANarrowScreenHasNoSidePiecesAndScalesByItsWidth) {
    // The screen size has to be set before the game starts, because the layout is built from it.
    setScreen(600, 1024);
    GameScene* game = startGame(GameScene::kModeSpeed, 0, true);
    // Here 600 / 644, about 0.93, is smaller than the 1.14 that the height allows, so the width
    // decides.
    EXPECT_NEAR(game->getStageLayer()->getScale(), 600.f / 644.f, 1e-5);
    EXPECT_TRUE(withPicture(game->getStageLayer(), "bg_2.png", 30).empty());
    EXPECT_EQ(game->getStatusLabel()->getString(), "0");
    EXPECT_FALSE(game->getConnectToggle()->isVisible());
}

// The picture and the visibility are independent: the toggle already shows the connected piano
// while the review flag hides it, and clearing the flag reveals it without restarting the scene.
TEST_F(SceneLayoutTest, TheToggleShowsAConnectedPianoAndTheReviewFlagHidesIt) {
    piano()->connected = true;
    GameScene* game = startGame(GameScene::kModeClassic, 1, true);
    EXPECT_EQ(game->getConnectToggle()->getSelectedIndex(), 1u);
    EXPECT_FALSE(game->getConnectToggle()->isVisible());
    game->resetInReview(false);
    EXPECT_TRUE(game->getConnectToggle()->isVisible());
}

TEST_F(SceneLayoutTest, TheSameSeedLaysOutTheSameColumns) {
    // Starts a fresh game and reads off the columns of the tiles whose colour is 5 or more, which
    // come to one for each of five rows. Plain numbers are copied out before the reset, so no tile
    // pointer is used once its scene has been torn down.
    auto columns = [this] {
        GameScene* game = startGame(GameScene::kModeClassic, 2);
        std::vector<int> out;
        for (ViduvSprite* tile : game->getBricks())
            if (tile->getColor() >= 5) out.push_back(tile->getCol());
        engine::Director::getInstance()->reset();
        return out;
    };
    const std::vector<int> first = columns();
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(columns(), first);
    // The columns do come from the generator: other seeds lay out others.
    int differing = 0;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        engine::Random::setTestSeed(seed);
        if (columns() != first) ++differing;
    }
    // Five columns leave room for a coincidence, so one of the three seeds may repeat the first
    // layout without failing the test.
    EXPECT_GE(differing, 2);
}

}  // namespace
