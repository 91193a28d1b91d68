#pragma once
// A decoded picture: width × height pixels of RGBA8888, straight (not
// premultiplied) alpha, rows from the top of the picture down, 4 bytes per
// pixel with no row padding. Decodes PNG (every colour type and bit depth,
// palette and tRNS, 16-bit, interlaced) and JPEG (grey, YCbCr, CMYK). The
// format is told by the bytes, never by a file name. Failures leave the image
// empty and return false; nothing is thrown and nothing leaks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    enum class Format { UNKNOWN, PNG, JPEG, RAW };

    // Largest width or height accepted from a file or from raw pixels.
    static constexpr int kMaxDimension = 8192;

    Image() = default;

    // Reads the file (a resource name resolved through FileUtils, or a full
    // path) and decodes it. False when the file is missing or does not decode.
    bool initWithImageFile(const std::string& name);

    // Decodes PNG or JPEG bytes. `data` is only read during the call.
    bool initWithImageData(const unsigned char* data, size_t size);

    // Copies width × height RGBA8888 pixels (`size` must be exactly width ×
    // height × 4). hasAlpha() is true when some pixel is not opaque.
    bool initWithRawData(const unsigned char* rgba, size_t size, int width, int height);

    bool isValid() const { return width_ > 0 && height_ > 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // RGBA8888, width × height × 4 bytes; empty when nothing was decoded.
    const std::vector<unsigned char>& getPixels() const { return pixels_; }
    // Hands the pixels to the caller and leaves the image empty.
    std::vector<unsigned char> takePixels();
    // True when the source had an alpha channel or a transparency chunk.
    bool hasAlpha() const { return hasAlpha_; }
    Format getFormat() const { return format_; }

    // PNG or JPEG by signature; UNKNOWN for anything else.
    static Format detectFormat(const unsigned char* data, size_t size);

    // The width and height a PNG or JPEG declares in its header, read without
    // decoding a pixel (so a caller can refuse a picture before it costs
    // memory). False, and both left 0, for anything else or a cut header.
    static bool readSize(const unsigned char* data, size_t size, int* width, int* height);

    // Encodes width × height RGBA8888 pixels (top row first) as an RGBA PNG
    // appended to `out`. False (and `out` unchanged) on a bad size or buffer.
    static bool encodePNG(const unsigned char* rgba, size_t size, int width, int height,
                          std::vector<unsigned char>& out);

    // Writes this image as PNG to a full path (atomically, through FileUtils).
    bool saveToPNG(const std::string& path) const;

private:
    void clear();

    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    Format format_ = Format::UNKNOWN;
    std::vector<unsigned char> pixels_;
};

}  // namespace engine
