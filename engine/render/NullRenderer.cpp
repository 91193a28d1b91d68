/*
 * Draw calls add to a running tally that beginFrame clears and endFrame copies to the finished
 * one, so the reported counts stay those of the previous frame while a new one is under way.
 */
#include "engine/render/NullRenderer.h"

#include <algorithm>

namespace engine {

void NullRenderer::beginFrame(const Rect&, const Size&, const Rect&) {
    current_ = Counts{};
    stencilDepth_ = 0;
}

void NullRenderer::endFrame() {
    last_ = current_;
    ++frames_;
}

void NullRenderer::drawQuad(const Texture2D*, const V2F_C4B_T2F_Quad&, const AffineTransform&, const BlendFunc&) {
    ++current_.quads;
}

void NullRenderer::drawSolidRect(const Rect&, const Color4B&, const AffineTransform&, const BlendFunc&) {
    ++current_.solidRects;
}

void NullRenderer::drawTriangles(const Texture2D*, const V2F_C4B_T2F*, std::size_t, const std::uint16_t*,
                                 std::size_t indexCount, const AffineTransform&, const BlendFunc&) {
    ++current_.triangleBatches;
    // Whole triangles only: 7 indices add 2, while the batch count rises even for 0 indices.
    current_.triangles += static_cast<unsigned>(indexCount / 3);
}

void NullRenderer::pushStencil(float, bool) {
    ++current_.stencilPushes;
    ++stencilDepth_;
    current_.maxStencilDepth = std::max(current_.maxStencilDepth, stencilDepth_);
}

void NullRenderer::applyStencil() {}

void NullRenderer::popStencil() {
    // A pop without a push leaves the depth at 0, where the unsigned counter would otherwise wrap.
    if (stencilDepth_ > 0) --stencilDepth_;
}

}  // namespace engine
