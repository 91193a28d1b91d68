#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/FontCache.h"
#include "engine/text/Utf8.h"

namespace engine {
namespace {

constexpr size_t kNoBreak = static_cast<size_t>(-1);

bool isSpace(char32_t c) { return c == U' '; }

// Code points with no width and no glyph: controls and zero-width marks.
bool isInvisible(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF;
}

// Ideographs, kana, hangul and the CJK punctuation and full-width forms: a
// line may break on either side of each (subject to the two lists below).
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Kept off the start of a line.
bool isClosingPunctuation(char32_t c) {
    switch (c) {
        case U',': case U'.': case U';': case U':': case U'!': case U'?': case U')': case U']': case U'}':
        case U'，': case U'。': case U'、': case U'；': case U'：': case U'？': case U'！': case U'）':
        case U'》': case U'」': case U'』': case U'】': case U'〉': case U'〕': case U'］': case U'｝':
        case U'”': case U'’': case U'…': case U'〗': case U'〙': case U'〛': case U'ー': case U'．':
        case U'・': case U'〜': case U'％':
            return true;
        default:
            return false;
    }
}

// Kept off the end of a line.
bool isOpeningPunctuation(char32_t c) {
    switch (c) {
        case U'(': case U'[': case U'{': case U'（': case U'《': case U'「': case U'『': case U'【':
        case U'〈': case U'〔': case U'［': case U'｛': case U'“': case U'‘': case U'〖': case U'〘':
        case U'〚':
            return true;
        default:
            return false;
    }
}

// Whether a line may end between text[i - 1] and text[i].
bool canBreakBefore(const std::u32string& text, size_t i) {
    const char32_t prev = text[i - 1];
    const char32_t c = text[i];
    if (isSpace(c)) return false;  // spaces stay at the end of the line they follow
    if (isSpace(prev)) return true;
    if (isClosingPunctuation(c) || isOpeningPunctuation(prev)) return false;
    return isCjk(c) || isCjk(prev);
}

}  // namespace

TextLayout TextLayout::create(std::string_view utf8, const TextStyle& style) {
    TextLayout layout;
    const float fontSize =
        std::isfinite(style.fontSize) ? std::clamp(style.fontSize, 1.f, 1024.f) : 12.f;
    const float boxWidth = std::isfinite(style.dimensions.width) ? std::max(0.f, style.dimensions.width) : 0.f;
    const float boxHeight = std::isfinite(style.dimensions.height) ? std::max(0.f, style.dimensions.height) : 0.f;
    layout.fontSize_ = fontSize;
    layout.contentSize_ = Size(boxWidth, boxHeight);

    const FontLocation location = FontResolver::getInstance()->resolve(style.fontName);
    FontFace* face = FontCache::getInstance()->getFace(location);
    if (face == nullptr) return layout;
    layout.font_ = location;
    const FontMetrics metrics = face->getMetrics(fontSize);
    layout.ascender_ = metrics.ascender;
    layout.descender_ = metrics.descender;
    layout.lineHeight_ = metrics.lineHeight;

    // Paragraphs: "\n", "\r\n" and a lone "\r" each end one. Tabs count as spaces.
    std::vector<std::u32string> paragraphs;
    if (!utf8.empty()) {
        const std::u32string text = decodeUtf8(utf8);
        paragraphs.emplace_back();
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c == U'\r' || c == U'\n') {
                if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
                paragraphs.emplace_back();
            } else if (c == U'\t') {
                paragraphs.back() += U' ';
            } else if (!isInvisible(c)) {
                paragraphs.back() += c;
            }
        }
    }

    // Lines with pen positions relative to their own start; placed below.
    struct BuiltLine {
        std::vector<Glyph> glyphs;
        float width = 0.f;
    };
    std::vector<BuiltLine> built;
    std::vector<float> advances;
    auto kerning = [&](const std::u32string& text, size_t i) {
        return face->getKerning(text[i - 1], text[i], fontSize);
    };
    auto emitLine = [&](const std::u32string& text, size_t begin, size_t end) {
        BuiltLine line;
        float pen = 0.f;
        for (size_t i = begin; i < end; ++i) {
            if (i > begin) pen += kerning(text, i);
            line.glyphs.push_back(Glyph{text[i], pen, 0.f});
            pen += advances[i];
        }
        line.width = pen;
        built.push_back(std::move(line));
    };

    const bool wrap = boxWidth > 0.f;
    for (const std::u32string& paragraph : paragraphs) {
        advances.resize(paragraph.size());
        for (size_t i = 0; i < paragraph.size(); ++i) advances[i] = face->getAdvance(paragraph[i], fontSize);
        if (!wrap || paragraph.empty()) {
            emitLine(paragraph, 0, paragraph.size());
            continue;
        }
        // Greedy filling: take characters until one would cross the width,
        // then end the line at the last break opportunity, or before that
        // character when the line has none (a word longer than the line).
        // Spaces never push a line over: they end it and are dropped.
        std::vector<std::pair<size_t, size_t>> ranges;  // [begin, end) of each line, spaces included
        size_t start = 0;
        while (start < paragraph.size()) {
            float width = 0.f;
            size_t lastBreak = kNoBreak;
            size_t end = paragraph.size();
            for (size_t i = start; i < paragraph.size(); ++i) {
                if (i > start && canBreakBefore(paragraph, i)) lastBreak = i;
                const float next = width + (i > start ? kerning(paragraph, i) : 0.f) + advances[i];
                if (next > boxWidth && i > start && !isSpace(paragraph[i])) {
                    end = lastBreak != kNoBreak ? lastBreak : i;
                    break;
                }
                width = next;
            }
            ranges.emplace_back(start, end);
            start = end;
        }
        // A last line of a single character takes one (or, where the rules
        // forbid that break, a few) from the line above, when they fit.
        if (ranges.size() >= 2 && ranges.back().second - ranges.back().first == 1 &&
            !isSpace(paragraph[ranges.back().first])) {
            auto& above = ranges[ranges.size() - 2];
            for (size_t j = above.second - 1; j > above.first + 1; --j) {
                if (!canBreakBefore(paragraph, j)) continue;
                float width = 0.f;
                for (size_t k = j; k < paragraph.size(); ++k) width += (k > j ? kerning(paragraph, k) : 0.f) + advances[k];
                if (width <= boxWidth) {
                    above.second = j;
                    ranges.back().first = j;
                }
                break;
            }
        }
        for (const auto& [begin, end] : ranges) {
            size_t trimmedEnd = end;
            while (trimmedEnd > begin && isSpace(paragraph[trimmedEnd - 1])) --trimmedEnd;
            emitLine(paragraph, begin, trimmedEnd);
        }
    }

    float widest = 0.f;
    for (const BuiltLine& line : built) widest = std::max(widest, line.width);
    const float lineHeight = metrics.lineHeight;
    const float blockHeight = lineHeight * float(built.size());
    const float width = wrap ? boxWidth : std::ceil(widest);
    const float height = boxHeight > 0.f ? boxHeight : blockHeight;
    layout.contentSize_ = Size(width, height);

    float top = 0.f;
    if (style.vAlignment == TextVAlignment::CENTER) top = std::round((height - blockHeight) / 2.f);
    if (style.vAlignment == TextVAlignment::BOTTOM) top = std::round(height - blockHeight);

    for (BuiltLine& builtLine : built) {
        Line line;
        line.width = builtLine.width;
        if (style.hAlignment == TextHAlignment::CENTER) line.x = std::round((width - line.width) / 2.f);
        if (style.hAlignment == TextHAlignment::RIGHT) line.x = std::round(width - line.width);
        line.top = top;
        line.baseline = top + metrics.ascender;
        line.firstGlyph = layout.glyphs_.size();
        line.glyphCount = builtLine.glyphs.size();
        for (Glyph& glyph : builtLine.glyphs) {
            glyph.x += line.x;
            glyph.baseline = line.baseline;
            layout.glyphs_.push_back(glyph);
        }
        layout.lines_.push_back(line);
        top += lineHeight;
    }
    return layout;
}

std::string TextLayout::getLineText(size_t i) const {
    std::string out;
    if (i >= lines_.size()) return out;
    const Line& line = lines_[i];
    for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount && g < glyphs_.size(); ++g) {
        appendUtf8(glyphs_[g].codePoint, out);
    }
    return out;
}

}  // namespace engine
