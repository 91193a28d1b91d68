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
