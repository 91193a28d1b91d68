#pragma once
// Delivers touches, keys and wheel scrolls to listeners, in this order:
//   1. fixed-priority listeners with a priority below 0, lowest first;
//   2. scene-graph listeners, front-most node first: higher global z-order
//      first, then the reverse of the drawing order (what is drawn last is on
//      top); several listeners of one node in the order they were added;
//   3. fixed-priority listeners with a priority of 0 or more, lowest first.
// Equal fixed priorities go in the order of registration.
//
// A scene-graph listener gets nothing while its node is paused or not
// running, or when the node or one of its ancestors is invisible, or when the
// node is not in the tree of the scene root (the running scene). Disabled
// listeners get nothing.
//
// Listeners may be added, removed or re-prioritised at any time, also from
// inside a listener: a dispatch works on the listeners registered when it
// began (a listener removed during it gets nothing more; one added during it
// waits for the next event). The dispatcher retains its listeners.
// Main thread only.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/event/EventListener.h"

namespace engine {

class Event;
class EventKeyboard;
class EventMouse;
class EventTouch;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Refused with a log line when the listener is null or already
    // registered, or the node is null. The listener starts paused when the
    // node is not running.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();

    // Changes a fixed-priority listener's priority. A scene-graph listener
    // keeps following its node: the call leaves it as it is.
    void setPriority(EventListener* listener, int fixedPriority);

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // A disabled dispatcher delivers nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The tree whose nodes are on screen for scene-graph listeners (the
    // director sets the running scene; not retained).
    void setSceneRoot(Node* root) { root_ = root; }
    Node* getSceneRoot() const { return root_; }

    // Touch events: began calls onTouchBegan of each eligible one-by-one
    // listener in order until one that swallows claims it; moved, ended and
    // cancelled go to the listeners that claimed the touch (stopping after a
    // swallowing one). An ended or cancelled touch is forgotten afterwards.
    void dispatchEvent(Event* event);

    std::size_t getListenerCount() const { return listeners_.size(); }
    bool hasEventListenersForTarget(const Node* node) const;

private:
    void dispatchTouchEvent(EventTouch* event);
    void dispatchKeyboardEvent(EventKeyboard* event);
    void dispatchMouseEvent(EventMouse* event);
    // Calls `call(listener)` for each eligible listener of the type, in
    // order, until the event is stopped (keys and scrolls).
    template <typename Call>
    void deliverUntilStopped(EventListener::Type type, Event* event, Call call);
    // Fills the snapshot of this depth with the eligible listeners of a type, in order.
    std::vector<EventListener*>& collect(EventListener::Type type);
    void releaseSnapshot(std::vector<EventListener*>& snapshot);
    // Appends the node's drawing-order key to keys_; false (nothing appended)
    // when the node is not on screen in the scene root's tree.
    bool appendDrawingKey(const Node* node);
    void detach(EventListener* listener);
    void forgetTouch(const class Touch* touch);

    std::vector<EventListener*> listeners_;  // retained, in registration order
    std::deque<std::vector<EventListener*>> snapshots_;  // one per nesting depth, capacity kept
    // Working space of collect() (which runs no outside code), capacity kept.
    struct Ordered {
        EventListener* listener;
        std::uint32_t key;     // its node's drawing-order key in keys_ (scene-graph listeners)
        std::uint32_t length;
    };
    std::vector<Ordered> ordered_;
    std::vector<int> keys_;
    std::size_t depth_ = 0;
    Node* root_ = nullptr;
    bool enabled_ = true;
    unsigned long nextOrder_ = 1;
};

}  // namespace engine
