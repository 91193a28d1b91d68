// Frames on demand over the real scenes: whenever the director skips drawing
// a frame (nothing changed, it says), drawing it anyway gives exactly the
// picture of the last frame drawn. Played headless through the home scene
// (the mode popup opened and closed, the list dragged), a classic game to its
// result layer, and a speed game; each frame's drawing is summed up in a
// fingerprint of every renderer call.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessLaunch.h"
#include "desktop/LaunchOptions.h"
#include "desktop/SystemLink.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/GameLauncher.h"
#include "game/GameScene.h"

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// Sums up every call of a frame (textures by identity and pixel version).
class FingerprintRenderer : public engine::Renderer {
public:
    void beginFrame(const engine::Rect&, const engine::Size&, const engine::Rect&) override { hash_ = kSeed; }
    void endFrame() override { last = hash_; }
    void drawQuad(const engine::Texture2D* texture, const engine::V2F_C4B_T2F_Quad& quad,
                  const engine::AffineTransform& t, const engine::BlendFunc& blend) override {
        add(1);
        addTexture(texture);
        add(&quad, sizeof quad);
        add(&t, sizeof t);
        add(&blend, sizeof blend);
    }
    void drawSolidRect(const engine::Rect& rect, const engine::Color4B& color, const engine::AffineTransform& t,
                       const engine::BlendFunc& blend) override {
        add(2);
        add(&rect, sizeof rect);
        add(&color, sizeof color);
        add(&t, sizeof t);
        add(&blend, sizeof blend);
    }
    void drawTriangles(const engine::Texture2D* texture, const engine::V2F_C4B_T2F* vertices, std::size_t count,
                       const std::uint16_t* indices, std::size_t indexCount, const engine::AffineTransform& t,
                       const engine::BlendFunc& blend) override {
        add(3);
        addTexture(texture);
        add(vertices, count * sizeof *vertices);
        add(indices, indexCount * sizeof *indices);
        add(&t, sizeof t);
        add(&blend, sizeof blend);
    }
    void pushStencil(float threshold, bool inverted) override {
        add(4);
        add(&threshold, sizeof threshold);
        add(inverted ? 1 : 0);
    }
    void applyStencil() override { add(5); }
    void popStencil() override { add(6); }
    unsigned getDrawCallCount() const override { return 0; }

    std::uint64_t last = 0;

private:
    static constexpr std::uint64_t kSeed = 1469598103934665603ull;
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    void add(std::uint64_t value) { add(&value, sizeof value); }
    void addTexture(const engine::Texture2D* texture) {
        add(reinterpret_cast<std::uintptr_t>(texture));
        add(texture ? texture->getPixelsVersion() : 0);
    }
    std::uint64_t hash_ = kSeed;
};

class FrameDemandGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_.setUp();
        director()->setRenderer(&renderer_);
        director()->setDrawOnlyWhenChanged(true);
    }
    void TearDown() override {
        director()->setDrawOnlyWhenChanged(false);
        director()->setRenderer(nullptr);
        program_.tearDown();
    }

    void launch(std::vector<std::string> args) {
        std::string error;
        ASSERT_TRUE(program_.launch(std::move(args), error)) << error;
    }

    // One frame; a frame left undrawn is drawn here anyway and must show
    // what the last drawn frame showed.
    void frame(const char* where) {
        director()->mainLoop(1.0 / 60.0);
        program_.game().afterFrame();
        ++frames_;
        if (director()->didDrawLastFrame()) {
            shown_ = renderer_.last;
            return;
        }
        ++skipped_;
        engine::Scene* scene = director()->getRunningScene();
        ASSERT_NE(scene, nullptr);
        renderer_.beginFrame(engine::Rect(0, 0, 768, 1024), engine::Size(768, 1024), engine::Rect(0, 0, 768, 1024));
        scene->visit(&renderer_, engine::AffineTransform::IDENTITY, 0);
        renderer_.endFrame();
        ASSERT_EQ(renderer_.last, shown_) << where << ", frame " << frames_
                                          << ": the picture changed but the frame was not drawn";
    }

    void touch(float x, float y, float toY) {
        director()->getOpenGLView()->handleTouchesBegin(1, x, y);
        for (float at = y; at != toY; at += toY > y ? 20.f : -20.f) {
            director()->getOpenGLView()->handleTouchesMove(1, x, at);
            frame("a drag");
        }
        director()->getOpenGLView()->handleTouchesEnd(1, x, toY);
    }

    FingerprintRenderer renderer_;
    desktop_test::HeadlessProgram program_;
    std::uint64_t shown_ = 0;
    long frames_ = 0;
    long skipped_ = 0;
};

TEST_F(FrameDemandGameTest, TheHomeSceneRestsBetweenTouchesAndDrawsEveryChange) {
    ASSERT_NO_FATAL_FAILURE(launch({}));
    for (int i = 0; i < 120; ++i) ASSERT_NO_FATAL_FAILURE(frame("the home scene at rest"));
    EXPECT_GT(skipped_, 100) << "the resting home scene draws nothing";
    EXPECT_LT(director()->getTimeUntilNextFrame(), 0.0) << "nothing is due at all";

    // A row touched: the mode popup slides in and bounces; touched again, it goes.
    touch(384.f, 600.f, 600.f);
    for (int i = 0; i < 60; ++i) ASSERT_NO_FATAL_FAILURE(frame("the popup opening"));
    touch(384.f, 600.f, 600.f);
    for (int i = 0; i < 60; ++i) ASSERT_NO_FATAL_FAILURE(frame("the popup closing"));
    // The list dragged up and let go: it glides and settles.
    touch(384.f, 800.f, 400.f);
    for (int i = 0; i < 240; ++i) ASSERT_NO_FATAL_FAILURE(frame("the list gliding"));
    EXPECT_LT(director()->getTimeUntilNextFrame(), 0.0) << "the home scene rests again";
}

TEST_F(FrameDemandGameTest, GamesDrawEveryChangeToTheirResult) {
    struct Case {
        std::vector<std::string> args;
        int frames;
    };
    const Case cases[] = {
        {{"--song", "1", "--autoplay"}, 60 * 40},               // to the result layer and its animations
        {{"--song", "0", "--mode", "speed", "--autoplay"}, 60 * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? "speed" : "classic");
        ASSERT_NO_FATAL_FAILURE(launch(c.args));
        for (int i = 0; i < c.frames; ++i) ASSERT_NO_FATAL_FAILURE(frame("a game"));
        TearDown();
        SetUp();
    }
}

}  // namespace
