#pragma once
// Base of everything a node can run over time. An action is started on one
// target node by the action manager (Node::runAction), stepped once per frame
// with the frame's dt in seconds, and stopped when it is done or removed.
// Progress and elapsed time are kept in double precision, so very long
// actions (days of seconds, billions of points) follow their formulas.
//
// An action object runs on one node at a time; to run the same motion on
// another node, clone() it. Subclasses implement update(progress) and
// clone(); interval actions derive from ActionInterval.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A new autoreleased copy that has not been started.
    virtual Action* clone() const = 0;

    virtual bool isDone() const { return true; }
    // Binds the action to the node and captures its start state.
    virtual void startWithTarget(Node* target);
    // Ends the action; it lets go of the target (getTarget() is null afterwards).
    virtual void stop();
    // One frame of dt seconds.
    virtual void step(double dt);
    // Applies the state at `progress`, 0 (start) to 1 (end). The engine's
    // actions only ever pass values in that range, also to the actions they
    // wrap or run in turn (ActionInterval::clampProgress).
    virtual void update(double progress);

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a duration in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    double getDuration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    FiniteTimeAction* clone() const override = 0;

protected:
    FiniteTimeAction() = default;
    double duration_ = 0.0;
};

}  // namespace engine
