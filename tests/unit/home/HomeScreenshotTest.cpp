// The home scene and its mode popup drawn by the desktop's GL renderer on a
// private X display, written as PNG files into the test's writable directory
// ("home.png", "home-popup.png") for a person to look at, and checked where
// the popup must and must not change the picture.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DesktopTestSupport.h"
#include "app/AppShell.h"
#include "desktop/Screenshot.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/desktop/SDLGLView.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "home/HelloWorld.h"
#include "web/WebServiceSettings.h"

namespace {

using namespace engine;

TEST(HomeScreenshot, TheHomeSceneAndItsModePopupAsThePlayerSeesThem) {
    desktop_test::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.error();
    const char* assets = std::getenv("VIDUV_ASSETS");
    ASSERT_NE(assets, nullptr);
    FileUtils::getInstance()->setResourceRoot(assets);
    WebServiceSettings::setApiBaseUrl("http://127.0.0.1:9");  // nobody answers

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDLGLView::WindowOptions options;
    options.width = 768;
    options.height = 1024;
    options.hidden = true;
    options.resizable = false;
    SDLGLView* view = SDLGLView::create("viduv", options);
    ASSERT_NE(view, nullptr);
    view->retain();
    std::unique_ptr<GLRenderer> renderer = GLRenderer::create(&SDLGLView::getProcAddress, view->getContextKind());
    ASSERT_NE(renderer, nullptr);
    renderer->setFramebufferSize(768, 1024);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    director->setRenderer(renderer.get());

    AppShell shell;
    ASSERT_TRUE(shell.launch());
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1.0 / 60.0);
    };
    frames(30);
    const std::string homeShot = desktop_test::scratchPath("home.png");
    ASSERT_TRUE(desktop::writeScreenshot(*renderer, homeShot));

    HelloWorld* home = nullptr;
    for (Node* child : director->getRunningScene()->getChildren()) {
        if (auto* layer = dynamic_cast<HelloWorld*>(child)) home = layer;
    }
    ASSERT_NE(home, nullptr);
    TableViewCell* row = home->getSongList()->cellAtIndex(2);
    ASSERT_NE(row, nullptr);
    const Vec2 window = director->convertToUI(row->convertToWorldSpace(Vec2(384, 75)));
    view->handleTouchesBegin(1, window.x, window.y);
    view->handleTouchesEnd(1, window.x, window.y);
    frames(40);
    ASSERT_TRUE(home->isModeSelOpen());
    const std::string popupShot = desktop_test::scratchPath("home-popup.png");
    ASSERT_TRUE(desktop::writeScreenshot(*renderer, popupShot));

    desktop_test::Picture before, after;
    ASSERT_TRUE(before.load(homeShot));
    ASSERT_TRUE(after.load(popupShot));
    ASSERT_EQ(before.width, 768);
    ASSERT_EQ(before.height, 1024);
    // The popup (660 × 270, hanging from 160 below the top) covers the list
    // there; the bottom bar and the list below the popup stay as they were.
    int changed = 0;
    for (int y = 200; y < 420; y += 10) {
        for (int x = 80; x < 690; x += 10) changed += desktop_test::colorDistance(before.at(x, y), after.at(x, y)) > 24;
    }
    EXPECT_GT(changed, 22 * 61 / 2) << "the popup shows over the upper rows";
    for (const int y : {980, 1010}) {
        for (int x = 5; x < 768; x += 50) {
            EXPECT_LE(desktop_test::colorDistance(before.at(x, y), after.at(x, y)), 2) << x << "," << y;
        }
    }

    director->reset();
    director->setRenderer(nullptr);
    director->setOpenGLView(nullptr);
    AutoreleasePool::getInstance()->drain();
    renderer.reset();
    view->release();
    WebServiceSettings::reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
