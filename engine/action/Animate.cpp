/*
 * Shows an animation's frames on a sprite by time. Creation turns the frame delays into start
 * times within one loop; each update converts progress into a loop number and a time inside it,
 * then shows the frames that have come due since the last update. Starting resets that position
 * and, if the animation asks for it, holds the sprite's present frame for stop() to put back.
 */
#include "engine/action/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {
namespace {

constexpr double kFrameTolerance = 1e-6;  // seconds

}  // namespace

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate();
    if (!action->initWithAnimation(animation)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

Animate::~Animate() {
    if (originalFrame_) originalFrame_->release();
    if (animation_) animation_->release();
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    assignRetained(animation_, animation);
    loops_ = std::max(animation->getLoops(), 1u);
    const double perUnit = std::max(static_cast<double>(animation->getDelayPerUnit()), 0.0);
    double units = 0.0;
    splitTimes_.clear();
    for (const Animation::Frame& frame : animation->getFrames()) {
        // Each frame starts at the sum of the delays before it: 1, 2 and 1 units of 0.1 s give 0,
        // 0.1 and 0.3, in a loop of 0.4 s.
        splitTimes_.push_back(units * perUnit);
        units += frame.delayUnits;
    }
    loopDuration_ = units * perUnit;
    return initWithDuration(loopDuration_ * loops_);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite && animation_->getRestoreOriginalFrame()) {
        SpriteFrame* frame = sprite->getSpriteFrame();
        assignRetained(originalFrame_, frame);
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
    currentFrame_ = -1;
}

void Animate::stop() {
    if (originalFrame_) {
        // Done before the base stop(), which clears the target this needs.
        if (auto* sprite = dynamic_cast<Sprite*>(getTarget())) sprite->setSpriteFrame(originalFrame_);
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(double progress) {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    double within;  // seconds into the current loop
    if (progress < 1.0 && loopDuration_ > 0.0) {
        const double seconds = progress * getDuration();
        // With loops of 0.4 s, 0.9 s falls in loop 2, 0.1 s in. A time just short of 0.8 s, within
        // the tolerance, also counts as loop 2; its slightly negative remainder becomes 0 below.
        const auto loop = static_cast<unsigned int>(std::floor((seconds + kFrameTolerance) / loopDuration_));
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        within = std::max(0.0, seconds - loop * loopDuration_);
    } else {
        within = loopDuration_;  // the end: every frame is due
    }
    // A long step may make several frames due; they are set in order and the last one stays.
    for (std::size_t i = nextFrame_; i < frames.size(); ++i) {
        if (splitTimes_[i] > within + kFrameTolerance) break;
        if (sprite) sprite->setSpriteFrame(frames[i].spriteFrame);
        currentFrame_ = static_cast<int>(i);
        nextFrame_ = i + 1;
    }
}

Animate* Animate::clone() const { return create(animation_); }

}  // namespace engine
