#pragma once
// Restarts its inner action each time it ends, without end; the time left
// over when a cycle ends carries into the next cycle. Never done: stop it by
// tag, with stopAllActions or by removing the node with cleanup.

#include "engine/action/ActionInterval.h"

namespace engine {

class RepeatForever : public ActionInterval {
public:
    // Autoreleased, or null when the inner action is null.
    static RepeatForever* create(ActionInterval* inner);
    ~RepeatForever() override;

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    void update(double progress) override;
    RepeatForever* clone() const override;
    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;  // retained
};

}  // namespace engine
