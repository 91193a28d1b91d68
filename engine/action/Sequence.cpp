/*
 * Turns its own progress into seconds and walks through the steps with it, finishing as many as
 * that time covers in one update. A step is started when its turn comes, gets a last update of 1
 * and is stopped before the next one starts. The index, the start time of the current step and its
 * started flag carry this state between updates, and startWithTarget resets them.
 */
#include "engine/action/Sequence.h"

namespace engine {

Sequence* Sequence::createWithActions(std::initializer_list<FiniteTimeAction*> actions) {
    Vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* a : actions) list.pushBack(a);  // nulls are skipped
    return createWithActions(list);
}

Sequence* Sequence::createWithActions(const Vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    auto* sequence = new Sequence();
    sequence->initWithActions(actions);
    sequence->autorelease();
    return sequence;
}

bool Sequence::initWithActions(const Vector<FiniteTimeAction*>& actions) {
    double total = 0.0;
    for (FiniteTimeAction* a : actions) total += a->getDuration();
    initWithDuration(total);
    actions_ = actions;
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStart_ = 0.0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the current step can be running: earlier ones were stopped in update, and later ones
    // have not started.
    if (target_ && currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(double progress) {
    const double now = progress * duration_;
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_];
        if (!currentStarted_) {
            // Started this late so that the step sees the node as the steps before it left it; a
            // FadeTo, for example, reads its starting opacity here.
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double d = action->getDuration();
        // Full progress finishes each remaining step, whatever rounding left in the summed times.
        // The test for no length also keeps the division below from dividing by 0.
        const bool finishes = progress >= 1.0 || d <= 0.0 || hasReached(now - currentStart_, d);
        if (!finishes) {
            // Below 0 when the step before ended within the tolerance of its end.
            action->update(clampProgress((now - currentStart_) / d));
            return;
        }
        action->update(1.0);
        // The step may have stopped this sequence (a call that removed the
        // node or stopped its actions): then nothing more runs.
        if (!target_) return;
        action->stop();
        // Adds the planned length, not the time seen, so the excess goes to the next step. With
        // steps of 0.3 s and 0.7 s, a first update at 0.5 s ends the first and gives the second
        // 0.2 / 0.7, about 0.29.
        currentStart_ += d;
        ++current_;
        currentStarted_ = false;
    }
}

Sequence* Sequence::clone() const {
    Vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.pushBack(a->clone());
    Sequence* copy = createWithActions(copies);
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
