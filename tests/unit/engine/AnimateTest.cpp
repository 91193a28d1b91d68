// Frame animations on sprites: frame timing under a fixed step, loops,
// restoring the original frame, and running in sequences and forever.
#include "engine/action/Animate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "WidgetFixture.h"
#include "engine/action/Animation.h"
#include "engine/action/AnimationCache.h"
#include "engine/action/CallFunc.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace engine;
using enginetest::WidgetFixture;

// Each test gets a running scene and a 130 × 10 strip picture. Its 10-pixel columns are the
// animation frames, so a sprite's texture rectangle alone tells which frame is on show.
class AnimateTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        scene = runScene();
        strip = writeOpaquePicture("strip.png", 13 * 10, 10);
    }
    // Thirteen frames of a strip, like the record animation.
    Vector<SpriteFrame*> frames13() {
        Vector<SpriteFrame*> frames;
        for (int i = 0; i < 13; ++i) frames.pushBack(SpriteFrame::create(strip, Rect(10.f * i, 0, 10, 10)));
        return frames;
    }
    // Index of the strip frame the sprite shows.
    int shownFrame(Sprite* sprite) { return static_cast<int>(sprite->getTextureRect().origin.x / 10); }

    Scene* scene = nullptr;
    std::string strip;
};

TEST_F(AnimateTest, EachFrameShowsWhenItsDelayHasPassed) {
    Sprite* sprite = Sprite::create(strip, Rect(0, 0, 10, 10));
    scene->addChild(sprite);
    Animation* animation = Animation::createWithSpriteFrames(frames13(), 0.1f);
    Animate* animate = Animate::create(animation);
    ASSERT_NE(animate, nullptr);
    // 13 frames × 0.1 s. The tolerance is needed because 0.1f has no exact binary value.
    EXPECT_NEAR(animate->getDuration(), 1.3, 1e-6);
    sprite->runAction(animate);

    // At 1/60 s per frame a new picture every sixth frame, the first at once.
    for (int step = 1; step <= 78; ++step) {
        frames(1);
        // A frame lasts 6 steps of 1/60 s, so integer division gives its index: steps 1 to 5 show
        // 0, step 6 shows 1, step 72 shows 12. The cap matters at step 78, where 78 / 6 = 13 would
        // lie past the strip.
        const int expected = std::min(step / 6, 12);
        ASSERT_EQ(shownFrame(sprite), expected) << "after step " << step;
    }
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << "done after 1.3 s";
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimateTest, RepeatsForeverAndStepsASequence) {
    Sprite* sprite = Sprite::create(strip, Rect(0, 0, 10, 10));
    scene->addChild(sprite);
    Animation* animation = Animation::createWithSpriteFrames(frames13(), 0.1f, 1);
    sprite->runAction(RepeatForever::create(Animate::create(animation)));
    // 78 steps fill the first cycle exactly and still show the last frame. Step 79 is one step
    // into the second cycle, and step 85 is seven steps into it, hence frame 1.
    frames(78);
    EXPECT_EQ(shownFrame(sprite), 12);
    frames(1);
    EXPECT_EQ(shownFrame(sprite), 0) << "the next cycle starts again";
    frames(6);
    EXPECT_EQ(shownFrame(sprite), 1);

    Sprite* other = Sprite::create(strip, Rect(0, 0, 10, 10));
    scene->addChild(other);
    int calls = 0;
    Animation* twice = Animation::createWithSpriteFrames(frames13(), 0.1f, 2);
    other->runAction(Sequence::create(Animate::create(twice), CallFunc::create([&] { ++calls; })));
    // Two loops last 2.6 s, or 156 steps. After 79 the second loop has just begun; the 77 that
    // follow reach 156, where the sequence ends the animation and makes the call in the same step.
    frames(78 + 1);
    EXPECT_EQ(shownFrame(other), 0) << "the second loop";
    EXPECT_EQ(calls, 0);
    frames(77);
    EXPECT_EQ(shownFrame(other), 12);
    EXPECT_EQ(calls, 1) << "the call follows 2.6 s of animation";
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked) {
    const std::string other = writeOpaquePicture("other.png", 20, 20);
    Sprite* sprite = Sprite::create(other);
    scene->addChild(sprite);
    Animation* animation = Animation::createWithSpriteFrames(frames13(), 0.1f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    // 20 steps are about 0.33 s, so the action is stopped midway: the restore must come from
    // stopping, not just from reaching the end. The 10 × 10 size shows that the sprite takes its
    // content size from the current frame.
    frames(20);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    sprite->stopAllActions();
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20)) << "back to the picture it had";
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 20, 20));

    // Without the flag the last frame stays.
    sprite->runAction(Animate::create(Animation::createWithSpriteFrames(frames13(), 0.1f)));
    // More than the 78 steps needed, so this animation ends by itself.
    frames(100);
    EXPECT_EQ(shownFrame(sprite), 12);
}

TEST_F(AnimateTest, RecordAnimationFromTheAtlasAndTheCache) {
    const char* assets = std::getenv("VIDUV_ASSETS");
    // Without the environment variable the path is relative, so the test then depends on the
    // working directory.
    const std::string dir = std::string(assets ? assets : "assets") + "/res/GameScene/result/";
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "highscore.plist", dir + "highscore.png"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("001.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    // This local hides the fixture's frames() method, which is why the steps below are run through
    // this->frames().
    Vector<SpriteFrame*> frames;
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        // Zero-padded to three digits: 1 gives "001.png" and 13 gives "013.png".
        std::snprintf(name, sizeof name, "%03d.png", i);
        frames.pushBack(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    }
    ASSERT_EQ(frames.size(), 13u);
    AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(frames, 0.1f, 1), "highscore");
    Animation* animation = AnimationCache::getInstance()->getAnimation("highscore");
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getDuration(), 1.3f);
    sprite->runAction(RepeatForever::create(Animate::create(animation)));
    // 36 steps at 6 per frame lead to index 6, the picture "007.png".
    this->frames(36);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames.at(6)));
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("other"), nullptr);
}

}  // namespace
