#pragma once
// An action without duration: its first step applies update(1) and it is done.

#include "engine/action/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    ActionInstant* clone() const override = 0;

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

}  // namespace engine
