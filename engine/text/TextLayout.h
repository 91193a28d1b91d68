#pragma once
// Lays out UTF-8 text in one font and size: lines, glyph pen positions and the
// content size a label takes. Coordinates are pixels (= points) inside the
// content box, x to the right from its left edge, y DOWN from its top edge.
//
// Content size: without dimensions, the width of the longest line (rounded
// up to whole pixels) × lines × line height. A dimension > 0 fixes that side;
// with a width the text wraps: Latin text at spaces (a word longer than the
// line breaks between characters), Chinese text between any two characters
// (closing punctuation such as "，。」》" is kept off the start of a line,
// opening punctuation such as "「《（" off its end, and a last line of a
// single character takes one from the line above), and "\n" always breaks. Alignment places
// each line inside the box width and the block of lines inside the box height.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/text/FontResolver.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontName = "Arial";  // family name or font file, see FontResolver
    float fontSize = 12.f;           // points (= pixels), clamped to 1-1024
    Size dimensions;                 // 0 on a side = as large as the text needs
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
};

class TextLayout {
public:
    struct Glyph {
        char32_t codePoint = 0;
        float x = 0.f;         // pen position, pixels from the box's left edge
        float baseline = 0.f;  // pixels from the box's top edge down to the baseline
    };
    struct Line {
        float x = 0.f;         // pen start of the line after alignment
        float top = 0.f;       // top of the line, from the box's top edge
        float baseline = 0.f;  // baseline, from the box's top edge
        float width = 0.f;     // advance width (trailing spaces dropped when wrapping)
        size_t firstGlyph = 0; // range in getGlyphs()
        size_t glyphCount = 0;
    };

    // Lays out the text. Without a usable font the layout has no lines and its
    // content size is the given dimensions (0 where unconstrained).
    static TextLayout create(std::string_view utf8, const TextStyle& style);

    TextLayout() = default;

    const Size& getContentSize() const { return contentSize_; }
    const std::vector<Line>& getLines() const { return lines_; }
    const std::vector<Glyph>& getGlyphs() const { return glyphs_; }
    // The code points of line i as UTF-8 (without the break characters).
    std::string getLineText(size_t i) const;

    bool hasFont() const { return font_.isValid(); }
    const FontLocation& getFont() const { return font_; }
    float getFontSize() const { return fontSize_; }
    float getLineHeight() const { return lineHeight_; }
    float getAscender() const { return ascender_; }
    float getDescender() const { return descender_; }

private:
    Size contentSize_;
    std::vector<Line> lines_;
    std::vector<Glyph> glyphs_;
    FontLocation font_;
    float fontSize_ = 0.f;
    float lineHeight_ = 0.f;
    float ascender_ = 0.f;
    float descender_ = 0.f;
};

}  // namespace engine
