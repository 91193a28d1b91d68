#pragma once
// A frame animation: sprite frames shown one after the other, each for its
// delay units × delayPerUnit seconds (one unit per frame unless given),
// played `loops` times (default 1). Run it on a sprite with Animate. The
// animation retains its frames.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    struct Frame {
        SpriteFrame* spriteFrame;  // retained by the animation
        float delayUnits;
    };

    // Empty: add frames, then set the delay.
    static Animation* create();
    // Null frames are skipped.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit = 0.f,
                                             unsigned int loops = 1);
    ~Animation() override;

    // Adds a frame of one delay unit (null is ignored).
    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.f);
    // A frame of a whole picture file; false when it cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& filename);

    const std::vector<Frame>& getFrames() const { return frames_; }
    float getTotalDelayUnits() const { return totalDelayUnits_; }

    // Seconds per delay unit.
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    // Seconds of one loop.
    float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
    void setLoops(unsigned int loops) { loops_ = loops; }
    unsigned int getLoops() const { return loops_; }
    // When set, Animate puts the sprite's original frame back when it stops.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    Animation* clone() const;

private:
    Animation() = default;

    std::vector<Frame> frames_;
    float totalDelayUnits_ = 0.f;
    float delayPerUnit_ = 0.f;
    unsigned int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
