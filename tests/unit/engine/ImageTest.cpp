/*
 * Checks image decoding, size reading, format detection and PNG writing against pictures made on
 * the spot with libpng and libjpeg. writePng() and writeJpeg() build files in memory, and
 * withClaimedSize() forges a PNG's header, so most tests need no files on disk and know the exact
 * pixels to expect. Decoded pixels are RGBA with four bytes each and rows from the top, which
 * pixel() relies on. PNG results are compared exactly and JPEG results within a tolerance, because
 * JPEG is lossy. A failed load must leave the image invalid yet reusable, so several tests keep
 * one Image across failures.
 */
#include "engine/platform/Image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

namespace fs = std::filesystem;
using engine::Image;
using Bytes = std::vector<unsigned char>;

namespace {

// ---- fixtures written with libpng and libjpeg directly --------------------

struct PngFixture {
    // The tests fill this struct with positional braces, so the order of the fields matters. The
    // defaults describe a 2 x 2 picture with 8-bit RGBA.
    int width = 2;
    int height = 2;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    int interlace = PNG_INTERLACE_NONE;
    Bytes rows;                       // packed rows as libpng expects them
    std::vector<png_color> palette;   // for PNG_COLOR_TYPE_PALETTE
    Bytes paletteAlpha;               // tRNS for a palette
    bool greyTransparent = false;     // tRNS for grey: value 0 is transparent
};

// libpng calls this repeatedly with pieces of the file; the target is the vector given to
// png_set_write_fn().
void appendTo(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes writePng(const PngFixture& fixture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with longjmp(), so this has to be set before
    // the calls that may fail. The fixture failure is recorded and an empty file returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "fixture PNG could not be written";
        return {};
    }
    png_set_write_fn(png, &out, appendTo, nullptr);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType, fixture.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
    // The list may be shorter than the palette; entries beyond it are opaque. With {30} for two
    // colours, the first gets alpha 30 and the second 255.
    if (!fixture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), int(fixture.paletteAlpha.size()), nullptr);
    }
    if (fixture.greyTransparent) {
        png_color_16 transparent{};
        transparent.gray = 0;
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    // The row length comes from the data, not from the colour type, so the rows must be equally
    // long and fill the buffer. The 16-bit RGB case has 12 bytes for 2 rows, which gives 6 per
    // row: one pixel of three 2-byte samples.
    const size_t rowBytes = fixture.rows.size() / size_t(fixture.height);
    std::vector<png_bytep> rows(size_t(fixture.height));
    // libpng's signature wants writable row pointers, hence the cast, although writing does not
    // change the rows.
    for (int y = 0; y < fixture.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(fixture.rows.data() + rowBytes * size_t(y));
    // Takes the whole picture at once and makes the Adam7 passes itself, so the interlaced fixture
    // needs no extra code.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 2 × 2 picture: red, green / blue, half-transparent white.
const Bytes kRgba2x2 = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

Bytes writeJpeg(int width, int height, int components, const Bytes& samples, bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before jpeg_create_compress(). Its standard handler
    // ends the process on a fatal error, so there is no failure path here as there is in
    // writePng().
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate the memory itself, and the caller has to
    // release it with free().
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that must be set first. Quality and
    // progression adjust these defaults and therefore have to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer may be reallocated while writing, so pointer and size are final only after
    // jpeg_finish_compress().
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The pixel may have any number of channels: three give JPEG input, four give RGBA.
Bytes solid(int width, int height, std::initializer_list<unsigned char> pixel) {
    Bytes out;
    for (int i = 0; i < width * height; ++i) out.insert(out.end(), pixel);
    return out;
}

// Rewrites the IHDR size of a PNG and fixes the chunk's CRC, so that the
// file lies about its size but is otherwise well formed.
Bytes withClaimedSize(Bytes png, uint32_t width, uint32_t height) {
    // PNG stores its numbers with the most significant byte first.
    auto put32 = [&](size_t at, uint32_t v) {
        png[at] = uint8_t(v >> 24);
        png[at + 1] = uint8_t(v >> 16);
        png[at + 2] = uint8_t(v >> 8);
        png[at + 3] = uint8_t(v);
    };
    put32(16, width);  // 8 signature + 4 length + 4 "IHDR"
    put32(20, height);
    // The CRC covers the chunk type and its 13 data bytes but not the length field, so it starts
    // at 12. It is stored right behind them, at 12 + 4 + 13 = 29.
    const uLong crc = crc32(0, png.data() + 12, 4 + 13);
    put32(29, uint32_t(crc));
    return png;
}

Bytes pixel(const Image& image, int x, int y) {
    // For a picture 32 wide, (2, 2) starts at byte (2 * 32 + 2) * 4 = 264. The coordinates are not
    // checked, so they must lie inside a decoded image.
    const size_t at = (size_t(y) * size_t(image.getWidth()) + size_t(x)) * 4;
    return Bytes(image.getPixels().begin() + long(at), image.getPixels().begin() + long(at + 4));
}

void expectNear(const Bytes& actual, const Bytes& expected, int tolerance) {
    // The loop below indexes both vectors by the first one's size, so a mismatch has to end the
    // helper here. The assertion leaves just this function; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(int(actual[i]), int(expected[i]), tolerance) << "channel " << i;
    }
}

// ---- PNG ---------------------------------------------------------------------

struct PngCase {
    const char* name;
    PngFixture fixture;
    Bytes topLeft;
    Bytes bottomRight;
    // What hasAlpha() should report, which is not simply whether the file has an alpha channel: a
    // tRNS chunk counts as well.
    bool hasAlpha;
};

TEST(ImageTest, DecodesEveryPngColourTypeToRgba) {
    // The expected values follow from how PNG packs samples. The 1-bit row 0b10000000 holds eight
    // pixels, highest bit first, so the first is white and the last black. Reducing 16 bits to 8
    // keeps the high byte, 0xAB01 giving 0xAB. The 4-bit palette byte 0x01 means entry 0, then
    // entry 1.
    const std::vector<PngCase> cases = {
        {"rgba 8-bit", {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, kRgba2x2, {}, {}, false},
         {255, 0, 0, 255}, {255, 255, 255, 128}, true},
        {"rgb 8-bit gets opaque alpha", {2, 1, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, {10, 20, 30, 40, 50, 60}, {}, {}, false},
         {10, 20, 30, 255}, {40, 50, 60, 255}, false},
        {"rgb 16-bit is stripped to 8", {1, 2, PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE,
          {0xAB, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {}, false},
         {0xAB, 0x00, 0xFF, 255}, {0x12, 0x56, 0x9A, 255}, false},
        {"grey 1-bit expands", {8, 1, PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE, {0b10000000}, {}, {}, false},
         {255, 255, 255, 255}, {0, 0, 0, 255}, false},
        {"grey with transparent value", {2, 1, PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, {0, 200}, {}, {}, true},
         {0, 0, 0, 0}, {200, 200, 200, 255}, true},
        {"grey + alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, {77, 99}, {}, {}, false},
         {77, 77, 77, 99}, {77, 77, 77, 99}, true},
        {"palette 4-bit with tRNS", {2, 1, PNG_COLOR_TYPE_PALETTE, 4, PNG_INTERLACE_NONE, {0x01},
          {{9, 8, 7}, {200, 100, 50}}, {30}, false},
         {9, 8, 7, 30}, {200, 100, 50, 255}, true},
        {"palette without tRNS", {1, 1, PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, {1},
          {{1, 2, 3}, {4, 5, 6}}, {}, false},
         {4, 5, 6, 255}, {4, 5, 6, 255}, false},
        {"interlaced rgba", {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7, kRgba2x2, {}, {}, false},
         {255, 0, 0, 255}, {255, 255, 255, 128}, true},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = writePng(c.fixture);
        Image image;
        ASSERT_TRUE(image.initWithImageData(file.data(), file.size()));
        EXPECT_EQ(image.getWidth(), c.fixture.width);
        EXPECT_EQ(image.getHeight(), c.fixture.height);
        EXPECT_EQ(image.getPixels().size(), size_t(c.fixture.width * c.fixture.height * 4));
        EXPECT_EQ(image.getFormat(), Image::Format::PNG);
        EXPECT_EQ(image.hasAlpha(), c.hasAlpha);
        EXPECT_EQ(pixel(image, 0, 0), c.topLeft);
        EXPECT_EQ(pixel(image, c.fixture.width - 1, c.fixture.height - 1), c.bottomRight);
    }
}

TEST(ImageTest, EncodedPngDecodesToTheSamePixels) {
    Bytes pixels;
    // Alpha runs from 0 to 14 * 17 = 238, and the first pixel is green with alpha 0. Its colour
    // must survive the round trip, which would fail if colours were multiplied by alpha on the
    // way.
    for (int i = 0; i < 5 * 3; ++i) pixels.insert(pixels.end(), {uint8_t(i * 9), uint8_t(255 - i), uint8_t(i), uint8_t(i * 17)});
    Bytes png;
    ASSERT_TRUE(Image::encodePNG(pixels.data(), pixels.size(), 5, 3, png));
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(image.getWidth(), 5);
    EXPECT_EQ(image.getHeight(), 3);
    EXPECT_EQ(image.getPixels(), pixels);

    // A refused call must leave the output vector as it was. The first call passes 59 bytes where
    // 5 * 3 * 4 = 60 are needed, the second no pixels at all.
    Bytes untouched = {1, 2, 3};
    EXPECT_FALSE(Image::encodePNG(pixels.data(), pixels.size() - 1, 5, 3, untouched));
    EXPECT_FALSE(Image::encodePNG(nullptr, 0, 0, 0, untouched));
    EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
}

// Every strict prefix of a valid file must be refused, not half-decoded.
TEST(ImageTest, EveryTruncationOfAPngOrJpegFails) {
    const Bytes png = writePng({2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, kRgba2x2, {}, {}, false});
    const Bytes jpeg = writeJpeg(16, 16, 3, solid(16, 16, {200, 30, 60}));
    // A progressive file spreads the picture over several scans, so a cut one can already hold a
    // coarse version of the whole image. libjpeg on its own treats missing data as a warning and
    // carries on, so the decoder has to turn that into a failure.
    const Bytes progressive = writeJpeg(16, 16, 3, solid(16, 16, {200, 30, 60}), true);
    for (const Bytes* file : {&png, &jpeg, &progressive}) {
        for (size_t length = 0; length < file->size(); ++length) {
            Image image;
            // Stops at the first prefix that decodes, as later ones would add little but noise.
            // Length 0 is included.
            ASSERT_FALSE(image.initWithImageData(file->data(), length)) << "prefix of " << length << " bytes";
            EXPECT_FALSE(image.isValid());
            EXPECT_TRUE(image.getPixels().empty());
        }
    }
}

TEST(ImageTest, CorruptOrLyingPngsFail) {
    const Bytes good = writePng({2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, kRgba2x2, {}, {}, false});
    Image image;

    Bytes flipped = good;
    // The file ends with the 12-byte IEND chunk, preceded by the 4-byte CRC of IDAT, so 20 from
    // the end is the fourth last byte of the compressed data.
    flipped[good.size() - 20] ^= 0x5A;  // inside IDAT: the chunk CRC no longer matches
    EXPECT_FALSE(image.initWithImageData(flipped.data(), flipped.size()));

    // Sizes beyond the limit, and sizes the few compressed bytes cannot fill.
    EXPECT_FALSE(image.initWithImageData(withClaimedSize(good, 8193, 1).data(), good.size()));
    // The changed copy is a temporary that lives until the call has returned. Its length equals
    // the original's, since bytes are only overwritten in place.
    EXPECT_FALSE(image.initWithImageData(withClaimedSize(good, 1, 100000).data(), good.size()));
    // Both sides are below 8192, which readSize() accepts further down, but 8000 * 8000 * 4 =
    // 256,000,000 bytes cannot come out of so small a file.
    EXPECT_FALSE(image.initWithImageData(withClaimedSize(good, 8000, 8000).data(), good.size()));
    EXPECT_FALSE(image.initWithImageData(withClaimedSize(good, 0, 2).data(), good.size()));
    // A slightly wrong but plausible size fails on the image data instead.
    EXPECT_FALSE(image.initWithImageData(withClaimedSize(good, 3, 3).data(), good.size()));

    // A private ancillary chunk (well formed, CRC and all) before the header,
    // which libpng would skip: the header is not where a PNG has it, so
    // neither the size nor the picture is read.
    Bytes early(good.begin(), good.begin() + 8);
    // Length 2, a four-letter type and two data bytes. The lower-case first and second letters are
    // what mark the chunk as ancillary and private.
    const Bytes text = {0, 0, 0, 2, 'a', 'b', 'C', 'd', 'a', 0};
    early.insert(early.end(), text.begin(), text.end());
    // Skips the length field and covers the type and the data, 4 + 2 = 6 bytes.
    const uLong textCrc = crc32(0, text.data() + 4, 6);
    early.insert(early.end(), {uint8_t(textCrc >> 24), uint8_t(textCrc >> 16), uint8_t(textCrc >> 8), uint8_t(textCrc)});
    early.insert(early.end(), good.begin() + 8, good.end());
    int width = 0, height = 0;
    EXPECT_FALSE(Image::readSize(early.data(), early.size(), &width, &height));
    EXPECT_FALSE(image.initWithImageData(early.data(), early.size()));

    // The good file still decodes after the failures (no state left behind).
    EXPECT_TRUE(image.initWithImageData(good.data(), good.size()));
}

// ---- JPEG --------------------------------------------------------------------

TEST(ImageTest, DecodesColourAndGreyJpegsAsOpaqueRgba) {
    Bytes halves;  // left half orange, right half dark blue
    // The edge at x = 16 falls on a compression block boundary, and the pixels compared below lie
    // well inside their halves, so little colour bleeds across and a tolerance of 8 is enough.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            halves.insert(halves.end(), x < 16 ? std::initializer_list<unsigned char>{240, 140, 20}
                                               : std::initializer_list<unsigned char>{20, 40, 160});
        }
    }
    const Bytes colour = writeJpeg(32, 16, 3, halves);
    Image image;
    ASSERT_TRUE(image.initWithImageData(colour.data(), colour.size()));
    EXPECT_EQ(image.getFormat(), Image::Format::JPEG);
    EXPECT_EQ(image.getWidth(), 32);
    EXPECT_EQ(image.getHeight(), 16);
    EXPECT_FALSE(image.hasAlpha());
    expectNear(pixel(image, 2, 2), {240, 140, 20, 255}, 8);
    expectNear(pixel(image, 29, 13), {20, 40, 160, 255}, 8);

    // One sample per pixel, 8 * 8 = 64 of them. This also covers a progressive file that is meant
    // to succeed, and reuses an image that already holds a picture.
    const Bytes grey = writeJpeg(8, 8, 1, Bytes(64, 90), true);
    ASSERT_TRUE(image.initWithImageData(grey.data(), grey.size()));
    expectNear(pixel(image, 4, 4), {90, 90, 90, 255}, 3);
}

TEST(ImageTest, CorruptJpegFails) {
    Bytes jpeg = writeJpeg(16, 16, 3, solid(16, 16, {1, 2, 3}));
    Image image;
    Bytes noFrame = {0xFF, 0xD8, 0xFF, 0xD9};  // start, then end: no picture at all
    EXPECT_FALSE(image.initWithImageData(noFrame.data(), noFrame.size()));
    // A Huffman table with impossible code counts.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        // FF C4 starts a Huffman table segment. Two length bytes and one table id follow, so the
        // 16 code counts begin at i + 5. Setting each to 255 claims 4080 codes, far more than the
        // 256 a table can hold.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) {
            for (size_t k = i + 5; k < i + 5 + 16; ++k) jpeg[k] = 0xFF;
            break;
        }
    }
    EXPECT_FALSE(image.initWithImageData(jpeg.data(), jpeg.size()));
}

// ---- detection, files, raw pixels ------------------------------------------

TEST(ImageTest, FormatComesFromTheBytesNotTheName) {
    // The process id keeps test runs at the same time from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("viduv-image-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Bytes png = writePng({2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, kRgba2x2, {}, {}, false});
    const Bytes jpeg = writeJpeg(8, 8, 3, solid(8, 8, {10, 200, 10}));
    // The contents are deliberately swapped against the extensions. Each stream is a temporary, so
    // the file is flushed and closed at the end of its statement, before anything reads it.
    std::ofstream(dir / "banner.jpg", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    std::ofstream(dir / "banner.png", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), long(jpeg.size()));
    std::ofstream(dir / "notes.png") << "not a picture";

    Image image;
    ASSERT_TRUE(image.initWithImageFile((dir / "banner.jpg").string()));
    EXPECT_EQ(image.getFormat(), Image::Format::PNG);
    ASSERT_TRUE(image.initWithImageFile((dir / "banner.png").string()));
    EXPECT_EQ(image.getFormat(), Image::Format::JPEG);
    EXPECT_FALSE(image.initWithImageFile((dir / "notes.png").string()));
    EXPECT_FALSE(image.initWithImageFile((dir / "missing.png").string()));
    // The image held a decoded JPEG before the two failed loads; they must not leave that old
    // picture in place.
    EXPECT_FALSE(image.isValid());

    // saveToPNG writes a file that reads back the same.
    Image raw;
    ASSERT_TRUE(raw.initWithRawData(kRgba2x2.data(), kRgba2x2.size(), 2, 2));
    ASSERT_TRUE(raw.saveToPNG((dir / "shot.png").string()));
    ASSERT_TRUE(image.initWithImageFile((dir / "shot.png").string()));
    EXPECT_EQ(image.getPixels(), kRgba2x2);
    fs::remove_all(dir);

    EXPECT_EQ(Image::detectFormat(nullptr, 0), Image::Format::UNKNOWN);
    // Four of the eight signature bytes, too few to call it a PNG.
    const unsigned char shortPng[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(Image::detectFormat(shortPng, sizeof shortPng), Image::Format::UNKNOWN);
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
}

TEST(ImageTest, RawPixelsMustMatchTheirSize) {
    Image image;
    EXPECT_FALSE(image.initWithRawData(kRgba2x2.data(), kRgba2x2.size(), 2, 3));
    // The product (-2) * (-2) * 4 is 16, exactly the buffer's size, so a check of the product
    // alone would accept it. The 2 x 3 case above needs 24 bytes and fails on size.
    EXPECT_FALSE(image.initWithRawData(kRgba2x2.data(), kRgba2x2.size(), -2, -2));
    EXPECT_FALSE(image.initWithRawData(nullptr, 16, 2, 2));
    ASSERT_TRUE(image.initWithRawData(kRgba2x2.data(), kRgba2x2.size(), 2, 2));
    EXPECT_TRUE(image.hasAlpha());  // one pixel is half transparent
    EXPECT_EQ(image.getFormat(), Image::Format::RAW);

    // For raw pixels hasAlpha() depends on the values: the same four-channel layout reports false
    // once every alpha is 255.
    const Bytes opaque = solid(3, 1, {1, 2, 3, 255});
    ASSERT_TRUE(image.initWithRawData(opaque.data(), opaque.size(), 3, 1));
    EXPECT_FALSE(image.hasAlpha());
    // The pixels are handed over to the caller, and the image is left invalid.
    const Bytes taken = image.takePixels();
    EXPECT_EQ(taken, opaque);
    EXPECT_FALSE(image.isValid());
}

}  // namespace

namespace {

TEST(ImageTest, EveryShippedPictureDecodes) {
    const char* assets = std::getenv("VIDUV_ASSETS");
    // Without the asset directory the test is skipped, not failed, so the program can also be run
    // by hand.
    if (assets == nullptr) GTEST_SKIP() << "VIDUV_ASSETS is not set (run through ctest)";
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".png" && ext != ".jpg") continue;
        Image image;
        // A non-fatal check, so one run names each picture that does not decode.
        EXPECT_TRUE(image.initWithImageFile(entry.path().string())) << entry.path();
        ++pictures;
    }
    // Keeps a wrong or empty directory from passing because nothing was checked.
    EXPECT_GT(pictures, 0);
}

}  // namespace

namespace {

TEST(ImageTest, TheHeaderGivesTheSizeWithoutDecoding) {
    PngFixture grey;
    grey.width = 5;
    grey.height = 3;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    // One byte per pixel for 8-bit grey: 5 * 3 = 15.
    grey.rows = Bytes(15, 128);
    const Bytes png = writePng(grey);
    const Bytes jpeg = writeJpeg(24, 16, 3, solid(24, 16, {9, 9, 9}));
    // A header claiming 8192 x 8192 whose pixels could never be decoded.
    const Bytes claimed = withClaimedSize(png, 8192, 8192);
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        int width, height;
    };
    // Cutting the PNG at 20 bytes leaves 8 of signature, 4 of length, 4 of type and the width, but
    // no height. The JPEG's first 20 bytes are the start marker and the JFIF segment, so its frame
    // header, where the size is kept, is missing.
    const std::vector<Case> cases = {
        {"a PNG", png, true, 5, 3},
        {"a JPEG", jpeg, true, 24, 16},
        {"a PNG that claims a size it does not hold", claimed, true, 8192, 8192},
        {"a PNG cut inside its IHDR", Bytes(png.begin(), png.begin() + 20), false, 0, 0},
        {"a JPEG cut before its frame header", Bytes(jpeg.begin(), jpeg.begin() + 20), false, 0, 0},
        {"not a picture", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, false, 0, 0},
        {"nothing", Bytes(), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -1 shows that a failed call writes zeros to both, instead of leaving the
        // caller's values alone.
        int width = -1, height = -1;
        EXPECT_EQ(Image::readSize(c.bytes.data(), c.bytes.size(), &width, &height), c.ok);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

}  // namespace
