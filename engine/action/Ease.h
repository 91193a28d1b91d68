#pragma once
// Rate easing around an interval action of the same duration. At progress p
// the inner action is applied at:
//   EaseIn:  p^rate          (starts slowly, speeds up, for rate > 1)
//   EaseOut: p^(1 / rate)    (starts fast, slows down, for rate > 1)
// in double precision, with p and the result kept within [0, 1] (so odd
// rates, 0 or below, cannot push the inner action past its ends). An ease-in
// of rate 1.4 around a move-by of d over T seconds is at d × (t / T)^1.4
// after t seconds, moving at 1.4 × d / T × (t / T)^0.4 points per second.

#include "engine/action/ActionInterval.h"

namespace engine {

class EaseRateAction : public ActionInterval {
public:
    ActionInterval* getInnerAction() const { return inner_; }
    double getRate() const { return rate_; }
    void startWithTarget(Node* target) override;
    void stop() override;
    ~EaseRateAction() override;

protected:
    EaseRateAction() = default;
    bool initWithAction(ActionInterval* inner, double rate);
    ActionInterval* inner_ = nullptr;  // retained
    double rate_ = 1.0;  // double: a float 1.4 would bend long eases visibly
};

class EaseIn : public EaseRateAction {
public:
    // Autoreleased, or null when the inner action is null.
    static EaseIn* create(ActionInterval* inner, double rate);
    void update(double progress) override;
    EaseIn* clone() const override;
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* inner, double rate);
    void update(double progress) override;
    EaseOut* clone() const override;
};

}  // namespace engine
