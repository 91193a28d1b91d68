/*
 * Maps names to animations and holds one reference for each entry until it is replaced, removed or
 * the cache is destroyed.
 */
#include "engine/action/AnimationCache.h"

#include "engine/action/Animation.h"

namespace engine {
namespace {

AnimationCache*& instanceSlot() {
    static AnimationCache* instance = nullptr;
    return instance;
}

}  // namespace

AnimationCache* AnimationCache::getInstance() {
    AnimationCache*& instance = instanceSlot();
    // Made on first use, so a call after destroyInstance starts again with an empty cache.
    if (instance == nullptr) instance = new AnimationCache();
    return instance;
}

void AnimationCache::destroyInstance() {
    AnimationCache*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

AnimationCache::~AnimationCache() {
    for (auto& entry : animations_) entry.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retain comes before the release below: adding the same animation again under its name could
    // otherwise drop its last reference.
    animation->retain();
    auto [it, inserted] = animations_.try_emplace(name, animation);
    if (!inserted) {
        it->second->release();
        it->second = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    Animation* animation = it->second;
    // The entry goes first, so code run by the release no longer finds the animation here.
    animations_.erase(it);
    animation->release();
}

}  // namespace engine
