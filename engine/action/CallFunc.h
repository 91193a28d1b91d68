#pragma once
// Instant actions that call a function, typically as a step of a sequence.
// The function may do anything, including stopping this action, removing the
// target from the tree or replacing the scene.

#include <functional>

#include "engine/action/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    // Autoreleased, or null for an empty function.
    static CallFunc* create(std::function<void()> function);
    void update(double progress) override;
    CallFunc* clone() const override;

private:
    std::function<void()> function_;
};

// Calls the function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    void update(double progress) override;
    CallFuncN* clone() const override;

private:
    std::function<void(Node*)> function_;
};

}  // namespace engine
