// The home scene, its mode popup, its notice entry with the badge and the
// notice board drawn by the desktop's GL renderer on a private X display,
// written as PNG files into the test's writable directory ("home.png",
// "home-popup.png", "home-notice-board.png", "home-notice-badge.png") for a
// person to look at, and checked where they must and must not change the
// picture.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "DesktopTestSupport.h"
#include "app/AppShell.h"
#include "desktop/Screenshot.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/desktop/SDLGLView.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "home/HelloWorld.h"
#include "support/LocalHttpServer.h"
#include "ui/AnnouncePopLayer.h"
#include "web/WebServiceSettings.h"

namespace {

using namespace engine;

// A hidden 768 x 1024 window with the GL renderer, the director drawing into
// it and the application launched on it; everything is taken down again on
// leaving the test.
struct HomeWindow {
    SDLGLView* view = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    AppShell shell;
    bool sdl = false;
    std::string error;

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
        sdl = true;
        SDLGLView::WindowOptions options;
        options.width = 768;
        options.height = 1024;
        options.hidden = true;
        options.resizable = false;
        view = SDLGLView::create("viduv", options);
        if (view == nullptr) return fail("no GL window");
        view->retain();
        renderer = GLRenderer::create(&SDLGLView::getProcAddress, view->getContextKind());
        if (!renderer) return fail("no GL renderer");
        renderer->setFramebufferSize(768, 1024);
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        director->setRenderer(renderer.get());
        if (!shell.launch()) return fail("the application did not launch");
        return true;
    }
    ~HomeWindow() {
        Director* director = Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        director->setOpenGLView(nullptr);
        AutoreleasePool::getInstance()->drain();
        renderer.reset();
        if (view != nullptr) view->release();
        WebServiceSettings::reset();
        if (sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool fail(const std::string& why) {
        error = why;
        return false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(1.0 / 60.0);
    }
    // The home scene's layer on the running scene, or null.
    HelloWorld* home() {
        for (Node* child : Director::getInstance()->getRunningScene()->getChildren()) {
            if (auto* layer = dynamic_cast<HelloWorld*>(child)) return layer;
        }
        return nullptr;
    }
};

TEST(HomeScreenshot, TheHomeSceneAndItsModePopupAsThePlayerSeesThem) {
    desktop_test::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.error();
    const char* assets = std::getenv("VIDUV_ASSETS");
    ASSERT_NE(assets, nullptr);
    FileUtils::getInstance()->setResourceRoot(assets);
    WebServiceSettings::setApiBaseUrl("http://127.0.0.1:9");  // nobody answers

    HomeWindow screen;
    ASSERT_TRUE(screen.open()) << screen.error;
    Director* director = Director::getInstance();
    GLRenderer& renderer = *screen.renderer;
    SDLGLView* view = screen.view;
    const auto frames = [&](int n) { screen.frames(n); };
    frames(30);
    const std::string homeShot = desktop_test::scratchPath("home.png");
    ASSERT_TRUE(desktop::writeScreenshot(renderer, homeShot));

    HelloWorld* home = screen.home();
    ASSERT_NE(home, nullptr);
    TableViewCell* row = home->getSongList()->cellAtIndex(2);
    ASSERT_NE(row, nullptr);
    const Vec2 window = director->convertToUI(row->convertToWorldSpace(Vec2(384, 75)));
    view->handleTouchesBegin(1, window.x, window.y);
    view->handleTouchesEnd(1, window.x, window.y);
    frames(40);
    ASSERT_TRUE(home->isModeSelOpen());
    const std::string popupShot = desktop_test::scratchPath("home-popup.png");
    ASSERT_TRUE(desktop::writeScreenshot(renderer, popupShot));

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

}

TEST(HomeScreenshot, TheNoticeBoardOpensByItselfAndLeavesTheBadgeBehind) {
    desktop_test::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.error();
    const char* assets = std::getenv("VIDUV_ASSETS");
    ASSERT_NE(assets, nullptr);
    FileUtils::getInstance()->setResourceRoot(assets);
    // A first run: no notice has opened the board yet, nothing is cached.
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    std::filesystem::remove(writable + "settings.sqlite");
    std::filesystem::remove_all(writable + "http-cache/");
    SettingsStore::getInstance()->reload();

    // The notices come a little late, so the first picture shows the scene without them.
    testsupport::LocalHttpServer server;
    testsupport::HttpReply notices;
    notices.headers = {{"Content-Type", "application/json"}};
    notices.body = R"({"errorCode":0,"width":768,"height":200,"ads":[)"
                   R"({"ad_id":"301","title":"新曲上线","banner":"301","link":"http://site.test/n/301","btn":"去看看"},)"
                   R"({"ad_id":"302","title":"活动","banner":"302","link":"http://site.test/n/302","btn":""}]})";
    notices.delay = std::chrono::milliseconds(800);
    server.route("/ad/popup", notices);
    std::ifstream banner(std::string(assets) + "/res/MainScene/pic_home_title_0.png", std::ios::binary);
    ASSERT_TRUE(banner.good());
    testsupport::HttpReply picture;
    picture.headers = {{"Content-Type", "image/png"}};
    picture.body.assign(std::istreambuf_iterator<char>(banner), std::istreambuf_iterator<char>());
    server.route("/attachment", picture);
    WebServiceSettings::setApiBaseUrl(server.url(""));

    HomeWindow screen;
    ASSERT_TRUE(screen.open()) << screen.error;
    GLRenderer& renderer = *screen.renderer;
    const auto frames = [&](int n) { screen.frames(n); };
    // Frames until every transfer (the replies, then the banners) is in.
    const auto settle = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (HttpClient::getInstance()->pendingCount() > 0 && std::chrono::steady_clock::now() < end);
        frames(2);
    };
    frames(30);
    const std::string beforeShot = desktop_test::scratchPath("home-before-notices.png");
    ASSERT_TRUE(desktop::writeScreenshot(renderer, beforeShot));
    HelloWorld* home = screen.home();
    ASSERT_NE(home, nullptr);
    ASSERT_FALSE(home->areNoticesLoaded()) << "the notices came too early for the first picture";

    settle();  // the notices reply
    settle();  // the banners the board asked for
    ASSERT_EQ(home->getNotices().size(), 2u);
    AnnouncePopLayer* board = nullptr;
    for (Node* child : home->getChildren()) {
        if (auto* layer = dynamic_cast<AnnouncePopLayer*>(child)) board = layer;
    }
    ASSERT_NE(board, nullptr) << "the first run with notice 301 at the head opens the board by itself";
    const std::string boardShot = desktop_test::scratchPath("home-notice-board.png");
    ASSERT_TRUE(desktop::writeScreenshot(renderer, boardShot));

    board->closeNotice(nullptr);
    frames(2);
    const std::string badgeShot = desktop_test::scratchPath("home-notice-badge.png");
    ASSERT_TRUE(desktop::writeScreenshot(renderer, badgeShot));

    desktop_test::Picture before, withBoard, withBadge;
    ASSERT_TRUE(before.load(beforeShot));
    ASSERT_TRUE(withBoard.load(boardShot));
    ASSERT_TRUE(withBadge.load(badgeShot));
    // The entry sits in the bottom-right corner (the window's y runs down).
    int entry = 0;
    for (int y = 900; y < 1024; y += 4) {
        for (int x = 640; x < 768; x += 4) entry += desktop_test::colorDistance(before.at(x, y), withBadge.at(x, y)) > 24;
    }
    EXPECT_GT(entry, 20) << "the notice entry and its badge show in the corner";
    // The panel (600 x 448, centred) covers the middle, its banner, dots and
    // button over the light rows; the veil darkens the rest a little.
    int panel = 0;
    for (int y = 320; y < 700; y += 10) {
        for (int x = 100; x < 668; x += 10) panel += desktop_test::colorDistance(withBadge.at(x, y), withBoard.at(x, y)) > 24;
    }
    EXPECT_GT(panel, 38 * 57 / 4) << "the board shows over the middle of the screen";
    EXPECT_GT(desktop_test::colorDistance(withBadge.at(20, 20), withBoard.at(20, 20)), 8) << "the veil";
    // Closed, the board leaves the list as it was.
    for (const int x : {100, 384, 600}) {
        EXPECT_LE(desktop_test::colorDistance(before.at(x, 500), withBadge.at(x, 500)), 2) << x;
    }

}

}  // namespace
