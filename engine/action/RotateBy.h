#pragma once
// Turns the target by an angle in degrees (clockwise on screen for positive
// angles) over the duration, from its rotation when the action starts.

#include "engine/action/ActionInterval.h"

namespace engine {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(double seconds, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(double progress) override;
    RotateBy* clone() const override;

private:
    double delta_ = 0.0;
    double start_ = 0.0;
};

}  // namespace engine
