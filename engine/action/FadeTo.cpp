#include "engine/action/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {

// The value rounded half away from zero (as std::lround) and clamped to
// 0..255, without a library call per fading node and frame: the fraction of
// a double is exact, so comparing it with a half rounds exactly.
std::uint8_t opacityOf(double value) {
    if (!(value > 0.0)) return 0;  // NaN too
    if (value >= 255.0) return 255;
    const int whole = static_cast<int>(value);
    return static_cast<std::uint8_t>(whole + (value - whole >= 0.5 ? 1 : 0));
}

}  // namespace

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
    target_->setOpacity(opacityOf(value));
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
