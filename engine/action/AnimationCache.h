#pragma once
// The process-wide set of named animations. The cache retains them; a
// returned pointer is valid while the animation stays cached or is retained.
// Main thread only.

#include <string>
#include <unordered_map>

namespace engine {

class Animation;

class AnimationCache {
public:
    static AnimationCache* getInstance();
    // Drops every animation and the instance (tests tear down with it).
    static void destroyInstance();

    // Caches the animation under the name, replacing any other; null is refused.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when none has that name.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);

    ~AnimationCache();

private:
    AnimationCache() = default;
    std::unordered_map<std::string, Animation*> animations_;  // retained
};

}  // namespace engine
