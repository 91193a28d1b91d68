/*
 * Collects sprite frames, each with a delay counted in units. Every way of adding goes through
 * addSpriteFrame, which takes one reference per entry and keeps the total of units in step with
 * the list. The destructor gives the references back, and clone builds its list the same way.
 */
#include "engine/action/Animation.h"

#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

Animation::~Animation() {
    for (Frame& frame : frames_) frame.spriteFrame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) return;
    // Written as a negated test so that NaN, which fails the comparison, becomes 0 along with
    // negative delays and cannot spoil the running total.
    if (!(delayUnits >= 0.f)) delayUnits = 0.f;
    frame->retain();
    frames_.push_back(Frame{frame, delayUnits});
    totalDelayUnits_ += delayUnits;
}

bool Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    if (!frame) return false;
    addSpriteFrame(frame);
    return true;
}

Animation* Animation::clone() const {
    Animation* copy = create();
    // The copy shares the sprite frames and takes its own references to them.
    for (const Frame& frame : frames_) copy->addSpriteFrame(frame.spriteFrame, frame.delayUnits);
    copy->delayPerUnit_ = delayPerUnit_;
    copy->loops_ = loops_;
    copy->restoreOriginalFrame_ = restoreOriginalFrame_;
    return copy;
}

}  // namespace engine
