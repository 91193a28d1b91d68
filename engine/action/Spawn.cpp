/*
 * Starts its actions together and gives each one progress measured against its own duration. A
 * flag per action marks those that have had their last update and stop, so neither update nor stop
 * touches them again. The flags are cleared at each start, which lets the same object run
 * repeatedly, for instance inside RepeatForever.
 */
#include "engine/action/Spawn.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::createWithActions(std::initializer_list<FiniteTimeAction*> actions) {
    Vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* a : actions) list.pushBack(a);
    return createWithActions(list);
}

Spawn* Spawn::createWithActions(const Vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    auto* spawn = new Spawn();
    spawn->initWithActions(actions);
    spawn->autorelease();
    return spawn;
}

bool Spawn::initWithActions(const Vector<FiniteTimeAction*>& actions) {
    double longest = 0.0;
    for (FiniteTimeAction* a : actions) longest = std::max(longest, a->getDuration());
    initWithDuration(longest);
    actions_ = actions;
    finished_.assign(actions_.size(), false);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    if (target_)
        for (std::size_t i = 0; i < actions_.size(); ++i)
            if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(double progress) {
    const double now = progress * duration_;
    // The target is part of the condition because an action's update may stop this spawn, and then
    // the others must not be updated.
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i];
        const double d = action->getDuration();
        // With actions of 1 s and 3 s, progress 0.5 is 1.5 s: the first gets 1 and is stopped, the
        // second gets 0.5.
        if (progress >= 1.0 || d <= 0.0 || hasReached(now, d)) {
            action->update(1.0);
            // The flag is not set yet at this point, so a stop made during the update has already
            // stopped this action too.
            if (!target_) return;
            action->stop();
            finished_[i] = true;
        } else {
            action->update(clampProgress(now / d));
        }
    }
}

Spawn* Spawn::clone() const {
    Vector<FiniteTimeAction*> copies;
    // Each action is cloned because it holds its own running state, which two spawns cannot share.
    for (FiniteTimeAction* a : actions_) copies.pushBack(a->clone());
    Spawn* copy = createWithActions(copies);
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
