/*
 * Draws a finished layout in two steps: glyph coverage is merged into a buffer with one byte per
 * pixel, then that buffer is handed over as A8 or expanded to RGBA. Glyph bitmaps come from
 * FontCache with the layout's own font and size, so the drawing matches what was measured. The
 * function keeps no state of its own between calls.
 */
#include "engine/text/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/text/FontCache.h"

namespace engine {

TextBitmap TextRenderer::render(const TextLayout& layout, TextPixelFormat format) {
    TextBitmap bitmap;
    bitmap.format = format;
    const Size size = layout.getContentSize();
    // The negated comparisons also refuse a NaN size, which would pass a plain "<= 0" test. Width
    // and height stay 0, so isEmpty() is true.
    if (!(size.width > 0.f) || !(size.height > 0.f) || size.width > float(kMaxDimension) ||
        size.height > float(kMaxDimension)) {
        return bitmap;
    }
    const int width = int(std::ceil(size.width));
    const int height = int(std::ceil(size.height));
    const size_t channels = format == TextPixelFormat::RGBA8888 ? 4 : 1;

    // Coverage first, then spread into the pixel format: overlapping glyphs
    // keep the stronger coverage.
    std::vector<unsigned char> coverage(size_t(width) * size_t(height), 0);
    // Without a face the buffer stays zero, and the caller gets a blank bitmap of the full content
    // size.
    FontFace* face = layout.hasFont() ? FontCache::getInstance()->getFace(layout.getFont()) : nullptr;
    if (face != nullptr) {
        for (const TextLayout::Glyph& g : layout.getGlyphs()) {
            const GlyphBitmap& glyph = face->getGlyph(g.codePoint, layout.getFontSize());
            if (glyph.width <= 0 || glyph.rows <= 0) continue;
            // Layout positions are whole pixels; lround guards fractional dimensions.
            const long originX = std::lround(g.x) + glyph.left;
            const long originY = std::lround(g.baseline) - glyph.top;
            for (int y = 0; y < glyph.rows; ++y) {
                const long row = originY + y;
                if (row < 0 || row >= height) continue;
                const unsigned char* source = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
                unsigned char* dest = coverage.data() + size_t(row) * size_t(width);
                // Clips in glyph columns: with originX -2, a glyph 5 wide and a box 10 wide,
                // columns 2 to 4 land on pixels 0 to 2. A glyph wholly outside gives firstX >=
                // lastX, so nothing is written.
                const long firstX = std::max(0L, -originX);
                const long lastX = std::min(long(glyph.width), long(width) - originX);
                for (long x = firstX; x < lastX; ++x) {
                    unsigned char& d = dest[originX + x];
                    d = std::max(d, source[x]);
                }
            }
        }
    }

    bitmap.width = width;
    bitmap.height = height;
    if (channels == 1) {
        bitmap.pixels = std::move(coverage);
        return bitmap;
    }
    bitmap.pixels.resize(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        bitmap.pixels[i * 4] = 255;
        bitmap.pixels[i * 4 + 1] = 255;
        bitmap.pixels[i * 4 + 2] = 255;
        bitmap.pixels[i * 4 + 3] = coverage[i];
    }
    return bitmap;
}

}  // namespace engine
