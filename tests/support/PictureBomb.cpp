/*
 * Builds a PNG in memory: the signature, then the header, one data chunk and the end chunk, each
 * framed by chunk(). The pixel data is deflated from one reused blank row, so memory grows with
 * the compressed size and not with the picture.
 */
#include "support/PictureBomb.h"

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace testsupport {
namespace {

// Most significant byte first, as PNG stores its numbers: 600 becomes 00 00 02 58.
void put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts only the data, while the checksum covers the type and the data.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string bombPng(int width, int height) {
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, greyscale, deflate, no filter, no interlace

    // Each row: filter byte 0, then width bits of 0.
    const std::vector<unsigned char> row(1 + (static_cast<std::size_t>(width) + 7) / 8, 0);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string compressed;
    std::vector<unsigned char> buffer(64 * 1024);
    // Runs one pass more than there are rows: with height 2, passes 0 and 1 feed rows and pass 2
    // gives no input but Z_FINISH, which writes out what zlib still holds.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = last ? nullptr : const_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A completely filled buffer may mean that more output is waiting, so deflate() is called
        // again until space is left over.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace testsupport
