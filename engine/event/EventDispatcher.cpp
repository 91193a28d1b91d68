#include "engine/event/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

namespace engine {

EventDispatcher::EventDispatcher() {
    listeners_.reserve(64);
    snapshots_.emplace_back().reserve(64);
}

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
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener && listener->registered_) detach(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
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
    listener->fixedPriority_ = fixedPriority;
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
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

void EventDispatcher::walkSceneGraph(Node* node, int& index) {
    // Drawing order; invisible subtrees are not on screen.
    if (!node->visible_) return;
    const auto& children = node->children_.raw();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i) walkSceneGraph(children[i], index);
    node->dispatchIndex_ = index++;
    node->dispatchGeneration_ = generation_;
    for (; i < children.size(); ++i) walkSceneGraph(children[i], index);
}

bool EventDispatcher::isEligible(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_ || l->paused_) return false;
    return !l->node_ || (l->node_->dispatchGeneration_ == generation_ && l->node_->isRunning());
}

std::vector<EventListener*>& EventDispatcher::collect(EventListener::Type type) {
    if (depth_ >= snapshots_.size()) snapshots_.emplace_back();
    std::vector<EventListener*>& snapshot = snapshots_[depth_];
    snapshot.clear();

    bool sceneGraph = false;
    for (const EventListener* l : listeners_) sceneGraph = sceneGraph || (l->type_ == type && l->node_);
    if (sceneGraph) {
        ++generation_;  // nodes not reached by this walk are off stage or hidden
        int index = 0;
        if (root_) walkSceneGraph(root_, index);
    }
    for (EventListener* l : listeners_)
        if (l->type_ == type && isEligible(l)) snapshot.push_back(l);

    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    std::sort(snapshot.begin(), snapshot.end(), [&group](const EventListener* a, const EventListener* b) {
        const int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            if (a->node_->globalZOrder_ != b->node_->globalZOrder_)
                return a->node_->globalZOrder_ > b->node_->globalZOrder_;
            if (a->node_->dispatchIndex_ != b->node_->dispatchIndex_)
                return a->node_->dispatchIndex_ > b->node_->dispatchIndex_;
        } else if (a->fixedPriority_ != b->fixedPriority_) {
            return a->fixedPriority_ < b->fixedPriority_;
        }
        return a->order_ < b->order_;
    });
    for (EventListener* l : snapshot) l->retain();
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
    } else {
        dispatchKeyboardEvent(static_cast<EventKeyboard*>(event));
    }
}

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
        touch->retain();
        std::vector<EventListener*>& snapshot = collect(EventListener::Type::TOUCH_ONE_BY_ONE);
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
                if (claimed && listener->registered_) listener->claimed_.push_back(touch);
                stop = claimed && listener->swallow_;
            } else {
                if (!listener->hasClaimed(touch)) continue;
                if (code == EventTouch::EventCode::MOVED) {
                    if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                } else {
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

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    std::vector<EventListener*>& snapshot = collect(EventListener::Type::KEYBOARD);
    ++depth_;
    for (EventListener* l : snapshot) {
        if (!l->registered_ || !l->enabled_ || l->paused_) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(l);
        event->currentTarget_ = l->node_;
        const auto& callback = event->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        if (callback) callback(event->getKeyCode(), event);
        if (event->isStopped()) break;
    }
    event->currentTarget_ = nullptr;
    --depth_;
    releaseSnapshot(snapshot);
}

}  // namespace engine
