// The GL renderer on a real (software) GL context in a hidden window of a
// private X display: texels land on pixels, batching by texture and through
// the atlas of small pictures (edges clamped, cells reused), clip masks
// with the alpha threshold, inversion and nesting, re-upload of changed
// pixels, the no-border crop, a resized window with its visible area kept
// whole between black bars, and an idle frame without allocations.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/desktop/SDLGLView.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

// Allocation counting for the idle-frame test: every operator new of the
// process goes through here; only counted while the flag is up. Sanitizer
// builds keep their own allocator (and skip that test).
#if defined(__SANITIZE_ADDRESS__)
#define VIDUV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIDUV_SANITIZED 1
#endif
#endif

namespace {
std::atomic<bool> gCountAllocations{false};
std::atomic<long> gAllocations{0};
}  // namespace

#ifndef VIDUV_SANITIZED
// The replacement pairs malloc with free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (gCountAllocations.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using engine::AffineTransform;
using engine::BlendFunc;
using engine::Color4B;
using engine::GLRenderer;
using engine::Rect;
using engine::Size;
using engine::Vec2;

constexpr int kSide = 256;
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

// The display, the window and the renderer, once for the whole program.
class GLEnvironment : public ::testing::Environment {
public:
    static GLRenderer* renderer() { return renderer_.get(); }
    static engine::SDLGLView* view() { return view_; }

    void SetUp() override {
        display_ = std::make_unique<desktop_test::VirtualDisplay>();
        ASSERT_TRUE(display_->ok()) << display_->error();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        engine::SDLGLView::WindowOptions options;
        options.width = kSide;
        options.height = kSide;
        options.hidden = true;
        options.resizable = false;
        view_ = engine::SDLGLView::create("GLRendererTest", options);
        ASSERT_NE(view_, nullptr);
        view_->retain();
        renderer_ = GLRenderer::create(&engine::SDLGLView::getProcAddress, view_->getContextKind());
        ASSERT_NE(renderer_, nullptr);
        renderer_->setFramebufferSize(kSide, kSide);
    }

    void TearDown() override {
        engine::AutoreleasePool::getInstance()->drain();
        renderer_.reset();
        if (view_) view_->release();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        display_.reset();
    }

private:
    static std::unique_ptr<GLRenderer> renderer_;
    std::unique_ptr<desktop_test::VirtualDisplay> display_;
    static engine::SDLGLView* view_;
};
std::unique_ptr<GLRenderer> GLEnvironment::renderer_;
engine::SDLGLView* GLEnvironment::view_ = nullptr;

// Pixels read back, addressed with y up from the bottom like design space.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    Color4B at(int x, int y) const {
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        const unsigned char* p = rgba.data() + (row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return Color4B(p[0], p[1], p[2], 255);
    }
};

class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        r = GLEnvironment::renderer();
        ASSERT_NE(r, nullptr);
        r->setFramebufferSize(kSide, kSide);
    }
    void TearDown() override { engine::AutoreleasePool::getInstance()->drain(); }

    void begin() { r->beginFrame(Rect(0, 0, kSide, kSide), Size(kSide, kSide), Rect(0, 0, kSide, kSide)); }
    Frame end() {
        r->endFrame();
        return read();
    }
    Frame read() {
        Frame f;
        EXPECT_TRUE(r->readPixels(f.rgba, f.width, f.height));
        return f;
    }
    void rect(float x, float y, float w, float h, const Color4B& c,
              const BlendFunc& blend = BlendFunc::ALPHA_NON_PREMULTIPLIED) {
        r->drawSolidRect(Rect(x, y, w, h), c, AffineTransform::IDENTITY, blend);
    }
    void quad(const engine::Texture2D* t, float x, float y, float w, float h) {
        engine::V2F_C4B_T2F_Quad q;
        const Color4B white(255, 255, 255, 255);
        q.bl = {Vec2(x, y), white, {0.f, 1.f}};
        q.br = {Vec2(x + w, y), white, {1.f, 1.f}};
        q.tl = {Vec2(x, y + h), white, {0.f, 0.f}};
        q.tr = {Vec2(x + w, y + h), white, {1.f, 0.f}};
        r->drawQuad(t, q, AffineTransform::IDENTITY, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    static std::vector<unsigned char> solid(const Color4B& c, int w, int h) {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
        return bytes;
    }
    static engine::Texture2D* texture(const std::vector<Color4B>& pixels, int w, int h) {
        std::vector<unsigned char> bytes;
        for (const Color4B& c : pixels) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
        engine::Texture2D* t = engine::Texture2D::createWithData(bytes.data(), bytes.size(), w, h);
        EXPECT_NE(t, nullptr);
        return t;
    }

    GLRenderer* r = nullptr;
};

TEST_F(GLRendererTest, TexelsLandOnPixelsWithTheTopRowOnTop) {
    const std::vector<Color4B> texels = {kRed,  kGreen, kBlue,  Color4B(255, 255, 0, 255),
                                         kBlue, kRed,   kGreen, Color4B(0, 255, 255, 255)};
    engine::Texture2D* t = texture(texels, 4, 2);
    begin();
    quad(t, 10, 20, 4, 2);
    const Frame f = end();
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(f.at(10 + x, 21), texels[static_cast<std::size_t>(x)]) << "top row, column " << x;
        EXPECT_EQ(f.at(10 + x, 20), texels[static_cast<std::size_t>(4 + x)]) << "bottom row, column " << x;
    }
    EXPECT_EQ(f.at(9, 20), kBlack);
    EXPECT_EQ(f.at(14, 21), kBlack);
    EXPECT_EQ(f.at(10, 22), kBlack);
}

TEST_F(GLRendererTest, DrawsOfOneTextureShareADrawCall) {
    engine::Texture2D* a = texture({kRed}, 1, 1);
    engine::Texture2D* b = texture({kGreen}, 1, 1);
    // Too big for an atlas cell, and one drawn without filtering: textures of their own.
    engine::Texture2D* big = texture(std::vector<Color4B>(300 * 2, kBlue), 300, 2);
    engine::Texture2D* sharp = texture({kBlue}, 1, 1);
    sharp->setAliasTexParameters();
    // Pictures first drawn after the atlas page in a frame move into it for
    // the next frame; this one draws them all once.
    begin();
    for (engine::Texture2D* t : {a, b, big, sharp}) quad(t, 0, 0, 4, 4);
    end();
    struct Case {
        const char* name;
        std::vector<engine::Texture2D*> order;
        unsigned drawCalls;
    };
    const Case cases[] = {
        {"ten quads of one texture", std::vector<engine::Texture2D*>(10, a), 1},
        {"alternating small pictures share the atlas", {a, b, a, b}, 1},
        {"solid rectangles between small pictures", {nullptr, nullptr, a, nullptr, b}, 1},
        {"alternating with a big picture", {a, big, a, big}, 4},
        {"runs of textures", {a, a, a, big, big, a}, 3},
        {"alternating with an unfiltered picture", {a, sharp, b}, 3},
    };
    for (const Case& c : cases) {
        begin();
        float x = 0;
        for (engine::Texture2D* t : c.order) {
            if (t) {
                quad(t, x, 0, 4, 4);
            } else {
                rect(x, 0, 4, 4, kBlue);
            }
            x += 5;
        }
        end();
        EXPECT_EQ(r->getDrawCallCount(), c.drawCalls) << c.name;
        EXPECT_EQ(r->getLastFrameStats().submissions, c.order.size()) << c.name;
    }
    // A blend change splits a batch of one texture too.
    begin();
    rect(0, 0, 4, 4, kRed);
    rect(5, 0, 4, 4, kRed, BlendFunc::ADDITIVE);
    end();
    EXPECT_EQ(r->getDrawCallCount(), 2u);
}

TEST_F(GLRendererTest, APictureInTheAtlasScaledUpShowsNoneOfItsNeighbours) {
    // Two small pictures side by side in the atlas (taken in turn), each
    // drawn forty times its size: linear filtering at their edges reads
    // their own repeated edge texels, as with a texture of their own.
    engine::Texture2D* red = texture({kRed, kRed, kRed, kRed}, 2, 2);
    engine::Texture2D* green = texture({kGreen, kGreen, kGreen, kGreen}, 2, 2);
    Frame f;
    for (int frame = 0; frame < 2; ++frame) {  // the second with both in the atlas
        begin();
        quad(red, 0, 0, 80, 80);
        quad(green, 100, 0, 80, 80);
        f = end();
    }
    EXPECT_EQ(r->getDrawCallCount(), 1u);
    for (int at : {0, 1, 40, 78, 79}) {
        EXPECT_EQ(f.at(at, at), kRed) << "red picture at " << at;
        EXPECT_EQ(f.at(100 + at, at), kGreen) << "green picture at " << at;
    }
}

TEST_F(GLRendererTest, AFirstFrameDrawsFromTexturesOfTheirOwnAndTheAtlasTakesThemOver) {
    // A renderer of its own, on the same context: its first frame comes
    // before its atlas page exists.
    std::unique_ptr<GLRenderer> fresh =
        GLRenderer::create(&engine::SDLGLView::getProcAddress, GLEnvironment::view()->getContextKind());
    ASSERT_NE(fresh, nullptr);
    fresh->setFramebufferSize(kSide, kSide);
    engine::Texture2D* a = texture({kRed}, 1, 1);
    engine::Texture2D* b = texture({kGreen}, 1, 1);
    unsigned calls[2] = {0, 0};
    for (unsigned& c : calls) {
        fresh->beginFrame(Rect(0, 0, kSide, kSide), Size(kSide, kSide), Rect(0, 0, kSide, kSide));
        GLRenderer* shared = r;
        r = fresh.get();
        quad(a, 0, 0, 4, 4);
        quad(b, 5, 0, 4, 4);
        quad(a, 10, 0, 4, 4);
        r->endFrame();
        const Frame f = read();
        EXPECT_EQ(f.at(6, 1), kGreen);
        r = shared;
        c = fresh->getDrawCallCount();
    }
    EXPECT_EQ(calls[0], 3u) << "the first frame: a texture each";
    EXPECT_EQ(calls[1], 1u) << "then one atlas page";
    // The textures go while their renderer lives, so their GL names go too.
    engine::AutoreleasePool::getInstance()->drain();
}

TEST_F(GLRendererTest, AFreedPictureGivesItsAtlasCellBack) {
    // More 40 × 40 pictures than the atlas has cells of their size, each
    // drawn and freed in turn: the page never fills up.
    for (int i = 0; i < 1500; ++i) {
        engine::Texture2D* t = texture(std::vector<Color4B>(40 * 40, kRed), 40, 40);
        t->retain();
        begin();
        quad(t, 0, 0, 40, 40);
        r->endFrame();
        t->release();
        engine::AutoreleasePool::getInstance()->drain();
    }
    engine::Texture2D* a = texture(std::vector<Color4B>(40 * 40, kRed), 40, 40);
    engine::Texture2D* b = texture(std::vector<Color4B>(40 * 40, kGreen), 40, 40);
    Frame f;
    for (int frame = 0; frame < 2; ++frame) {
        begin();
        quad(a, 0, 0, 40, 40);
        quad(b, 50, 0, 40, 40);
        quad(a, 100, 0, 40, 40);
        f = end();
    }
    EXPECT_EQ(r->getDrawCallCount(), 1u) << "both still fit the atlas";
    EXPECT_EQ(f.at(60, 20), kGreen);
}

// The stencil picture: four 16-pixel columns of white with alpha 0, 85, 170
// and 255, drawn over x 0..64, y 0..16; the content is red over x 0..96.
TEST_F(GLRendererTest, MaskKeepsOnlyFragmentsAboveTheAlphaThreshold) {
    engine::Texture2D* stencil =
        texture({Color4B(255, 255, 255, 0), Color4B(255, 255, 255, 85), Color4B(255, 255, 255, 170),
                 Color4B(255, 255, 255, 255)},
                4, 1);
    stencil->setAliasTexParameters();
    struct Case {
        float threshold;
        bool inverted;
        std::vector<bool> redColumns;  // the four stencil columns, then x 64..96
    };
    const Case cases[] = {
        {0.0f, false, {false, true, true, true, false}},  // alpha 0 is at the threshold: out
        {0.5f, false, {false, false, true, true, false}},
        {0.66f, false, {false, false, true, true, false}},  // 170/255 is just above
        {0.67f, false, {false, false, false, true, false}},  // and just below
        {0.999f, false, {false, false, false, true, false}},
        {1.0f, false, {true, true, true, true, false}},  // 1: the whole drawn shape counts
        {0.5f, true, {true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        begin();
        r->pushStencil(c.threshold, c.inverted);
        quad(stencil, 0, 0, 64, 16);
        r->applyStencil();
        rect(0, 0, 96, 16, kRed);
        r->popStencil();
        const Frame f = end();
        for (int col = 0; col < 5; ++col) {
            const Color4B expected = c.redColumns[static_cast<std::size_t>(col)] ? kRed : kBlack;
            EXPECT_EQ(f.at(col * 16 + 8, 8), expected)
                << "threshold " << c.threshold << (c.inverted ? " inverted" : "") << ", column " << col;
        }
    }
}

TEST_F(GLRendererTest, NestedClipsIntersectAndUnwindInOrder) {
    begin();
    r->pushStencil(1.f, false);
    rect(0, 0, 32, 64, kRed);  // outer mask: the left half
    r->applyStencil();
    r->pushStencil(1.f, false);
    rect(0, 32, 64, 32, kRed);  // inner mask: the top half
    r->applyStencil();
    rect(0, 0, 64, 64, kGreen);
    r->popStencil();
    rect(0, 0, 64, 16, kBlue);  // the outer mask alone again
    r->popStencil();
    rect(0, 64, 64, 8, kRed);  // no mask at all
    const Frame f = end();
    EXPECT_EQ(f.at(16, 48), kGreen) << "inside both";
    EXPECT_EQ(f.at(48, 48), kBlack) << "inner only";
    EXPECT_EQ(f.at(16, 24), kBlack) << "outer only, before the inner pop";
    EXPECT_EQ(f.at(16, 8), kBlue) << "outer only, after the inner pop";
    EXPECT_EQ(f.at(48, 8), kBlack) << "outside the outer mask";
    EXPECT_EQ(f.at(48, 68), kRed) << "after the last pop";
    EXPECT_EQ(r->getLastFrameStats().maxClipDepth, 2u);
}

TEST_F(GLRendererTest, ClipsDeeperThanTheStencilBitsNeitherClipNorShowTheirMask) {
    begin();
    for (int level = 0; level < 8; ++level) {
        r->pushStencil(1.f, false);
        rect(0, 0, 64, 64, kRed);  // every tracked mask: the square
        r->applyStencil();
    }
    r->pushStencil(1.f, false);
    rect(0, 0, 8, 8, kBlue);  // the ninth mask has no bit: never on screen
    r->applyStencil();
    rect(0, 0, 96, 32, kGreen);  // clipped by the eight, not by the ninth
    for (int level = 0; level < 9; ++level) r->popStencil();
    rect(100, 0, 8, 8, kRed);
    const Frame f = end();
    EXPECT_EQ(f.at(4, 4), kGreen);
    EXPECT_EQ(f.at(40, 4), kGreen);
    EXPECT_EQ(f.at(80, 4), kBlack);
    EXPECT_EQ(f.at(104, 4), kRed);
}

TEST_F(GLRendererTest, ChangedPixelsAreUploadedAgain) {
    engine::Texture2D* t = texture({kRed, kRed, kRed, kRed}, 2, 2);
    begin();
    quad(t, 0, 0, 2, 2);
    Frame f = end();
    EXPECT_EQ(f.at(1, 1), kRed);
    EXPECT_EQ(r->getLastFrameStats().textureUploads, 1u);

    begin();
    quad(t, 0, 0, 2, 2);
    end();
    EXPECT_EQ(r->getLastFrameStats().textureUploads, 0u) << "unchanged pixels stay on the GPU";

    std::vector<unsigned char> pixels = solid(kGreen, 4, 4);
    ASSERT_TRUE(t->updateWithData(pixels.data(), pixels.size(), 4, 4));
    begin();
    quad(t, 0, 0, 4, 4);
    f = end();
    EXPECT_EQ(f.at(3, 3), kGreen);
    EXPECT_EQ(r->getLastFrameStats().textureUploads, 1u);

    // A change between two draws of one frame: the first keeps the old pixels.
    begin();
    quad(t, 0, 0, 4, 4);
    const std::vector<unsigned char> blue = solid(kBlue, 4, 4);
    ASSERT_TRUE(t->updateWithData(blue.data(), blue.size(), 4, 4));
    quad(t, 10, 0, 4, 4);
    f = end();
    EXPECT_EQ(f.at(1, 1), kGreen);
    EXPECT_EQ(f.at(11, 1), kBlue);
}

TEST_F(GLRendererTest, NoBorderCropPutsDesignPointsWhereTheViewSays) {
    // A 256 × 128 frame showing a 64 × 64 design: scale 4, a quarter cut at
    // the top and at the bottom.
    engine::GLView* view = engine::GLView::createWithFrameSize("crop", Size(256, 128));
    view->setDesignResolutionSize(64, 64, engine::ResolutionPolicy::NO_BORDER);
    r->setFramebufferSize(256, 128);
    r->beginFrame(view->getViewPortRect(), view->getDesignResolutionSize(), view->getVisibleFrameRect());
    const Vec2 origin = view->getVisibleOrigin();
    EXPECT_TRUE(origin.equals(Vec2(0, 16)));
    rect(origin.x, origin.y, 2, 2, kRed);        // the visible bottom-left corner
    rect(origin.x + 62, origin.y + 30, 2, 2, kGreen);  // the visible top-right corner
    rect(30, 30, 4, 4, kBlue);                   // the centre
    const Frame f = end();
    EXPECT_EQ(f.width, 256);
    EXPECT_EQ(f.height, 128);
    EXPECT_EQ(f.at(0, 0), kRed);
    EXPECT_EQ(f.at(7, 7), kRed);
    EXPECT_EQ(f.at(255, 127), kGreen);
    EXPECT_EQ(f.at(248, 120), kGreen);
    EXPECT_EQ(f.at(128, 64), kBlue);
    EXPECT_EQ(f.at(120, 56), kBlue);
    EXPECT_EQ(f.at(119, 55), kBlack);
    const Vec2 window = view->convertToWindow(Vec2(32, 32));
    EXPECT_TRUE(window.equals(Vec2(128, 64)));
}

TEST_F(GLRendererTest, NothingIsDrawnOutsideTheDrawAreaAndTheBarsStayBlack) {
    const Color4B grey(128, 128, 128, 255);
    r->setClearColor(grey);
    r->beginFrame(Rect(0, 0, kSide, kSide), Size(kSide, kSide), Rect(64, 32, 128, 192));
    rect(0, 0, kSide, 64, kRed);  // from the bottom bar across the area into the side bars
    const Frame f = end();
    r->setClearColor(kBlack);
    EXPECT_EQ(f.at(64, 32), kRed);
    EXPECT_EQ(f.at(191, 63), kRed);
    EXPECT_EQ(f.at(100, 31), kBlack) << "bottom bar";
    EXPECT_EQ(f.at(63, 40), kBlack) << "left bar";
    EXPECT_EQ(f.at(192, 40), kBlack) << "right bar";
    EXPECT_EQ(f.at(100, 224), kBlack) << "top bar";
    EXPECT_EQ(f.at(100, 100), grey) << "the draw area takes the clear colour";
    EXPECT_EQ(f.at(191, 223), grey);
}

// Resizes the shared window and waits until its frame size follows.
void resizeWindow(engine::SDLGLView* view, int w, int h) {
    SDL_SetWindowSize(view->getWindow(), w, h);
    for (int i = 0; i < 100 && view->getFrameSize() != Size(static_cast<float>(w), static_cast<float>(h)); ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
        view->syncFrameSize();
    }
}

// Resizing the window resizes the frame and with it the screen model (a view
// that does not keep its visible area: the crop changes with the shape).
TEST_F(GLRendererTest, AResizedWindowChangesTheFrameSizeAndTheVisibleArea) {
    engine::SDLGLView* view = GLEnvironment::view();
    ASSERT_FALSE(view->isKeepVisibleAreaOnResize());
    view->setDesignResolutionSize(kSide, kSide, engine::ResolutionPolicy::NO_BORDER);
    resizeWindow(view, 384, 256);
    EXPECT_EQ(view->getFrameSize(), Size(384, 256));
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.5f);
    EXPECT_TRUE(view->getVisibleSize().equals(Size(256, 170.667f), 0.01f));
    EXPECT_FALSE(view->syncFrameSize()) << "no change, nothing to report";
    resizeWindow(view, kSide, kSide);
    EXPECT_EQ(view->getFrameSize(), Size(kSide, kSide));
    EXPECT_TRUE(view->getVisibleSize().equals(Size(kSide, kSide)));
}

// A window that keeps its visible area: a scene laid out once, at launch,
// stays whole on screen through resizes of any shape, between black bars,
// and a touch lands on what is drawn under it.
TEST_F(GLRendererTest, AResizedWindowKeepingItsVisibleAreaShowsItWholeBetweenBlackBars) {
    engine::SDLGLView* view = GLEnvironment::view();
    engine::Director* director = engine::Director::getInstance();
    // The shared window and the director as the other tests expect them, even
    // after a failed assertion.
    struct Restore {
        engine::SDLGLView* view;
        engine::Director* director;
        ~Restore() {
            director->reset();
            director->setRenderer(nullptr);
            director->setOpenGLView(nullptr);
            view->setKeepVisibleAreaOnResize(false);
            resizeWindow(view, kSide, kSide);
        }
    } restore{view, director};
    resizeWindow(view, kSide, kSide);
    view->setKeepVisibleAreaOnResize(true);
    // The launch: a portrait design on a square window, cropped to 768 x 768
    // from (0, 128), a third of a pixel per point.
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::NO_BORDER);
    const Rect visible(0, 128, 768, 768);
    ASSERT_TRUE(view->getVisibleRect().equals(visible, 1e-3f));

    director->reset();
    director->setOpenGLView(view);
    director->setRenderer(r);
    engine::Scene* scene = engine::Scene::create();
    engine::LayerColor* background = engine::LayerColor::create(kBlue, visible.size.width, visible.size.height);
    background->setPosition(visible.origin);
    scene->addChild(background);
    // Laid out outside the visible area: never on screen, not even in a bar.
    engine::LayerColor* leftOfIt = engine::LayerColor::create(kRed, 60, 60);
    leftOfIt->setPosition(-90, 300);
    scene->addChild(leftOfIt);
    engine::LayerColor* belowIt = engine::LayerColor::create(kRed, 60, 60);
    belowIt->setPosition(300, 38);
    scene->addChild(belowIt);
    // 30-point squares in the visible area's bottom-left and top-right corners.
    std::vector<std::string> touched;
    auto corner = [&](const Color4B& colour, float x, float y, const char* name) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture({colour}, 1, 1));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(30);
        sprite->setPosition(x, y);
        scene->addChild(sprite);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [sprite, name, &touched](engine::Touch* touch, engine::Event*) {
            if (!sprite->getBoundingBox().containsPoint(touch->getLocation())) return false;
            touched.emplace_back(name);
            return true;
        };
        listener->setSwallowTouches(true);
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, sprite);
    };
    auto* anywhere = engine::EventListenerTouchOneByOne::create();
    anywhere->onTouchBegan = [&touched](engine::Touch*, engine::Event*) {
        touched.emplace_back("background");
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(anywhere, 1);
    const Color4B yellow(255, 255, 0, 255);
    corner(yellow, visible.getMinX(), visible.getMinY(), "bottom-left");
    corner(kGreen, visible.getMaxX() - 30, visible.getMaxY() - 30, "top-right");
    director->runWithScene(scene);

    struct Case {
        const char* name;
        int width, height;
        Rect box;  // where the visible area is drawn, pixels from the bottom-left
    };
    const Case cases[] = {
        {"wider: pillar-box", 512, 256, Rect(128, 0, 256, 256)},
        {"taller: letter-box", 256, 512, Rect(0, 128, 256, 256)},
        {"same shape, larger", 512, 512, Rect(0, 0, 512, 512)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resizeWindow(view, c.width, c.height);
        ASSERT_EQ(view->getFrameSize(), Size(static_cast<float>(c.width), static_cast<float>(c.height)));
        r->setFramebufferSize(c.width, c.height);  // what the runtime does on a resize
        view->swapBuffers();  // GL takes up a new drawable size at a swap, as between frames
        EXPECT_TRUE(view->getVisibleRect().equals(visible, 1e-3f)) << "the launch's visible area is kept";
        EXPECT_TRUE(view->getVisibleFrameRect().equals(c.box, 1e-3f));

        director->mainLoop(0.0);
        const Frame f = read();
        ASSERT_EQ(f.width, c.width);
        const int x0 = static_cast<int>(c.box.getMinX()), y0 = static_cast<int>(c.box.getMinY());
        const int x1 = static_cast<int>(c.box.getMaxX()), y1 = static_cast<int>(c.box.getMaxY());
        const int side = static_cast<int>(c.box.size.width * 30 / 768);  // a corner square in pixels
        EXPECT_EQ(f.at(x0, y0), yellow);
        EXPECT_EQ(f.at(x0 + side - 1, y0 + side - 1), yellow);
        EXPECT_EQ(f.at(x1 - 1, y1 - 1), kGreen);
        EXPECT_EQ(f.at(x1 - side, y1 - side), kGreen);
        EXPECT_EQ(f.at((x0 + x1) / 2, (y0 + y1) / 2), kBlue);
        EXPECT_EQ(f.at(x0 + side, y0 + side), kBlue);
        const float scale = c.box.size.width / visible.size.width;
        for (const Vec2 outside : {Vec2(-60, 330), Vec2(330, 68)}) {
            const int x = x0 + static_cast<int>((outside.x - visible.getMinX()) * scale);
            const int y = y0 + static_cast<int>((outside.y - visible.getMinY()) * scale);
            if (x < 0 || y < 0 || x >= c.width || y >= c.height) continue;  // off the frame
            EXPECT_EQ(f.at(x, y), kBlack) << "outside the visible area, at " << x << ", " << y;
        }
        if (x0 > 0) {
            for (int y : {0, c.height / 2, c.height - 1}) {
                EXPECT_EQ(f.at(0, y), kBlack) << "left bar, y " << y;
                EXPECT_EQ(f.at(x0 - 1, y), kBlack) << "left bar, y " << y;
                EXPECT_EQ(f.at(x1, y), kBlack) << "right bar, y " << y;
                EXPECT_EQ(f.at(c.width - 1, y), kBlack) << "right bar, y " << y;
            }
        }
        if (y0 > 0) {
            for (int x : {0, c.width / 2, c.width - 1}) {
                EXPECT_EQ(f.at(x, 0), kBlack) << "bottom bar, x " << x;
                EXPECT_EQ(f.at(x, y0 - 1), kBlack) << "bottom bar, x " << x;
                EXPECT_EQ(f.at(x, y1), kBlack) << "top bar, x " << x;
                EXPECT_EQ(f.at(x, c.height - 1), kBlack) << "top bar, x " << x;
            }
        }

        // Window points: y down from the top.
        const float half = static_cast<float>(side) / 2.f;
        const float left = static_cast<float>(x0), right = static_cast<float>(x1);
        const float top = static_cast<float>(c.height - y1), bottom = static_cast<float>(c.height - y0);
        struct TouchAt {
            float x, y;
            std::vector<std::string> reaches;
        };
        std::vector<TouchAt> touches = {
            {left + half, bottom - half, {"bottom-left"}},
            {right - half, top + half, {"top-right"}},
            {(left + right) / 2, (top + bottom) / 2, {"background"}},
        };
        // Beside the bottom-left square, in a bar: delivered to nobody.
        if (x0 > 0) touches.push_back({left - half, bottom - half, {}});
        if (y0 > 0) touches.push_back({left + half, bottom + half, {}});
        for (const TouchAt& t : touches) {
            touched.clear();
            view->handleTouchesBegin(1, t.x, t.y);
            view->handleTouchesEnd(1, t.x, t.y);
            EXPECT_EQ(touched, t.reaches) << "a touch at window point " << t.x << ", " << t.y;
        }
    }
}

TEST_F(GLRendererTest, TrianglesIndexingPastTheirVerticesAreSkipped) {
    const Color4B c = kGreen;
    const engine::V2F_C4B_T2F v[3] = {{Vec2(0, 0), c, {}}, {Vec2(40, 0), c, {}}, {Vec2(0, 40), c, {}}};
    const std::uint16_t indices[6] = {0, 1, 2, 0, 1, 9};
    engine::LogCapture log;
    begin();
    r->drawTriangles(nullptr, v, 3, indices, 6, AffineTransform::IDENTITY, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    const Frame f = end();
    EXPECT_EQ(f.at(5, 5), kGreen);
    EXPECT_EQ(r->getLastFrameStats().triangles, 1u);
    EXPECT_TRUE(log.containsPart("indexes past its 3 vertices"));
}

TEST_F(GLRendererTest, AnIdleFrameAllocatesNothing) {
#ifdef VIDUV_SANITIZED
    GTEST_SKIP() << "allocations are counted in builds without a sanitizer";
#endif
    engine::Node* root = engine::Node::create();
    root->retain();
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture({kRed, kGreen, kBlue, kRed}, 2, 2));
    sprite->setPosition(20, 20);
    sprite->setScale(10);
    root->addChild(sprite);
    root->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 128), 50, 50));
    engine::Sprite* stencil = engine::Sprite::createWithTexture(texture({kRed}, 1, 1));
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    clip->addChild(engine::LayerColor::create(kGreen, 30, 30));
    root->addChild(clip);
    root->addChild(engine::Label::createWithSystemFont("idle 空闲", "Arial", 20));

    for (int frame = 0; frame < 3; ++frame) {
        const bool measured = frame == 2;
        gAllocations = 0;
        gCountAllocations = measured;
        begin();
        root->visit(r, AffineTransform::IDENTITY, 0);
        r->endFrame();
        gCountAllocations = false;
        if (measured) {
            EXPECT_EQ(gAllocations.load(), 0) << "allocations in a frame where nothing changed";
        }
    }
    EXPECT_GE(r->getDrawCallCount(), 4u);
    root->release();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GLEnvironment());
    return RUN_ALL_TESTS();
}
