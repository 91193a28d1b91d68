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

    // What a particle list sets apart from the picture (see the header
    // comment). Systems made from one cached list copy it rather than read
    // the dictionary again.
    struct Settings {
        int totalParticles = 0;  // "maxParticles"
        Vec2 position;  // the node's position ("sourcePositionx"/"y")
        PositionType positionType = PositionType::FREE;
        BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        Mode mode = Mode::GRAVITY;
        float duration = DURATION_INFINITY;
        float emissionRate = 0.f;
        float life = 0.f, lifeVar = 0.f;
        float angle = 0.f, angleVar = 0.f;
        Vec2 sourcePosition, posVar;
        float startSize = 0.f, startSizeVar = 0.f;
        float endSize = 0.f, endSizeVar = 0.f;
        Color4F startColor, startColorVar{0.f, 0.f, 0.f, 0.f};
        Color4F endColor, endColorVar{0.f, 0.f, 0.f, 0.f};
        float startSpin = 0.f, startSpinVar = 0.f;
        float endSpin = 0.f, endSpinVar = 0.f;
        // gravity mode
        Vec2 gravity;
        float speed = 0.f, speedVar = 0.f;
        float radialAccel = 0.f, radialAccelVar = 0.f;
        float tangentialAccel = 0.f, tangentialAccelVar = 0.f;
        // radius mode
        float startRadius = 0.f, startRadiusVar = 0.f;
        float endRadius = 0.f, endRadiusVar = 0.f;
        float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    };
    // The settings of a particle list dictionary; false (and a log line) when
    // its particle count is outside 1..kMaxParticles.
    static bool readSettings(const ValueMap& dictionary, Settings& settings);

    // From a particle property list (resource name or full path). The list
    // is parsed once and kept in the ParticleCache for the next systems.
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
    void setPositionType(PositionType type) { settings_.positionType = type; }
    PositionType getPositionType() const { return settings_.positionType; }
    void setRandomSeed(std::uint32_t seed);

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& blend) {
        settings_.blend = blend;
        setNeedsRedraw();
    }
    const BlendFunc& getBlendFunc() const { return settings_.blend; }

    // Emitter properties (see the header comment for units).
    Mode getEmitterMode() const { return settings_.mode; }
    void setEmitterMode(Mode mode) { settings_.mode = mode; }
    float getDuration() const { return settings_.duration; }
    void setDuration(float seconds) { settings_.duration = seconds; }
    float getEmissionRate() const { return settings_.emissionRate; }
    void setEmissionRate(float perSecond) { settings_.emissionRate = perSecond; }
    float getLife() const { return settings_.life; }
    void setLife(float seconds) { settings_.life = seconds; }
    float getLifeVar() const { return settings_.lifeVar; }
    void setLifeVar(float seconds) { settings_.lifeVar = seconds; }
    float getAngle() const { return settings_.angle; }
    void setAngle(float degrees) { settings_.angle = degrees; }
    float getAngleVar() const { return settings_.angleVar; }
    void setAngleVar(float degrees) { settings_.angleVar = degrees; }
    float getSpeed() const { return settings_.speed; }
    void setSpeed(float pointsPerSecond) { settings_.speed = pointsPerSecond; }
    float getSpeedVar() const { return settings_.speedVar; }
    void setSpeedVar(float pointsPerSecond) { settings_.speedVar = pointsPerSecond; }
    const Vec2& getGravity() const { return settings_.gravity; }
    void setGravity(const Vec2& gravity) { settings_.gravity = gravity; }
    float getRadialAccel() const { return settings_.radialAccel; }
    void setRadialAccel(float accel) { settings_.radialAccel = accel; }
    float getTangentialAccel() const { return settings_.tangentialAccel; }
    void setTangentialAccel(float accel) { settings_.tangentialAccel = accel; }
    const Vec2& getSourcePosition() const { return settings_.sourcePosition; }
    void setSourcePosition(const Vec2& position) { settings_.sourcePosition = position; }
    const Vec2& getPosVar() const { return settings_.posVar; }
    void setPosVar(const Vec2& variance) { settings_.posVar = variance; }
    float getStartSize() const { return settings_.startSize; }
    void setStartSize(float size) { settings_.startSize = size; }
    float getEndSize() const { return settings_.endSize; }
    void setEndSize(float size) { settings_.endSize = size; }
    const Color4F& getStartColor() const { return settings_.startColor; }
    void setStartColor(const Color4F& color) { settings_.startColor = color; }
    const Color4F& getEndColor() const { return settings_.endColor; }
    void setEndColor(const Color4F& color) { settings_.endColor = color; }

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
    bool initWithSettings(const Settings& settings);
    bool loadTexture(const ValueMap& dictionary, const std::string& directory, const std::string& picture);

    std::vector<Particle> particles_;  // totalParticles_ slots, the first particleCount_ alive
    std::size_t particleCount_ = 0;
    int totalParticles_ = 0;
    std::vector<V2F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;

    bool active_ = true;
    float elapsed_ = 0.f;
    float emitCounter_ = 0.f;
    bool autoRemoveOnFinish_ = false;
    std::uint32_t randomState_ = 1;

    Texture2D* texture_ = nullptr;  // retained

    Settings settings_;
};

}  // namespace engine
