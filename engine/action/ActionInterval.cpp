/*
 * Turns frame times into progress: steps add up elapsed time, which each start resets to 0.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(double seconds) {
    duration_ = std::max(0.0, seconds);
    elapsed_ = 0.0;
    return true;
}

bool ActionInterval::isDone() const { return hasReached(elapsed_, duration_); }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
}

void ActionInterval::step(double dt) {
    elapsed_ += dt;
    double progress = 1.0;
    // A zero duration skips the division and applies 1 at once; 0.5 s of 2 s gives 0.25.
    if (duration_ > 0.0 && !hasReached(elapsed_, duration_)) progress = clampProgress(elapsed_ / duration_);
    update(progress);
}

}  // namespace engine
