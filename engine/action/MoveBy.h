#pragma once
// Straight moves of the target's position.
//
// MoveBy moves by `delta` over the duration: at progress p the position is
// start + delta × p, computed in double precision. Moves add up: when the
// position also changes by other means while the action runs (another move
// action, or a direct setPosition), that change is kept and the action's own
// motion continues from there. So two 130-point moves started 0.05 s apart
// end 260 points away.
//
// MoveTo moves to a position: its delta is the target position minus the
// node's position when the action starts.

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(double seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(double progress) override;
    MoveBy* clone() const override;

protected:
    MoveBy() = default;
    double deltaX_ = 0.0, deltaY_ = 0.0;

private:
    double startX_ = 0.0, startY_ = 0.0;
    Vec2 previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(double seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;

private:
    Vec2 end_;
};

}  // namespace engine
