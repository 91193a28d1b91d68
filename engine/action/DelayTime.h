#pragma once
// Waits for its duration and does nothing (a pause inside a sequence).

#include "engine/action/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double seconds);
    void update(double progress) override;
    DelayTime* clone() const override;
};

}  // namespace engine
