// System-font labels: measured content size with and without dimensions,
// Chinese text wrapping by character, lazy rasterising, colours.
#include "engine/scene/Label.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "engine/platform/Texture2D.h"

namespace {

using namespace engine;
using enginetest::RecordingRenderer;
using enginetest::WidgetFixture;

class LabelTest : public WidgetFixture {};

TEST_F(LabelTest, ContentSizeIsTheMeasuredTextOrTheDimensions) {
    Label* title = Label::createWithSystemFont("经典模式", "Arial", 40);
    ASSERT_NE(title, nullptr);
    // The test stops here without a usable font, because the measurements below would mean
    // nothing.
    ASSERT_TRUE(title->getLayout().hasFont()) << "a font with Chinese glyphs must be installed";
    const float lineHeight = title->getLayout().getLineHeight();
    EXPECT_EQ(title->getContentSize().height, lineHeight);
    EXPECT_GT(title->getContentSize().width, 4 * 30.f) << "four wide glyphs at 40 points";
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The content size follows every change of text and style.
    const Size one = title->getContentSize();
    title->setString("经典模式\n极速模式");
    // Both lines hold four full-width glyphs, so the second line doubles the height and leaves the
    // width as it was.
    EXPECT_EQ(title->getContentSize(), Size(one.width, 2 * lineHeight));
    title->setSystemFontSize(20);
    EXPECT_LT(title->getContentSize().width, one.width);

    // Dimensions fix the box; a width alone fixes the width and wraps.
    Label* boxed = Label::createWithSystemFont("确定", "Arial", 21, Size(301, 44), TextHAlignment::CENTER,
                                               TextVAlignment::CENTER);
    EXPECT_EQ(boxed->getContentSize(), Size(301, 44));
    // Zero in both directions gives up the fixed box, and the size is measured from the text
    // again.
    boxed->setDimensions(0, 0);
    EXPECT_LT(boxed->getContentSize().width, 301.f);

    Label* empty = Label::create();
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_EQ(empty->getSystemFontName(), "Arial");
}

TEST_F(LabelTest, ChineseTextWrapsByCharacterInsideTheWidth) {
    const std::string text = "设备不支持蓝牙四点零请更换手机后再试一次";
    Label* one = Label::createWithSystemFont(text, "Arial", 21);
    // The text has 20 characters of equal width, so a twentieth of the unwrapped line is one
    // glyph.
    const float glyph = one->getContentSize().width / 20.f;
    // Room for about seven glyphs per line.
    const float width = glyph * 7.5f;
    Label* label = Label::createWithSystemFont(text, "Arial", 21, Size(width, 0), TextHAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    const TextLayout& layout = label->getLayout();
    ASSERT_EQ(label->getStringNumLines(), 3u);
    std::string joined;
    for (size_t i = 0; i < layout.getLines().size(); ++i) {
        EXPECT_LE(layout.getLines()[i].width, width) << "line " << i;
        joined += layout.getLineText(i);
    }
    EXPECT_EQ(joined, text) << "wrapping between characters loses none";
    // The width is the one asked for, not that of the widest line, while the height follows the
    // number of lines.
    EXPECT_EQ(label->getContentSize(), Size(width, 3 * layout.getLineHeight()));
}

TEST_F(LabelTest, PictureIsRasterisedOnlyWhenDrawnAndKeptWhileTheTextStays) {
    Scene* scene = runScene();
    // The count is taken before the label exists, so the differences below show the textures made
    // for this label.
    const long texturesBefore = Texture2D::liveCount();
    Label* label = Label::createWithSystemFont("最佳: 1:15", "Arial", 28);
    scene->addChild(label);
    label->setString("最佳: 2:30");
    frames(3);  // no renderer: measuring only
    EXPECT_EQ(Texture2D::liveCount(), texturesBefore);

    RecordingRenderer recorder;
    drawFrame(recorder);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const Texture2D* texture = recorder.calls[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Texture2D::liveCount(), texturesBefore + 1);
    // A texture has whole pixels, so a fractional text width is rounded up rather than cutting off
    // the last column.
    EXPECT_EQ(texture->getPixelsWide(), static_cast<int>(std::ceil(label->getContentSize().width)));
    // The version tells new pixels from kept ones even when the texture object stays the same,
    // which comparing pointers could not do.
    const std::uint64_t version = texture->getPixelsVersion();

    label->setString("最佳: 2:30");  // the same text
    drawFrame(recorder);
    EXPECT_EQ(recorder.calls[0].texture, texture);
    EXPECT_EQ(texture->getPixelsVersion(), version) << "not rasterised again";

    label->setString("最佳: 9:59");
    drawFrame(recorder);
    EXPECT_NE(texture->getPixelsVersion(), version);
    EXPECT_EQ(Texture2D::liveCount(), texturesBefore + 1) << "one texture per label";

    label->setString("");
    drawFrame(recorder);
    // Empty text produces no draw call. The recorder holds the calls of the latest frame, so the
    // earlier ones don't show up here.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(LabelTest, TextColourAndNodeColourMultiply) {
    Scene* scene = runScene();
    Label* label = Label::createWithSystemFont("经典模式", "Arial", 40);
    label->setTextColor(Color4B(208, 84, 55, 255));
    scene->addChild(label);
    RecordingRenderer recorder;
    drawFrame(recorder);
    ASSERT_EQ(recorder.calls.size(), 1u);
    // The node colour is still white here, so the text colour reaches the vertices unchanged.
    EXPECT_EQ(recorder.calls[0].vertices[0].color, Color4B(208, 84, 55, 255));
    // The quad covers the content box from its top edge.
    EXPECT_EQ(recorder.calls[0].vertices[2].vertex.y, label->getContentSize().height);

    label->setColor(Color3B(128, 128, 128));
    label->setOpacity(51);
    drawFrame(recorder);
    // Each channel is text × node / 255, rounded to nearest: 208 × 128 / 255 = 104.4 gives 104, 84
    // gives 42.2 and so 42, 55 gives 27.6 and so 28. Alpha is 255 × 51 / 255 = 51.
    EXPECT_EQ(recorder.calls[0].vertices[0].color, Color4B(104, 42, 28, 51));
}

}  // namespace
