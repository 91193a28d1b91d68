#pragma once
// Base of the listeners the event dispatcher holds. A listener is registered
// once (the dispatcher retains it) either for a node (scene-graph priority:
// delivery follows the node's place on screen; the listener is paused while
// the node is not running and removed when the node goes away) or with a
// fixed priority. A listener cannot be registered twice; make a new one.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, MOUSE };

    Type getType() const { return type_; }
    // A disabled listener gets nothing (it stays registered).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    bool isPaused() const { return paused_; }
    // The node of a scene-graph listener, null for a fixed-priority one.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long order_ = 0;  // registration order, for ties
};

}  // namespace engine
