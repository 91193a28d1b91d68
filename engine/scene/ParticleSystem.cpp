/*
 * Turns particle list dictionaries into emitters and simulates and draws their particles. A
 * dictionary is first reduced to Settings, which size the buffers and place the node, and then the
 * picture is loaded. On each update new particles are emitted, then the live ones are moved and
 * the dead ones dropped, and draw builds one quad per live particle. Live particles stay packed at
 * the front of a fixed array, so emission, removal and drawing all depend on particleCount_. A
 * finished system leaves the scheduler until resetSystem or onEnter puts it back.
 */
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
#include "engine/scene/ParticleCache.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.f;
// Largest embedded picture accepted once inflated.
constexpr size_t kMaxEmbeddedPicture = 16u * 1024u * 1024u;

// Strings pass as well, so number() converts text through asDouble and relies on its own finite
// and range test to reject what comes out.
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
    // A value beyond the bound is replaced, not clamped: 1e12 yields the fallback. The bound also
    // keeps later casts to int, such as that of positionType, within range.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) return fallback;
    return static_cast<float>(d);
}

bool has(const ValueMap& map, const char* key) { return map.find(key) != map.end(); }

// The text under a key (not copied: an embedded picture is kilobytes long), or "".
const std::string& text(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    // The reference points into the map or at the shared null value, so it must not outlive the
    // map or a change to that entry.
    return it != map.end() ? it->second.asStringRef() : Value::Null.asStringRef();
}

// Reads four keys formed from the prefix, such as "startColorRed". Missing red, green or blue
// count as 0, while the alpha fallback is the caller's: 1 keeps a colour opaque and 0 keeps a
// variance without effect.
Color4F colour(const ValueMap& map, const char* prefix, float fallbackAlpha) {
    const std::string p(prefix);
    return Color4F(number(map, (p + "Red").c_str()), number(map, (p + "Green").c_str()),
                   number(map, (p + "Blue").c_str()), number(map, (p + "Alpha").c_str(), fallbackAlpha));
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// clamp01(v) × scale rounded half away from zero, as std::lround does, but
// without a library call per colour channel of every particle of every
// frame: 0..255 plus a half is exact in double precision, so truncating it
// rounds exactly.
inline std::uint8_t toByte(float v, std::uint8_t scale) {
    // The scale is the node's tint or opacity, so this also multiplies it in: v = 0.5 with scale
    // 255 gives 127.5 and ends as 128, with scale 100 it gives 50.
    const float x = clamp01(v) * static_cast<float>(scale);
    // std::clamp lets NaN through, and casting NaN to int would be undefined, so the test is
    // written to fail for it.
    if (!(x > 0.f)) return 0;  // NaN too
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(x) + 0.5));
}

// The full path of the list's picture file: beside the list first, then
// through the search paths; empty when there is none.
std::string pictureFile(const ValueMap& d, const std::string& directory) {
    const std::string& name = text(d, "textureFileName");
    if (name.empty()) return {};
    FileUtils* files = FileUtils::getInstance();
    // An absolute name is tried as it stands; putting the directory before it would form a wrong
    // path.
    const std::string beside = name.front() == '/' ? name : directory + name;
    std::string path = files->fullPathForFilename(beside);
    return path.empty() ? files->fullPathForFilename(name) : path;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return finishCreate(new ParticleSystem(), [&](ParticleSystem* p) { return p->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    return finishCreate(new ParticleSystem(), [&](ParticleSystem* p) { return p->initWithTotalParticles(count); });
}

ParticleSystem::~ParticleSystem() {
    // Gives back the reference held since setTexture; a failed init can leave the pointer null.
    if (texture_) texture_->release();
}

bool ParticleSystem::initWithTotalParticles(int count) {
    // The upper limit also protects the 16-bit indices: 10000 particles need 40000 vertices, which
    // stays below 65536. A larger kMaxParticles must respect that.
    if (count < 1 || count > kMaxParticles) {
        log("ParticleSystem: particle count %d outside 1..%d", count, kMaxParticles);
        return false;
    }
    if (!Node::init()) return false;
    totalParticles_ = count;
    // The array gets its full size here and addParticle never grows it, so its size is the
    // capacity and particleCount_ says how much of it is in use.
    particles_.assign(static_cast<size_t>(count), Particle{});
    particleCount_ = 0;
    vertices_.assign(static_cast<size_t>(count) * 4, V2F_C4B_T2F{});
    indices_.resize(static_cast<size_t>(count) * 6);
    // Texture coordinates and indices depend only on the slot, so they are written once; draw()
    // touches just positions and colours.
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        // Every quad shows the whole picture (bl, br, tl, tr); draw() fills in the rest.
        V2F_C4B_T2F* v = &vertices_[i * 4];
        v[0].texCoords = {0.f, 1.f};
        v[1].texCoords = {1.f, 1.f};
        v[2].texCoords = {0.f, 0.f};
        v[3].texCoords = {1.f, 0.f};
        const auto base = static_cast<std::uint16_t>(i * 4);
        // Two triangles share the edge from br to tl: quad 1 has base 4 and gets 4, 5, 6 and 5, 7,
        // 6.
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
    // Parsed once; the first system of a list reads its settings and finds
    // its picture for the others.
    ParticleCache::List* list = ParticleCache::getInstance()->listAt(path);
    // The list belongs to the cache and is used until the end of this method, so nothing called
    // below may purge the cache or read another list.
    if (!list) {
        log("ParticleSystem: \"%s\" is not a particle list", plistFile.c_str());
        return false;
    }
    if (!list->prepared) {
        // On failure prepared stays false, so the next system of this list reads the settings
        // again and fails with the same log line.
        if (!readSettings(list->dictionary, list->settings)) return false;
        list->picture = pictureFile(list->dictionary, list->directory);
        list->prepared = true;
    }
    // The settings are copied into the node, so setters on one system do not reach the cached list
    // or its other systems.
    return initWithSettings(list->settings) && loadTexture(list->dictionary, list->directory, list->picture);
}

// Takes the same steps as initWithFile but bypasses the cache: settings and picture path are
// worked out anew on each call.
bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& directory) {
    Settings settings;
    return readSettings(dictionary, settings) && initWithSettings(settings) &&
           loadTexture(dictionary, directory, pictureFile(dictionary, directory));
}

bool ParticleSystem::readSettings(const ValueMap& d, Settings& s) {
    const float maxParticles = number(d, "maxParticles");
    // A missing key reads as 0 and is refused here. Fractions are cut off below, so 12.7 gives 12
    // particles, while 0.5 is already too small.
    if (!(maxParticles >= 1.f && maxParticles <= static_cast<float>(kMaxParticles))) {
        log("ParticleSystem: bad maxParticles %g", maxParticles);
        return false;
    }
    // Clears whatever the caller's object held, so a field the list leaves out cannot keep an old
    // value.
    s = Settings{};
    s.totalParticles = static_cast<int>(maxParticles);
    s.angle = number(d, "angle");
    s.angleVar = number(d, "angleVariance");
    s.duration = number(d, "duration", DURATION_INFINITY);
    // Both keys must be present; one alone leaves the default blend, since half a pair would mix
    // with an unrelated factor. The clamp matters because casting a negative float to an unsigned
    // type is undefined.
    if (has(d, "blendFuncSource") && has(d, "blendFuncDestination")) {
        s.blend.src = static_cast<std::uint32_t>(std::clamp(number(d, "blendFuncSource"), 0.f, 65535.f));
        s.blend.dst = static_cast<std::uint32_t>(std::clamp(number(d, "blendFuncDestination"), 0.f, 65535.f));
    }
    s.startColor = colour(d, "startColor", 1.f);
    s.startColorVar = colour(d, "startColorVariance", 0.f);
    s.endColor = colour(d, "finishColor", 1.f);
    s.endColorVar = colour(d, "finishColorVariance", 0.f);
    s.startSize = number(d, "startParticleSize");
    s.startSizeVar = number(d, "startParticleSizeVariance");
    s.endSize = number(d, "finishParticleSize");
    s.endSizeVar = number(d, "finishParticleSizeVariance");
    s.position = Vec2(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    s.posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    s.startSpin = number(d, "rotationStart");
    s.startSpinVar = number(d, "rotationStartVariance");
    s.endSpin = number(d, "rotationEnd");
    s.endSpinVar = number(d, "rotationEndVariance");

    // Anything other than exactly 1, a missing key included, selects gravity mode.
    s.mode = number(d, "emitterType") == 1.f ? Mode::RADIUS : Mode::GRAVITY;
    s.gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
    s.speed = number(d, "speed");
    s.speedVar = number(d, "speedVariance");
    s.radialAccel = number(d, "radialAcceleration");
    s.radialAccelVar = number(d, "radialAccelVariance");
    s.tangentialAccel = number(d, "tangentialAcceleration");
    s.tangentialAccelVar = number(d, "tangentialAccelVariance");
    // In radius mode particles travel from the list's maximum radius to its minimum, hence max
    // becomes start and min becomes end.
    s.startRadius = number(d, "maxRadius");
    s.startRadiusVar = number(d, "maxRadiusVariance");
    s.endRadius = number(d, "minRadius");
    s.endRadiusVar = number(d, "minRadiusVariance");
    s.rotatePerSecond = number(d, "rotatePerSecond");
    s.rotatePerSecondVar = number(d, "rotatePerSecondVariance");

    s.life = std::max(number(d, "particleLifespan"), 0.f);
    s.lifeVar = number(d, "particleLifespanVariance");
    const float rate = number(d, "emissionRate");
    // Without a rate of its own the list emits just fast enough to fill the array within one
    // lifespan: 200 particles living 2 seconds give 100 per second. With no lifespan either, the
    // rate is 0 and update() emits nothing.
    s.emissionRate = rate > 0.f ? rate : (s.life > 0.f ? static_cast<float>(s.totalParticles) / s.life : 0.f);

    switch (static_cast<int>(number(d, "positionType"))) {
        case 1: s.positionType = PositionType::RELATIVE; break;
        case 2: s.positionType = PositionType::GROUPED; break;
        default: s.positionType = PositionType::FREE; break;
    }
    return true;
}

bool ParticleSystem::initWithSettings(const Settings& settings) {
    // Must come first: it runs Node::init, and setPosition needs an initialised node.
    if (!initWithTotalParticles(settings.totalParticles)) return false;
    settings_ = settings;
    setPosition(settings.position);
    return true;
}

bool ParticleSystem::loadTexture(const ValueMap& d, const std::string& directory, const std::string& picture) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string& name = text(d, "textureFileName");
    // The picture file wins; the embedded data is used only if there is no file or it fails to
    // load.
    Texture2D* texture = picture.empty() ? nullptr : cache->addImage(picture);
    const std::string& data = text(d, "textureImageData");
    if (!texture && !data.empty()) {
        const std::string key = name.empty() ? directory + "#textureImageData" : name;
        // Asking the cache before decoding spares further systems the base64 and inflate work.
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

void ParticleSystem::setTexture(Texture2D* texture) {
    assignRetained(texture_, texture);
    setNeedsRedraw();
}

// Zero is a fixed point of xorshift: every later number would be 0 too, so a non-zero constant
// takes its place.
void ParticleSystem::setRandomSeed(std::uint32_t seed) { randomState_ = seed != 0 ? seed : 0x9E3779B9u; }

float ParticleSystem::random01() {
    // xorshift32: small, fast and the same on every platform.
    std::uint32_t x = randomState_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState_ = x;
    // The top 24 bits divided by 2^24 fit a float exactly, so the result runs from 0 up to but not
    // including 1. Using all 32 bits could round up to 1.
    return static_cast<float>(x >> 8) * (1.f / 16777216.f);
}

float ParticleSystem::randomMinus1To1() { return random01() * 2.f - 1.f; }

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    // Asked for while the count is still non-zero, because the particles on screen have to
    // disappear.
    if (particleCount_ > 0) setNeedsRedraw();
    particleCount_ = 0;
    // A finished system rests off the scheduler; a new run needs it again.
    if (isRunning()) scheduleUpdate();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = settings_.duration;
    emitCounter_ = 0.f;
}

// The reference point that tells how far the emitter has moved since a particle was born.
// addParticle stores it and draw() compares it with the current one, so both must use the same
// space; changing the position type while particles live mixes two spaces.
Vec2 ParticleSystem::emitterAnchor() const {
    switch (settings_.positionType) {
        case PositionType::FREE: return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE: return getPosition();
        case PositionType::GROUPED: break;
    }
    return Vec2::ZERO;
}

void ParticleSystem::addParticle() {
    // A full array drops the request instead of replacing a live particle.
    if (particleCount_ >= particles_.size()) return;
    const Settings& s = settings_;
    Particle& p = particles_[particleCount_++];
    // Each property is its base plus its variance times a number from -1 to just under 1: life 2
    // with variance 0.5 gives 1.5 up to 2.5 seconds.
    p.timeToLive = std::max(0.f, s.life + s.lifeVar * randomMinus1To1());
    const float ttl = p.timeToLive;
    // Turns a start-to-end difference into a rate per second. A lifetime of 0 gets rate 0 instead
    // of a division by zero, and update() removes such a particle in the same call.
    const float inverse = ttl > 0.f ? 1.f / ttl : 0.f;
    p.pos = Vec2(s.sourcePosition.x + s.posVar.x * randomMinus1To1(),
                 s.sourcePosition.y + s.posVar.y * randomMinus1To1());

    const Color4F start(clamp01(s.startColor.r + s.startColorVar.r * randomMinus1To1()),
                        clamp01(s.startColor.g + s.startColorVar.g * randomMinus1To1()),
                        clamp01(s.startColor.b + s.startColorVar.b * randomMinus1To1()),
                        clamp01(s.startColor.a + s.startColorVar.a * randomMinus1To1()));
    const Color4F end(clamp01(s.endColor.r + s.endColorVar.r * randomMinus1To1()),
                      clamp01(s.endColor.g + s.endColorVar.g * randomMinus1To1()),
                      clamp01(s.endColor.b + s.endColorVar.b * randomMinus1To1()),
                      clamp01(s.endColor.a + s.endColorVar.a * randomMinus1To1()));
    p.color = start;
    // Both ends are clamped before the difference is taken, so the colour reaches its end value
    // just as the life runs out: alpha 1 to 0 over 2 seconds changes by -0.5 per second.
    p.deltaColor = Color4F((end.r - start.r) * inverse, (end.g - start.g) * inverse, (end.b - start.b) * inverse,
                           (end.a - start.a) * inverse);

    const float startSize = std::max(0.f, s.startSize + s.startSizeVar * randomMinus1To1());
    p.size = startSize;
    // The marker is compared with the configured size, before any variance, and means that the
    // particle keeps its start size for life.
    if (s.endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, s.endSize + s.endSizeVar * randomMinus1To1());
        p.deltaSize = (endSize - startSize) * inverse;
    }
    const float startSpin = s.startSpin + s.startSpinVar * randomMinus1To1();
    const float endSpin = s.endSpin + s.endSpinVar * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inverse;
    p.startPos = emitterAnchor();

    const float a = (s.angle + s.angleVar * randomMinus1To1()) * kDegToRad;
    if (s.mode == Mode::GRAVITY) {
        const float speed = s.speed + s.speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = s.radialAccel + s.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = s.tangentialAccel + s.tangentialAccelVar * randomMinus1To1();
    } else {
        const float startRadius = s.startRadius + s.startRadiusVar * randomMinus1To1();
        const float endRadius = s.endRadius + s.endRadiusVar * randomMinus1To1();
        p.radius = startRadius;
        // As with size, the marker is checked on the setting itself. The end radius has been drawn
        // by then, so the random sequence advances equally in both cases.
        p.deltaRadius = s.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.f : (endRadius - startRadius) * inverse;
        p.angle = a;
        // Stored in radians per second despite the field's name, as p.angle is in radians too.
        p.degreesPerSecond = (s.rotatePerSecond + s.rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduled even if the system has already finished; the first update then takes it off again.
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    // Covers the frame in which the last particle dies: the count is 0 by the end, yet the old
    // picture must still be replaced.
    if (particleCount_ > 0) setNeedsRedraw();
    if (active_) {
        if (settings_.emissionRate > 0.f) {
            const float interval = 1.f / settings_.emissionRate;
            // Time is not saved up while the array is full; otherwise the first free slots would
            // be filled in a sudden burst.
            if (particleCount_ < particles_.size()) emitCounter_ += dt;
            // The remainder carries over to the next frame, which keeps the average rate
            // independent of the frame length. At 10 per second and dt 0.25 two particles appear
            // and about 0.05 seconds stay in the counter.
            while (particleCount_ < particles_.size() && emitCounter_ > interval) {
                addParticle();
                emitCounter_ -= interval;
            }
        }
        elapsed_ += dt;
        // Checked after emission, so the frame that passes the duration still emits. The infinite
        // marker needs its own test, because -1 is less than any elapsed time.
        if (settings_.duration != DURATION_INFINITY && settings_.duration < elapsed_) stopSystem();
    }

    // Particles emitted above take part at once and age by the full dt in their first frame.
    size_t i = 0;
    while (i < particleCount_) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last live particle fills the gap, which keeps the array packed without shifting
            // it. The index stays put, since the particle moved here has not been updated yet.
            // Array order is therefore not order of birth.
            p = particles_[particleCount_ - 1];
            --particleCount_;
            continue;
        }
        if (settings_.mode == Mode::GRAVITY) {
            Vec2 radial;
            const float length = p.pos.length();
            // A particle exactly at the origin has no direction outwards, and dividing by its
            // length would give NaN.
            if (length > 0.f) radial = p.pos / length;
            // A quarter turn counterclockwise of the outward direction: (1, 0) becomes (0, 1). It
            // has to be taken before radial is scaled on the next line.
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            radial *= p.radialAccel;
            // Velocity changes first and the new velocity then moves the particle; swapping the
            // two lines would alter every path and break replays.
            p.dir += (radial + tangential + settings_.gravity) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius, so the source position and its
            // variance have no effect in this mode. The minus signs put angle 0 with radius 10 at
            // (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Rounding or a long last step could carry a shrinking size below 0, which would turn the
        // quad inside out.
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Covers the opposite case, where the count was 0 on entry and this call emitted the first
    // particles.
    if (particleCount_ > 0) setNeedsRedraw();
    if (isFinished()) {
        // Nothing moves until resetSystem: no update keeps the frames going.
        unscheduleUpdate();
        if (!autoRemoveOnFinish_) return;
        if (getParent()) {
            // Removing may free this node; keep it until the frame ends.
            retain();
            removeFromParent();
            // Pairs with the retain above. The order matters: without the extra reference, the
            // removal could destroy the object while this method is still running.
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
        // Subtracting the emitter's own movement leaves the particle where it was born. With plain
        // translation, a FREE particle at offset 5 born at 100 is drawn at 5 - (130 - 100) = -25
        // once the emitter is at 130, which is still 105 in the world.
        const Vec2 centre = settings_.positionType == PositionType::GROUPED ? p.pos : p.pos - (anchor - p.startPos);
        const float half = p.size * 0.5f;
        const Color4B color(toByte(p.color.r, tint.r), toByte(p.color.g, tint.g), toByte(p.color.b, tint.b),
                            toByte(p.color.a, opacity));
        V2F_C4B_T2F* v = &vertices_[i * 4];
        const float r = -p.rotation * kDegToRad;  // clockwise on screen
        // Sine and cosine are computed once per particle and shared by its four corners.
        const float c = std::cos(r), s = std::sin(r);
        // The corners (±half, ±half) turned by r: bl, br, tl, tr.
        const float hc = half * c, hs = half * s;
        v[0].vertex = Vec2(centre.x - hc + hs, centre.y - hs - hc);
        v[1].vertex = Vec2(centre.x + hc + hs, centre.y + hs - hc);
        v[2].vertex = Vec2(centre.x - hc - hs, centre.y - hs + hc);
        v[3].vertex = Vec2(centre.x + hc - hs, centre.y + hs + hc);
        v[0].color = v[1].color = v[2].color = v[3].color = color;
    }
    // Only the front part of both buffers is passed. That is enough because live particles are
    // packed there and slot i owns vertices 4i to 4i + 3.
    renderer->drawTriangles(texture_, vertices_.data(), particleCount_ * 4, indices_.data(), particleCount_ * 6,
                            transform, settings_.blend);
}

}  // namespace engine
