/*
 * Sets the rotation from the angle saved at the start, not from the current one, so a rotation set
 * by other code during the run is overwritten at the next step.
 */
#include "engine/action/RotateBy.h"

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(double seconds, float deltaAngle) {
    auto* action = new RotateBy();
    action->initWithDuration(seconds);
    action->delta_ = deltaAngle;
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(double progress) {
    // From 30 degrees with a delta of 90, progress 0.5 gives 75.
    if (target_) target_->setRotation(static_cast<float>(start_ + delta_ * progress));
}

RotateBy* RotateBy::clone() const {
    RotateBy* copy = create(duration_, static_cast<float>(delta_));
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
