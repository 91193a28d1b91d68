#pragma once
// One face of a font file (FreeType), with metrics, advances, kerning and
// glyph coverage bitmaps at any pixel size. Sizes are in pixels (one point of
// the design space is one pixel), kept to 1/64 pixel and clamped to 1-1024.
// All horizontal values are whole pixels (hinted), so a layout measured with
// them is exactly what the rasteriser draws. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct FontMetrics {
    float ascender = 0.f;   // baseline to the top of the line, pixels
    float descender = 0.f;  // baseline to the bottom of the line, pixels (positive)
    float lineHeight = 0.f; // baseline to baseline, pixels
};

// An 8-bit coverage bitmap of one glyph (0 = empty, 255 = fully covered).
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int left = 0;  // from the pen position to the bitmap's left column, pixels
    int top = 0;   // from the baseline up to the bitmap's top row, pixels
    std::vector<unsigned char> coverage;  // rows × width, top row first
};

class FontFace {
public:
    // Null when the file cannot be opened as a font or has no such face.
    static std::unique_ptr<FontFace> open(const std::string& file, int faceIndex);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& getFile() const { return file_; }
    int getFaceIndex() const { return faceIndex_; }
    std::string getFamilyName() const;
    bool hasGlyph(char32_t codePoint) const;
    bool hasKerning() const;

    FontMetrics getMetrics(float pixelSize);
    // Horizontal advance of a code point (the font's missing-glyph box when it
    // has no glyph for it).
    float getAdvance(char32_t codePoint, float pixelSize);
    // Adjustment between two adjacent code points (usually 0 or negative).
    float getKerning(char32_t left, char32_t right, float pixelSize);
    // The glyph's coverage. The reference stays valid until the next
    // getGlyph() or clearCaches() call on this face (the cache is bounded).
    const GlyphBitmap& getGlyph(char32_t codePoint, float pixelSize);

    // Frees the cached advances and bitmaps.
    void clearCaches();

private:
    struct Impl;
    FontFace(std::string file, int faceIndex, std::unique_ptr<Impl> impl);

    std::string file_;
    int faceIndex_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
