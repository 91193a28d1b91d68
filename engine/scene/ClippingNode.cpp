/*
 * Masks a subtree with a second node that stays out of the child list, so entering, leaving,
 * cleanup and visiting are forwarded to it by hand. With a renderer, the stencil is drawn between
 * the push and apply calls and the subtree between apply and pop. The point tests walk the
 * stencil's tree on the CPU instead, with the same threshold and inversion, and need no renderer.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (!node->init(stencil)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    alphaThreshold_ = 1.f;
    inverted_ = false;
    return true;
}

ClippingNode::~ClippingNode() {
    if (stencil_) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The old stencil must leave the stage while it is still retained; the assignment below may
    // drop its last reference.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    assignRetained(stencil_, stencil);
    // A stencil set before this node is on stage is entered later by onEnter().
    if (stencil_ && isRunning() && !stencil_->isRunning()) stencil_->onEnter();
    setNeedsRedraw();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

bool ClippingNode::shapeContains(const Node* node, const AffineTransform& parentToWorld,
                                 const Vec2& worldPoint) const {
    if (!node->isVisible()) return false;
    const AffineTransform toWorld = node->getNodeToParentTransform().concat(parentToWorld);
    const Vec2 local = toWorld.inverse().apply(worldPoint);
    const Size& size = node->getContentSize();
    if (Rect(Vec2::ZERO, size).containsPoint(local)) {
        const auto* sprite = dynamic_cast<const Sprite*>(node);
        const int alpha = sprite && alphaThreshold_ < 1.f ? sprite->getAlphaAtPoint(local) : -1;
        // A negative alpha counts the whole box. Otherwise the comparison is strict: at threshold
        // 0.5, alpha 128 (0.502) is inside and 127 (0.498) is not.
        if (alpha < 0 || static_cast<float>(alpha) / 255.f > alphaThreshold_) return true;
    }
    // Children are tested even when the point misses this node's box, since they may reach beyond
    // it.
    for (const Node* child : node->getChildren()) {
        if (shapeContains(child, toWorld, worldPoint)) return true;
    }
    return false;
}

bool ClippingNode::stencilContainsPoint(const Vec2& worldPoint) const {
    if (!stencil_) return false;
    return shapeContains(stencil_, getNodeToWorldTransform(), worldPoint);
}

bool ClippingNode::isPointVisible(const Vec2& worldPoint) const {
    // With no stencil the left side is false, so the answer equals inverted_, matching what
    // visit() draws.
    return stencilContainsPoint(worldPoint) != inverted_;
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible()) return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Without a renderer the subtree is still visited, unmasked, and the stencil is not.
    if (!renderer) {
        visitChildren(renderer, flags);
        return;
    }
    if (!stencil_ || !stencil_->isVisible()) {
        // An empty mask hides everything, unless inverted.
        if (inverted_) visitChildren(renderer, flags);
        return;
    }
    // The early returns all come before this push, so it is matched by the pop below.
    renderer->pushStencil(alphaThreshold_, inverted_);
    stencil_->visit(renderer, getModelViewTransform(), flags);
    renderer->applyStencil();
    visitChildren(renderer, flags);
    renderer->popStencil();
}

}  // namespace engine
