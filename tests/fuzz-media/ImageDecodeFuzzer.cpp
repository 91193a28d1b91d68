// Feeds arbitrary bytes to the picture decoder and to the header reader. A
// decoded picture must be self-consistent and have the size its header
// declares; anything else must fail cleanly.
#include <cstddef>
#include <cstdint>

#include "engine/platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int headerWidth = 0, headerHeight = 0;
    const bool haveHeader = engine::Image::readSize(data, size, &headerWidth, &headerHeight);
    if (haveHeader != (headerWidth > 0 && headerHeight > 0)) __builtin_trap();
    engine::Image image;
    if (!image.initWithImageData(data, size)) {
        if (image.isValid() || !image.getPixels().empty()) __builtin_trap();
        return 0;
    }
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (w < 1 || h < 1 || w > engine::Image::kMaxDimension || h > engine::Image::kMaxDimension) __builtin_trap();
    if (image.getPixels().size() != size_t(w) * size_t(h) * 4) __builtin_trap();
    if (!haveHeader || headerWidth != w || headerHeight != h) __builtin_trap();
    if (image.getFormat() == engine::Image::Format::JPEG && image.hasAlpha()) __builtin_trap();
    return 0;
}
