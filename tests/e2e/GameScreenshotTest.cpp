// A game scene drawn by the desktop's GL renderer at 768 x 1024 on a private
// X display, written as a PNG and checked where the board, the key strip with
// its lit key, the status digits and the piano toggle must be.

#include <gtest/gtest.h>

#include <SDL.h>

#include "DesktopTestSupport.h"
#include "GameTestSupport.h"
#include "desktop/Screenshot.h"
#include "engine/platform/Director.h"
#include "engine/platform/desktop/SDLGLView.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"

namespace {

using desktop_test::Picture;
using engine::Color4B;
using engine::Vec2;

class GameScreenshotTest : public gametest::GameTest {};

TEST_F(GameScreenshotTest, TheGameSceneAtTabletSize) {
    desktop_test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    engine::SDLGLView::WindowOptions options;
    options.hidden = true;
    options.resizable = false;
    engine::SDLGLView* view = engine::SDLGLView::create("game-screenshot", options);
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::NO_BORDER);
    std::unique_ptr<engine::GLRenderer> renderer =
        engine::GLRenderer::create(&engine::SDLGLView::getProcAddress, view->getContextKind());
    ASSERT_NE(renderer, nullptr);
    renderer->setFramebufferSize(768, 1024);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    director->setRenderer(renderer.get());

    GameScene* game = startGame(GameScene::kModeClassic, 0);
    ASSERT_NE(game, nullptr);
    frames(2);
    const std::string path = desktop_test::scratchPath("game-768x1024.png");
    ASSERT_TRUE(desktop::writeScreenshot(*renderer, path));

    Picture shot;
    ASSERT_TRUE(shot.load(path));
    ASSERT_EQ(shot.width, 768);
    ASSERT_EQ(shot.height, 1024);
    auto pixel = [&](const Vec2& world) {
        return shot.at(static_cast<int>(world.x), 1023 - static_cast<int>(world.y));
    };

    // A point of a node that shows a whole picture, on screen and in the picture file.
    auto expectShows = [&](const engine::Node* node, const std::string& asset, const Vec2& nodePoint) {
        Picture picture;
        ASSERT_TRUE(picture.load(desktop_test::assetPath(asset))) << asset;
        const Color4B expected =
            picture.at(static_cast<int>(nodePoint.x), picture.height - 1 - static_cast<int>(nodePoint.y));
        EXPECT_LE(desktop_test::colorDistance(pixel(node->convertToWorldSpace(nodePoint)), expected), 48) << asset;
    };

    // The board: the start tile's gold card and ribbon, a decoy cat's card.
    const ViduvSprite* start = lowestTarget();
    expectShows(start, "res/GameScene/character/pic_cat_start.png", Vec2(20, 82));
    expectShows(start, "res/GameScene/character/pic_cat_start.png", Vec2(84, 20));
    expectShows(lowestDecoy(), "res/GameScene/character/pic_cat_0.png", Vec2(20, 20));

    // The lit key: C, the strip's first key, lit below and marked above (the
    // song starts with two Cs).
    engine::Sprite* key = game->getLitKey();
    ASSERT_NE(key, nullptr);
    expectShows(key, "res/GameScene/ui/pic_qinjianbai_tishi_1.png", Vec2(8, 6));
    expectShows(key, "res/GameScene/ui/pic_qinjianbai_tishi_2.png", Vec2(23, 33));
    expectShows(key->getParent()->getChildByTag(2), "res/GameScene/ui/pic_qinjianbai.png", Vec2(8, 6));

    // The toggle at the top right, not connected.
    engine::MenuItemToggle* toggle = game->getConnectToggle();
    expectShows(toggle->getSelectedItem(), "res/GameScene/ui/btn_play_discon.png", Vec2(84, 6));

    // The status digits "0/00" in gold at the top left, sky beside them.
    auto goldPixels = [&](float left) {
        int count = 0;
        for (int x = 0; x < 4 * 42; ++x)
            for (int y = -29; y < 29; ++y) {
                const Color4B c = pixel(Vec2(left + static_cast<float>(x), 1024 - 56 + static_cast<float>(y)));
                if (c.r > 200 && c.g > 140 && c.b < 100) ++count;
            }
        return count;
    };
    EXPECT_GT(goldPixels(12), 800);
    EXPECT_EQ(goldPixels(12 + 4 * 42 + 20), 0);

    startGame(GameScene::kModeClassic, 0);
    director->setRenderer(nullptr);
    director->reset();
    renderer.reset();
    director->setOpenGLView(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setScreen(768, 1024);
}

}  // namespace
