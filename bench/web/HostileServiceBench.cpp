// The home scene, headless, against a hostile web service played by a local
// HTTP server on loopback:
//   - bomb: 20 notices whose banners are each an 8 KB PNG of 8192 x 8192 at
//     1 bit per pixel (256 MB each once decoded to RGBA);
//   - many: a reply of 16,000 notices, each with a banner of its own;
//   - large: for comparison, a fair service: 20 notices with genuine banners
//     of 1280 x 640 (twice the board's size), decoded off the main thread.
// The scene opens the notice board by itself; frames run until every banner
// download has ended and the board has settled. Each case runs in a child
// process of its own, so that its peak memory is its own.
// Figures: the longest frame (the time one Director::mainLoop took: the
// frames' own stamps, not the pauses between them), target under 50 ms; the
// peak resident memory (VmHWM), target under 400 MB.
// A plain program: build/bench/web_hostile_service_bench [bomb|many|large].

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Image.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/TextureCache.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scene.h"
#include "home/HelloWorld.h"
#include "support/LocalHttpServer.h"
#include "support/PictureBomb.h"
#include "ui/AnnouncePopLayer.h"
#include "web/MyCCGetPictureHttpRequest.h"
#include "web/WebServiceSettings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameGapTargetMs = 50.0;
constexpr double kPeakMemoryTargetMb = 400.0;
constexpr int kBombNotices = 20;
constexpr int kManyNotices = 16000;

double peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0.0;
}

std::string noticesReply(int count) {
    std::string reply = R"({"errorCode":0,"width":640,"height":320,"ads":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) reply += ',';
        const std::string id = std::to_string(i + 1);
        reply += R"({"ad_id":")" + id + R"(","title":"t)" + id + R"(","description":"d","banner":"b)" + id +
                 R"(","link":"http://site.test/)" + id + R"(","btn":"go"})";
    }
    return reply + "]}";
}

// A genuine banner: a colour ramp (not all one colour, so that it compresses
// as a real picture would not quite).
std::string banner(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::size_t pixel = i / 4;
        rgba[i] = static_cast<unsigned char>(pixel % 251);
        rgba[i + 1] = static_cast<unsigned char>((pixel / 7) % 253);
        rgba[i + 2] = static_cast<unsigned char>((pixel / 13) % 241);
        rgba[i + 3] = 255;
    }
    std::vector<unsigned char> png;
    engine::Image::encodePNG(rgba.data(), rgba.size(), width, height, png);
    return std::string(png.begin(), png.end());
}

void setUpEngine(const std::string& name) {
    const char* assets = std::getenv("VIDUV_ASSETS");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(assets ? assets : VIDUV_ASSETS_DIR);
    files->setSearchPaths({"res/GameScene/character", "res/GameScene/result", "res/GameScene/ui", "res/MainScene",
                           "res/MainScene/help", "Audio", "fonts", "Midi"});
    const char* base = std::getenv("VIDUV_WRITABLE_DIR");
    const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "viduv-web-bench";
    // Absolute, as the program's own writable directory always is (make bench passes a relative one).
    const fs::path writable = fs::absolute(root / ("hostile-" + name + "-" + std::to_string(::getpid())));
    fs::remove_all(writable);
    fs::create_directories(writable);
    files->setWritablePath(writable.string());
    engine::SettingsStore::getInstance()->reload();

    engine::GLView* view = engine::GLView::createWithFrameSize("bench", engine::Size(768, 1024));
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::NO_BORDER);
    engine::Director::getInstance()->setOpenGLView(view);
    static engine::NullRenderer renderer;
    engine::Director::getInstance()->setRenderer(&renderer);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
    engine::setLogSink([](const std::string&) {});
}

AnnouncePopLayer* boardOf(const engine::Scene* scene) {
    for (engine::Node* child : scene->getChildren()) {
        for (engine::Node* grandchild : child->getChildren()) {
            if (auto* board = dynamic_cast<AnnouncePopLayer*>(grandchild)) return board;
        }
    }
    return nullptr;
}

int runCase(const std::string& name) {
    setUpEngine(name);
    testsupport::LocalHttpServer server;
    const int notices = name == "many" ? kManyNotices : kBombNotices;
    const std::string picture =
        name == "bomb" ? testsupport::bombPng(8192, 8192) : name == "large" ? banner(1280, 640) : banner(64, 32);
    server.route("/ad/popup", testsupport::HttpReply{200, {{"Content-Type", "application/json"}}, noticesReply(notices)});
    server.route("/attachment", testsupport::HttpReply{200, {}, picture});
    WebServiceSettings::setApiBaseUrl(server.url(""));

    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = HelloWorld::createScene();
    director->runWithScene(scene);

    double longestMs = 0.0;
    int frames = 0;
    int longestFrame = 0;
    int settledFrames = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    MyCCGetPictureHttpRequest* downloader = MyCCGetPictureHttpRequest::sharedCCRequest();
    while (Clock::now() < deadline && settledFrames < 120) {
        const auto start = Clock::now();
        director->mainLoop(1.0 / 60.0);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms > longestMs) {
            longestMs = ms;
            longestFrame = frames;
        }
        ++frames;
        const bool settled = boardOf(scene) != nullptr && downloader->runningCount() == 0 &&
                             downloader->queuedCount() == 0 && server.requestCount("/attachment") > 0;
        settledFrames = settled ? settledFrames + 1 : 0;
        // Give the transfer threads the core between frames; not part of any frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const AnnouncePopLayer* board = boardOf(scene);
    const double peakMb = peakResidentMegabytes();
    const bool ok = settledFrames >= 120 && longestMs < kFrameGapTargetMs && peakMb < kPeakMemoryTargetMb;
    std::printf("%s: %d notices served, %zu on the board, %d banner downloads, %d frames\n", name.c_str(), notices,
                board != nullptr ? board->getNotices().size() : std::size_t{0}, server.requestCount("/attachment"),
                frames);
    std::printf("%s: longest frame gap %.1f ms (target < %.0f ms), frame %d\n", name.c_str(), longestMs,
                kFrameGapTargetMs, longestFrame);
    std::printf("%s: peak memory %.0f MB (target < %.0f MB)\n", name.c_str(), peakMb, kPeakMemoryTargetMb);
    std::printf("%s: web picture bytes decoded %zu (budget %zu)%s\n", name.c_str(),
                engine::TextureCache::getInstance()->getBudgetedBytes(),
                engine::TextureCache::getInstance()->getBudgetBytes(), settledFrames >= 120 ? "" : ", NOT SETTLED");
    std::fflush(stdout);
    director->reset();
    engine::AutoreleasePool::getInstance()->drain();
    fs::remove_all(engine::FileUtils::getInstance()->getWritablePath());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i) cases.emplace_back(argv[i]);
    if (cases.size() == 1) return runCase(cases[0]);
    if (cases.empty()) cases = {"bomb", "many", "large"};
    int failed = 0;
    for (const std::string& name : cases) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) std::_Exit(runCase(name));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("%s: target missed or the run ended abnormally (status %d)\n", name.c_str(), status);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
