#pragma once
// Touches one at a time. onTouchBegan decides whether the listener claims the
// touch (true); only a claiming listener gets that touch's moved, ended and
// cancelled calls. A swallowing listener that claims a touch stops it: no
// listener after it gets the touch at all. onTouchBegan is required; a
// listener without it gets nothing.

#include <functional>
#include <vector>

#include "engine/event/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    using BeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    // A new autoreleased listener.
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    BeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

    bool hasClaimed(const Touch* touch) const;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallow_ = false;
    std::vector<const Touch*> claimed_;
};

}  // namespace engine
