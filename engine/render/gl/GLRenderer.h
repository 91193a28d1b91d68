#pragma once
// The desktop renderer: draws the scene graph with OpenGL ES 2.0 (or desktop
// OpenGL 2.1) into the current context's back buffer.
//
// Vertices are transformed to design space on the CPU and collected in one
// batch; the batch goes to GL (one draw call) when the GL texture, the blend
// function or the clip state changes, when it is full, and at the end of the
// frame, so consecutive sprites of one texture cost one draw call.
//
// Small pictures share one GL texture, an atlas page: a texture that fits a
// 256-pixel cell (with its 1-pixel border of repeated edge texels, which
// keeps linear filtering at its edges as clamped as in a texture of its own)
// and is drawn with linear filtering lives in a cell of the page, and its
// texture coordinates are mapped into the cell as vertices are collected.
// Solid colours use a white cell of the page. So tiles, their labels, icons
// and rectangles drawn in turn still go in one draw call. The page is cut
// into 256-pixel blocks, each serving one cell size (32, 64, 128 or 256);
// a texture's cell is freed with the texture. When the page is full, a
// texture gets a GL texture of its own. Pixels go into the page only before
// a frame has drawn from it (writing into a texture that draws of the frame
// still wait on makes the GL driver finish them first): a picture new or
// changed later in a frame is drawn from a texture of its own in that frame
// and moves into the page when the next frame begins. The page is made when
// the second frame begins, so the first frame draws from textures of their
// own, as soon as it can. Textures
// are uploaded from Texture2D's pixels on first use and again whenever their
// pixel version changes; the GL name lives in the texture's backend slot and
// is deleted with the texture (or dropped when this renderer has gone).
//
// Only the frame's draw area is drawn in (a scissor when it is smaller than
// the framebuffer); the rest, the bars of a letter-box, is cleared to black.
//
// Clips use one stencil bit per level (8 levels with an 8-bit stencil; a
// deeper clip does not clip, with one log line, and its mask is not drawn). While a mask is drawn, colour writes are off
// and, for an alpha threshold below 1, fragments whose alpha is at or below
// the threshold are discarded, so only the visible part of a picture joins
// the mask. An inverted level shows what lies outside its mask.
//
// After construction the renderer allocates nothing per frame. Main (GL)
// thread only; the context it was made in must stay current while it is used.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/gl/GLFunctions.h"
#include "engine/render/gl/GLProgram.h"

namespace engine {

class GLRenderer : public Renderer {
public:
    enum class ContextKind { GLES2, GL21 };

    // What the last completed frame cost.
    struct FrameStats {
        unsigned drawCalls = 0;       // glDrawElements calls
        unsigned submissions = 0;     // drawQuad / drawSolidRect / drawTriangles calls received
        unsigned triangles = 0;
        unsigned textureUploads = 0;  // textures (re)uploaded during the frame
        unsigned maxClipDepth = 0;
    };

    // Loads the entry points through `loader` from the current context and
    // builds the shaders; null (with a log line) when that fails.
    static std::unique_ptr<GLRenderer> create(GLFunctions::ProcLoader loader, ContextKind kind);
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Size of the default framebuffer in pixels; set it on every resize.
    // Until it is set, the frame's viewport size is taken.
    void setFramebufferSize(int width, int height);
    // The colour the draw area is cleared to (default opaque black); bars
    // outside the draw area are always black.
    void setClearColor(const Color4B& color) { clearColor_ = color; }

    void beginFrame(const Rect& viewport, const Size& designSize, const Rect& drawArea) override;
    void endFrame() override;
    void drawQuad(const Texture2D* texture, const V2F_C4B_T2F_Quad& quad, const AffineTransform& nodeToWorld,
                  const BlendFunc& blend) override;
    void drawSolidRect(const Rect& rect, const Color4B& color, const AffineTransform& nodeToWorld,
                       const BlendFunc& blend) override;
    void drawTriangles(const Texture2D* texture, const V2F_C4B_T2F* vertices, std::size_t vertexCount,
                       const std::uint16_t* indices, std::size_t indexCount, const AffineTransform& nodeToWorld,
                       const BlendFunc& blend) override;
    void pushStencil(float alphaThreshold, bool inverted) override;
    void applyStencil() override;
    void popStencil() override;
    // GL draw calls of the last completed frame (batches, not submissions).
    unsigned getDrawCallCount() const override { return last_.drawCalls; }
    const FrameStats& getLastFrameStats() const { return last_; }

    // The whole back buffer as RGBA8888, top row first (read with pack
    // alignment 1 and flipped). Call after endFrame and before the swap.
    bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const;

    ContextKind getContextKind() const { return kind_; }
    int getFramebufferWidth() const { return fbWidth_; }
    int getFramebufferHeight() const { return fbHeight_; }
    const GLFunctions& functions() const { return gl_; }

    // Largest number of vertices and indices one batch holds.
    static constexpr std::size_t kMaxBatchVertices = 65536;
    static constexpr std::size_t kMaxBatchIndices = 3 * 65536;
    // The atlas page's side (smaller where GL allows less), its blocks' side,
    // and the largest cell (border included).
    static constexpr int kAtlasPageSize = 2048;
    static constexpr int kAtlasBlockSize = 256;
    // Clip levels with a stencil bit, and clip nesting tracked at all.
    static constexpr unsigned kMaxClipLevels = 8;
    static constexpr unsigned kMaxClipNesting = 64;

    // Shared with the textures' GL slots, so a texture that outlives this
    // renderer does not touch a dead context.
    struct Context;
    // Where a texture sits in the atlas page.
    struct AtlasCell {
        int x = -1, y = -1;  // the cell's corner in the page, pixels; -1 for none
        int size = 0;
    };

private:
    struct Vertex {
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    struct ClipLevel {
        float threshold = 1.f;
        bool inverted = false;
        bool applied = false;  // false while its mask is being drawn
    };

    // Texture coordinates of a draw as they go into the batch: u × su + ou.
    struct UvMap {
        float su = 1.f, ou = 0.f, sv = 1.f, ov = 0.f;
    };

    GLRenderer(ContextKind kind);
    bool init(GLFunctions::ProcLoader loader);
    void initAtlas();
    // The GL texture of a draw, and in `map` where its coordinates go.
    GLuint textureNameFor(const Texture2D* texture, UvMap& map);
    // Puts the pixels (with their border) into the cell; false when the
    // texture does not go in the atlas or the page is full.
    bool uploadToAtlas(const Texture2D* texture, AtlasCell& cell);
    bool fitsAtlas(const Texture2D* texture) const;
    // Puts the textures drawn from their own GL texture last frame into the atlas.
    void moveIntoAtlas();
    // Starts a new batch when the texture or blend differ or the batch has
    // no room for the given counts.
    void prepareBatch(GLuint texture, const BlendFunc& blend, std::size_t vertexCount, std::size_t indexCount);
    void flush();
    void applyClipState();
    void useProgram(const GLProgram& program);
    void pushVertex(const AffineTransform& t, const V2F_C4B_T2F& v, const UvMap& map);

    ContextKind kind_;
    GLFunctions gl_;
    std::shared_ptr<Context> context_;
    GLProgram plain_;
    GLProgram alphaTest_;
    const GLProgram* currentProgram_ = nullptr;
    float currentThreshold_ = -2.f;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    GLuint atlasPage_ = 0;  // 0: no atlas
    int atlasSize_ = 0;
    UvMap whiteMap_;        // the white cell's centre in the page
    bool atlasDrawnThisFrame_ = false;
    bool whiteInAtlas_ = false;
    unsigned long framesBegun_ = 0;
    std::vector<unsigned char> atlasScratch_;  // a cell's pixels with their border
    GLint maxTextureSize_ = 0;
    unsigned clipCapacity_ = 0;

    std::vector<Vertex> vertices_;         // capacity kMaxBatchVertices, never grown
    std::vector<std::uint16_t> indices_;   // capacity kMaxBatchIndices, never grown
    GLuint batchTexture_ = 0;
    BlendFunc batchBlend_;
    BlendFunc appliedBlend_{0, 0};

    ClipLevel clips_[kMaxClipNesting];
    unsigned clipDepth_ = 0;     // levels on the stack; those from clipCapacity_ up have no bit
    unsigned clipIgnored_ = 0;   // pushes beyond kMaxClipNesting
    bool dropDraws_ = false;     // a mask without a bit is being drawn: draw nothing
    bool warnedClipOverflow_ = false;
    bool warnedBadIndex_ = false;
    bool warnedTextureSize_ = false;

    int fbWidth_ = 0;
    int fbHeight_ = 0;
    bool fbSizeGiven_ = false;
    Color4B clearColor_{0, 0, 0, 255};
    float projection_[4] = {1.f, 1.f, 0.f, 0.f};

    FrameStats current_;
    FrameStats last_;
};

}  // namespace engine
