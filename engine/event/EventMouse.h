#pragma once
// A mouse-wheel or touchpad scroll at a point of the screen. The location is
// in world (design) points; the scroll is in wheel steps (1 per notch of a
// wheel, fractions from a touchpad's two-finger scroll): y > 0 scrolls up
// (toward the start of a list), x > 0 to the right. Listeners get it
// front-most first; the one that uses it stops its propagation.

#include "engine/base/Geometry.h"
#include "engine/event/Event.h"

namespace engine {

class EventMouse : public Event {
public:
    EventMouse(const Vec2& location, float scrollX, float scrollY)
        : Event(Type::MOUSE), location_(location), scrollX_(scrollX), scrollY_(scrollY) {}

    const Vec2& getLocation() const { return location_; }
    float getScrollX() const { return scrollX_; }
    float getScrollY() const { return scrollY_; }

private:
    Vec2 location_;
    float scrollX_;
    float scrollY_;
};

}  // namespace engine
