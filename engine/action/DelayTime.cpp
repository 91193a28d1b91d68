/*
 * Waits by doing nothing in update, so a copy needs no more than the duration and the tag.
 */
#include "engine/action/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(double seconds) {
    auto* action = new DelayTime();
    action->initWithDuration(seconds);
    action->autorelease();
    return action;
}

void DelayTime::update(double) {}

DelayTime* DelayTime::clone() const {
    DelayTime* copy = create(duration_);
    copy->setTag(tag_);
    return copy;
}

}  // namespace engine
