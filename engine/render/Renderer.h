#pragma once
// What the scene graph asks of a renderer. Node::visit walks the tree in
// drawing order and each node's draw() calls these; a backend (the null
// renderer headless, the GL renderer on the desktop) turns them into pixels.
// Geometry is given in the node's own space together with the node-to-world
// transform; world space is the design space (points, y up). All calls happen
// on the main thread between beginFrame and endFrame. Pointers passed in are
// only valid during the call.

#include <cstddef>
#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;

// Texture coordinates, 0..1 across the texture, v = 0 at the top row.
struct Tex2F {
    float u = 0.f;
    float v = 0.f;
};

// One vertex: position in node space, colour with the final opacity in alpha.
struct V2F_C4B_T2F {
    Vec2 vertex;
    Color4B color;
    Tex2F texCoords;
};

// A textured rectangle: four corners in node space.
struct V2F_C4B_T2F_Quad {
    V2F_C4B_T2F bl, br, tl, tr;
};

// Source and destination blend factors as GL enum values (GL_ONE = 1,
// GL_SRC_ALPHA = 0x302, GL_ONE_MINUS_SRC_ALPHA = 0x303, ...).
struct BlendFunc {
    std::uint32_t src = 1;
    std::uint32_t dst = 0x303;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // A frame: `viewport` is where the design rectangle lands in the frame
    // buffer (pixels, origin bottom-left; it may stick out of the frame when
    // the no-border policy crops), `designSize` is the design rectangle that
    // maps onto it, and `drawArea` (same pixels) the part of the frame buffer
    // that shows the scene: the rest (letter-box or pillar-box bars) is
    // cleared to black and nothing is drawn there.
    virtual void beginFrame(const Rect& viewport, const Size& designSize, const Rect& drawArea) = 0;
    virtual void endFrame() = 0;

    // A textured quad. `texture` may be null (then the quad is drawn in its
    // vertex colours alone).
    virtual void drawQuad(const Texture2D* texture, const V2F_C4B_T2F_Quad& quad,
                          const AffineTransform& nodeToWorld, const BlendFunc& blend) = 0;

    // A rectangle of one colour (alpha = final opacity), e.g. a coloured layer.
    virtual void drawSolidRect(const Rect& rect, const Color4B& color, const AffineTransform& nodeToWorld,
                               const BlendFunc& blend) = 0;

    // Indexed triangles (three indices per triangle), for nine-slice sprites
    // and particles. `texture` may be null.
    virtual void drawTriangles(const Texture2D* texture, const V2F_C4B_T2F* vertices, std::size_t vertexCount,
                               const std::uint16_t* indices, std::size_t indexCount,
                               const AffineTransform& nodeToWorld, const BlendFunc& blend) = 0;

    // Clipping. Between pushStencil and applyStencil every draw writes the
    // mask instead of colour: a pixel joins the mask where the drawn alpha is
    // greater than `alphaThreshold` (0..1; 1 or more means the whole shape of
    // each draw counts). After applyStencil draws show only inside the mask
    // (outside it when `inverted`) until the matching popStencil. Clips nest:
    // an inner clip is intersected with the outer ones.
    virtual void pushStencil(float alphaThreshold, bool inverted) = 0;
    virtual void applyStencil() = 0;
    virtual void popStencil() = 0;

    // Draw calls (quads, rectangles, triangle lists) of the last completed
    // frame.
    virtual unsigned getDrawCallCount() const = 0;
};

}  // namespace engine
