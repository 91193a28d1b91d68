#pragma once
// A particle emitter drawn as textured quads. Loaded from a particle
// property list (the usual emitter keys: "duration", "maxParticles",
// "particleLifespan"(+"Variance"), "speed", "angle", "gravityx"/"gravityy",
// "radialAcceleration", "tangentialAcceleration", start and finish colours
// and sizes with variances, "sourcePositionVariancex"/"y", "rotationStart"/
// "End", "emitterType" with the radius keys, "emissionRate" (else
// maxParticles ÷ particleLifespan), "blendFuncSource"/"Destination",
// "positionType", "sourcePositionx"/"y" (the node's position), and the
// picture: "textureFileName" found beside the list, else "textureImageData"
// = base64 of a gzip'd or plain PNG, cached under the file name). A list
// that is missing, malformed or without a usable picture gives null.
//
// Units: points, seconds, degrees (angle 90 = up, spin clockwise), colours
// 0..1. A duration of -1 emits forever. Emission runs on the scheduler once
// the node is on stage (update per frame); random values come from the
// node's own generator, seeded by setRandomSeed (default seed 1), so a fixed
// frame step and seed replay exactly.
//
// Position types: FREE particles stay where they were emitted in the world;
// RELATIVE ones stay where they were emitted in the parent (they follow the
// parent, not the emitter); GROUPED ones move with the emitter. With
// auto-remove on, the system removes itself from its parent once it has
// stopped emitting and its last particle is gone.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    enum class Mode { GRAVITY, RADIUS };

    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;
    // Largest particle count accepted from a list.
    static constexpr int kMaxParticles = 10000;

    // From a particle property list (resource name or full path).
    static ParticleSystem* create(const std::string& plistFile);
    // An empty emitter of `count` particles, to be configured by hand.
    static ParticleSystem* createWithTotalParticles(int count);

    bool initWithFile(const std::string& plistFile);
    // `directory`: where "textureFileName" is looked for (with a trailing '/').
    bool initWithDictionary(const ValueMap& dictionary, const std::string& directory);
    bool initWithTotalParticles(int count);
    ~ParticleSystem() override;

    // Starts emitting again from the beginning (the particles alive are dropped).
    void resetSystem();
    // Stops emitting; the particles alive live on.
    void stopSystem();
    bool isActive() const { return active_; }
    // Not emitting and no particle left.
    bool isFinished() const { return !active_ && particleCount_ == 0; }
    int getParticleCount() const { return static_cast<int>(particleCount_); }
    int getTotalParticles() const { return totalParticles_; }
    float getElapsed() const { return elapsed_; }

    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    void setRandomSeed(std::uint32_t seed);

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // Emitter properties (see the header comment for units).
    Mode getEmitterMode() const { return mode_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    float getLife() const { return life_; }
    void setLife(float seconds) { life_ = seconds; }
    float getLifeVar() const { return lifeVar_; }
    void setLifeVar(float seconds) { lifeVar_ = seconds; }
    float getAngle() const { return angle_; }
    void setAngle(float degrees) { angle_ = degrees; }
    float getAngleVar() const { return angleVar_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    float getSpeed() const { return speed_; }
    void setSpeed(float pointsPerSecond) { speed_ = pointsPerSecond; }
    float getSpeedVar() const { return speedVar_; }
    void setSpeedVar(float pointsPerSecond) { speedVar_ = pointsPerSecond; }
    const Vec2& getGravity() const { return gravity_; }
    void setGravity(const Vec2& gravity) { gravity_ = gravity; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccel(float accel) { radialAccel_ = accel; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccel(float accel) { tangentialAccel_ = accel; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setSourcePosition(const Vec2& position) { sourcePosition_ = position; }
    const Vec2& getPosVar() const { return posVar_; }
    void setPosVar(const Vec2& variance) { posVar_ = variance; }
    float getStartSize() const { return startSize_; }
    void setStartSize(float size) { startSize_ = size; }
    float getEndSize() const { return endSize_; }
    void setEndSize(float size) { endSize_ = size; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColor(const Color4F& color) { startColor_ = color; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColor(const Color4F& color) { endColor_ = color; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t flags) override;

    // One particle's state, for tests and tools.
    struct Particle {
        Vec2 pos;       // relative to the emitter's origin at emission
        Vec2 startPos;  // where the emitter was (see PositionType)
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        // radius mode
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
    };
    const Particle* getParticles() const { return particles_.data(); }

protected:
    ParticleSystem() = default;

private:
    float random01();
    float randomMinus1To1();
    void addParticle();
    Vec2 emitterAnchor() const;
    bool loadTexture(const ValueMap& dictionary, const std::string& directory);

    std::vector<Particle> particles_;  // totalParticles_ slots, the first particleCount_ alive
    std::size_t particleCount_ = 0;
    int totalParticles_ = 0;
    std::vector<V2F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;

    bool active_ = true;
    float elapsed_ = 0.f;
    float emitCounter_ = 0.f;
    bool autoRemoveOnFinish_ = false;
    PositionType positionType_ = PositionType::FREE;
    std::uint32_t randomState_ = 1;

    Texture2D* texture_ = nullptr;  // retained
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    Mode mode_ = Mode::GRAVITY;
    float duration_ = DURATION_INFINITY;
    float emissionRate_ = 0.f;
    float life_ = 0.f, lifeVar_ = 0.f;
    float angle_ = 0.f, angleVar_ = 0.f;
    Vec2 sourcePosition_, posVar_;
    float startSize_ = 0.f, startSizeVar_ = 0.f;
    float endSize_ = 0.f, endSizeVar_ = 0.f;
    Color4F startColor_, startColorVar_{0.f, 0.f, 0.f, 0.f};
    Color4F endColor_, endColorVar_{0.f, 0.f, 0.f, 0.f};
    float startSpin_ = 0.f, startSpinVar_ = 0.f;
    float endSpin_ = 0.f, endSpinVar_ = 0.f;
    // gravity mode
    Vec2 gravity_;
    float speed_ = 0.f, speedVar_ = 0.f;
    float radialAccel_ = 0.f, radialAccelVar_ = 0.f;
    float tangentialAccel_ = 0.f, tangentialAccelVar_ = 0.f;
    // radius mode
    float startRadius_ = 0.f, startRadiusVar_ = 0.f;
    float endRadius_ = 0.f, endRadiusVar_ = 0.f;
    float rotatePerSecond_ = 0.f, rotatePerSecondVar_ = 0.f;
};

}  // namespace engine
