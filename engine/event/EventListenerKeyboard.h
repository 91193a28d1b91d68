#pragma once
// Key presses and releases; every eligible keyboard listener gets each key
// (no claiming, no swallowing; stopPropagation on the event ends delivery).

#include <functional>

#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    // A new autoreleased listener.
    static EventListenerKeyboard* create();

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
