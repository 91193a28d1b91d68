// Character-atlas labels: content size, the cell each character shows, and
// characters without a cell.
#include "engine/scene/LabelAtlas.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "WidgetFixture.h"
#include "engine/platform/Texture2D.h"

namespace {

using namespace engine;
using enginetest::RecordingRenderer;
using enginetest::WidgetFixture;

class LabelAtlasTest : public WidgetFixture {
protected:
    // The digit strip: ".", "/", "0" to "9" in cells of 42 × 58, in one row.
    std::string digits() { return writeOpaquePicture("digits.png", 12 * 42, 58); }
};

TEST_F(LabelAtlasTest, ContentSizeIsCharactersTimesTheCell) {
    // The last argument names the character of cell 0, so with '.' (code 46) '/' falls in cell 1
    // and '0' in cell 2.
    LabelAtlas* label = LabelAtlas::create("0/00", digits(), 42, 58, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(4 * 42, 58));
    label->setString("10/00");
    EXPECT_EQ(label->getContentSize(), Size(5 * 42, 58));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 58));
    label->setString("1.234.567");
    EXPECT_EQ(label->getContentSize(), Size(9 * 42, 58));
}

TEST_F(LabelAtlasTest, EachCharacterShowsItsCell) {
    LabelAtlas* label = LabelAtlas::create("1/5", digits(), 42, 58, '.');
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getQuadCount(), 3u);
    const auto& v = label->getVertices();
    // The strip is 12 × 42 = 504 wide, so one cell spans 42 / 504 = 1/12 of the texture.
    const float cellU = 42.f / (12 * 42);
    const struct {
        std::size_t position;
        int cell;
    } expected[] = {{0, 3}, {1, 1}, {2, 7}};  // '1' is the fourth cell, '/' the second, '5' the eighth
    for (const auto& e : expected) {
        // A quad is four consecutive vertices: 0 and 1 lie on its bottom edge, 2 and 3 on its top
        // edge, from left to right.
        const V2F_C4B_T2F* q = &v[e.position * 4];
        EXPECT_EQ(q[0].vertex, Vec2(42.f * e.position, 0)) << e.position;
        EXPECT_EQ(q[3].vertex, Vec2(42.f * (e.position + 1), 58)) << e.position;
        EXPECT_NEAR(q[0].texCoords.u, cellU * e.cell, 1e-6) << e.position;
        EXPECT_NEAR(q[1].texCoords.u, cellU * (e.cell + 1), 1e-6) << e.position;
        // Texture v runs down the picture, so the bottom edge has 1 and the top edge 0.
        EXPECT_FLOAT_EQ(q[0].texCoords.v, 1.f);
        EXPECT_FLOAT_EQ(q[2].texCoords.v, 0.f);
    }
}

TEST_F(LabelAtlasTest, CharactersOutsideTheAtlasKeepTheirPlaceAndDrawNothing) {
    // Two rows of two cells: "a" "b" / "c" "d".
    const std::string grid = writeOpaquePicture("grid.png", 20, 40);
    // '-' and '?' have codes below 'a' and so no cell, yet each still takes 10 of the width: 4 ×
    // 10 = 40.
    LabelAtlas* label = LabelAtlas::create("a-d?", grid, 10, 20, 'a');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(40, 20));
    EXPECT_EQ(label->cellIndexOf('d'), 3);
    EXPECT_EQ(label->cellIndexOf('-'), -1);
    EXPECT_EQ(label->cellIndexOf('e'), -1);
    ASSERT_EQ(label->getQuadCount(), 2u);
    const auto& v = label->getVertices();
    // v[4] opens the second quad, that of 'd' at position 2, so x is 2 × 10 = 20. Cell 3 of a
    // two-column grid is row 1, column 1, hence u = 10 / 20 and a top edge at v = 20 / 40.
    EXPECT_EQ(v[4].vertex.x, 20.f) << "'d' keeps the third place";
    EXPECT_FLOAT_EQ(v[4].texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(v[6].texCoords.v, 0.5f) << "second row";

    Scene* scene = runScene();
    LabelAtlas* drawn = LabelAtlas::create("a-d?", grid, 10, 20, 'a');
    scene->addChild(drawn);
    RecordingRenderer recorder;
    drawFrame(recorder);
    ASSERT_EQ(recorder.calls.size(), 1u);
    // Two quads of two triangles each need 2 × 6 = 12 indices.
    EXPECT_EQ(recorder.calls[0].indices.size(), 12u);

    // A cell without width and a picture that can't be loaded both make create return null.
    EXPECT_EQ(LabelAtlas::create("1", grid, 0, 20, 'a'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", fixtureDir + "missing.png", 10, 20, 'a'), nullptr);
}

TEST_F(LabelAtlasTest, GameDigitPictureHoldsTwelveCells) {
    const char* assets = std::getenv("VIDUV_ASSETS");
    const std::string file = std::string(assets ? assets : "assets") + "/res/GameScene/ui/pic_number_0.png";
    LabelAtlas* label = LabelAtlas::create("./0123456789", file, 42, 58, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getQuadCount(), 12u) << "every glyph of the status label has a cell";
    // ':' directly follows '9' in character code, so it would be cell 12, one past the last cell,
    // 11.
    EXPECT_EQ(label->cellIndexOf(':'), -1);
}

}  // namespace
