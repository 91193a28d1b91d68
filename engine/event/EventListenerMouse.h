#pragma once
// Wheel and touchpad scrolls (EventMouse); like keys, every eligible listener
// gets each scroll in order until one calls stopPropagation on the event.

#include <functional>

#include "engine/event/EventListener.h"
#include "engine/event/EventMouse.h"

namespace engine {

class EventListenerMouse : public EventListener {
public:
    using ScrollCallback = std::function<void(EventMouse*)>;

    // A new autoreleased listener.
    static EventListenerMouse* create();

    ScrollCallback onMouseScroll;

private:
    EventListenerMouse() : EventListener(Type::MOUSE) {}
};

}  // namespace engine
