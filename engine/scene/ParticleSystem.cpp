#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CreateHelpers.h"
#include "engine/base/Log.h"
#include "engine/platform/DataCodec.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/PlistParser.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.f;
// Largest embedded picture accepted once inflated.
constexpr size_t kMaxEmbeddedPicture = 16u * 1024u * 1024u;

bool isNumber(const Value& v) {
    switch (v.getType()) {
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
        case Value::Type::STRING:
            return true;
        default:
            return false;
    }
}

// A finite number field, or the fallback.
float number(const ValueMap& map, const char* key, float fallback = 0.f) {
    auto it = map.find(key);
    if (it == map.end() || !isNumber(it->second)) return fallback;
    const double d = it->second.asDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) return fallback;
    return static_cast<float>(d);
}

bool has(const ValueMap& map, const char* key) { return map.find(key) != map.end(); }

std::string text(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::STRING ? it->second.asString() : std::string();
}

Color4F colour(const ValueMap& map, const char* prefix, float fallbackAlpha) {
    const std::string p(prefix);
    return Color4F(number(map, (p + "Red").c_str()), number(map, (p + "Green").c_str()),
                   number(map, (p + "Blue").c_str()), number(map, (p + "Alpha").c_str(), fallbackAlpha));
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

std::uint8_t toByte(float v, std::uint8_t scale) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * static_cast<float>(scale)));
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return finishCreate(new ParticleSystem(), [&](ParticleSystem* p) { return p->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    return finishCreate(new ParticleSystem(), [&](ParticleSystem* p) { return p->initWithTotalParticles(count); });
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

bool ParticleSystem::initWithTotalParticles(int count) {
    if (count < 1 || count > kMaxParticles) {
        log("ParticleSystem: particle count %d outside 1..%d", count, kMaxParticles);
        return false;
    }
    if (!Node::init()) return false;
    totalParticles_ = count;
    particles_.assign(static_cast<size_t>(count), Particle{});
    particleCount_ = 0;
    vertices_.assign(static_cast<size_t>(count) * 4, V2F_C4B_T2F{});
    indices_.resize(static_cast<size_t>(count) * 6);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        const auto base = static_cast<std::uint16_t>(i * 4);
        const std::uint16_t quad[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                       static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 3),
                                       static_cast<std::uint16_t>(base + 2)};
        std::copy(quad, quad + 6, indices_.begin() + static_cast<long>(i * 6));
    }
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (path.empty()) {
        log("ParticleSystem: cannot find \"%s\"", plistFile.c_str());
        return false;
    }
    const ValueMap dictionary = PlistParser::dictionaryFromFile(path);
    if (dictionary.empty()) {
        log("ParticleSystem: \"%s\" is not a particle list", plistFile.c_str());
        return false;
    }
    return initWithDictionary(dictionary, directoryOf(path));
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& directory) {
    const float maxParticles = number(d, "maxParticles");
    if (!(maxParticles >= 1.f && maxParticles <= static_cast<float>(kMaxParticles))) {
        log("ParticleSystem: bad maxParticles %g", maxParticles);
        return false;
    }
    if (!initWithTotalParticles(static_cast<int>(maxParticles))) return false;

    angle_ = number(d, "angle");
    angleVar_ = number(d, "angleVariance");
    duration_ = number(d, "duration", DURATION_INFINITY);
    if (has(d, "blendFuncSource") && has(d, "blendFuncDestination")) {
        blend_.src = static_cast<std::uint32_t>(std::clamp(number(d, "blendFuncSource"), 0.f, 65535.f));
        blend_.dst = static_cast<std::uint32_t>(std::clamp(number(d, "blendFuncDestination"), 0.f, 65535.f));
    }
    startColor_ = colour(d, "startColor", 1.f);
    startColorVar_ = colour(d, "startColorVariance", 0.f);
    endColor_ = colour(d, "finishColor", 1.f);
    endColorVar_ = colour(d, "finishColorVariance", 0.f);
    startSize_ = number(d, "startParticleSize");
    startSizeVar_ = number(d, "startParticleSizeVariance");
    endSize_ = number(d, "finishParticleSize");
    endSizeVar_ = number(d, "finishParticleSizeVariance");
    setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    posVar_ = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    startSpin_ = number(d, "rotationStart");
    startSpinVar_ = number(d, "rotationStartVariance");
    endSpin_ = number(d, "rotationEnd");
    endSpinVar_ = number(d, "rotationEndVariance");

    mode_ = number(d, "emitterType") == 1.f ? Mode::RADIUS : Mode::GRAVITY;
    gravity_ = Vec2(number(d, "gravityx"), number(d, "gravityy"));
    speed_ = number(d, "speed");
    speedVar_ = number(d, "speedVariance");
    radialAccel_ = number(d, "radialAcceleration");
    radialAccelVar_ = number(d, "radialAccelVariance");
    tangentialAccel_ = number(d, "tangentialAcceleration");
    tangentialAccelVar_ = number(d, "tangentialAccelVariance");
    startRadius_ = number(d, "maxRadius");
    startRadiusVar_ = number(d, "maxRadiusVariance");
    endRadius_ = number(d, "minRadius");
    endRadiusVar_ = number(d, "minRadiusVariance");
    rotatePerSecond_ = number(d, "rotatePerSecond");
    rotatePerSecondVar_ = number(d, "rotatePerSecondVariance");

    life_ = std::max(number(d, "particleLifespan"), 0.f);
    lifeVar_ = number(d, "particleLifespanVariance");
    const float rate = number(d, "emissionRate");
    emissionRate_ = rate > 0.f ? rate : (life_ > 0.f ? static_cast<float>(totalParticles_) / life_ : 0.f);

    switch (static_cast<int>(number(d, "positionType"))) {
        case 1: positionType_ = PositionType::RELATIVE; break;
        case 2: positionType_ = PositionType::GROUPED; break;
        default: positionType_ = PositionType::FREE; break;
    }
    return loadTexture(d, directory);
}

bool ParticleSystem::loadTexture(const ValueMap& d, const std::string& directory) {
    FileUtils* files = FileUtils::getInstance();
    TextureCache* cache = TextureCache::getInstance();
    const std::string name = text(d, "textureFileName");
    Texture2D* texture = nullptr;
    if (!name.empty()) {
        // Beside the list first, then through the search paths.
        const std::string beside = name.front() == '/' ? name : directory + name;
        if (files->isFileExist(beside)) {
            texture = cache->addImage(beside);
        } else if (files->isFileExist(name)) {
            texture = cache->addImage(name);
        }
    }
    const std::string data = text(d, "textureImageData");
    if (!texture && !data.empty()) {
        const std::string key = name.empty() ? directory + "#textureImageData" : name;
        texture = cache->getTextureForKey(key);
        if (!texture) {
            std::vector<unsigned char> bytes;
            Image image;
            if (!decodeEmbeddedData(data, bytes, kMaxEmbeddedPicture) ||
                !image.initWithImageData(bytes.data(), bytes.size())) {
                log("ParticleSystem: textureImageData is not a picture");
                return false;
            }
            texture = cache->addImage(image, key);
        }
    }
    if (!texture) {
        log("ParticleSystem: no picture for the particles (\"%s\")", name.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

void ParticleSystem::setRandomSeed(std::uint32_t seed) { randomState_ = seed != 0 ? seed : 0x9E3779B9u; }

float ParticleSystem::random01() {
    // xorshift32: small, fast and the same on every platform.
    std::uint32_t x = randomState_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState_ = x;
    return static_cast<float>(x >> 8) * (1.f / 16777216.f);
}

float ParticleSystem::randomMinus1To1() { return random01() * 2.f - 1.f; }

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    particleCount_ = 0;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0.f;
}

Vec2 ParticleSystem::emitterAnchor() const {
    switch (positionType_) {
        case PositionType::FREE: return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE: return getPosition();
        case PositionType::GROUPED: break;
    }
    return Vec2::ZERO;
}

void ParticleSystem::addParticle() {
    if (particleCount_ >= particles_.size()) return;
    Particle& p = particles_[particleCount_++];
    p.timeToLive = std::max(0.f, life_ + lifeVar_ * randomMinus1To1());
    const float ttl = p.timeToLive;
    const float inverse = ttl > 0.f ? 1.f / ttl : 0.f;
    p.pos = Vec2(sourcePosition_.x + posVar_.x * randomMinus1To1(), sourcePosition_.y + posVar_.y * randomMinus1To1());

    const Color4F start(clamp01(startColor_.r + startColorVar_.r * randomMinus1To1()),
                        clamp01(startColor_.g + startColorVar_.g * randomMinus1To1()),
                        clamp01(startColor_.b + startColorVar_.b * randomMinus1To1()),
                        clamp01(startColor_.a + startColorVar_.a * randomMinus1To1()));
    const Color4F end(clamp01(endColor_.r + endColorVar_.r * randomMinus1To1()),
                      clamp01(endColor_.g + endColorVar_.g * randomMinus1To1()),
                      clamp01(endColor_.b + endColorVar_.b * randomMinus1To1()),
                      clamp01(endColor_.a + endColorVar_.a * randomMinus1To1()));
    p.color = start;
    p.deltaColor = Color4F((end.r - start.r) * inverse, (end.g - start.g) * inverse, (end.b - start.b) * inverse,
                           (end.a - start.a) * inverse);

    const float startSize = std::max(0.f, startSize_ + startSizeVar_ * randomMinus1To1());
    p.size = startSize;
    if (endSize_ == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, endSize_ + endSizeVar_ * randomMinus1To1());
        p.deltaSize = (endSize - startSize) * inverse;
    }
    const float startSpin = startSpin_ + startSpinVar_ * randomMinus1To1();
    const float endSpin = endSpin_ + endSpinVar_ * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inverse;
    p.startPos = emitterAnchor();

    const float a = (angle_ + angleVar_ * randomMinus1To1()) * kDegToRad;
    if (mode_ == Mode::GRAVITY) {
        const float speed = speed_ + speedVar_ * randomMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
    } else {
        const float startRadius = startRadius_ + startRadiusVar_ * randomMinus1To1();
        const float endRadius = endRadius_ + endRadiusVar_ * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = endRadius_ == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.f : (endRadius - startRadius) * inverse;
        p.angle = a;
        p.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * randomMinus1To1()) * kDegToRad;
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    if (active_) {
        if (emissionRate_ > 0.f) {
            const float interval = 1.f / emissionRate_;
            if (particleCount_ < particles_.size()) emitCounter_ += dt;
            while (particleCount_ < particles_.size() && emitCounter_ > interval) {
                addParticle();
                emitCounter_ -= interval;
            }
        }
        elapsed_ += dt;
        if (duration_ != DURATION_INFINITY && duration_ < elapsed_) stopSystem();
    }

    size_t i = 0;
    while (i < particleCount_) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            p = particles_[particleCount_ - 1];
            --particleCount_;
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            Vec2 radial;
            const float length = p.pos.length();
            if (length > 0.f) radial = p.pos / length;
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            radial *= p.radialAccel;
            p.dir += (radial + tangential + gravity_) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (autoRemoveOnFinish_ && isFinished()) {
        unscheduleUpdate();
        if (getParent()) {
            // Removing may free this node; keep it until the frame ends.
            retain();
            removeFromParent();
            autorelease();
        }
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t) {
    if (!renderer || particleCount_ == 0 || getDisplayedOpacity() == 0) return;
    const Vec2 anchor = emitterAnchor();
    const Color3B& tint = getDisplayedColor();
    const std::uint8_t opacity = getDisplayedOpacity();
    for (size_t i = 0; i < particleCount_; ++i) {
        const Particle& p = particles_[i];
        const Vec2 centre = positionType_ == PositionType::GROUPED ? p.pos : p.pos - (anchor - p.startPos);
        const float half = p.size * 0.5f;
        const Color4B color(toByte(p.color.r, tint.r), toByte(p.color.g, tint.g), toByte(p.color.b, tint.b),
                            toByte(p.color.a, opacity));
        V2F_C4B_T2F* v = &vertices_[i * 4];
        const Vec2 corners[4] = {Vec2(-half, -half), Vec2(half, -half), Vec2(-half, half), Vec2(half, half)};
        const Tex2F uv[4] = {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}};
        const float r = -p.rotation * kDegToRad;  // clockwise on screen
        const float c = std::cos(r), s = std::sin(r);
        for (int k = 0; k < 4; ++k) {
            const Vec2& q = corners[k];
            v[k].vertex = Vec2(centre.x + q.x * c - q.y * s, centre.y + q.x * s + q.y * c);
            v[k].color = color;
            v[k].texCoords = uv[k];
        }
    }
    renderer->drawTriangles(texture_, vertices_.data(), particleCount_ * 4, indices_.data(), particleCount_ * 6,
                            transform, blend_);
}

}  // namespace engine
