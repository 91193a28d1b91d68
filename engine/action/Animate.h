#pragma once
// Plays an Animation on a sprite: frame i shows from the moment its
// preceding delays have passed (frame 0 at the first step), and the whole
// run lasts the animation's duration × loops (0 loops count as 1). A frame
// that falls due within 1 µs of a frame step counts as due, so delays such
// as 0.1 s land on whole frames of a fixed step. With the animation's
// restore flag the sprite gets back the frame it showed before when the
// action stops (also when stopped early). On a node that is not a sprite
// the action only takes its time. Works inside Sequence and RepeatForever
// (each cycle starts again from frame 0).

#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

class Animation;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // Autoreleased, or null for a null animation. The animation is retained.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return animation_; }
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    Animate* clone() const override;

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    Animation* animation_ = nullptr;       // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running, with the restore flag
    std::vector<double> splitTimes_;        // seconds into a loop at which each frame shows
    double loopDuration_ = 0.0;
    unsigned int loops_ = 1;
    std::size_t nextFrame_ = 0;
    unsigned int executedLoops_ = 0;
    int currentFrame_ = -1;
};

}  // namespace engine
