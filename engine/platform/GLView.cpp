/*
 * Holds the numbers that map design points onto frame pixels, and uses them to turn platform input
 * into design-space events. The setters store their input and end in updateScale(); the rectangles
 * and conversions are worked out on each call from the sizes, the scale and the kept area. Once
 * visibleKept_ is true, the kept area replaces the policy as the source of scale and visible
 * rectangle. A touch lives in touches_ from its begin to its end or cancel, and its position is
 * converted afresh at each report.
 */
#include "engine/platform/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventMouse.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"

namespace engine {

namespace {
// A function-local static is built on the first call, so attributes can be set from other static
// initialisers too.
GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}
}  // namespace

GLView* GLView::create(const std::string& viewName) { return createWithFrameSize(viewName, Size(768.f, 1024.f)); }

GLView* GLView::createWithFrameSize(const std::string& viewName, const Size& frameSize) {
    auto* view = new GLView(viewName, frameSize);
    view->autorelease();
    return view;
}

GLView::GLView(const std::string& viewName, const Size& frameSize)
    : viewName_(viewName), frameSize_(frameSize), designSize_(frameSize) {}

GLView::~GLView() {
    // Touches still down are released without a cancel event; call cancelAllTouches() first when
    // listeners must hear of it.
    for (Touch* t : touches_) t->release();
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs(); }

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    if (!designSet_) designSize_ = frameSize_;
    updateScale();
    // A design set while the frame was empty is kept from the first real frame.
    if (keepVisible_ && !visibleKept_) keepCurrentVisibleArea();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Refusing zero and negative sizes here keeps the divisions by designSize_ in updateScale()
    // valid.
    if (width <= 0.f || height <= 0.f) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    designSet_ = true;
    // Cleared before updateScale(), so that the scale comes from the new policy; otherwise the old
    // kept area would still decide it and would be read back as the new one.
    visibleKept_ = false;
    updateScale();
    if (keepVisible_) keepCurrentVisibleArea();
}

void GLView::setKeepVisibleAreaOnResize(bool keep) {
    if (keep == keepVisible_) return;
    keepVisible_ = keep;
    visibleKept_ = false;
    updateScale();
    if (keep) keepCurrentVisibleArea();
}

void GLView::takeScreenModelFrom(const GLView& standIn) {
    const Size frame = frameSize_;
    frameSize_ = standIn.frameSize_;
    designSize_ = standIn.designSize_;
    policy_ = standIn.policy_;
    designSet_ = standIn.designSet_;
    keepVisible_ = standIn.keepVisible_;
    visibleKept_ = standIn.visibleKept_;
    keptVisible_ = standIn.keptVisible_;
    setFrameSize(frame.width, frame.height);
}

void GLView::keepCurrentVisibleArea() {
    if (!designSet_ || policy_ == ResolutionPolicy::EXACT_FIT || frameSize_.width <= 0.f ||
        frameSize_.height <= 0.f)
        return;
    // Read while nothing is kept yet: the policy's own area for this frame.
    keptVisible_ = getVisibleRect();
    visibleKept_ = true;
    // For the same frame the scale stays the same apart from rounding. Design 960 × 640 with
    // NO_BORDER in 1920 × 1080 has scale 2 and shows 960 × 540 from (0, 50); kept, it gives
    // min(1920/960, 1080/540) = 2.
    updateScale();
}

void GLView::updateScale() {
    if (!designSet_ || frameSize_.width <= 0.f || frameSize_.height <= 0.f) {
        // Scale 1 rather than 0 keeps the divisions by the scale elsewhere defined while the frame
        // is empty.
        scaleX_ = scaleY_ = 1.f;
        return;
    }
    if (visibleKept_) {
        // The smaller ratio fits the whole kept area. 960 × 540 kept in a 1600 × 1200 frame:
        // min(1.667, 2.222) = 1.667, a picture 900 pixels high with bars of 150 above and below.
        scaleX_ = scaleY_ = static_cast<float>(
            std::min(static_cast<double>(frameSize_.width) / keptVisible_.size.width,
                     static_cast<double>(frameSize_.height) / keptVisible_.size.height));
        return;
    }
    const double sx = static_cast<double>(frameSize_.width) / designSize_.width;
    const double sy = static_cast<double>(frameSize_.height) / designSize_.height;
    switch (policy_) {
        case ResolutionPolicy::NO_BORDER:
            // Design 960 × 640 in 1920 × 1080: max(2, 1.6875) = 2, so the design is 1280 pixels
            // high and 200 of them are cut.
            scaleX_ = scaleY_ = static_cast<float>(std::max(sx, sy));
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = static_cast<float>(std::min(sx, sy));
            break;
        case ResolutionPolicy::EXACT_FIT:
            scaleX_ = static_cast<float>(sx);
            scaleY_ = static_cast<float>(sy);
            break;
    }
}

Size GLView::getVisibleSize() const {
    if (visibleKept_) return keptVisible_.size;
    if (designSet_ && policy_ == ResolutionPolicy::NO_BORDER)
        return Size(static_cast<float>(static_cast<double>(frameSize_.width) / scaleX_),
                    static_cast<float>(static_cast<double>(frameSize_.height) / scaleY_));
    // SHOW_ALL and EXACT_FIT show the whole design rectangle, hence also the zero origin below.
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (visibleKept_) return keptVisible_.origin;
    if (designSet_ && policy_ == ResolutionPolicy::NO_BORDER) {
        const Size visible = getVisibleSize();
        // Half of what is cut lies on each side: (640 - 540) / 2 = 50 design points below the
        // visible area.
        return Vec2(static_cast<float>((static_cast<double>(designSize_.width) - visible.width) / 2.0),
                    static_cast<float>((static_cast<double>(designSize_.height) - visible.height) / 2.0));
    }
    return Vec2::ZERO;
}

Rect GLView::getViewPortRect() const {
    const double w = static_cast<double>(designSize_.width) * scaleX_;
    const double h = static_cast<double>(designSize_.height) * scaleY_;
    if (visibleKept_) {
        const Rect box = getVisibleFrameRect();
        // Shifts the design rectangle so that the kept origin lands on the corner of the box,
        // which may have been rounded to a whole pixel.
        return Rect(static_cast<float>(box.origin.x - static_cast<double>(keptVisible_.origin.x) * scaleX_),
                    static_cast<float>(box.origin.y - static_cast<double>(keptVisible_.origin.y) * scaleY_),
                    static_cast<float>(w), static_cast<float>(h));
    }
    // The origin is negative where the design sticks out: (1080 - 1280) / 2 = -100.
    return Rect(static_cast<float>((frameSize_.width - w) / 2.0), static_cast<float>((frameSize_.height - h) / 2.0),
                static_cast<float>(w), static_cast<float>(h));
}

Rect GLView::getVisibleFrameRect() const {
    if (visibleKept_) {
        // The scale is 1 for an empty frame, so without this the kept size would be returned as if
        // it were pixels.
        if (frameSize_.width <= 0.f || frameSize_.height <= 0.f) return Rect(Vec2::ZERO, Size::ZERO);
        // Bars of whole pixels keep a scale-1 picture on the pixel grid.
        const double w = static_cast<double>(keptVisible_.size.width) * scaleX_;
        const double h = static_cast<double>(keptVisible_.size.height) * scaleY_;
        // An odd remainder makes uneven bars: 540 rows in a 541-row frame give round(0.5) = 1, one
        // row below and none above.
        return Rect(static_cast<float>(std::max(0.0, std::round((frameSize_.width - w) / 2.0))),
                    static_cast<float>(std::max(0.0, std::round((frameSize_.height - h) / 2.0))),
                    static_cast<float>(w), static_cast<float>(h));
    }
    // The policy's visible area is the design rectangle's part inside the frame.
    const Rect vp = getViewPortRect();
    const float x0 = std::max(vp.getMinX(), 0.f);
    const float y0 = std::max(vp.getMinY(), 0.f);
    const float x1 = std::min(vp.getMaxX(), frameSize_.width);
    const float y1 = std::min(vp.getMaxY(), frameSize_.height);
    return Rect(x0, y0, std::max(x1 - x0, 0.f), std::max(y1 - y0, 0.f));
}

bool GLView::showsScene(float x, float y) const {
    const Rect box = getVisibleFrameRect();
    const float top = frameSize_.height - box.getMaxY();  // the box's top edge, y down
    // Left and top edges count as inside, right and bottom ones do not, so a pixel just past the
    // picture belongs to the bar.
    return x >= box.getMinX() && x < box.getMaxX() && y >= top && y < top + box.size.height;
}

Vec2 GLView::convertToDesign(const Vec2& p) const {
    const Rect vp = getViewPortRect();
    const double top = static_cast<double>(frameSize_.height) - vp.getMaxY();  // viewport top, y down
    // Flips y as well as scaling. With frame 1920 × 1080, scale 2 and top = -100, window (0, 0)
    // becomes (0, 640 - 100 / 2) = (0, 590), the top of the visible area (50 + 540).
    return Vec2(static_cast<float>((p.x - static_cast<double>(vp.origin.x)) / scaleX_),
                static_cast<float>(designSize_.height - (p.y - top) / scaleY_));
}

Vec2 GLView::convertToWindow(const Vec2& p) const {
    const Rect vp = getViewPortRect();
    const double top = static_cast<double>(frameSize_.height) - vp.getMaxY();
    return Vec2(static_cast<float>(vp.origin.x + static_cast<double>(p.x) * scaleX_),
                static_cast<float>(top + (static_cast<double>(designSize_.height) - p.y) * scaleY_));
}

// --- input ----------------------------------------------------------------

Touch* GLView::findTouch(int id) const {
    for (Touch* t : touches_)
        if (t->getId() == id) return t;
    return nullptr;
}

// The event is a local object, gone when this returns, so a listener must not keep its address.
void GLView::dispatchTouch(Touch* touch, int phase) {
    EventTouch event;
    event.setEventCode(static_cast<EventTouch::EventCode>(phase));
    event.setTouches({touch});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchesBegin(int id, float x, float y) {
    if (findTouch(id)) return;
    // Only the begin is tested; moves and ends depend on the id being listed. Without a kept area,
    // touches in SHOW_ALL bars do come through, with positions outside the design rectangle.
    if (visibleKept_ && !showsScene(x, y)) return;
    auto* touch = new Touch();
    touch->setTouchInfo(id, convertToDesign(Vec2(x, y)), Vec2(x, y));
    // The list takes over the reference from new; the end or cancel handler releases it.
    touches_.push_back(touch);
    dispatchTouch(touch, static_cast<int>(EventTouch::EventCode::BEGAN));
}

void GLView::handleTouchesMove(int id, float x, float y) {
    Touch* touch = findTouch(id);
    if (!touch) return;
    touch->setTouchInfo(id, convertToDesign(Vec2(x, y)), Vec2(x, y));
    dispatchTouch(touch, static_cast<int>(EventTouch::EventCode::MOVED));
}

void GLView::handleTouchesEnd(int id, float x, float y) {
    Touch* touch = findTouch(id);
    if (!touch) return;
    touch->setTouchInfo(id, convertToDesign(Vec2(x, y)), Vec2(x, y));
    // Out of the list first: a listener that injects more input sees the touch gone.
    touches_.erase(std::find(touches_.begin(), touches_.end(), touch));
    dispatchTouch(touch, static_cast<int>(EventTouch::EventCode::ENDED));
    // Erasing dropped only the pointer; the reference must last until the dispatch is over, as the
    // event refers to this touch.
    touch->release();
}

void GLView::handleTouchesCancel(int id, float x, float y) {
    Touch* touch = findTouch(id);
    if (!touch) return;
    touch->setTouchInfo(id, convertToDesign(Vec2(x, y)), Vec2(x, y));
    touches_.erase(std::find(touches_.begin(), touches_.end(), touch));
    dispatchTouch(touch, static_cast<int>(EventTouch::EventCode::CANCELLED));
    touch->release();
}

void GLView::cancelAllTouches() {
    // Each cancel removes its touch before listeners run, so the loop holds no iterator that they
    // could invalidate. A touch begun by a listener meanwhile is cancelled too.
    while (!touches_.empty()) {
        Touch* touch = touches_.back();
        const Vec2 at = touch->getLocationInView();
        handleTouchesCancel(touch->getId(), at.x, at.y);
    }
}

void GLView::handleKeyPressed(EventKeyboard::KeyCode keyCode) {
    EventKeyboard event(keyCode, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleKeyReleased(EventKeyboard::KeyCode keyCode) {
    EventKeyboard event(keyCode, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleMouseScroll(float x, float y, float scrollX, float scrollY) {
    if (visibleKept_ && !showsScene(x, y)) return;
    // Only the position is converted; the scroll amounts are steps, not pixels, and pass through
    // unscaled.
    EventMouse event(convertToDesign(Vec2(x, y)), scrollX, scrollY);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace engine
