/*
 * Scrolls a container child by moving its position, which is the content offset. Touch and wheel
 * handlers, the offset setters and the per-frame step all move it through applyOffset, which then
 * calls onScroll. One scheduled callback, step, serves both kinds of motion over time: a timed
 * move (animating_) or a glide that slows down (gliding_), with the timed move going first. Bounds
 * are computed afresh from view size, container size and scale whenever they are needed. A touch
 * stops running motion, drags the content, and on release either starts a glide or springs back
 * through relocate.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/EventMouse.h"
#include "engine/event/Touch.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// schedule and unschedule must use the same key, or the step callback would keep running after a
// stop.
constexpr const char* kStepKey = "engine.ScrollView.step";
// How far past its bounds a drag may pull the content, as a share of the view.
constexpr float kOverscrollRatio = 0.2f;
// Lets rounding errors pass: an offset 0.0005 outside its bound counts as inside and starts no
// spring back.
constexpr float kBoundsTolerance = 1e-3f;

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView* ScrollView::create() { return create(Size(200.f, 200.f)); }

bool ScrollView::init() { return initWithViewSize(Size(200.f, 200.f)); }

// The container is set before the view size, and the listeners are added last. A container passed
// in is used as it is; when none is given and an empty layer cannot be made, the init fails.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    if (!container) {
        container = Layer::create();
        if (!container) return false;
    }
    setContainer(container);
    setViewSize(viewSize);
    setTouchEnabled(true);
    setWheelEnabled(true);
    return true;
}

ScrollView::~ScrollView() {
    if (touch_) touch_->release();
    if (touchListener_) touchListener_->release();
    if (wheelListener_) wheelListener_->release();
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // Must be the base version: this class's setContentSize would resize the container instead of
    // the view.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sizes the node before the container exists; the view size is set after it.
    if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : Size::ZERO;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) removeChild(container_, true);
    // With the anchor at the bottom-left and not ignored, the container's position is exactly the
    // content offset, which the rest of the class relies on.
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(container);
    container_ = container;
    // Set directly, so the delegate is not told about this reset.
    container_->setPosition(Vec2::ZERO);
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2::ZERO; }

// A 200 × 200 view on 500 × 600 content gives (-300, -400); with the container scaled by 0.5 the
// content counts as 250 × 300 and the result is (-50, -100). Only x is capped at 0: content 80
// high gives y = 120, which puts its top edge at the view's top.
Vec2 ScrollView::minContainerOffset() const {
    const Size& size = getContentSize();
    const float sx = container_ ? container_->getScaleX() : 1.f;
    const float sy = container_ ? container_->getScaleY() : 1.f;
    const float x = viewSize_.width - size.width * sx;
    const float y = viewSize_.height - size.height * sy;
    return Vec2(std::min(x, 0.f), y);
}

Vec2 ScrollView::maxContainerOffset() const {
    // A content lower than the view rests at the top: min and max coincide.
    return Vec2(0.f, std::max(minContainerOffset().y, 0.f));
}

Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
    // std::clamp needs lo <= hi on each axis. The cap on x in minContainerOffset and the max on y
    // in maxContainerOffset ensure it.
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

bool ScrollView::isInsideBounds(const Vec2& offset) const {
    return offset.equals(clampedOffset(offset), kBoundsTolerance);
}

void ScrollView::applyOffset(const Vec2& offset) {
    if (!container_) return;
    container_->setPosition(offset);
    onScroll();
}

void ScrollView::onScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    stopScrolling();
    // A bounceable view accepts an offset outside the bounds and stays there; this call starts no
    // spring back.
    applyOffset(bounceable_ ? offset : clampedOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    // Written as a negation so that NaN also takes the immediate path. It also keeps a zero
    // duration out of the division in step.
    if (!(seconds > 0.f)) {
        setContentOffset(offset, false);
        return;
    }
    gliding_ = false;
    animating_ = true;
    // Starts from where the container is now, so a new target given halfway through a move
    // continues without a jump.
    animationFrom_ = getContentOffset();
    animationTo_ = bounceable_ ? offset : clampedOffset(offset);
    animationDuration_ = seconds;
    animationElapsed_ = 0.f;
    startScrolling();
}

void ScrollView::stopScrolling() {
    gliding_ = false;
    clampedGlide_ = false;
    animating_ = false;
    if (scrolling_) {
        scrolling_ = false;
        unschedule(kStepKey);
    }
}

void ScrollView::startScrolling() {
    // When the callback is already scheduled, the flags set by the caller are enough to switch
    // what step does next.
    if (scrolling_) return;
    scrolling_ = true;
    schedule([this](float dt) { step(dt); }, kStepKey);
}

void ScrollView::step(float dt) {
    if (animating_) {
        animationElapsed_ += dt;
        // Linear in time: from 0 to -300 over 0.15 s, 0.05 s in gives -100. The last step applies
        // animationTo_ itself, so rounding leaves no remainder.
        const float t = std::min(1.f, animationElapsed_ / animationDuration_);
        // Updated before applyOffset because the delegate may start a new move from its callback,
        // and that move's flag must not be overwritten.
        animating_ = t < 1.f;
        applyOffset(t < 1.f ? animationFrom_ + (animationTo_ - animationFrom_) * t : animationTo_);
    } else if (gliding_) {
        const Vec2 before = getContentOffset();
        Vec2 offset = before + velocity_ * dt;
        // A drag's glide on a bounceable view may leave the bounds; a wheel's glide never does.
        if (!bounceable_ || clampedGlide_) offset = clampedOffset(offset);
        // A glide held at a bound has nothing left to move.
        if (offset == before) velocity_ = Vec2::ZERO;
        else applyOffset(offset);
        // The power makes the slowdown depend on time, not on frame count: a step of 1/60 s keeps
        // 0.95 of the speed, one of 1/30 s keeps 0.9025.
        velocity_ *= std::pow(kDecelerationRate, dt * 60.f);
        // A glide ends when it is slow or has left the bounds. From 600 points per second it takes
        // 45 steps of 1/60 s to fall below 60.
        if (velocity_.length() <= kStopSpeed || !isInsideBounds(getContentOffset())) {
            gliding_ = false;
            clampedGlide_ = false;
            relocate();
        }
    }
    // relocate may just have set animating_, in which case the callback stays scheduled for the
    // spring back. scrolling_ is tested because the delegate may already have stopped everything.
    if (!animating_ && !gliding_ && scrolling_) {
        scrolling_ = false;
        unschedule(kStepKey);
    }
}

void ScrollView::relocate() {
    const Vec2 offset = getContentOffset();
    const Vec2 target = clampedOffset(offset);
    if (!offset.equals(target, kBoundsTolerance)) setContentOffsetInDuration(target, kBounceDuration);
}

void ScrollView::scrollBy(const Vec2& delta) {
    if (!container_) return;
    stopScrolling();
    const Vec2 before = getContentOffset();
    const Vec2 offset = clampedOffset(before + delta);
    if (offset != before) applyOffset(offset);
    // Based on the distance really moved, not on delta. A free move of 64 points glides at 256
    // points per second; if the bound allows only 10, the speed is 40, below kStopSpeed, and no
    // glide follows.
    velocity_ = (offset - before) * kWheelGlide;
    if (velocity_.length() <= kStopSpeed) return;
    gliding_ = true;
    clampedGlide_ = true;
    startScrolling();
}

void ScrollView::scrollByPages(float pages) {
    // Toward the bottom of the content the container moves up.
    const Vec2 target = clampedOffset(getContentOffset() + Vec2(0.f, viewSize_.height * pages));
    setContentOffsetInDuration(target, kBounceDuration);
}

void ScrollView::scrollToTop() {
    // y grows upwards, so the content's top shows at the lowest offset. The horizontal offset is
    // kept.
    setContentOffsetInDuration(Vec2(getContentOffset().x, minContainerOffset().y), kBounceDuration);
}

void ScrollView::scrollToBottom() {
    setContentOffsetInDuration(Vec2(getContentOffset().x, maxContainerOffset().y), kBounceDuration);
}

void ScrollView::setWheelEnabled(bool enabled) {
    // The listener pointer doubles as the enabled flag. This test prevents a second registration
    // and a release of a null listener.
    if (enabled == isWheelEnabled()) return;
    if (!enabled) {
        getEventDispatcher()->removeEventListener(wheelListener_);
        wheelListener_->release();
        wheelListener_ = nullptr;
        return;
    }
    wheelListener_ = EventListenerMouse::create();
    wheelListener_->retain();
    wheelListener_->onMouseScroll = [this](EventMouse* event) { onMouseScroll(event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheelListener_, this);
}

bool ScrollView::onMouseScroll(EventMouse* event) {
    if (!event || !container_ || !isVisibleInTree() || dragging_) return false;
    if (!Rect(Vec2::ZERO, viewSize_).containsPoint(convertToNodeSpace(event->getLocation()))) return false;
    // Stopped before the direction is looked at, so a scroll that this view's direction ignores is
    // stopped as well.
    event->stopPropagation();
    // Wheel up shows what lies above: the content moves down.
    Vec2 delta(-event->getScrollX() * kWheelStep, -event->getScrollY() * kWheelStep);
    switch (direction_) {
        case Direction::VERTICAL: delta.x = 0.f; break;
        // Sideways input wins; otherwise the vertical wheel is turned. One step down (scrollY =
        // -1) gives delta.y = 64 and so delta.x = -64, which reveals what lies to the right.
        case Direction::HORIZONTAL: delta = Vec2(delta.x != 0.f ? delta.x : -delta.y, 0.f); break;
        case Direction::NONE: delta = Vec2::ZERO; break;
        case Direction::BOTH: break;
    }
    if (delta == Vec2::ZERO) return false;
    scrollBy(delta);
    return true;
}

void ScrollView::setTouchEnabled(bool enabled) {
    if (enabled == isTouchEnabled()) return;
    if (!enabled) {
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
        // The removed listener will report no end for a touch in progress, so the drag is dropped
        // here.
        dragging_ = false;
        touchMoved_ = false;
        releaseTouch();
        return;
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->retain();
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

Vec2 ScrollView::touchPointInView(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

bool ScrollView::isNodeVisible(const Node* node) const {
    if (!node || !container_) return false;
    const Vec2 offset = getContentOffset();
    // The view's window in container space: at scale 1, an offset of (0, -400) with a 200 × 200
    // view covers y from 400 to 600.
    const Rect view(-offset.x, -offset.y, viewSize_.width, viewSize_.height);
    return view.intersectsRect(node->getBoundingBox());
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // A touch already being followed makes every further one be refused until releaseTouch clears
    // touch_.
    if (!touch || touch_ || !isVisibleInTree() || !container_) return false;
    const Vec2 point = touchPointInView(touch);
    if (!Rect(Vec2::ZERO, viewSize_).containsPoint(point)) return false;
    // Holds moving content under the finger. If that leaves it outside the bounds, the release
    // brings it back.
    stopScrolling();
    assignRetained(touch_, touch);
    touchPoint_ = point;
    dragging_ = true;
    touchMoved_ = false;
    velocity_ = Vec2::ZERO;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!touch || touch != touch_ || !dragging_) return;
    const Vec2 point = touchPointInView(touch);
    Vec2 delta = point - touchPoint_;
    if (!touchMoved_) {
        float distance = delta.length();
        if (direction_ == Direction::VERTICAL) distance = std::fabs(delta.y);
        if (direction_ == Direction::HORIZONTAL) distance = std::fabs(delta.x);
        // Returns without moving touchPoint_, so small moves add up from where the touch began:
        // three moves of 3 points pass the threshold of 7 at the third.
        if (distance < kMoveThreshold) return;
        delta = Vec2::ZERO;  // the threshold itself is not scrolled
        touchMoved_ = true;
    }
    // Updated even when the finger is outside the view, so coming back in does not make the
    // content jump by the distance travelled outside.
    touchPoint_ = point;
    if (!Rect(Vec2::ZERO, viewSize_).containsPoint(point)) return;
    switch (direction_) {
        case Direction::VERTICAL: delta.x = 0.f; break;
        case Direction::HORIZONTAL: delta.y = 0.f; break;
        case Direction::NONE: delta = Vec2::ZERO; break;
        case Direction::BOTH: break;
    }
    Vec2 offset = getContentOffset() + delta;
    if (bounceable_) {
        const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        // A view 200 high allows 40 points beyond each bound: with bounds of -400 and 0 the offset
        // can be dragged from -440 to 40.
        const float mx = viewSize_.width * kOverscrollRatio, my = viewSize_.height * kOverscrollRatio;
        offset.x = std::clamp(offset.x, lo.x - mx, hi.x + mx);
        offset.y = std::clamp(offset.y, lo.y - my, hi.y + my);
    } else {
        offset = clampedOffset(offset);
    }
    // A drag step is taken as one 1/60 s frame of motion for the glide after release.
    velocity_ = delta * 60.f;
    // A step fully absorbed by the limits moves nothing and does not reach the delegate.
    if (offset != getContentOffset()) applyOffset(offset);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!touch || touch != touch_) return;
    // Worked out before touchMoved_ is cleared below. A tap, or a drag whose last step was slow,
    // does not glide.
    const bool glide = touchMoved_ && velocity_.length() > kStopSpeed;
    dragging_ = false;
    touchMoved_ = false;
    releaseTouch();
    if (glide) {
        // If the content was released outside its bounds, the first glide step that still finds it
        // outside ends the glide and springs it back.
        gliding_ = true;
        animating_ = false;
        startScrolling();
    } else {
        relocate();
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (!touch || touch != touch_) return;
    dragging_ = false;
    touchMoved_ = false;
    releaseTouch();
    // A cancelled touch never glides, whatever its speed; it only springs back if needed.
    relocate();
}

void ScrollView::releaseTouch() {
    if (touch_) {
        touch_->release();
        touch_ = nullptr;
    }
}

void ScrollView::onExit() {
    dragging_ = false;
    touchMoved_ = false;
    // Lets go of a touch still held when the view leaves the scene, so that a later touch can be
    // accepted.
    releaseTouch();
    Layer::onExit();
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible()) return;
    // Comes before the drawing below, which needs the view's current transform for the mask
    // rectangle.
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!clippingToBounds_ || !renderer) {
        visitChildren(renderer, flags);
        return;
    }
    // The order matters: the rectangle drawn between pushStencil and applyStencil forms the mask,
    // the children are drawn through it, and popStencil must close each push. Without clipping, or
    // with a null renderer, the children are visited with no mask.
    renderer->pushStencil(1.f, false);
    renderer->drawSolidRect(Rect(Vec2::ZERO, viewSize_), Color4B::WHITE, getModelViewTransform(),
                            BlendFunc::ALPHA_NON_PREMULTIPLIED);
    renderer->applyStencil();
    visitChildren(renderer, flags);
    renderer->popStencil();
}

}  // namespace engine
