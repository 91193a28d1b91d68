#pragma once
// A menu for items inside a scrolled or clipped area. It reacts only to
// touches that begin inside a visible rectangle (world coordinates, set by
// its owner), activates an item only when the finger is lifted less than 30
// points from where it went down (a drag that scrolls the area presses
// nothing), and never swallows touches, so what lies beneath (the area that
// scrolls) gets them too. Main thread only.

#include "engine/base/Geometry.h"
#include "engine/base/Vector.h"
#include "engine/scene/Menu.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class CGMenu : public engine::Menu {
public:
    // Farthest a finger may travel, in points (exclusive), for a tap.
    static constexpr float kTapDistance = 30.f;

    // Autoreleased, or null.
    static CGMenu* createWithArray(const engine::Vector<engine::MenuItem*>& items);
    bool initWithArray(const engine::Vector<engine::MenuItem*>& items) override;

    // Touches are accepted where the rectangle holds them (edges included);
    // until it is set the rectangle is all zero.
    void setVisibleRect(const engine::Rect& rect);
    const engine::Rect& getVisibleRect() const { return visibleRect_; }
    bool isTracking() const { return tracking_; }

    // Stops observing every notification, then leaves the parent.
    void removeFromParent() override;

    // The piano's "bleConnect" notification; nothing to do.
    void bleConnect(engine::Ref* obj);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    CGMenu() = default;

private:
    engine::EventListenerTouchOneByOne* addPassingListener();

    engine::Vec2 touchStart_;
    engine::Rect visibleRect_;
    bool tracking_ = false;
};
