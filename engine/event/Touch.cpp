/*
 * Keeps a touch's start, previous and current positions in step, in both coordinate spaces.
 */
#include "engine/event/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& location, const Vec2& locationInView) {
    id_ = id;
    if (!started_) {
        started_ = true;
        startLocation_ = previousLocation_ = location;
        startLocationInView_ = previousLocationInView_ = locationInView;
    } else {
        // Must precede the overwrite of location_ below, or getDelta() would be zero: x of 10,
        // then 14, gives 4.
        previousLocation_ = location_;
        previousLocationInView_ = locationInView_;
    }
    location_ = location;
    locationInView_ = locationInView;
}

}  // namespace engine
