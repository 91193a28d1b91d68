// Nine-slice sprites: corners keep their size at any preferred size, edges
// and centre stretch; the call shapes of the home list cells, the tips
// dialog panel and the pop layer board.
#include "engine/scene/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <array>

#include "WidgetFixture.h"
#include "engine/platform/Texture2D.h"
#include "engine/scene/SpriteFrame.h"

namespace {

using namespace engine;
using enginetest::RecordingRenderer;
using enginetest::WidgetFixture;

class Scale9SpriteTest : public WidgetFixture {};

// Grid lines of the drawn vertices: x of the bottom row, y of the left column.
std::array<float, 4> columnsOf(const V2F_C4B_T2F* v) { return {v[0].vertex.x, v[1].vertex.x, v[2].vertex.x, v[3].vertex.x}; }
std::array<float, 4> rowsOf(const V2F_C4B_T2F* v) { return {v[0].vertex.y, v[4].vertex.y, v[8].vertex.y, v[12].vertex.y}; }

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeAtThePreferredSize) {
    struct Case {
        const char* what;
        Size picture;
        Rect rect;
        Rect insets;
        Size preferred;
        std::array<float, 4> xs, ys;
    };
    const Case cases[] = {
        // Home list cell: left cap 149, right 146, top 72, bottom 73.
        {"song cell", {298, 149}, {0, 0, 298, 149}, {149, 72, 3, 4}, {746, 149},
         {0, 149, 600, 746}, {0, 73, 77, 149}},
        // Pop layer board: the centre is one pixel at (259, 556); only the lower edge stretches much.
        {"pop board", {519, 636}, {0, 0, 519, 636}, {259, 556, 1, 1}, {519, 716},
         {0, 259, 260, 519}, {0, 79, 160, 716}},
        // Tips panel from a rectangle of a larger picture.
        {"tips panel", {64, 64}, {0, 0, 46, 62}, {20, 20, 6, 6}, {313, 210},
         {0, 20, 293, 313}, {0, 36, 190, 210}},
        // Default insets: the middle third.
        {"default insets", {30, 30}, {0, 0, 30, 30}, Rect::ZERO, {90, 60}, {0, 10, 80, 90}, {0, 10, 50, 60}},
        // Smaller than two corners: they shrink in proportion.
        {"too small", {30, 30}, {0, 0, 30, 30}, {10, 10, 10, 10}, {10, 40}, {0, 5, 5, 10}, {0, 10, 30, 40}},
    };
    for (const Case& c : cases) {
        const std::string file = writeOpaquePicture("nine.png", static_cast<int>(c.picture.width),
                                                    static_cast<int>(c.picture.height));
        TextureCache::getInstance()->removeAllTextures();  // the same name holds a new picture each time
        Scale9Sprite* s = Scale9Sprite::create(file, c.rect, c.insets);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->getContentSize(), c.rect.size) << c.what << ": the source's size until a size is given";
        s->setPreferredSize(c.preferred);
        EXPECT_EQ(s->getContentSize(), c.preferred) << c.what;
        EXPECT_EQ(columnsOf(s->getVertices()), c.xs) << c.what;
        EXPECT_EQ(rowsOf(s->getVertices()), c.ys) << c.what;
    }
}

TEST_F(Scale9SpriteTest, SlicesSampleTheSourceAtTheInsets) {
    const std::string file = writeOpaquePicture("atlas.png", 100, 50);
    Scale9Sprite* s = Scale9Sprite::create(file, Rect(10, 5, 40, 20), Rect(8, 4, 20, 10));
    ASSERT_NE(s, nullptr);
    s->setContentSize(Size(200, 100));
    const V2F_C4B_T2F* v = s->getVertices();
    // u: the source's left edge, the left cap, the right cap, the right edge.
    EXPECT_FLOAT_EQ(v[0].texCoords.u, 10.f / 100);
    EXPECT_FLOAT_EQ(v[1].texCoords.u, 18.f / 100);
    EXPECT_FLOAT_EQ(v[2].texCoords.u, 38.f / 100);
    EXPECT_FLOAT_EQ(v[3].texCoords.u, 50.f / 100);
    // v (rows from the top): the bottom grid row samples the source's last row.
    EXPECT_FLOAT_EQ(v[0].texCoords.v, 25.f / 50);
    EXPECT_FLOAT_EQ(v[4].texCoords.v, 19.f / 50);
    EXPECT_FLOAT_EQ(v[8].texCoords.v, 9.f / 50);
    EXPECT_FLOAT_EQ(v[12].texCoords.v, 5.f / 50);
}

TEST_F(Scale9SpriteTest, NewFrameKeepsTheGivenSizeAsTheHighlightedCellDoes) {
    Scene* scene = runScene();
    const std::string normal = writeOpaquePicture("cell-normal.png", 298, 149);
    const std::string pressed = writeOpaquePicture("cell-pressed.png", 298, 149);
    Scale9Sprite* s = Scale9Sprite::create(normal, Rect(0, 0, 298, 149), Rect(149, 72, 3, 4));
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(746, 149));
    s->setContentSize(Size(746, 149));

    SpriteFrame* frame = SpriteFrame::create(pressed, Rect(0, 0, 298, 149));
    ASSERT_TRUE(s->setSpriteFrame(frame));
    s->setCapInsets(Rect(149, 72, 3, 4));
    s->setContentSize(Size(746, 149));
    EXPECT_EQ(s->getSpriteFrame(), frame);
    EXPECT_EQ(s->getContentSize(), Size(746, 149));
    EXPECT_EQ(columnsOf(s->getVertices())[2], 600.f);

    scene->addChild(s);
    RecordingRenderer recorder;
    drawFrame(recorder);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, RecordingRenderer::Kind::TRIANGLES);
    EXPECT_EQ(recorder.calls[0].texture, frame->getTexture());
    EXPECT_EQ(recorder.calls[0].vertices.size(), Scale9Sprite::kVertexCount);
    EXPECT_EQ(recorder.calls[0].indices.size(), Scale9Sprite::kIndexCount);
}

TEST_F(Scale9SpriteTest, MissingPictureGivesNull) {
    EXPECT_EQ(Scale9Sprite::create(fixtureDir + "missing.png", Rect(0, 0, 10, 10), Rect(1, 1, 1, 1)), nullptr);
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->setSpriteFrame(nullptr));
}

}  // namespace
