/*
 * Keeps one flat list of listeners and, for each delivery, builds a sorted snapshot of those that
 * may receive it, then calls them in turn. Registration appends to the list and takes a reference;
 * each removal path ends in detach, which undoes both. Order is worked out at delivery from
 * priorities and the node tree, so a change to either needs no re-sorting here. Callbacks may
 * change the list or dispatch again: every nesting depth has its own retained snapshot, and a
 * listener's state is checked again just before its call. Touches add claims, which tie later
 * phases to the listeners that accepted the start.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

namespace engine {

EventDispatcher::EventDispatcher() {
    listeners_.reserve(64);
    snapshots_.emplace_back().reserve(64);
}

// Detaching also lowers each node's listener count, so nodes that still have listeners here must
// be alive at this point.
EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// --- registration -------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: a scene-graph listener needs a listener and a node");
        return;
    }
    if (listener->registered_) {
        log("EventDispatcher: the listener is registered already; create a new listener instead");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->paused_ = !node->isRunning();
    listener->order_ = nextOrder_++;
    // This count lets pause, resume and hasEventListenersForTarget answer without scanning the
    // list; detach takes it back down, so the two must stay balanced.
    ++node->eventListenerCount_;
    listener->retain();
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        log("EventDispatcher: the listener is null");
        return;
    }
    if (listener->registered_) {
        log("EventDispatcher: the listener is registered already; create a new listener instead");
        return;
    }
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    listener->paused_ = false;
    listener->order_ = nextOrder_++;
    listener->retain();
    listeners_.push_back(listener);
}

void EventDispatcher::detach(EventListener* listener) {
    listener->registered_ = false;
    if (listener->node_) --listener->node_->eventListenerCount_;
    listener->node_ = nullptr;  // the node may be on its way out
    if (listener->type_ == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    // Only the main list is changed. A running dispatch keeps the listener in its snapshot and
    // skips it because registered_ is now false.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
    // Comes last because it may drop the final reference, after which the listener must not be
    // touched.
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // The registered_ test makes a second removal harmless: without it the reference and the
    // node's count would be given back twice.
    if (listener && listener->registered_) detach(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Walks backwards by index, since an erase shifts only the entries behind it, which have been
    // visited. The bound is tested again inside because a release can destroy a listener, and
    // whatever that destroys may shrink the list further.
    for (std::size_t i = listeners_.size(); i-- > 0;)
        if (i < listeners_.size() && listeners_[i]->node_ == node) detach(listeners_[i]);
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    for (std::size_t i = listeners_.size(); i-- > 0;)
        if (i < listeners_.size() && listeners_[i]->type_ == type) detach(listeners_[i]);
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) detach(listeners_.back());
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->registered_ || listener->node_) return;
    // Takes effect at the next collect, which sorts anew; a snapshot already being delivered keeps
    // its order.
    listener->fixedPriority_ = fixedPriority;
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // The count covers this node alone, so a zero skips the scan but not the recursion into the
    // children.
    if (node->eventListenerCount_ > 0)
        for (EventListener* l : listeners_)
            if (l->node_ == node) l->paused_ = true;
    if (recursive)
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    if (node->eventListenerCount_ > 0)
        for (EventListener* l : listeners_)
            if (l->node_ == node) l->paused_ = false;
    if (recursive)
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

bool EventDispatcher::hasEventListenersForTarget(const Node* node) const {
    return node && node->eventListenerCount_ > 0;
}

// --- ordering -----------------------------------------------------------

namespace {

// Children are sorted by z-order; those below 0 lead and are drawn before their parent.
std::size_t drawnBeforeParent(const std::vector<Node*>& children) {
    std::size_t n = 0;
    while (n < children.size() && children[n]->getLocalZOrder() < 0) ++n;
    return n;
}

}  // namespace

bool EventDispatcher::appendDrawingKey(const Node* node) {
    // The key lists, from the scene root down, where the path to the node
    // goes in each node's drawing order (a child drawn before its parent
    // ranks below the parent's own slot, the others above it), and ends with
    // the node's own slot among its children. Keys compare, element by
    // element, as drawing order does, so ordering a few listeners costs the
    // depth of their nodes rather than a walk over the whole tree.
    const std::size_t start = keys_.size();
    // The path is gathered from the node upwards, so its own slot goes in first and the reversal
    // below moves it to the end.
    keys_.push_back(static_cast<int>(drawnBeforeParent(node->getChildren().raw())));
    const Node* n = node;
    while (n->isVisible() && n->getParent()) {
        const auto& siblings = n->getParent()->getChildren().raw();
        const auto index = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), n) - siblings.begin());
        // The skipped number is the parent's own slot. With siblings of z-order -1, 0 and 5, one
        // is drawn before the parent: they get 0, 2 and 3, and the parent has 1.
        keys_.push_back(static_cast<int>(index < drawnBeforeParent(siblings) ? index : index + 1));
        n = n->getParent();
    }
    // Hidden subtrees and nodes outside the running scene are not on screen.
    if (!n->isVisible() || n != root_) {
        keys_.resize(start);
        return false;
    }
    std::reverse(keys_.begin() + static_cast<long>(start), keys_.end());
    return true;
}

std::vector<EventListener*>& EventDispatcher::collect(EventListener::Type type) {
    // A deque is needed here: growing it at the end leaves references to existing elements valid,
    // and outer dispatches still hold theirs.
    if (depth_ >= snapshots_.size()) snapshots_.emplace_back();
    std::vector<EventListener*>& snapshot = snapshots_[depth_];
    snapshot.clear();

    ordered_.clear();
    keys_.clear();
    for (EventListener* l : listeners_) {
        if (l->type_ != type || !l->registered_ || !l->enabled_ || l->paused_) continue;
        if (!l->node_) {
            ordered_.push_back(Ordered{l, 0, 0});
            continue;
        }
        const std::size_t key = keys_.size();
        if (!l->node_->isRunning() || !appendDrawingKey(l->node_)) continue;
        // Stores an offset, not a pointer, because keys_ may reallocate while later keys are
        // appended.
        ordered_.push_back(Ordered{l, static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(keys_.size() - key)});
    }

    // The node is tested first because scene-graph listeners also carry a fixed priority of 0,
    // which would otherwise put them in the last group.
    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    const int* keys = keys_.data();
    std::sort(ordered_.begin(), ordered_.end(), [&group, keys](const Ordered& x, const Ordered& y) {
        const EventListener* a = x.listener;
        const EventListener* b = y.listener;
        const int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            if (a->node_->getGlobalZOrder() != b->node_->getGlobalZOrder())
                return a->node_->getGlobalZOrder() > b->node_->getGlobalZOrder();
            // Front-most first: what is drawn later comes first.
            const int* ka = keys + x.key;
            const int* kb = keys + y.key;
            // The arguments are swapped so that the greater key comes first. For a root with leaf
            // children of z-order -1, 0 and 5, the root's key is {1}, the last child's {3, 0} and
            // the first child's {0, 0}; delivery goes last child, root, first child.
            if (std::lexicographical_compare(kb, kb + y.length, ka, ka + x.length)) return true;
            if (std::lexicographical_compare(ka, ka + x.length, kb, kb + y.length)) return false;
        } else if (a->fixedPriority_ != b->fixedPriority_) {
            return a->fixedPriority_ < b->fixedPriority_;
        }
        // Reached for listeners of the same node or of equal fixed priority. The order numbers
        // differ, which gives a definite result although std::sort is not stable.
        return a->order_ < b->order_;
    });
    for (const Ordered& o : ordered_) {
        // Keeps a listener alive when a callback removes it in mid-dispatch; releaseSnapshot gives
        // the reference back.
        o.listener->retain();
        snapshot.push_back(o.listener);
    }
    return snapshot;
}

void EventDispatcher::releaseSnapshot(std::vector<EventListener*>& snapshot) {
    for (EventListener* l : snapshot) l->release();
    snapshot.clear();  // keeps its capacity
}

// --- dispatch -----------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
    } else if (event->getType() == Event::Type::MOUSE) {
        dispatchMouseEvent(static_cast<EventMouse*>(event));
    } else {
        // The type tag alone decides the cast, so an event's class must match the type it was
        // built with.
        dispatchKeyboardEvent(static_cast<EventKeyboard*>(event));
    }
}

// Covers listeners that never saw the end of the touch, because they were paused or a swallowing
// listener came before them. A claim left behind would still match if the same Touch object were
// used again.
void EventDispatcher::forgetTouch(const Touch* touch) {
    for (EventListener* l : listeners_) {
        if (l->type_ != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
        auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
        std::erase(claimed, touch);
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const EventTouch::EventCode code = event->getEventCode();
    for (Touch* touch : event->getTouches()) {
        if (!touch) continue;
        // Holds the touch through the callbacks and forgetTouch, even if a callback gives up
        // another reference to it.
        touch->retain();
        std::vector<EventListener*>& snapshot = collect(EventListener::Type::TOUCH_ONE_BY_ONE);
        // Raised after collect, so an event dispatched from a callback fills the next snapshot
        // instead of overwriting the one being walked: the outer uses index 0, the nested one
        // index 1.
        ++depth_;
        for (EventListener* l : snapshot) {
            // An earlier listener may have removed, paused or disabled this one.
            if (!l->registered_ || !l->enabled_ || l->paused_) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
            event->currentTarget_ = l->node_;
            bool stop = false;
            if (code == EventTouch::EventCode::BEGAN) {
                if (!listener->onTouchBegan) continue;
                const bool claimed = listener->onTouchBegan(touch, event);
                // The callback may have removed its own listener; detach has cleared the claims by
                // then, and adding one now would leave it on an unregistered listener.
                if (claimed && listener->registered_) listener->claimed_.push_back(touch);
                // A claim without swallowing lets the touch travel on, so several listeners can
                // claim the same one.
                stop = claimed && listener->swallow_;
            } else {
                if (!listener->hasClaimed(touch)) continue;
                if (code == EventTouch::EventCode::MOVED) {
                    if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                } else {
                    // Dropped before the callback, so the touch no longer counts as claimed while
                    // the end or cancel is being handled.
                    std::erase(listener->claimed_, touch);
                    if (code == EventTouch::EventCode::ENDED) {
                        if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                    } else if (listener->onTouchCancelled) {
                        listener->onTouchCancelled(touch, event);
                    }
                }
                stop = listener->swallow_;
            }
            if (stop || event->isStopped()) break;
        }
        event->currentTarget_ = nullptr;
        --depth_;
        releaseSnapshot(snapshot);
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) forgetTouch(touch);
        touch->release();
    }
}

// Being private and used just below, this template can be defined here instead of in the header.
template <typename Call>
void EventDispatcher::deliverUntilStopped(EventListener::Type type, Event* event, Call call) {
    std::vector<EventListener*>& snapshot = collect(type);
    ++depth_;
    for (EventListener* l : snapshot) {
        if (!l->registered_ || !l->enabled_ || l->paused_) continue;
        event->currentTarget_ = l->node_;
        call(l);
        if (event->isStopped()) break;
    }
    event->currentTarget_ = nullptr;
    --depth_;
    releaseSnapshot(snapshot);
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    deliverUntilStopped(EventListener::Type::KEYBOARD, event, [event](EventListener* l) {
        auto* listener = static_cast<EventListenerKeyboard*>(l);
        const auto& callback = event->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        // A listener without the matching callback is passed over and delivery goes on to the
        // next.
        if (callback) callback(event->getKeyCode(), event);
    });
}

void EventDispatcher::dispatchMouseEvent(EventMouse* event) {
    deliverUntilStopped(EventListener::Type::MOUSE, event, [event](EventListener* l) {
        auto* listener = static_cast<EventListenerMouse*>(l);
        if (listener->onMouseScroll) listener->onMouseScroll(event);
    });
}

}  // namespace engine
