/*
 * Measures and rasterises glyphs with FreeType and remembers the results. A query turns its pixel
 * size into 1/64 pixels, looks in a map and, on a miss, sets the size, loads the glyph where one
 * is needed and stores the outcome, failures included; kerning alone is asked of FreeType each
 * time. A face has one current size and one glyph slot, so useSize must come before load, and the
 * slot must be read before the next load.
 */
#include "engine/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

constexpr long kMinSize64 = 64;         // 1 pixel in 26.6
constexpr long kMaxSize64 = 1024 * 64;  // 1024 pixels
constexpr size_t kMaxCachedBitmapBytes = 32u * 1024u * 1024u;
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;

// One FreeType library for the process; faces are created and used on the
// main thread only.
FT_Library freeType() {
    // Runs once; if FreeType does not start, the null is kept and every later open returns null.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// 12.3 pixels become 787, since 787.2 is rounded. The upper limit is applied while the value is
// still a double, so a huge or infinite size does not overflow the conversion to long.
long toSize64(float pixelSize) {
    if (!(pixelSize > 0.f)) return kMinSize64;  // also NaN
    const double scaled = std::round(double(pixelSize) * 64.0);
    return std::clamp(static_cast<long>(std::min(scaled, double(kMaxSize64))), kMinSize64, kMaxSize64);
}

// The size fills the upper 32 bits and the code point the lower 32, so pairs cannot collide.
uint64_t glyphKey(long size64, char32_t cp) { return (uint64_t(size64) << 32) | uint64_t(cp); }

float roundedPixels(FT_Pos value26_6) { return float(std::lround(double(value26_6) / 64.0)); }

}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    // Zero lies below the smallest size toSize64 returns, so the first useSize always reaches
    // FreeType.
    long currentSize64 = 0;
    bool sizeOk = false;
    std::unordered_map<long, FontMetrics> metrics;
    std::unordered_map<uint64_t, float> advances;
    std::unordered_map<uint64_t, GlyphBitmap> bitmaps;
    size_t bitmapBytes = 0;

    ~Impl() {
        if (face != nullptr) FT_Done_Face(face);
    }

    // Skips FreeType when the size is unchanged, and repeats the remembered result if that size
    // failed. At 72 dpi one point is one pixel, and a width of 0 means the same as the height.
    bool useSize(long size64) {
        if (size64 == currentSize64) return sizeOk;
        currentSize64 = size64;
        sizeOk = FT_Set_Char_Size(face, 0, size64, 72, 72) == 0;
        return sizeOk;
    }

    // Loads the glyph of a code point at the current size into the slot.
    bool load(char32_t cp) {
        // Index 0 stands for a missing glyph and is still loaded, which gives the font's
        // replacement box.
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
        return FT_Load_Glyph(face, index, kLoadFlags) == 0;
    }
};

FontFace::FontFace(std::string file, int faceIndex, std::unique_ptr<Impl> impl)
    : file_(std::move(file)), faceIndex_(faceIndex), impl_(std::move(impl)) {}

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::open(const std::string& file, int faceIndex) {
    FT_Library library = freeType();
    if (library == nullptr || file.empty() || faceIndex < 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(library, file.c_str(), faceIndex, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    // Bitmap-only fonts are refused, as glyphs are loaded from outlines at any size. The face is
    // closed by the destructor of Impl.
    if (!FT_IS_SCALABLE(impl->face)) return nullptr;
    FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
    return std::unique_ptr<FontFace>(new FontFace(file, faceIndex, std::move(impl)));
}

std::string FontFace::getFamilyName() const {
    return impl_->face->family_name ? impl_->face->family_name : "";
}

bool FontFace::hasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(impl_->face, FT_ULong(codePoint)) != 0; }

bool FontFace::hasKerning() const { return FT_HAS_KERNING(impl_->face); }

FontMetrics FontFace::getMetrics(float pixelSize) {
    const long size64 = toSize64(pixelSize);
    if (auto it = impl_->metrics.find(size64); it != impl_->metrics.end()) return it->second;
    FontMetrics m;
    if (impl_->useSize(size64)) {
        const FT_Size_Metrics& sm = impl_->face->size->metrics;
        m.ascender = roundedPixels(sm.ascender);
        // FreeType's descender is normally negative, below the baseline; the sign is turned here.
        // With ascender 15, descender 4 and a declared height of 18, the line height becomes 19.
        m.descender = roundedPixels(-sm.descender);
        // Lines never overlap, whatever line gap the font declares.
        m.lineHeight = std::max(roundedPixels(sm.height), m.ascender + m.descender);
    }
    impl_->metrics.emplace(size64, m);
    return m;
}

float FontFace::getAdvance(char32_t codePoint, float pixelSize) {
    const long size64 = toSize64(pixelSize);
    const uint64_t key = glyphKey(size64, codePoint);
    if (auto it = impl_->advances.find(key); it != impl_->advances.end()) return it->second;
    float advance = 0.f;
    if (impl_->useSize(size64) && impl_->load(codePoint)) advance = roundedPixels(impl_->face->glyph->advance.x);
    impl_->advances.emplace(key, advance);
    return advance;
}

float FontFace::getKerning(char32_t left, char32_t right, float pixelSize) {
    if (!hasKerning()) return 0.f;
    if (!impl_->useSize(toSize64(pixelSize))) return 0.f;
    const FT_UInt a = FT_Get_Char_Index(impl_->face, FT_ULong(left));
    const FT_UInt b = FT_Get_Char_Index(impl_->face, FT_ULong(right));
    // A pair with a missing glyph gets no adjustment, as index 0 would kern the replacement box.
    if (a == 0 || b == 0) return 0.f;
    FT_Vector delta{};
    if (FT_Get_Kerning(impl_->face, a, b, FT_KERNING_DEFAULT, &delta) != 0) return 0.f;
    return roundedPixels(delta.x);
}

// A glyph that fails to load or has no pixels, such as a space, is stored with empty coverage and
// not rendered again.
const GlyphBitmap& FontFace::getGlyph(char32_t codePoint, float pixelSize) {
    const long size64 = toSize64(pixelSize);
    const uint64_t key = glyphKey(size64, codePoint);
    if (auto it = impl_->bitmaps.find(key); it != impl_->bitmaps.end()) return it->second;

    GlyphBitmap glyph;
    if (impl_->useSize(size64) && impl_->load(codePoint) &&
        FT_Render_Glyph(impl_->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = impl_->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        if ((bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO) &&
            bitmap.width > 0 && bitmap.rows > 0 && bitmap.buffer != nullptr) {
            glyph.width = int(bitmap.width);
            glyph.rows = int(bitmap.rows);
            // Rows are packed without the padding that FreeType's pitch may include.
            glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
            const int pitch = std::abs(bitmap.pitch);
            for (int y = 0; y < glyph.rows; ++y) {
                // A negative pitch means the buffer holds the rows bottom-up.
                const int sourceRow = bitmap.pitch >= 0 ? y : glyph.rows - 1 - y;
                const unsigned char* row = bitmap.buffer + size_t(sourceRow) * size_t(pitch);
                unsigned char* dest = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
                for (int x = 0; x < glyph.width; ++x) {
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                        // Stretches the grey levels to 0-255: with 17 greys, level 8 becomes 8 *
                        // 255 / 16 = 127. With 256 greys the values stay as they are.
                        const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
                        dest[x] = static_cast<unsigned char>(std::min(255u, row[x] * 255u / levels));
                    } else {
                        // One bit per pixel, highest bit first: x = 10 reads byte 1 with mask
                        // 0x20.
                        dest[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    }
                }
            }
        }
    }
    // Emptied before the new glyph goes in, so the returned reference survives. The whole cache
    // goes at once, and a single glyph above the limit would still be stored.
    if (impl_->bitmapBytes + glyph.coverage.size() > kMaxCachedBitmapBytes) {
        impl_->bitmaps.clear();
        impl_->bitmapBytes = 0;
    }
    impl_->bitmapBytes += glyph.coverage.size();
    return impl_->bitmaps.emplace(key, std::move(glyph)).first->second;
}

// The current size is left alone, because the FreeType face still has it set.
void FontFace::clearCaches() {
    impl_->metrics.clear();
    impl_->advances.clear();
    impl_->bitmaps.clear();
    impl_->bitmapBytes = 0;
}

}  // namespace engine
