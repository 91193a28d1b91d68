#include "home/PCUtils.h"

std::string PCUtils::scoreToLevel(float percentage) {
    // Every comparison with NaN is false, so NaN falls through to "E".
    if (percentage >= 90.f) return "A";
    if (percentage >= 80.f) return "B";
    if (percentage >= 70.f) return "C";
    if (percentage >= 60.f) return "D";
    return "E";
}
