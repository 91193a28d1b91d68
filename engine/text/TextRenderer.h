#pragma once
// Rasterises a TextLayout into a bitmap of its content size (rounded up to
// whole pixels), with the same glyph positions the layout measured. RGBA8888
// gives white pixels with the coverage as alpha (straight alpha), so a label's
// colour tints it; A8 gives the coverage alone. Rows run from the top down.

#include <vector>

#include "engine/text/TextLayout.h"

namespace engine {

enum class TextPixelFormat { A8, RGBA8888 };

struct TextBitmap {
    int width = 0;
    int height = 0;
    TextPixelFormat format = TextPixelFormat::RGBA8888;
    std::vector<unsigned char> pixels;  // width × height × (1 or 4) bytes
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

class TextRenderer {
public:
    // Largest width or height rendered; larger layouts give an empty bitmap.
    static constexpr int kMaxDimension = 8192;

    // An empty bitmap when the content size is empty or too large; glyphs
    // outside the content box are clipped.
    static TextBitmap render(const TextLayout& layout, TextPixelFormat format);
};

}  // namespace engine
