/*
 * Creates scroll listeners that go when the autorelease pool drains unless registered or retained.
 */
#include "engine/event/EventListenerMouse.h"

namespace engine {

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new EventListenerMouse();
    listener->autorelease();
    return listener;
}

}  // namespace engine
