#pragma once
// A window (the view, of view size) onto a larger container node that the
// player drags. The content offset is the container's position: the
// container's bottom-left corner relative to the view's bottom-left corner,
// in points. Offsets from minContainerOffset() (the far end of the content
// shows) to maxContainerOffset() = (0, 0) (the container's bottom-left
// corner at the view's) keep the view inside the content; a content smaller
// than the view rests at the left and top on both.
//
// Dragging moves the offset along the direction (vertical, horizontal or
// both) once the finger has moved more than kMoveThreshold points; after
// release it glides on and slows down, and an offset left beyond the bounds
// springs back in kBounceDuration seconds. Gliding and springing advance by
// the frame's dt only, so a fixed frame step replays exactly. Without
// bouncing every offset is clamped into the bounds.
//
// A wheel or touchpad scroll (EventMouse) over the view moves the offset by
// kWheelStep points per wheel step at once and glides on a little, never
// past the bounds; the view then stops the scroll's propagation. A vertical
// wheel scrolls a horizontal-only view sideways.
//
// Every setContentOffset call and every change of the offset by an animated
// move, a drag or a glide calls the delegate's scrollViewDidScroll. The view claims a touch that begins inside
// it (not swallowing) and follows one touch at a time. Children are clipped
// to the view when drawn (setClippingToBounds).
//
// Sizes: the node's own content size (getBoundingBox, hit tests) is the view
// size; setContentSize / getContentSize called on a ScrollView address the
// container's size. The delegate is not retained.

#include <string>

#include "engine/scene/Layer.h"

namespace engine {

class EventListenerMouse;
class EventListenerTouchOneByOne;
class EventMouse;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Layer {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    static constexpr float kMoveThreshold = 7.f;       // points before a touch drags
    static constexpr float kBounceDuration = 0.15f;    // seconds to spring back / animate
    static constexpr float kDecelerationRate = 0.95f;  // speed kept per 1/60 s of gliding
    static constexpr float kStopSpeed = 60.f;          // points per second where gliding ends
    static constexpr float kWheelStep = 64.f;          // points per wheel step
    static constexpr float kWheelGlide = 4.f;          // glide speed (per second) per point scrolled

    // A view of the size; without a container an empty one is made.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    // A 200 × 200 view.
    static ScrollView* create();

    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }

    // The container's size (what the view scrolls over).
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    // Replaces the container (it becomes the only scrolled child, at offset
    // (0, 0)); null is ignored.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }

    // Moves the container at once, or over kBounceDuration seconds.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Moves the container linearly over `seconds` (at once for 0 or less).
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping) { clippingToBounds_ = clipping; }
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Moves the offset by `delta` points at once, clamped into the bounds,
    // then glides on (kWheelGlide × delta per second, slowing down as after a
    // drag) and stops at the bounds. The wheel's path; keys may use it too.
    void scrollBy(const Vec2& delta);
    // Animated moves (kBounceDuration) by whole view heights (positive:
    // toward the bottom of the content), to its top and to its bottom.
    void scrollByPages(float pages);
    void scrollToTop();
    void scrollToBottom();
    // Whether wheel scrolls over the view move it (on by default).
    void setWheelEnabled(bool enabled);
    bool isWheelEnabled() const { return wheelListener_ != nullptr; }
    // The wheel's handler: scrolls when the event's location lies inside the
    // visible view, and stops the event then. True when it scrolled.
    bool onMouseScroll(EventMouse* event);

    // A touch is down on the view / it has moved far enough to drag.
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // Gliding, springing back or moving to an animated offset.
    bool isScrolling() const { return scrolling_; }
    // Stops gliding and animated moves where they are.
    void stopScrolling();

    // True when the node's bounding box (in the container) meets the view.
    bool isNodeVisible(const Node* node) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) override;

protected:
    ScrollView() = default;
    // Called after every change of the offset; the base tells the delegate.
    virtual void onScroll();
    // The touch point in the view's own space.
    Vec2 touchPointInView(const Touch* touch) const;

private:
    void applyOffset(const Vec2& offset);
    Vec2 clampedOffset(const Vec2& offset) const;
    bool isInsideBounds(const Vec2& offset) const;
    void startScrolling();
    void step(float dt);
    // Springs back into the bounds (animated) when the offset lies outside.
    void relocate();
    void releaseTouch();

    Size viewSize_;
    Node* container_ = nullptr;  // a child
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool clippingToBounds_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained
    EventListenerMouse* wheelListener_ = nullptr;          // retained

    Touch* touch_ = nullptr;  // retained while tracked
    Vec2 touchPoint_;         // view space, where the last drag step ended
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 velocity_;           // points per second, from the last drag step

    bool scrolling_ = false;  // a step callback is scheduled
    bool gliding_ = false;
    bool clampedGlide_ = false;  // a wheel's glide: stops at the bounds
    bool animating_ = false;
    Vec2 animationFrom_, animationTo_;
    float animationDuration_ = 0.f;
    float animationElapsed_ = 0.f;
};

}  // namespace engine
