/*
 * Checks how text is split into lines, measured, placed in a box and drawn as pixels. Expected
 * text widths come from measuring sample strings through the same layout code, and most wrapping
 * boxes are sized from those measurements, so the tests compare relations between widths instead
 * of fixed font numbers. A style goes into TextLayout::create, the resulting lines, glyphs and
 * content size are read back, and the renderer tests pass a finished layout on to
 * TextRenderer::render. There the drawn pixels are held against the positions the layout reported.
 */
#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/text/TextRenderer.h"
#include "engine/text/Utf8.h"

using engine::Size;
using engine::TextHAlignment;
using engine::TextLayout;
using engine::TextStyle;
using engine::TextVAlignment;

namespace {

// A dimension of 0 leaves that axis free: with width 0 the line is as long as its text, and with
// height 0 the height follows the number of lines.
TextStyle arial(float size, Size dimensions = Size::ZERO, TextHAlignment h = TextHAlignment::LEFT,
                TextVAlignment v = TextVAlignment::TOP) {
    TextStyle style;
    style.fontName = "Arial";
    style.fontSize = size;
    style.dimensions = dimensions;
    style.hAlignment = h;
    style.vAlignment = v;
    return style;
}

// Measures without a box, so no wrapping takes place. The default of 28 has to match the size of
// the layout it is compared with, which is why the tests working at 21 pass their size explicitly.
float widthOf(const std::string& text, float size = 28) {
    return TextLayout::create(text, arial(size)).getContentSize().width;
}

// Gives the text line by line, without the newline or the spaces dropped at a break. A layout with
// no lines gives an empty vector.
std::vector<std::string> linesOf(const TextLayout& layout) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < layout.getLines().size(); ++i) lines.push_back(layout.getLineText(i));
    return lines;
}

TEST(TextLayoutTest, SingleLineMetricsComeFromTheFont) {
    const TextLayout title = TextLayout::create("经典模式", arial(40));
    ASSERT_TRUE(title.hasFont());
    EXPECT_GT(title.getLineHeight(), 0.f);
    EXPECT_GT(title.getAscender(), 0.f);
    // Not an equality: a font may ask for extra space between lines on top of its ascent and
    // descent.
    EXPECT_GE(title.getLineHeight(), title.getAscender() + title.getDescender());
    EXPECT_EQ(title.getLines().size(), 1u);
    EXPECT_EQ(title.getContentSize().height, title.getLineHeight());
    EXPECT_GT(title.getContentSize().width, 0.f);

    EXPECT_GT(widthOf("最佳: 1:15 and more"), widthOf("最佳: 1:15"));
    EXPECT_GT(widthOf("Hello world"), widthOf("Hello"));
    EXPECT_EQ(TextLayout::create("最佳: 1,234,567", arial(28)).getContentSize(),
              TextLayout::create("最佳: 1,234,567", arial(28)).getContentSize());
    // Twice the size is about twice as wide (hinting rounds each advance).
    const float small = widthOf("经典模式", 20);
    const float large = widthOf("经典模式", 40);
    // Four glyphs and a tolerance of 4 leave one pixel of rounding per glyph.
    EXPECT_NEAR(large, 2 * small, 4.f);
    EXPECT_EQ(std::fmod(title.getContentSize().width, 1.f), 0.f) << "whole pixels";
}

TEST(TextLayoutTest, NewlinesBreakLinesAndTheLongestLineSetsTheWidth) {
    const TextLayout two = TextLayout::create("ab\ncdefgh", arial(28));
    ASSERT_EQ(two.getLines().size(), 2u);
    EXPECT_EQ(linesOf(two), (std::vector<std::string>{"ab", "cdefgh"}));
    EXPECT_EQ(two.getContentSize().width, widthOf("cdefgh"));
    EXPECT_EQ(two.getContentSize().height, 2 * two.getLineHeight());
    // Tops count downwards from the upper edge of the box, so the second line starts exactly one
    // line height down.
    EXPECT_EQ(two.getLines()[1].top, two.getLineHeight());

    // A carriage return before the newline belongs to the break: it adds no line and no width.
    EXPECT_EQ(TextLayout::create("ab\r\ncdefgh", arial(28)).getContentSize(), two.getContentSize());
    // A trailing newline opens an empty last line, and two in a row leave an empty line in the
    // middle. The empty string differs: it has no line at all, and its size is zero unless the
    // style gives dimensions.
    EXPECT_EQ(TextLayout::create("ab\n", arial(28)).getLines().size(), 2u);
    EXPECT_EQ(TextLayout::create("a\n\nb", arial(28)).getLines().size(), 3u);

    const TextLayout empty = TextLayout::create("", arial(28));
    EXPECT_TRUE(empty.getLines().empty());
    EXPECT_EQ(empty.getContentSize(), Size::ZERO);
    EXPECT_EQ(TextLayout::create("", arial(28, Size(100, 40))).getContentSize(), Size(100, 40));

    // Broken UTF-8 lays out as replacement characters, never past the end.
    const TextLayout broken = TextLayout::create("a\xE7\xBB", arial(28));
    // E7 announces a three-byte sequence and BB is its second byte, but the third is absent. The
    // two stray bytes together become one replacement glyph, which with the "a" makes two.
    ASSERT_EQ(broken.getGlyphs().size(), 2u);
    EXPECT_EQ(broken.getGlyphs()[1].codePoint, engine::kReplacementCharacter);
}

TEST(TextLayoutTest, ChineseTextWrapsBetweenAnyTwoCharacters) {
    const float ideograph = widthOf("经", 21);
    ASSERT_GT(ideograph, 0.f);
    // Three and a half ideographs of width hold three whole characters, so eight characters split
    // 3, 3 and 2. The content size keeps the full box width although no line fills it.
    const TextLayout wrapped = TextLayout::create("经典模式极速模式", arial(21, Size(ideograph * 3.5f, 0)));
    EXPECT_EQ(linesOf(wrapped), (std::vector<std::string>{"经典模", "式极速", "模式"}));
    EXPECT_EQ(wrapped.getContentSize(), Size(ideograph * 3.5f, 3 * wrapped.getLineHeight()));

    // Closing punctuation does not start a line: the character before it moves down too.
    const TextLayout comma = TextLayout::create("经典模式，极速", arial(21, Size(ideograph * 4 + 1, 0)));
    // Four characters fit, so a plain split would put the comma at the start of line two. Moving 式
    // down with it leaves three characters above and exactly four below.
    EXPECT_EQ(linesOf(comma), (std::vector<std::string>{"经典模", "式，极速"}));
    // Opening punctuation does not end one.
    const TextLayout quote = TextLayout::create("经典模“极速”", arial(21, Size(ideograph * 4 + 1, 0)));
    EXPECT_EQ(linesOf(quote), (std::vector<std::string>{"经典模", "“极速”"}));
}

TEST(TextLayoutTest, ChineseLineBreakingFollowsTheUsualRules) {
    const float ideograph = widthOf("经", 21);
    ASSERT_GT(ideograph, 0.f);
    // The cases below count characters per line, which only works if a punctuation mark takes the
    // same width as an ideograph.
    ASSERT_FLOAT_EQ(widthOf("。", 21), ideograph) << "full-width punctuation is one ideograph wide";
    // One row of the rule table. The rule text is used as the failure message, and the width
    // becomes pixels once the ideograph has been measured.
    struct Case {
        const char* rule;
        const char* text;
        int width;  // ideographs per line
        std::vector<std::string> lines;
    };
    // The rows on short endings undo a greedy split. 经典模式极速模式好 would fall into 4, 4 and 1
    // characters, so 式 moves down and gives 4, 3 and 2. In 经典模式极速模。好 moving the full stop alone
    // would put it at a line start, so 模 goes along and the result is 4, 2 and 3.
    const Case cases[] = {
        {"no line starts with a full stop", "经典模式。极速", 4, {"经典模", "式。极速"}},
        {"nor with a comma, an enumeration comma or a colon", "经典模式，极速模式、好：", 4,
         {"经典模", "式，极速", "模式、", "好："}},
        {"nor with ！ or ？", "经典模式！极速？", 4, {"经典模", "式！极", "速？"}},
        {"nor with a closing bracket or quote", "经典极（速）「模」《式》", 4, {"经典极", "（速）", "「模」", "《式》"}},
        {"no line ends with an opening bracket", "经典模「极速」", 4, {"经典模", "「极速」"}},
        {"nor with 《 or （", "经典模《极速》", 4, {"经典模", "《极速》"}},
        {"a closing mark after a closing mark stays too", "经典模式」。极", 4, {"经典模", "式」。极"}},
        {"a last line of one character takes one from above", "经典模式极速模式好", 4,
         {"经典模式", "极速模", "式好"}},
        {"or a few, where one would break a rule", "经典模式极速模。好", 4, {"经典模式", "极速", "模。好"}},
        {"a last line of two characters is left as it is", "经典模式极速模式好吗", 4,
         {"经典模式", "极速模式", "好吗"}},
        {"a single character alone is no widow", "好", 4, {"好"}},
    };
    for (const Case& c : cases) {
        // The extra pixel keeps a line of exactly the allowed characters from wrapping through
        // rounding, and is far too little for one more.
        const TextLayout layout =
            TextLayout::create(c.text, arial(21, Size(ideograph * static_cast<float>(c.width) + 1, 0)));
        EXPECT_EQ(linesOf(layout), c.lines) << c.rule;
    }
}

TEST(TextLayoutTest, LatinTextWrapsAtSpacesAndLongWordsByCharacter) {
    // Wide enough for either expected line. The assertion after it makes sure a third word does
    // not fit, since otherwise no wrap would be tested.
    const float width = std::max(widthOf("the quick"), widthOf("brown fox")) + 1;
    ASSERT_GT(widthOf("the quick brown"), width);
    const TextLayout wrapped = TextLayout::create("the quick brown fox", arial(28, Size(width, 0)));
    EXPECT_EQ(linesOf(wrapped), (std::vector<std::string>{"the quick", "brown fox"}));

    // Spaces at a break are dropped and never push a line over.
    const TextLayout spaced = TextLayout::create("the quick      brown fox", arial(28, Size(width, 0)));
    EXPECT_EQ(linesOf(spaced), (std::vector<std::string>{"the quick", "brown fox"}));
    // The run of spaces before the break counts neither in the line's text nor in its width.
    EXPECT_EQ(spaced.getLines()[0].width, widthOf("the quick"));

    const float narrow = widthOf("abcde") + 1;
    const TextLayout word = TextLayout::create("abcdefghijklmnop qr", arial(28, Size(narrow, 0)));
    std::string joined;
    for (size_t i = 0; i < word.getLines().size(); ++i) {
        EXPECT_LE(word.getLines()[i].width, narrow) << word.getLineText(i);
        // Joins the lines except the last, which holds "qr". The result must equal the long word,
        // so a character lost or doubled at a split would show.
        if (i + 1 < word.getLines().size()) joined += word.getLineText(i);
    }
    EXPECT_EQ(word.getLineText(0), "abcde");
    EXPECT_EQ(joined, "abcdefghijklmnop");  // the word is split by character, "qr" goes on its own line
    EXPECT_EQ(word.getLineText(word.getLines().size() - 1), "qr");

    // Mixed text: Latin words stay whole next to Chinese.
    const TextLayout mixed = TextLayout::create("连接 piano 经典", arial(28, Size(widthOf("连接 pia"), 0)));
    // The box ends inside "piano", so the whole word moves down and the first line also loses its
    // trailing space.
    EXPECT_EQ(linesOf(mixed).front(), "连接");
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    const float w = widthOf("ab");
    const Size box(300, 200);
    // The last value is the expected top. The line height is not known until the text is laid out,
    // so -1 stands for centred and -2 for bottom, and both are resolved in the loop.
    const std::tuple<TextHAlignment, TextVAlignment, float, float> cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0.f, 0.f},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, std::round((300 - w) / 2), -1.f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 300 - w, -2.f},
    };
    for (const auto& [h, v, x, top] : cases) {
        const TextLayout layout = TextLayout::create("ab", arial(28, box, h, v));
        ASSERT_EQ(layout.getLines().size(), 1u);
        const float lineHeight = layout.getLineHeight();
        const float expectedTop = top == -1.f ? std::round((200 - lineHeight) / 2) : top == -2.f ? 200 - lineHeight : 0;
        EXPECT_EQ(layout.getContentSize(), box);
        // Compared exactly, because centring rounds to a whole pixel: a text 31 wide in the 300
        // box would start at 134.5, rounded to 135.
        EXPECT_EQ(layout.getLines()[0].x, x);
        EXPECT_EQ(layout.getLines()[0].top, expectedTop);
        EXPECT_EQ(layout.getGlyphs()[0].x, x);
        // Glyphs are placed by their baseline, which lies one ascender below the top of the line.
        EXPECT_EQ(layout.getGlyphs()[0].baseline, expectedTop + layout.getAscender());
    }
    // A width alone: the height follows the lines; each line is centred on its own.
    const TextLayout centred = TextLayout::create("a\nabcdef", arial(28, Size(300, 0), TextHAlignment::CENTER));
    EXPECT_EQ(centred.getContentSize().height, 2 * centred.getLineHeight());
    EXPECT_GT(centred.getLines()[0].x, centred.getLines()[1].x);
}

// Inclusive pixel bounds. They start inside out so that the first inked pixel sets all four sides,
// and right stays -1 when nothing is drawn.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Reads one byte per pixel, row by row from the top, so it suits the A8 format and not RGBA. Even
// the faintest coverage counts as ink.
InkBox inkOf(const engine::TextBitmap& bitmap) {
    InkBox box;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.pixels[size_t(y) * size_t(bitmap.width) + size_t(x)] == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// The raster is drawn where the layout measured: the ink lies inside the
// measured line, so a label's picture matches its headless size.
TEST(TextRendererTest, InkFallsWhereTheLayoutMeasured) {
    const TextLayout layout = TextLayout::create(
        "Hi 经典", arial(32, Size(240, 90), TextHAlignment::RIGHT, TextVAlignment::BOTTOM));
    const engine::TextBitmap alpha = engine::TextRenderer::render(layout, engine::TextPixelFormat::A8);
    ASSERT_EQ(alpha.width, 240);
    ASSERT_EQ(alpha.height, 90);
    ASSERT_EQ(alpha.pixels.size(), 240u * 90u);
    const InkBox ink = inkOf(alpha);
    ASSERT_GE(ink.right, 0) << "something is drawn";
    const auto& line = layout.getLines()[0];
    // Two pixels of slack sideways allow for glyph edges that overhang their advance and for the
    // cut to int. Vertically the ink has to stay within the line.
    EXPECT_GE(ink.left, int(line.x) - 2);
    EXPECT_LE(ink.right, int(line.x + line.width) + 2);
    EXPECT_GE(ink.top, int(line.top));
    EXPECT_LE(ink.bottom, int(line.top + layout.getLineHeight()));
    EXPECT_GT(ink.right, 240 - 10) << "right aligned";

    // RGBA: white everywhere, the coverage as alpha.
    const engine::TextBitmap rgba = engine::TextRenderer::render(layout, engine::TextPixelFormat::RGBA8888);
    ASSERT_EQ(rgba.pixels.size(), alpha.pixels.size() * 4);
    for (size_t i = 0; i < alpha.pixels.size(); ++i) {
        // Colour stays 255 even where coverage is zero, so the shape lives in the alpha byte
        // alone.
        ASSERT_EQ(rgba.pixels[i * 4], 255);
        ASSERT_EQ(rgba.pixels[i * 4 + 3], alpha.pixels[i]);
    }

    // Without dimensions the bitmap is the measured content size.
    const TextLayout free = TextLayout::create("最佳: 1:15", arial(28));
    const engine::TextBitmap label = engine::TextRenderer::render(free, engine::TextPixelFormat::A8);
    EXPECT_EQ(Size(float(label.width), float(label.height)), free.getContentSize());
    const InkBox labelInk = inkOf(label);
    // Ink close to both sides shows that the measured width carries no wide empty margin.
    EXPECT_LE(labelInk.left, 3);
    EXPECT_GE(labelInk.right, label.width - 4);

    EXPECT_TRUE(engine::TextRenderer::render(TextLayout::create("", arial(28)), engine::TextPixelFormat::A8).isEmpty());
}

}  // namespace
