#include "engine/action/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

bool FadeTo::initWithDuration(double seconds, std::uint8_t opacity) {
    ActionInterval::initWithDuration(seconds);
    to_ = opacity;
    return true;
}

FadeTo* FadeTo::create(double seconds, std::uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(seconds, opacity);
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(double progress) {
    if (!target_) return;
    const double value = from_ + (static_cast<double>(to_) - from_) * progress;
    target_->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

FadeTo* FadeTo::clone() const {
    FadeTo* copy = create(duration_, to_);
    copy->setTag(tag_);
    return copy;
}

FadeIn* FadeIn::create(double seconds) {
    auto* action = new FadeIn();
    action->initWithDuration(seconds, 255);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const {
    FadeIn* copy = create(duration_);
    copy->setTag(tag_);
    return copy;
}

FadeOut* FadeOut::create(double seconds) {
    auto* action = new FadeOut();
    action->initWithDuration(seconds, 0);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const {
    FadeOut* copy = create(duration_);
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
