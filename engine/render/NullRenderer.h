#pragma once
// The headless renderer: draws nothing, counts every call. Tests and
// benchmarks read the counts of the last completed frame.

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    struct Counts {
        unsigned quads = 0;
        unsigned solidRects = 0;
        unsigned triangleBatches = 0;
        unsigned triangles = 0;
        unsigned stencilPushes = 0;
        unsigned maxStencilDepth = 0;
    };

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
    unsigned getDrawCallCount() const override { return last_.quads + last_.solidRects + last_.triangleBatches; }

    // The last completed frame.
    const Counts& getLastFrame() const { return last_; }
    // The frame being drawn (between beginFrame and endFrame).
    const Counts& getCurrentFrame() const { return current_; }
    unsigned long getFrameCount() const { return frames_; }
    // Stencil levels open now (a balanced frame ends at 0).
    unsigned getStencilDepth() const { return stencilDepth_; }

private:
    Counts current_;
    Counts last_;
    unsigned long frames_ = 0;
    unsigned stencilDepth_ = 0;
};

}  // namespace engine
