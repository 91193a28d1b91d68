/*
 * Fires the stored function on every update that has a target, whatever the progress, so firing
 * once is up to whoever drives the action.
 */
#include "engine/action/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    // Calling an empty std::function throws, so one is refused here, and clone can count on a
    // non-null result.
    if (!function) return nullptr;
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    action->autorelease();
    return action;
}

void CallFunc::update(double) {
    if (target_) function_();
}

CallFunc* CallFunc::clone() const {
    CallFunc* copy = create(function_);
    copy->setTag(tag_);
    return copy;
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    if (!function) return nullptr;
    auto* action = new CallFuncN();
    action->function_ = std::move(function);
    action->autorelease();
    return action;
}

void CallFuncN::update(double) {
    if (target_) function_(target_);
}

CallFuncN* CallFuncN::clone() const {
    CallFuncN* copy = create(function_);
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
