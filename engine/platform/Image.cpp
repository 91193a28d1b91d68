/*
 * Turns PNG and JPEG bytes into tightly packed 8-bit RGBA rows, top row first, and writes such
 * rows back out as PNG. Loading picks a decoder by the leading bytes, fills a local Decoded, and
 * moves it into the Image only once decoding has succeeded, so a failed load leaves the Image
 * empty. Both libraries report errors by longjmp, so each decode or encode is split: an outer
 * function owns the buffers and library structs, an inner one calls setjmp and does the work, and
 * the outer one frees everything whichever way the inner one ended. Reading just the size stops at
 * the header.
 */
#include "engine/platform/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Deflate cannot shrink data by more than about 1032:1, so a PNG whose rows
// would need more raw bytes than that cannot be genuine; refusing it early
// stops a tiny file from making us allocate a huge picture.
constexpr uint64_t kMaxDeflateRatio = 1040;
// A Huffman-coded JPEG that holds a real picture spends at least one bit per
// 8×8 block (a DC code for each), i.e. 512 pixels per byte at most; fewer
// bytes than that make a blank picture of a claimed size, which we refuse.
constexpr uint64_t kMaxHuffmanPixelsPerByte = 512;

// Takes 64-bit values so that the libraries' unsigned sizes can be checked before they are
// narrowed to int.
bool sizeAcceptable(uint64_t width, uint64_t height) {
    return width >= 1 && height >= 1 && width <= static_cast<uint64_t>(Image::kMaxDimension) &&
           height <= static_cast<uint64_t>(Image::kMaxDimension);
}

// What a decoder produces; lives in the caller's frame so that nothing the
// setjmp frame modifies is needed after a longjmp.
struct Decoded {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<unsigned char> pixels;
    // Pointers into pixels, one per row, as png_read_image wants them; resizing pixels would leave
    // them dangling. The JPEG path leaves this empty.
    std::vector<unsigned char*> rows;
};

// ---- PNG -------------------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    size_t size;
    // Bytes already consumed; never exceeds size, which the check in pngRead relies on.
    size_t offset;
    Decoded* out;
};

// libpng must not return from its error handler; jump back to decodePngInto.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Returning lets libpng carry on, so a PNG that only draws warnings still decodes.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep dest, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to offset, which could wrap. With size 100 and
    // offset 90, a request for 20 exceeds the remaining 10; png_error then jumps away, so the copy
    // below is not reached.
    if (length > source->size - source->offset) png_error(png, "truncated");
    std::memcpy(dest, source->data + source->offset, length);
    source->offset += length;
}

// Runs inside setjmp; everything it touches after that point lives in *source.
bool decodePngInto(png_structp png, png_infop info, PngSource* source) {
    // The first pass yields 0 and goes on; a jump from pngError lands here with 1, and decodePng
    // then frees the structs.
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, source, pngRead);
    png_set_user_limits(png, Image::kMaxDimension, Image::kMaxDimension);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!sizeAcceptable(width, height)) return false;

    const uint64_t channels = png_get_channels(png, info);
    // Bytes of one row as stored, before any conversion below, rounded up to whole bytes: 10
    // pixels of 1 bit take (10 + 7) / 8 = 2.
    const uint64_t rawRowBytes = (uint64_t{width} * channels * static_cast<uint64_t>(bitDepth) + 7) / 8;
    // Each row carries one extra filter byte. A 1000×1000 RGBA picture of 8 bits needs 4001 × 1000
    // = 4,001,000 raw bytes, so a file under 3848 bytes is refused, before the pixel buffer is
    // allocated.
    if ((rawRowBytes + 1) * height > static_cast<uint64_t>(source->size) * kMaxDeflateRatio) return false;

    Decoded& out = *source->out;
    // Counts a tRNS chunk as alpha too, as that is how palette, grey and RGB files carry
    // transparency. The chunk precedes the pixel data, so png_read_info has already seen it.
    out.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // These conversions bring every colour type to four 8-bit channels. A 4-bit grey file without
    // tRNS, for example, is widened to 8 bits, tripled to RGB, then given a filler byte. All must
    // be requested before png_read_update_info, which settles the output row layout.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Only for files without alpha: the others get their fourth byte from their own alpha channel
    // or from tRNS.
    if (!out.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets the passes of an interlaced file be merged into full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t rowBytes = png_get_rowbytes(png, info);
    // The buffer, the row pointers and the users of pixels all count on exactly 4 bytes per pixel
    // with no padding.
    if (rowBytes != size_t{width} * 4) return false;

    out.pixels.resize(rowBytes * height);
    out.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) out.rows[y] = out.pixels.data() + rowBytes * y;
    png_read_image(png, out.rows.data());
    // Reads on to the closing chunk, so a file cut off after its pixel data still fails, in
    // pngRead.
    png_read_end(png, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

bool decodePng(const unsigned char* data, size_t size, Decoded& out) {
    // A PNG's first chunk is its header, as readSize expects; libpng would
    // let ancillary chunks come first.
    if (size < 16 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    // Lives in this frame, outside the setjmp one, and must outlast every libpng call that reads.
    PngSource source{data, size, 0, &out};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    const bool ok = decodePngInto(png, info, &source);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// ---- JPEG ------------------------------------------------------------------

struct JpegErrorManager {
    // Must stay the first member: libjpeg only knows a jpeg_error_mgr pointer, and jpegErrorExit
    // casts it back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. Whoever installs this must have set the jump
// point before a call that can fail.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(manager->jump, 1);
}

// A JPEG cut short decodes "successfully" with grey fill in libjpeg; we treat
// that as the failure it is. Other warnings (e.g. stray bytes before a
// marker) are recovered from by the library and tolerated.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings, the others trace messages.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
}

// Keeps libjpeg from printing its messages to stderr.
void jpegOutputMessage(j_common_ptr) {}

struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    const unsigned char* data;
    size_t size;
    Decoded* out;
};

bool decodeJpegInto(JpegJob* job) {
    if (setjmp(job->error.jump)) return false;

    jpeg_decompress_struct& cinfo = job->cinfo;
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAcceptable(cinfo.image_width, cinfo.image_height)) return false;
    // A 1000×1000 picture needs at least 1,000,000 / 512 bytes, so a file under 1954 bytes is
    // refused. Arithmetic coding can spend less than a bit per block, so the bound does not hold
    // there and is skipped.
    if (!cinfo.arith_code &&
        uint64_t{cinfo.image_width} * cinfo.image_height > uint64_t{job->size} * kMaxHuffmanPixelsPerByte) {
        return false;
    }

    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so those files are decoded as CMYK and
    // converted by the loop further down. JCS_EXT_RGBA is a libjpeg-turbo extension that fills
    // alpha with 255. Either way a pixel has 4 components.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4) return false;

    // The output size is only settled once decompression has started.
    const size_t width = cinfo.output_width;
    const size_t height = cinfo.output_height;
    if (!sizeAcceptable(width, height)) return false;
    Decoded& out = *job->out;
    out.pixels.resize(width * height * 4);
    // jpeg_read_scanlines advances output_scanline, which both moves the row pointer and ends the
    // loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + width * 4 * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    }
    // Reads up to the end marker; if the data runs out first, jpegEmitMessage turns that into a
    // failure.
    jpeg_finish_decompress(&cinfo);

    if (cmyk) {
        // Adobe writes CMYK inverted (255 = no ink); others write it plain.
        const bool inverted = cinfo.saw_Adobe_marker;
        // Converts in place, after bringing plain values to the inverted form, where 255 means no
        // ink. Plain C 55 and K 127 become 200 and 128, giving red 200 × 128 / 255 = 100.
        for (size_t i = 0; i < out.pixels.size(); i += 4) {
            unsigned c = out.pixels[i], m = out.pixels[i + 1], y = out.pixels[i + 2], k = out.pixels[i + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            out.pixels[i] = static_cast<unsigned char>(c * k / 255);
            out.pixels[i + 1] = static_cast<unsigned char>(m * k / 255);
            out.pixels[i + 2] = static_cast<unsigned char>(y * k / 255);
            out.pixels[i + 3] = 255;
        }
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.hasAlpha = false;
    return true;
}

bool decodeJpeg(const unsigned char* data, size_t size, Decoded& out) {
    auto job = std::make_unique<JpegJob>();
    job->data = data;
    job->size = size;
    job->out = &out;
    // jpeg_std_error fills in all handlers, so the replacements must come after it. The err
    // pointer is set before jpeg_create_decompress, which keeps it while clearing the rest of
    // cinfo.
    job->cinfo.err = jpeg_std_error(&job->error.base);
    job->error.base.error_exit = jpegErrorExit;
    job->error.base.emit_message = jpegEmitMessage;
    job->error.base.output_message = jpegOutputMessage;
    jpeg_create_decompress(&job->cinfo);
    const bool ok = decodeJpegInto(job.get());
    jpeg_destroy_decompress(&job->cinfo);
    return ok;
}

// ---- PNG encoding ----------------------------------------------------------

struct PngSink {
    std::vector<unsigned char>* out;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

// Nothing is buffered here, but without a flush function libpng would use its own, which treats
// the io pointer as a FILE*.
void pngFlush(png_structp) {}

void pngEncodeError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The rows vector belongs to the caller, so a jump back to this frame does not skip its
// destructor.
bool encodePngInto(png_structp png, png_infop info, PngSink* sink, const unsigned char* rgba, int width,
                   int height, std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // libpng's row type is not const; with no write transforms requested, the caller's pixels stay
    // unchanged.
    for (int y = 0; y < height; ++y) {
        (*rows)[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4);
    }
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// Looks at the leading bytes only, never at a file name, so a match does not mean that the rest
// will decode. Null or too short data gives UNKNOWN.
Image::Format Image::detectFormat(const unsigned char* data, size_t size) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr) return Format::UNKNOWN;
    if (size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0) return Format::PNG;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPEG;
    return Format::UNKNOWN;
}

namespace {

// Widens each byte before shifting, as a byte of 0x80 or more shifted by 24 would overflow int.
// Bytes 00 00 02 80 give 640.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The JPEG header through libjpeg's own marker reader: it stops at the first
// scan, before any pixel.
struct JpegProbe {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
};

bool readJpegHeader(JpegProbe* probe, const unsigned char* data, size_t size) {
    if (setjmp(probe->error.jump)) return false;
    jpeg_mem_src(&probe->cinfo, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&probe->cinfo, TRUE) == JPEG_HEADER_OK;
}

}  // namespace

// Either output pointer may be null; on failure both sizes are written as 0. kMaxDimension is not
// applied, so a size reported here can still be refused by initWithImageData.
bool Image::readSize(const unsigned char* data, size_t size, int* width, int* height) {
    int w = 0, h = 0;
    switch (detectFormat(data, size)) {
        case Format::PNG:
            // Signature (8), then the IHDR chunk: length (4), "IHDR", width (4), height (4).
            if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
                const uint32_t pw = bigEndian32(data + 16), ph = bigEndian32(data + 20);
                // The PNG format caps both sides at 2^31 − 1, which also makes the casts to int
                // exact.
                if (pw >= 1 && ph >= 1 && pw <= 0x7fffffffu && ph <= 0x7fffffffu) {
                    w = static_cast<int>(pw);
                    h = static_cast<int>(ph);
                }
            }
            break;
        case Format::JPEG: {
            auto probe = std::make_unique<JpegProbe>();
            // Unlike decodeJpeg, this keeps the library's own emit_message; what it would print
            // goes to the silenced output_message.
            probe->cinfo.err = jpeg_std_error(&probe->error.base);
            probe->error.base.error_exit = jpegErrorExit;
            probe->error.base.output_message = jpegOutputMessage;
            jpeg_create_decompress(&probe->cinfo);
            if (readJpegHeader(probe.get(), data, size) && probe->cinfo.image_width >= 1 &&
                probe->cinfo.image_height >= 1) {
                // JPEG stores its sides in 16 bits, so they fit an int.
                w = static_cast<int>(probe->cinfo.image_width);
                h = static_cast<int>(probe->cinfo.image_height);
            }
            jpeg_destroy_decompress(&probe->cinfo);
            break;
        }
        default: break;
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return w > 0 && h > 0;
}

void Image::clear() {
    width_ = 0;
    height_ = 0;
    hasAlpha_ = false;
    format_ = Format::UNKNOWN;
    pixels_.clear();
    // clear() alone would keep the capacity, and with it the memory of a large picture.
    pixels_.shrink_to_fit();
}

std::vector<unsigned char> Image::takePixels() {
    std::vector<unsigned char> pixels = std::move(pixels_);
    // Resets size, format and alpha as well, so that they do not describe pixels that have been
    // handed away.
    clear();
    return pixels;
}

bool Image::initWithImageFile(const std::string& name) {
    bool ok = false;
    const std::vector<unsigned char> data = FileUtils::getInstance()->getFileData(name, &ok);
    if (!ok) {
        // An unreadable file also drops the picture held before, just as undecodable data does.
        clear();
        return false;
    }
    return initWithImageData(data.data(), data.size());
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    clear();
    const Format format = detectFormat(data, size);
    if (format == Format::UNKNOWN) return false;
    // A decoder that fails midway may leave half-filled pixels here; they are discarded with this
    // local.
    Decoded decoded;
    const bool ok = format == Format::PNG ? decodePng(data, size, decoded) : decodeJpeg(data, size, decoded);
    if (!ok || decoded.width <= 0 || decoded.height <= 0) return false;
    width_ = decoded.width;
    height_ = decoded.height;
    hasAlpha_ = decoded.hasAlpha;
    format_ = format;
    pixels_ = std::move(decoded.pixels);
    return true;
}

bool Image::initWithRawData(const unsigned char* rgba, size_t size, int width, int height) {
    clear();
    // The size must match exactly: 2×2 pixels need 16 bytes, no more and no fewer. The product is
    // taken in 64 bits.
    if (rgba == nullptr || width <= 0 || height <= 0 || !sizeAcceptable(uint64_t(width), uint64_t(height)) ||
        uint64_t(size) != uint64_t(width) * uint64_t(height) * 4) {
        return false;
    }
    pixels_.assign(rgba, rgba + size);
    width_ = width;
    height_ = height;
    format_ = Format::RAW;
    // Looks at every fourth byte, from index 3, and stops at the first that is not opaque; clear()
    // has already set hasAlpha_ to false.
    for (size_t i = 3; i < size; i += 4) {
        if (rgba[i] != 255) {
            hasAlpha_ = true;
            break;
        }
    }
    return true;
}

bool Image::encodePNG(const unsigned char* rgba, size_t size, int width, int height,
                      std::vector<unsigned char>& out) {
    if (rgba == nullptr || width <= 0 || height <= 0 || !sizeAcceptable(uint64_t(width), uint64_t(height)) ||
        uint64_t(size) != uint64_t(width) * uint64_t(height) * 4) {
        return false;
    }
    // Encodes into a local buffer first, so a failure leaves out untouched. On success the PNG is
    // appended to what out already holds.
    std::vector<unsigned char> encoded;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    PngSink sink{&encoded};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngEncodeError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const bool ok = encodePngInto(png, info, &sink, rgba, width, height, &rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) return false;
    out.insert(out.end(), encoded.begin(), encoded.end());
    return true;
}

bool Image::saveToPNG(const std::string& path) const {
    std::vector<unsigned char> encoded;
    // An empty Image has width 0, which encodePNG refuses, so no file is written for it.
    if (!encodePNG(pixels_.data(), pixels_.size(), width_, height_, encoded)) return false;
    return FileUtils::getInstance()->writeDataToFile(encoded, path);
}

}  // namespace engine
