/*
 * Puts the web settings, the reply cache and a local server into a known state around each test,
 * then drives the home scene through frames and touches. Starting or replacing the scene stores
 * its layer in homeLayer, which row taps and list drags read, so a scene must be started before
 * either. A reply has to be routed before the frame in which the scene asks for it. Transfers are
 * delivered by running frames until none is pending.
 */
#include "HomeTestSupport.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "web/ImageEngine.h"
#include "web/MyCCGetPictureHttpRequest.h"
#include "web/QVPageTransControlImplDesktop.h"
#include "web/WebServiceSettings.h"

namespace hometest {

// The server has to exist before its address can be set, and the settings are reset first because
// a later reset would drop the two base addresses. The live count comes last, so it includes what
// SetUp made.
void HomeTest::SetUp() {
    gametest::GameTest::SetUp();
    server = std::make_unique<testsupport::LocalHttpServer>();
    WebServiceSettings::reset();
    WebServiceSettings::setApiBaseUrl(server->url(""));
    WebServiceSettings::setSiteBaseUrl("http://site.test");
    QVPageTransControlImplDesktop::setOpener("");
    // Stored replies of earlier tests would answer for a failed transfer.
    std::filesystem::remove_all(engine::FileUtils::getInstance()->getWritablePath() + "http-cache/");
    // The picture singletons the notice board wakes live for the process; made
    // here, they do not count as objects a test left behind.
    ImageEngine::shareInstance();
    MyCCGetPictureHttpRequest::sharedCCRequest();
    baseline = engine::Ref::liveCount();
}

// The base fixture is taken down while the server and the settings still stand. The opener is a
// static setting that outlives the test, so it is put back here.
void HomeTest::TearDown() {
    gametest::GameTest::TearDown();
    server.reset();
    WebServiceSettings::reset();
    QVPageTransControlImplDesktop::setOpener("xdg-open");
}

HelloWorld* HomeTest::startHome() {
    engine::Scene* scene = HelloWorld::createScene();
    if (scene == nullptr) return nullptr;
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->mainLoop(0.0);
    for (engine::Node* child : scene->getChildren()) {
        // createScene hands back the scene, not the layer, so the layer is looked up among its
        // children; with several matches the last one wins.
        if (auto* layer = dynamic_cast<HelloWorld*>(child)) homeLayer = layer;
    }
    return homeLayer;
}

HelloWorld* HomeTest::replaceHome() {
    engine::Scene* scene = HelloWorld::createScene();
    if (scene == nullptr) return nullptr;
    engine::Director::getInstance()->replaceScene(scene);
    engine::Director::getInstance()->mainLoop(0.0);
    // The old layer belongs to the replaced scene. Clearing the pointer makes home() null, not
    // stale, if the new scene holds no such layer. When createScene fails, the early return leaves
    // the running layer in place.
    homeLayer = nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<HelloWorld*>(child)) homeLayer = layer;
    }
    return homeLayer;
}

void HomeTest::routeJson(const std::string& path, const std::string& body, std::chrono::milliseconds delay) {
    testsupport::HttpReply reply;
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    reply.body = body;
    reply.delay = delay;
    server->route(path, reply);
}

void HomeTest::tapNode(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    tapWorld(node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
}

void HomeTest::tapRow(int row) {
    engine::TableViewCell* cell = home()->getSongList()->cellAtIndex(row);
    // A failed assertion returns from this function only, so no tap is made but the calling test
    // goes on.
    ASSERT_NE(cell, nullptr) << "row " << row << " is not in view";
    const float height = home()->tableCellSizeForIndex(nullptr, row).height;
    tapWorld(cell->convertToWorldSpace(engine::Vec2(home()->getSongList()->getViewSize().width * 0.5f,
                                                    height * 0.5f)));
}

void HomeTest::dragList(float dy) {
    engine::Director* director = engine::Director::getInstance();
    engine::TableView* list = home()->getSongList();
    const engine::Vec2 start = list->convertToWorldSpace(
        engine::Vec2(list->getViewSize().width * 0.5f, list->getViewSize().height * 0.5f));
    engine::GLView* view = director->getOpenGLView();
    engine::Vec2 window = director->convertToUI(start);
    view->handleTouchesBegin(7, window.x, window.y);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        // Each point is measured from the start, so rounding does not add up: a dy of 50 gives
        // offsets 5, 10 and so on to 50. Touch id 7 stays the same from begin to end, which makes
        // it one gesture.
        window = director->convertToUI(start + engine::Vec2(0.f, dy * static_cast<float>(i) / steps));
        view->handleTouchesMove(7, window.x, window.y);
        director->mainLoop(1.0 / 60.0);
    }
    view->handleTouchesEnd(7, window.x, window.y);
}

// Frames of 0 s deliver replies without moving animations on. The short sleep leaves time for
// transfers to progress, and after ten seconds the result is false, so callers should check it.
bool HomeTest::settleRequests() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        engine::Director::getInstance()->mainLoop(0.0);
        if (engine::HttpClient::getInstance()->pendingCount() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace hometest
