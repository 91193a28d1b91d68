/*
 * Places the node at start plus delta times progress, worked out from the start on each step so
 * that rounding does not build up. MoveTo reuses this and only supplies its own delta at the
 * start.
 */
#include "engine/action/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(double seconds, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(seconds);
    action->deltaX_ = delta.x;
    action->deltaY_ = delta.y;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = target->getPosition();
    startX_ = previous_.x;
    startY_ = previous_.y;
}

void MoveBy::update(double progress) {
    if (!target_) return;
    // Whatever moved the node since our last step is kept (moves add up).
    const Vec2 current = target_->getPosition();
    // If the last step left x at 10 and it is now 15, the start shifts by 5, and the rest of the
    // path with it.
    startX_ += static_cast<double>(current.x) - previous_.x;
    startY_ += static_cast<double>(current.y) - previous_.y;
    target_->setPosition(
        Vec2(static_cast<float>(startX_ + deltaX_ * progress), static_cast<float>(startY_ + deltaY_ * progress)));
    // Read back from the node as floats, so that rounding of the double result is not taken for an
    // outside move in the next step.
    previous_ = target_->getPosition();
}

MoveBy* MoveBy::clone() const {
    auto* copy = new MoveBy();
    copy->initWithDuration(duration_);
    copy->deltaX_ = deltaX_;
    copy->deltaY_ = deltaY_;
    copy->setTag(tag_);
    copy->autorelease();
    return copy;
}

MoveTo* MoveTo::create(double seconds, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(seconds);
    action->end_ = position;
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    const Vec2 start = target->getPosition();
    // From 30 to 100 the delta is 70. It is fixed here, so an outside shift of 5 during the run
    // ends the move at 105.
    deltaX_ = static_cast<double>(end_.x) - start.x;
    deltaY_ = static_cast<double>(end_.y) - start.y;
}

MoveTo* MoveTo::clone() const {
    MoveTo* copy = create(duration_, end_);
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
