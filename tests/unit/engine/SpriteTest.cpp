// Sprites from pictures, rectangles and atlas frames; texture swap, flips,
// tint and fade; the sprite frame cache read from a small atlas.
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "WidgetFixture.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace engine;
using enginetest::RecordingRenderer;
using enginetest::WidgetFixture;

class SpriteTest : public WidgetFixture {
protected:
    // 4 × 2 picture: the top row opaque, the bottom row transparent.
    std::string twoRows() {
        // The left two columns are red and the right two blue. Picture rows count from the top, so
        // y == 0 is the top one: pixel (0,0) is opaque red, pixel (0,1) is red with alpha 0.
        return writePicture("two-rows.png", 4, 2, [](int x, int y) {
            return Color4B(x < 2 ? 255 : 0, 0, x < 2 ? 0 : 255, y == 0 ? 255 : 0);
        });
    }
};

TEST_F(SpriteTest, PictureFileGivesItsSizeAndARectangleItsPart) {
    const std::string file = twoRows();
    Sprite* whole = Sprite::create(file);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(4, 2));
    EXPECT_EQ(whole->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The upper half of a picture (rectangles count from the top-left corner).
    Sprite* top = Sprite::create(file, Rect(0, 0, 4, 1));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getContentSize(), Size(4, 1));
    const V2F_C4B_T2F_Quad& q = top->getQuad();
    // Texture v grows downwards from the top edge. One row out of two spans v from 0 to 1/2, while
    // u still covers the full width.
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.f);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 1.f);
    // Points are in the sprite's own space with y upwards, and 0.5 is the middle of a texel. The
    // same point (0.5, 0.5) therefore hits the opaque row in the one-row sprite and the clear
    // bottom row in the whole picture.
    EXPECT_EQ(top->getAlphaAtPoint(Vec2(0.5f, 0.5f)), 255);
    EXPECT_EQ(whole->getAlphaAtPoint(Vec2(0.5f, 0.5f)), 0) << "the bottom row of the whole picture is clear";
    EXPECT_EQ(whole->getAlphaAtPoint(Vec2(0.5f, 1.5f)), 255);
    EXPECT_EQ(whole->getAlphaAtPoint(Vec2(4.5f, 1.5f)), 0) << "outside the picture";

    EXPECT_EQ(Sprite::create(fixtureDir + "missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
}

TEST_F(SpriteTest, TextureSwapFollowsTheNewPictureUnlessARectangleIsGiven) {
    Sprite* sprite = Sprite::create(twoRows());
    ASSERT_NE(sprite, nullptr);
    // No rectangle is given, so the sprite drops its old 4 × 2 area and takes the full 10 × 6 of
    // the new picture.
    sprite->setTexture(writeOpaquePicture("wide.png", 10, 6));
    EXPECT_EQ(sprite->getContentSize(), Size(10, 6));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 10, 6));

    // Choosing a part of the texture resizes the sprite's box as well, from 10 × 6 to 3 × 3.
    sprite->setTextureRect(Rect(2, 2, 3, 3));
    EXPECT_EQ(sprite->getContentSize(), Size(3, 3));

    // A picture that cannot be loaded keeps what was shown.
    Texture2D* before = sprite->getTexture();
    // The load fails, so both the texture and the 3 × 3 rectangle set above have to survive.
    sprite->setTexture(fixtureDir + "missing.png");
    EXPECT_EQ(sprite->getTexture(), before);
    EXPECT_EQ(sprite->getContentSize(), Size(3, 3));
}

TEST_F(SpriteTest, FlipsMirrorThePictureButNotTheBox) {
    // Opaque only in the top-left texel of a 2 × 2 picture.
    Sprite* sprite = Sprite::create(writePicture("corner.png", 2, 2, [](int x, int y) {
        return Color4B(255, 255, 255, x == 0 && y == 0 ? 255 : 0);
    }));
    ASSERT_NE(sprite, nullptr);
    // Texel centres with y upwards: the picture's top row lies at y = 1.5 and its bottom row at
    // 0.5.
    const Vec2 topLeft(0.5f, 1.5f), topRight(1.5f, 1.5f), bottomLeft(0.5f, 0.5f);
    EXPECT_EQ(sprite->getAlphaAtPoint(topLeft), 255);
    EXPECT_EQ(sprite->getAlphaAtPoint(topRight), 0);

    sprite->setFlippedX(true);
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    // The corner stays at the origin and takes the texture's right edge instead, u = 1. A flip
    // swaps texture coordinates and leaves the vertices alone, so layout is unaffected.
    EXPECT_EQ(sprite->getQuad().bl.vertex, Vec2(0, 0));
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.u, 1.f);
    EXPECT_EQ(sprite->getAlphaAtPoint(topLeft), 0);
    EXPECT_EQ(sprite->getAlphaAtPoint(topRight), 255);

    // The horizontal flip is undone first, so that the next two checks show the vertical flip
    // alone: the opaque texel moves from the top left to the bottom left.
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    EXPECT_EQ(sprite->getAlphaAtPoint(topLeft), 0);
    EXPECT_EQ(sprite->getAlphaAtPoint(bottomLeft), 255);
}

TEST_F(SpriteTest, DrawsItsQuadTintedAndFadedWithTheParent) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    // These two switches make the parent pass its opacity and colour down, which the tint expected
    // below depends on.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 255));
    scene->addChild(parent);
    Sprite* sprite = Sprite::create(twoRows());
    sprite->setPosition(100, 200);
    sprite->setColor(Color3B(255, 255, 0));
    parent->addChild(sprite);
    // The box becomes 8 × 2 while the picture stays 4 × 2, so the drawn quad has to follow the
    // box.
    sprite->setContentSize(Size(8, 2));  // stretched across a wider box

    RecordingRenderer recorder;
    drawFrame(recorder);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const auto& call = recorder.calls[0];
    EXPECT_EQ(call.kind, RecordingRenderer::Kind::QUAD);
    EXPECT_EQ(call.texture, sprite->getTexture());
    // The last vertex is the top-right corner, so it shows the stretched width of 8.
    EXPECT_EQ(call.vertices[3].vertex, Vec2(8, 2));
    // Channels multiply: yellow (255, 255, 0) under magenta (255, 0, 255) leaves red (255, 0, 0),
    // and the sprite's full opacity under the parent's 128 gives alpha 128.
    EXPECT_EQ(call.vertices[0].color, Color4B(255, 0, 0, 128));
    // The anchor (0.5, 0.5) of an 8 × 2 box is the point (4, 1). Placing it at (100, 200) puts the
    // box's own origin at (96, 199).
    EXPECT_EQ(call.transform.apply(Vec2(0, 0)), Vec2(96, 199)) << "anchored at its centre";

    sprite->setOpacity(0);
    // The recorder is reused, so the list can be empty only if the first frame's call is dropped
    // when the next frame is drawn.
    drawFrame(recorder);
    EXPECT_TRUE(recorder.calls.empty()) << "a fully transparent sprite draws nothing";
}

TEST_F(SpriteTest, SpriteFrameCacheReadsAnAtlasBesideItsPicture) {
    writeOpaquePicture("atlas.png", 64, 32);
    // Three entries: one stored whole, one whose 6 × 4 part was cut from a 10 × 12 picture and
    // stored turned, and one whose rectangle cannot be parsed.
    const std::string plist = writeText("atlas.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>plain.png</key><dict>
      <key>frame</key><string>{{2,4},{10,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{10,8}}</string>
      <key>sourceSize</key><string>{10,8}</string>
    </dict>
    <key>trimmed.png</key><dict>
      <key>frame</key><string>{{20,0},{6,4}}</string>
      <key>offset</key><string>{1,-2}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{3,4},{6,4}}</string>
      <key>sourceSize</key><string>{10,12}</string>
    </dict>
    <key>broken.png</key><dict>
      <key>frame</key><string>{{1,1},{oops}}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>widget-atlas.png</string>
  </dict>
</dict></plist>)");
    // The cache is one shared instance, so the frames added here would be visible to later tests;
    // they are removed again at the end.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    // A bad entry costs that entry alone: the load as a whole still succeeds with the other two.
    EXPECT_EQ(cache->getSpriteFrameCount(), 2u) << "the malformed frame is skipped";
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));

    SpriteFrame* plain = cache->getSpriteFrameByName("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getRect(), Rect(2, 4, 10, 8));
    EXPECT_EQ(plain->getTexture()->getPixelsWide(), 64);

    SpriteFrame* trimmed = cache->getSpriteFrameByName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_TRUE(trimmed->isRotated());
    EXPECT_EQ(trimmed->getOffset(), Vec2(1, -2));
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 12)) << "the untrimmed size";
    const V2F_C4B_T2F_Quad& q = sprite->getQuad();
    // Centred, the 6 × 4 part would start at ((10 - 6) / 2, (12 - 4) / 2) = (2, 4). The offset (1,
    // -2) moves it to (3, 2), and adding its size puts the top-right corner at (9, 6).
    EXPECT_EQ(q.bl.vertex, Vec2(3, 2)) << "the trimmed part sits at its offset from the centre";
    EXPECT_EQ(q.tr.vertex, Vec2(9, 6));
    // Rotated: the bottom-left corner samples the texture's top-left of the rectangle.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 20.f / 64);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.f);
    // Stored turned, the part covers 4 texels across and 6 down from x = 20. The sprite's left
    // edge, 4 units high, therefore runs along u from 20/64 to 24/64.
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 24.f / 64) << "the rectangle's height runs along u";

    // Frame swap keeps the sprite a sprite of the atlas.
    sprite->setSpriteFrame("plain.png");
    // The box follows the new frame, from the untrimmed 10 × 12 to 10 × 8.
    EXPECT_EQ(sprite->getContentSize(), Size(10, 8));
    EXPECT_TRUE(sprite->isFrameDisplayed(plain));

    cache->removeSpriteFrameByName("plain.png");
    // Removal takes the name out of the cache; the frame object itself lives on while the sprite
    // shows it.
    EXPECT_EQ(cache->getSpriteFrameByName("plain.png"), nullptr);
    EXPECT_EQ(sprite->getSpriteFrame(), plain) << "the sprite keeps the frame it shows";
    // One of the file's two frames is already gone at this point, so removing by file has to cope
    // with that and still leave the cache empty.
    cache->removeSpriteFramesFromFile(plist);
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

TEST_F(SpriteTest, MalformedAtlasesFailCleanly) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // A picture matching the list's name is written first, so that the lists without metadata fail
    // for their contents and not for want of a picture.
    writeOpaquePicture("bad.png", 8, 8);
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"not xml", "this is not a property list"},
        {"root is an array", "<plist><array><string>x</string></array></plist>"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames not a dict", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
        {"unknown format",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>9</integer>"
         "</dict></dict></plist>"},
    };
    for (const Case& c : cases) {
        // The same bad.plist is rewritten for each case, so the case name in the message is what
        // tells the failures apart.
        EXPECT_FALSE(cache->addSpriteFramesWithFile(writeText("bad.plist", c.text))) << c.name;
    }
    EXPECT_FALSE(cache->addSpriteFramesWithFile(fixtureDir + "nowhere.plist"));
    // Without metadata the picture is the list's name with ".png"; there is none for this one.
    EXPECT_FALSE(cache->addSpriteFramesWithFile(
        writeText("lonely.plist", "<plist><dict><key>frames</key><dict/></dict></plist>")));
    // A refused list must leave no frames behind. The check also relies on earlier tests having
    // emptied the shared cache.
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

TEST_F(SpriteTest, RecordAnimationAtlasHasItsThirteenFrames) {
    // Reads a real asset. Without the environment variable the path is relative, so the test has
    // to run from the directory that contains "assets".
    const char* assets = std::getenv("VIDUV_ASSETS");
    const std::string dir = std::string(assets ? assets : "assets") + "/res/GameScene/result/";
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The picture is passed explicitly here, whereas the tests above leave the cache to find it
    // from the list.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + "highscore.plist", dir + "highscore.png"));
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        // Zero-padded to three digits: 1 gives "001.png" and 13 gives "013.png", seven characters
        // plus the terminator in a buffer of 16.
        std::snprintf(name, sizeof name, "%03d.png", i);
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        // An assertion and not an expectation, because the next line dereferences the frame.
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_GT(frame->getRect().size.width, 0.f);
    }
}

}  // namespace
