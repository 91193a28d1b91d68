/*
 * Lets a test draw widgets without a graphics device and look at what they asked to be drawn.
 * Pictures and texts are written to the writable path for the test's scene to load, touches go in
 * through the view, and drawFrame runs one director frame whose renderer calls land in
 * RecordingRenderer::calls. Teardown takes the scenes apart before the caches, as the base
 * fixture's check comes last.
 */
#pragma once
// Shared pieces of the widget tests: the headless director of EngineFixture
// with the picture caches torn down too, a renderer that records every call,
// tiny PNG pictures written by the test, and touches given in design points.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/action/AnimationCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"

namespace enginetest {

// Every renderer call of the frames drawn, in order.
class RecordingRenderer : public engine::Renderer {
public:
    enum class Kind { QUAD, SOLID_RECT, TRIANGLES, PUSH_STENCIL, APPLY_STENCIL, POP_STENCIL };
    // Fields that a call does not set keep the defaults below, so a SOLID_RECT has a null texture
    // and no vertices; look at `kind` before reading the rest.
    struct Call {
        Kind kind = Kind::QUAD;
        const engine::Texture2D* texture = nullptr;
        std::vector<engine::V2F_C4B_T2F> vertices;  // quads as bl, br, tl, tr
        std::vector<std::uint16_t> indices;
        engine::Rect rect;
        engine::Color4B color;
        engine::AffineTransform transform;
        engine::BlendFunc blend;
        float alphaThreshold = 0.f;
        bool inverted = false;
    };

    // Starts the list anew, so after a frame it holds that frame alone; copy what is needed from
    // it before drawing again.
    void beginFrame(const engine::Rect&, const engine::Size&, const engine::Rect&) override { calls.clear(); }
    void endFrame() override {}
    void drawQuad(const engine::Texture2D* texture, const engine::V2F_C4B_T2F_Quad& quad,
                  const engine::AffineTransform& nodeToWorld, const engine::BlendFunc& blend) override {
        Call c;
        c.kind = Kind::QUAD;
        c.texture = texture;
        c.vertices = {quad.bl, quad.br, quad.tl, quad.tr};
        c.transform = nodeToWorld;
        c.blend = blend;
        calls.push_back(c);
    }
    void drawSolidRect(const engine::Rect& rect, const engine::Color4B& color,
                       const engine::AffineTransform& nodeToWorld, const engine::BlendFunc& blend) override {
        Call c;
        c.kind = Kind::SOLID_RECT;
        c.rect = rect;
        c.color = color;
        c.transform = nodeToWorld;
        c.blend = blend;
        calls.push_back(c);
    }
    void drawTriangles(const engine::Texture2D* texture, const engine::V2F_C4B_T2F* vertices,
                       std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                       const engine::AffineTransform& nodeToWorld, const engine::BlendFunc& blend) override {
        Call c;
        c.kind = Kind::TRIANGLES;
        c.texture = texture;
        // Copied rather than kept as pointers, so the record stays valid when the caller reuses or
        // frees its arrays.
        c.vertices.assign(vertices, vertices + vertexCount);
        c.indices.assign(indices, indices + indexCount);
        c.transform = nodeToWorld;
        c.blend = blend;
        calls.push_back(c);
    }
    void pushStencil(float alphaThreshold, bool inverted) override {
        Call c;
        c.kind = Kind::PUSH_STENCIL;
        c.alphaThreshold = alphaThreshold;
        c.inverted = inverted;
        calls.push_back(c);
    }
    void applyStencil() override { record(Kind::APPLY_STENCIL); }
    void popStencil() override { record(Kind::POP_STENCIL); }
    // Counts each record, stencil calls included: one quad with a push, an apply and a pop gives
    // 4.
    unsigned getDrawCallCount() const override { return static_cast<unsigned>(calls.size()); }

    std::vector<Call> calls;

private:
    void record(Kind kind) {
        Call c;
        c.kind = kind;
        calls.push_back(c);
    }
};

class WidgetFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A prefix for file names rather than a folder: "a.png" is written as "widget-a.png" in
        // the writable path, so no directory has to be created.
        fixtureDir = engine::FileUtils::getInstance()->getWritablePath() + "widget-";
    }

    void TearDown() override {
        // Scenes first (they hold textures and frames), then the caches, then the leak check.
        director->reset();
        // Autoreleased objects stay alive until the pool is drained, so this has to come before
        // the live objects are counted.
        engine::AutoreleasePool::getInstance()->drain();
        engine::AnimationCache::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }

    // Writes a width × height RGBA picture (pixel(x, y) gives r, g, b, a with
    // y counted from the top) and returns its full path.
    template <typename PixelFn>
    std::string writePicture(const std::string& name, int width, int height, PixelFn pixel) {
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const engine::Color4B c = pixel(x, y);
                // Rows are stored top first with 4 bytes a pixel: in a picture 10 wide, pixel (3,
                // 2) starts at byte (2 * 10 + 3) * 4 = 92.
                unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
        std::vector<unsigned char> png;
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns a string. After a failure the path is still returned and the test goes on,
        // marked as failed.
        EXPECT_TRUE(engine::Image::encodePNG(rgba.data(), rgba.size(), width, height, png));
        const std::string path = fixtureDir + name;
        EXPECT_TRUE(engine::FileUtils::getInstance()->writeDataToFile(png, path));
        return path;
    }
    std::string writeOpaquePicture(const std::string& name, int width, int height) {
        return writePicture(name, width, height, [](int, int) { return engine::Color4B::WHITE; });
    }
    std::string writeText(const std::string& name, const std::string& text) {
        const std::string path = fixtureDir + name;
        EXPECT_TRUE(engine::FileUtils::getInstance()->writeDataToFile(
            std::vector<unsigned char>(text.begin(), text.end()), path));
        return path;
    }

    // Touches at design points (the 768 × 1024 frame maps 1:1, y flipped).
    void touchDown(float x, float y, int id = 1) { view->handleTouchesBegin(id, x, 1024.f - y); }
    // A design y of 1000 reaches the view as 24, because window y runs downwards. Pass the same id
    // to down, move and up to make them one touch.
    void touchMove(float x, float y, int id = 1) { view->handleTouchesMove(id, x, 1024.f - y); }
    void touchUp(float x, float y, int id = 1) { view->handleTouchesEnd(id, x, 1024.f - y); }
    void touchCancel(float x, float y, int id = 1) { view->handleTouchesCancel(id, x, 1024.f - y); }
    void tap(float x, float y) {
        touchDown(x, y);
        touchUp(x, y);
    }

    // Draws one frame of the running scene into `recorder`.
    void drawFrame(RecordingRenderer& recorder) {
        // The recorder belongs to the test, so it is registered for this one frame; otherwise the
        // director would keep a pointer to it after it is gone.
        director->setRenderer(&recorder);
        director->mainLoop(0.0);
        director->setRenderer(nullptr);
    }

    std::string fixtureDir;
};

}  // namespace enginetest
