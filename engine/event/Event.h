#pragma once
// Base of what the event dispatcher delivers. An event lives for one
// dispatch; listeners get a pointer valid during their call.

namespace engine {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, MOUSE };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    // No further listener gets this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }

private:
    friend class EventDispatcher;
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

}  // namespace engine
