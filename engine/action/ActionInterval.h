#pragma once
// An action that runs for a duration: each step adds dt to the elapsed time
// and applies update(elapsed / duration), capped at 1. The first step after
// starting already advances by that frame's dt. Done once the elapsed time
// reaches the duration, give or take 1e-9 s plus 1e-7 of the duration: so
// fixed frame steps land exactly, also on durations given as floats (0.1f).
// Subclasses (moves, fades, frame animations) implement update(progress)
// and clone(), and call the base startWithTarget.

#include "engine/action/Action.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    static constexpr double TIME_TOLERANCE = 1e-9;
    // `progress` within [0, 1], NaN as 0. Every progress an action computes
    // for itself or for an action it runs goes through here: a time split by
    // the tolerance above can come out a hair below 0 (a step of a sequence
    // whose predecessor counted as done just before its end), and an ease
    // would take pow() of that.
    static double clampProgress(double progress) {
        if (!(progress > 0.0)) return 0.0;
        return progress < 1.0 ? progress : 1.0;
    }
    // True when `elapsed` counts as having reached `duration`.
    static bool hasReached(double elapsed, double duration) {
        return elapsed + TIME_TOLERANCE + duration * 1e-7 >= duration;
    }

    double getElapsed() const { return elapsed_; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    ActionInterval* clone() const override = 0;

protected:
    ActionInterval() = default;
    // Negative durations count as 0.
    bool initWithDuration(double seconds);
    double elapsed_ = 0.0;
};

}  // namespace engine
