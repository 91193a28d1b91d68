#pragma once
// Opacity changes over the duration, from the target's opacity when the
// action starts to the given one (linear, rounded to the nearest step).
// FadeIn ends at 255, FadeOut at 0.

#include <cstdint>

#include "engine/action/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double seconds, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double progress) override;
    FadeTo* clone() const override;

protected:
    FadeTo() = default;
    bool initWithDuration(double seconds, std::uint8_t opacity);

private:
    std::uint8_t to_ = 0;
    std::uint8_t from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(double seconds);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(double seconds);
    FadeOut* clone() const override;
};

}  // namespace engine
