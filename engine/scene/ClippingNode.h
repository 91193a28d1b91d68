#pragma once
// A node whose children show only inside the shape of a stencil node (or
// only outside it, when inverted). The stencil is drawn into the mask, not
// on screen: where it is a sprite, a pixel counts when its alpha is above
// the alpha threshold (0..1; 1, the default, counts the whole rectangle of
// each draw). The stencil is placed in this node's space like a child, but
// is not a child: it is retained, enters and leaves the stage with this node
// and is never drawn itself. Without a stencil (or with an invisible one)
// the mask is empty: nothing shows, or everything when inverted.
//
// Headless the mask is kept as data: stencilContainsPoint() and
// isPointVisible() answer whether a world point lies in the stencil's shape
// and whether a child drawn there shows. draw order: pushStencil, the
// stencil's subtree, applyStencil, this node's own subtree, popStencil.

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    bool init() override;
    bool init(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }

    // 0..1; pixels of stencil pictures with an alpha above it form the mask.
    void setAlphaThreshold(float threshold) {
        alphaThreshold_ = threshold;
        setNeedsRedraw();
    }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) {
        inverted_ = inverted;
        setNeedsRedraw();
    }
    bool isInverted() const { return inverted_; }

    // True when the world point lies in the stencil's shape: inside the
    // content box of the stencil or of one of its visible descendants and,
    // for a sprite with a texture when the threshold is below 1, on a pixel
    // whose alpha is above the threshold. The inverted flag is not applied.
    bool stencilContainsPoint(const Vec2& worldPoint) const;
    // True when a child drawn at the world point would show: inside the
    // shape, or outside it when inverted.
    bool isPointVisible(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) override;

protected:
    ClippingNode() = default;

private:
    bool shapeContains(const Node* node, const AffineTransform& parentToWorld, const Vec2& worldPoint) const;

    Node* stencil_ = nullptr;  // retained
    float alphaThreshold_ = 1.f;
    bool inverted_ = false;
};

}  // namespace engine
