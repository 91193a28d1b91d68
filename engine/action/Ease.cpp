/*
 * Wraps an interval action and hands it a reshaped progress, which changes its pace but not its
 * length. Start and stop are passed on, and in between the inner action is driven through its
 * update alone. A clone wraps a clone of the inner action, so the two share no running state.
 */
#include "engine/action/Ease.h"

#include <cmath>

namespace engine {

bool EaseRateAction::initWithAction(ActionInterval* inner, double rate) {
    if (!inner) return false;
    initWithDuration(inner->getDuration());
    inner->retain();
    inner_ = inner;
    rate_ = rate;
    return true;
}

EaseRateAction::~EaseRateAction() {
    // Null when create was given no inner action and deletes the unfinished object.
    if (inner_) inner_->release();
}

void EaseRateAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseRateAction::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

EaseIn* EaseIn::create(ActionInterval* inner, double rate) {
    auto* action = new EaseIn();
    if (!action->initWithAction(inner, rate)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

void EaseIn::update(double progress) {
    // With rate 2, progress 0.5 becomes 0.25. The outer clamp matters for negative rates: 0 to the
    // power -1 is infinite and is cut to 1.
    if (target_) inner_->update(clampProgress(std::pow(clampProgress(progress), rate_)));
}

EaseIn* EaseIn::clone() const {
    EaseIn* copy = create(inner_->clone(), rate_);
    copy->setTag(tag_);
    return copy;
}

EaseOut* EaseOut::create(ActionInterval* inner, double rate) {
    auto* action = new EaseOut();
    if (!action->initWithAction(inner, rate)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

void EaseOut::update(double progress) {
    // With rate 2, progress 0.25 becomes 0.5, so half of the inner action is done after a quarter
    // of the time.
    if (target_) inner_->update(clampProgress(std::pow(clampProgress(progress), 1.0 / rate_)));
}

EaseOut* EaseOut::clone() const {
    EaseOut* copy = create(inner_->clone(), rate_);
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
