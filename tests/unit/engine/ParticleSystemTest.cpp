// Particle systems: loading a particle list (file picture or embedded one),
// emission that ends and removes itself, position types, a seeded replay,
// and malformed lists that fail cleanly.
#include "engine/scene/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "WidgetFixture.h"
#include "engine/platform/DataCodec.h"
#include "engine/platform/Texture2D.h"
#include "engine/scene/ParticleCache.h"

namespace {

using namespace engine;
using enginetest::RecordingRenderer;
using enginetest::WidgetFixture;

// Runs particle systems from lists written to disk, stepping real frames and reading back either
// the particle array or the recorded draw calls.
class ParticleSystemTest : public WidgetFixture {
protected:
    // A burst: 10 particles within 0.1 s, each living 0.5 s, moving up at 100 points per second.
    std::string burst(const std::string& extra = "", const std::string& picture = "widget-dot.png") {
        // Returns the path of the list. The file name is fixed, so each call overwrites the list
        // of the one before. The rate matches the limit: 100 per second for 0.1 s makes 10
        // particles. Extra keys are inserted just before the closing tag.
        return writeText("burst.plist", R"(<plist><dict>
  <key>duration</key><real>0.1</real>
  <key>maxParticles</key><integer>10</integer>
  <key>emissionRate</key><real>100</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>angle</key><real>90</real>
  <key>speed</key><real>100</real>
  <key>startParticleSize</key><real>8</real>
  <key>finishParticleSize</key><real>2</real>
  <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.5</real>
  <key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>textureFileName</key><string>)" + picture + R"(</string>)" + extra + R"(
</dict></plist>)");
    }
    // Falls back to a path relative to the working directory when the variable is unset, so the
    // test then depends on where it is started.
    static std::string assetsDir() {
        const char* assets = std::getenv("VIDUV_ASSETS");
        return std::string(assets ? assets : "assets");
    }
};

TEST_F(ParticleSystemTest, StarBurstListOfTheGameLoadsWithItsEmbeddedPicture) {
    ParticleSystem* stars = ParticleSystem::create(assetsDir() + "/res/GameScene/character/rat_star.plist");
    // ASSERT and not EXPECT, because the following lines dereference the pointer.
    ASSERT_NE(stars, nullptr);
    ASSERT_NE(stars->getTexture(), nullptr);
    EXPECT_EQ(stars->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(stars->getTotalParticles(), 24);
    EXPECT_FLOAT_EQ(stars->getDuration(), 0.1f);
    // 240 per second over 0.1 s gives exactly the 24 particles of the limit.
    EXPECT_FLOAT_EQ(stars->getEmissionRate(), 240.f);
    EXPECT_EQ(stars->getPositionType(), ParticleSystem::PositionType::RELATIVE);
    EXPECT_EQ(stars->getGravity(), Vec2(0, -400));
    EXPECT_EQ(stars->getBlendFunc(), BlendFunc::ADDITIVE);
    // The embedded picture is decoded once and shared by every burst.
    ParticleSystem* again = ParticleSystem::create(assetsDir() + "/res/GameScene/character/rat_star.plist");
    ASSERT_NE(again, nullptr);
    // Compares pointers: both systems must share one texture object, not two equal ones.
    EXPECT_EQ(again->getTexture(), stars->getTexture());
}

TEST_F(ParticleSystemTest, BurstEndsAndRemovesItself) {
    // The 4 by 4 picture that burst() refers to as widget-dot.png. The list embeds none, so
    // create() would give null without it.
    writeOpaquePicture("dot.png", 4, 4);
    Scene* scene = runScene();
    // Taken with the scene already running, so the difference at the end comes from the particle
    // system and its texture alone.
    const long before = Ref::liveCount();
    ParticleSystem* system = ParticleSystem::create(burst());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4) << "the picture beside the list";
    EXPECT_FLOAT_EQ(system->getLife(), 0.5f);
    system->setAutoRemoveOnFinish(true);
    system->setPositionType(ParticleSystem::PositionType::RELATIVE);
    system->setPosition(300, 400);
    scene->addChild(system, 10);

    frames(1);  // the update starts with the frame after entering
    frames(6);  // 0.1 s of emission at 100 per second
    // Six updates of 1/60 s cover the 0.1 s of emission, and 100 * 0.1 = 10 particles, all younger
    // than their 0.5 s life.
    EXPECT_EQ(system->getParticleCount(), 10);
    frames(1);
    EXPECT_FALSE(system->isActive()) << "the duration is over";
    // The emitter sits at (300, 400), yet the particle's x is near 0, so positions are stored as
    // offsets and not as scene coordinates.
    const ParticleSystem::Particle& p = system->getParticles()[0];
    EXPECT_GT(p.pos.y, 0.f) << "moving up";
    EXPECT_NEAR(p.pos.x, 0.f, 1e-3f);
    // The size runs from 8 down to 2 over the life, so any particle that has aged is below 8.
    EXPECT_LT(p.size, 8.f);

    frames(25);  // 0.55 s in: the last particles are still alive
    // The last particles appear near 0.1 s and live for 0.5 s, so some must remain until about 0.6
    // s.
    EXPECT_GT(system->getParticleCount(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // Brings the updates to 6 + 1 + 25 + 10 = 42, or 0.7 s, which is past the last death. The
    // system may be freed during these frames, so its pointer is not used again.
    frames(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "removed once the last particle is gone";
    frames(1);
    EXPECT_EQ(Ref::liveCount(), before + 1) << "freed (the cached texture stays)";
}

TEST_F(ParticleSystemTest, PositionTypesDecideWhoParticlesFollow) {
    writeOpaquePicture("dot.png", 4, 4);
    Scene* scene = runScene();
    // Draws a frame and returns the world x of the first particle's centre. It finds the system's
    // draw call by texture, so just one system using that picture may be in the scene.
    auto drawnCentreX = [&](ParticleSystem* system) {
        RecordingRenderer recorder;
        drawFrame(recorder);
        for (const auto& call : recorder.calls) {
            if (call.texture == system->getTexture() && !call.vertices.empty()) {
                // The centre is the mean of two corners of the first quad, still in the space of
                // the call's own transform.
                const float nodeX = (call.vertices[0].vertex.x + call.vertices[3].vertex.x) / 2;
                return call.transform.apply(Vec2(nodeX, 0)).x;  // in world space
            }
        }
        ADD_FAILURE() << "no particles drawn";
        // The failure is already recorded. The value merely lets the lambda return.
        return 0.f;
    };
    struct Case {
        ParticleSystem::PositionType type;
        float worldXAfterMove;  // the emitter moves from x 100 to x 200 after emitting
    };
    // The scene itself does not move, so RELATIVE and FREE give the same result here: particles
    // already emitted stay at 100. GROUPED ones travel with the emitter to 200.
    const Case cases[] = {
        {ParticleSystem::PositionType::RELATIVE, 100.f},
        {ParticleSystem::PositionType::FREE, 100.f},
        {ParticleSystem::PositionType::GROUPED, 200.f},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = ParticleSystem::create(burst());
        ASSERT_NE(system, nullptr);
        system->setPositionType(c.type);
        system->setPosition(100, 500);
        scene->addChild(system);
        // The first frame starts the update and the second emits: 100 per second for 1/60 s is
        // more than one particle.
        frames(2);
        // The particles fly straight up, so their x stays where they were emitted.
        EXPECT_NEAR(drawnCentreX(system), 100.f, 1e-3f);
        // No frames are stepped between the move and the next drawing, so any change in x comes
        // from the emitter's position.
        system->setPosition(200, 500);
        EXPECT_NEAR(drawnCentreX(system), c.worldXAfterMove, 1e-3f) << static_cast<int>(c.type);
        // All cases share the cached texture. If this system stayed, the next case's search could
        // pick up its draw call.
        system->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, SameSeedReplaysTheSameParticles) {
    writeOpaquePicture("dot.png", 4, 4);
    Scene* scene = runScene();
    auto run = [&](std::uint32_t seed) {
        // The variances are what make the seed matter. Without them every particle would start
        // alike and two different seeds would give equal results.
        ParticleSystem* system = ParticleSystem::create(burst(R"(
  <key>angleVariance</key><real>180</real><key>speedVariance</key><real>50</real>
  <key>particleLifespanVariance</key><real>0.2</real><key>sourcePositionVariancex</key><real>10</real>)"));
        EXPECT_NE(system, nullptr);
        if (!system) return std::vector<float>();
        // Set before the system joins the scene, so that the first particle emitted already draws
        // from this seed.
        system->setRandomSeed(seed);
        scene->addChild(system);
        // Ten frames are about 0.17 s, while the shortest life is 0.5 - 0.2 = 0.3 s, so no
        // particle has died and the array is full.
        frames(10);
        std::vector<float> state;
        for (int i = 0; i < system->getParticleCount(); ++i) {
            const auto& p = system->getParticles()[i];
            state.insert(state.end(), {p.pos.x, p.pos.y, p.timeToLive});
        }
        system->removeFromParent();
        return state;
    };
    const std::vector<float> first = run(7);
    EXPECT_FALSE(first.empty());
    // Vector equality compares the floats exactly, with no tolerance: a replay has to repeat the
    // same operations in the same order.
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST_F(ParticleSystemTest, AListIsParsedOnceUntilFileUtilsSeesItChange) {
    writeOpaquePicture("dot.png", 4, 4);
    const std::string list = burst();
    ParticleSystem* first = ParticleSystem::create(list);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTotalParticles(), 10);
    // Expects the cache to hold no lists from earlier tests.
    EXPECT_EQ(ParticleCache::getInstance()->getListCount(), 1u);

    // Rewritten behind the engine's back: the parsed list still stands.
    std::ofstream(list) << "<plist><dict><key>maxParticles</key><integer>3</integer>"
                           "<key>textureFileName</key><string>widget-dot.png</string></dict></plist>";
    ParticleSystem* again = ParticleSystem::create(list);
    ASSERT_NE(again, nullptr);
    // The file on disk now says 3, so a 10 proves that it was not read again.
    EXPECT_EQ(again->getTotalParticles(), 10);
    EXPECT_FLOAT_EQ(again->getSpeed(), 100.f);
    EXPECT_EQ(again->getTexture(), first->getTexture());
    EXPECT_EQ(ParticleCache::getInstance()->getListCount(), 1u);

    // Once FileUtils forgets its lookups, the list is read again.
    FileUtils::getInstance()->purgeCachedEntries();
    ParticleSystem* reread = ParticleSystem::create(list);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getTotalParticles(), 3);
    // The rewritten list has no speed key. The 0 shows that nothing was carried over from the
    // earlier parse.
    EXPECT_FLOAT_EQ(reread->getSpeed(), 0.f);
    // A write through FileUtils is seen at once.
    burst();
    ParticleSystem* rewritten = ParticleSystem::create(list);
    ASSERT_NE(rewritten, nullptr);
    // Back to 10 without a purge, unlike after the direct write above.
    EXPECT_EQ(rewritten->getTotalParticles(), 10);

    ParticleCache::getInstance()->purge();
    EXPECT_EQ(ParticleCache::getInstance()->getListCount(), 0u);
}

TEST_F(ParticleSystemTest, ColoursRoundHalfAwayFromZero) {
    writeOpaquePicture("dot.png", 4, 4);
    // The same colour at the start and the end: red 1, green 0.5, blue 0.2, alpha 0.5.
    std::string keys;
    // Equal start and finish values keep the colour constant over a particle's life, so the check
    // does not depend on its age.
    for (const std::string which : {"start", "finish"}) {
        keys += "<key>" + which + "ColorRed</key><real>1</real><key>" + which + "ColorGreen</key><real>0.5</real>" +
                "<key>" + which + "ColorBlue</key><real>0.2</real><key>" + which +
                "ColorAlpha</key><real>0.5</real>";
    }
    const std::string list = writeText("halves.plist", "<plist><dict><key>duration</key><real>-1</real>"
                                                       "<key>maxParticles</key><integer>4</integer>"
                                                       "<key>emissionRate</key><real>100</real>"
                                                       "<key>particleLifespan</key><real>5</real>"
                                                       "<key>startParticleSize</key><real>4</real>" +
                                                           keys +
                                                           "<key>textureFileName</key><string>widget-dot.png</string>"
                                                           "</dict></plist>");
    Scene* scene = runScene();
    ParticleSystem* system = ParticleSystem::create(list);
    ASSERT_NE(system, nullptr);
    scene->addChild(system);
    // With a life of 5 s no particle can die within five frames, so there is something to draw.
    frames(5);
    ASSERT_GT(system->getParticleCount(), 0);
    // Returns the colour of the first vertex in the first triangle call. The scene holds nothing
    // but the particle system, so that call belongs to it.
    auto drawnColour = [&] {
        RecordingRenderer recorder;
        drawFrame(recorder);
        for (const auto& call : recorder.calls)
            if (call.kind == RecordingRenderer::Kind::TRIANGLES) return call.vertices.at(0).color;
        ADD_FAILURE() << "no particles drawn";
        return Color4B();
    };
    // Green and alpha are 0.5 * 255 = 127.5, which plain truncation would turn into 127. Blue is
    // 0.2 * 255 = 51.
    EXPECT_EQ(drawnColour(), Color4B(255, 128, 51, 128)) << "127.5 gives 128";
    system->setOpacity(51);
    // Opacity 51 is a fifth of 255, so the alpha is 0.5 * 51 = 25.5. Truncation would give 25.
    EXPECT_EQ(drawnColour().a, 26) << "25.5 gives 26";
}

// Each failure must come back as a null pointer from create(). An exception would fail the test as
// well.
TEST_F(ParticleSystemTest, MalformedListsGiveNull) {
    writeOpaquePicture("dot.png", 4, 4);
    // Encodes 64 bytes of 255, an opaque white 4 by 4 picture, as PNG and then as base64 text that
    // can stand inside a list.
    const std::string png = [&] {
        std::vector<unsigned char> rgba(4 * 4 * 4, 255), bytes;
        Image::encodePNG(rgba.data(), rgba.size(), 4, 4, bytes);
        return base64Encode(bytes.data(), bytes.size());
    }();
    // A plain (not gzip'd) embedded PNG under a name with no file works.
    EXPECT_NE(ParticleSystem::create(burst("<key>textureImageData</key><string>" + png + "</string>", "nofile.png")),
              nullptr);

    struct Case {
        const char* what;
        std::string text;
    };
    // The first text fails in the parser. The others parse but carry a count or a lack of picture
    // that must be refused.
    const Case cases[] = {
        {"not a property list", "<<<"},
        {"no particles", "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>"},
        {"far too many particles", "<plist><dict><key>maxParticles</key><integer>99999999</integer></dict></plist>"},
        {"no picture at all", "<plist><dict><key>maxParticles</key><integer>5</integer></dict></plist>"},
    };
    // All cases reuse one file name, which works because a list written through the fixture is
    // read afresh. The label tells which case failed.
    for (const Case& c : cases) EXPECT_EQ(ParticleSystem::create(writeText("bad.plist", c.text)), nullptr) << c.what;
    EXPECT_EQ(ParticleSystem::create(burst("", "nofile.png")), nullptr) << "named picture missing, none embedded";
    // (Embedded pictures are cached under their name, so each case names its own.)
    EXPECT_EQ(ParticleSystem::create(burst("<key>textureImageData</key><string>!!notbase64</string>", "bad1.png")),
              nullptr);
    EXPECT_EQ(ParticleSystem::create(burst("<key>textureImageData</key><string>H4sIAAAA</string>", "bad2.png")),
              nullptr) << "a truncated gzip stream";
    // A path with no file behind it gives the same null as a malformed list.
    EXPECT_EQ(ParticleSystem::create(fixtureDir + "nowhere.plist"), nullptr);
}

}  // namespace
