/*
 * Drives the inner action through its step, not its update, so the inner action keeps its own
 * elapsed time, from which the time left over at the end of a cycle is taken.
 */
#include "engine/action/RepeatForever.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    if (!inner) return nullptr;
    auto* action = new RepeatForever();
    action->initWithDuration(inner->getDuration());
    inner->retain();
    action->inner_ = inner;
    action->autorelease();
    return action;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(double dt) {
    if (!target_) return;
    elapsed_ += dt;
    inner_->step(dt);
    // The target is checked again on each pass because the inner step may have stopped this
    // action.
    while (target_ && inner_->isDone()) {
        // Read before the restart, while it still belongs to the cycle that ended. With cycles of
        // 0.5 s and 1.2 s elapsed, 0.7 is carried over, then 0.2, which leaves the third cycle
        // under way.
        const double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A cycle of no length would spin: one per frame is enough.
        if (inner_->getDuration() <= 0.0 || over <= TIME_TOLERANCE) break;
        inner_->step(over);
    }
}

void RepeatForever::update(double) {}

RepeatForever* RepeatForever::clone() const {
    RepeatForever* copy = create(inner_->clone());
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
