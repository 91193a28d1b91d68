#pragma once
// The fixture of the picture download tests (and of the notice board's): a
// headless 768 × 1024 director, the application package as resources, a
// fresh writable directory per test, a local HTTP server, an HTTP client of
// the test's own for the picture downloader, and a leak check at the end;
// also a check of the size a node is drawn at.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/Scene.h"
#include "support/LocalHttpServer.h"
#include "web/CCSpriteWeb.h"
#include "web/ImageEngine.h"
#include "web/MyCCGetPictureHttpRequest.h"

namespace webpicstest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether a node is drawn at `expected` in its parent (its bounding box: the
// content size times the scale), to a thousandth of a point.
inline ::testing::AssertionResult drawnAt(const engine::Node* node, engine::Size expected) {
    const engine::Size drawn = node->getBoundingBox().size;
    if (drawn.equals(expected, 1e-3f)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn at " << drawn.width << " x " << drawn.height << " instead of "
                                         << expected.width << " x " << expected.height;
}

class PictureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("VIDUV_ASSETS");
        files()->setResourceRoot(assets ? assets : "assets");
        files()->setSearchPaths({"res/MainScene"});

        const char* base = std::getenv("VIDUV_WRITABLE_DIR");
        const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "viduv-picture-tests";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        writableDir = root / (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(writableDir);
        fs::create_directories(writableDir);
        files()->setWritablePath(writableDir.string());

        director = engine::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        setScreen(768, 1024);

        engine::MainThreadQueue::getInstance()->clear();
        forgetDownloads();
        client = std::make_unique<engine::HttpClient>();
        MyCCGetPictureHttpRequest::sharedCCRequest()->setHttpClient(client.get());
        engine::AutoreleasePool::getInstance()->drain();
        baseline = engine::Ref::liveCount();
    }

    void TearDown() override {
        director->reset();
        engine::AutoreleasePool::getInstance()->drain();
        client.reset();
        MyCCGetPictureHttpRequest::sharedCCRequest()->setHttpClient(nullptr);
        engine::MainThreadQueue::getInstance()->clear();
        forgetDownloads();
        engine::TextureCache::destroyInstance();
        engine::AutoreleasePool::getInstance()->drain();
        EXPECT_EQ(engine::Ref::liveCount(), baseline) << "engine objects leaked by the test";
        director->setOpenGLView(nullptr);
        files()->setWritablePath("");
    }

    // The singletons outlive each test: their waiting lists must not.
    static void forgetDownloads() {
        ImageEngine* images = ImageEngine::shareInstance();
        images->initInfos();
        engine::NotificationCenter::getInstance()->removeAllObservers(images);
    }

    void setScreen(float width, float height, float designWidth = 768, float designHeight = 1024) {
        engine::GLView* view = engine::GLView::createWithFrameSize("pictures", engine::Size(width, height));
        view->setDesignResolutionSize(designWidth, designHeight, engine::ResolutionPolicy::NO_BORDER);
        director->setOpenGLView(view);
    }

    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0.0);
        return scene;
    }

    // Runs frames until `done` holds; false after the timeout.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            director->mainLoop(1.0 / 60.0);
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Until every picture request has been answered and delivered.
    bool settle() {
        return pumpUntil([this] { return client->pendingCount() == 0; });
    }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    std::string writablePath(const std::string& name) const { return (writableDir / name).string(); }
    bool exists(const std::string& name) const { return fs::exists(writableDir / name); }
    std::vector<std::string> writableFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(writableDir)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    void writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(writableDir / name, std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(writableDir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Design points to the window (the 768 × 1024 frame maps 1:1, y flipped).
    void touchDown(float x, float y, int id = 1) { view()->handleTouchesBegin(id, window(x, y).x, window(x, y).y); }
    void touchMove(float x, float y, int id = 1) { view()->handleTouchesMove(id, window(x, y).x, window(x, y).y); }
    void touchUp(float x, float y, int id = 1) { view()->handleTouchesEnd(id, window(x, y).x, window(x, y).y); }
    void tap(float x, float y) {
        touchDown(x, y);
        touchUp(x, y);
    }
    engine::GLView* view() const { return director->getOpenGLView(); }
    engine::Vec2 window(float x, float y) const { return director->convertToUI(engine::Vec2(x, y)); }

    engine::Director* director = nullptr;
    fs::path writableDir;
    testsupport::LocalHttpServer server;
    std::unique_ptr<engine::HttpClient> client;
    long baseline = 0;
};

}  // namespace webpicstest
