#pragma once
// A full-window node that games build their screens on. It offers virtual
// touch and key handlers for listeners to call, and a keypad switch that
// installs a keyboard listener calling onKeyPressed / onKeyReleased.
// Content size = window (design) size; positioned by its bottom-left corner.

#include "engine/event/EventKeyboard.h"
#include "engine/scene/Node.h"

namespace engine {

class Event;
class EventListenerKeyboard;
class Touch;

class Layer : public Node {
public:
    // A new autoreleased layer, or null.
    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Handlers for a one-by-one touch listener the subclass registers
    // (EventListenerTouchOneByOne callbacks bound to them). The base claims
    // nothing and does nothing.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // On: a keyboard listener with this layer's scene-graph priority sends
    // keys to the handlers below. Off: it is removed.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadListener_ != nullptr; }
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

protected:
    Layer() = default;

private:
    EventListenerKeyboard* keypadListener_ = nullptr;  // retained
};

}  // namespace engine
