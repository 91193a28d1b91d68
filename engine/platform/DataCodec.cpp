/*
 * Turns base64 text into bytes and back, and inflates gzip or zlib data with a cap on the output.
 * Decoding is driven by a 256-entry table built at compile time, which gives each character its
 * 6-bit value or a marker. Embedded data goes through both stages: the text is decoded first, then
 * the header of the result decides whether it is inflated or kept. The decoders clear the caller's
 * vector at the start or on failure, so a false result never leaves partial output behind.
 */
#include "engine/platform/DataCodec.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace engine {
namespace {

// The three markers lie above 63, so none can be mistaken for the value of a base64 symbol.
constexpr unsigned char kInvalid = 0xFF;
constexpr unsigned char kSpace = 0xFE;
constexpr unsigned char kPad = 0xFD;

constexpr std::array<unsigned char, 256> makeDecodeTable() {
    std::array<unsigned char, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    table[static_cast<unsigned char>(' ')] = kSpace;
    table[static_cast<unsigned char>('\t')] = kSpace;
    table[static_cast<unsigned char>('\r')] = kSpace;
    table[static_cast<unsigned char>('\n')] = kSpace;
    table[static_cast<unsigned char>('=')] = kPad;
    return table;
}

constexpr auto kDecode = makeDecodeTable();

bool isGzip(const unsigned char* data, size_t size) {
    return size >= 3 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 0x08;
}

bool isZlib(const unsigned char* data, size_t size) {
    // The low four bits name the method (8 is deflate), the high four the window size (7 is 32 KB,
    // the largest), and the two bytes read as one big-endian number must divide by 31. For 78 9C
    // that number is 30876, which is 31 * 996.
    return size >= 2 && (data[0] & 0x0F) == 8 && (data[0] >> 4) <= 7 && ((data[0] << 8) | data[1]) % 31 == 0;
}

}  // namespace

bool base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    out.clear();
    // Three bytes for every four characters, plus room for an unpadded tail; whitespace and
    // padding only make this an overestimate.
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned quantum = 0;
    int symbols = 0;  // base64 symbols in the current quantum (0-3)
    int padding = 0;
    for (const char c : text) {
        const unsigned char code = kDecode[static_cast<unsigned char>(c)];
        if (code == kSpace) continue;
        if (code == kInvalid) {
            out.clear();
            return false;
        }
        if (code == kPad) {
            // Padding completes a quantum of 2 or 3 symbols; nothing but more
            // padding and whitespace may follow.
            if (padding == 0 && symbols < 2) {
                out.clear();
                return false;
            }
            // Padding is only counted here. Whether the count fits the last group is known once
            // the whole text has been read.
            ++padding;
            continue;
        }
        if (padding > 0) {
            out.clear();
            return false;
        }
        // Each symbol adds 6 bits at the low end, so four make three bytes: "TWFu" has the values
        // 19, 22, 5 and 46, which join to 4D 61 6E, the text "Man".
        quantum = (quantum << 6) | code;
        if (++symbols == 4) {
            out.push_back(static_cast<unsigned char>(quantum >> 16));
            out.push_back(static_cast<unsigned char>(quantum >> 8));
            out.push_back(static_cast<unsigned char>(quantum));
            quantum = 0;
            symbols = 0;
        }
    }
    // "TQ==" passes with two symbols and two pads; "TQ=" fails because the group stops at three.
    if (padding > 0 && symbols + padding != 4) {
        out.clear();
        return false;
    }
    switch (symbols) {
        case 0: break;
        case 1: out.clear(); return false;  // 6 bits cannot make a byte
        // Two symbols carry 12 bits, of which the top 8 are the byte: "TQ" gives 1232, and 1232 >>
        // 4 is 77, the letter M.
        case 2: out.push_back(static_cast<unsigned char>(quantum >> 4)); break;
        case 3:
            // Three symbols carry 18 bits: two bytes, with the lowest 2 bits left over.
            out.push_back(static_cast<unsigned char>(quantum >> 10));
            out.push_back(static_cast<unsigned char>(quantum >> 2));
            break;
    }
    return true;
}

std::string base64Encode(const unsigned char* data, size_t size) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    if (data == nullptr) return out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // A lone byte is placed at the top of the 24 bits, so the same shifts serve as in the loop: 4D
    // becomes "TQ==".
    if (size - i == 1) {
        const unsigned v = unsigned(data[i]) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool isGzipOrZlib(const unsigned char* data, size_t size) {
    return data != nullptr && (isGzip(data, size) || isZlib(data, size));
}

bool inflateGzipOrZlib(const unsigned char* data, size_t size, std::vector<unsigned char>& out,
                       size_t maxOutput) {
    out.clear();
    if (data == nullptr) return false;
    const bool gzip = isGzip(data, size);
    if (!gzip && !isZlib(data, size)) return false;

    z_stream stream{};
    // 15 window bits; +16 reads a gzip wrapper, plain 15 a zlib one.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) return false;

    unsigned char buffer[64 * 1024];
    size_t offset = 0;
    bool ok = false;
    while (true) {
        if (stream.avail_in == 0 && offset < size) {
            // zlib counts its input in a 32-bit uInt, so larger data is handed over in several
            // pieces.
            const size_t chunk = std::min<size_t>(size - offset, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(data + offset);
            stream.avail_in = static_cast<uInt>(chunk);
            offset += chunk;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        const int status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof buffer - stream.avail_out;
        // Compares with the room left instead of adding sizes, which could overflow; the inner min
        // keeps the subtraction from wrapping. With a cap of 100000 and 65536 bytes stored, a
        // further 34464 are accepted and one more fails.
        if (produced > maxOutput - std::min(maxOutput, out.size())) break;
        out.insert(out.end(), buffer, buffer + produced);
        if (status == Z_STREAM_END) {
            // Input not yet used is what zlib still holds plus what it was never given.
            const size_t remaining = stream.avail_in + (size - offset);
            if (remaining == 0) {
                ok = true;
                break;
            }
            // Another gzip member may follow (concatenated files); anything
            // else after the end of the stream is an error.
            const unsigned char* next = data + (size - remaining);
            if (!gzip || !isGzip(next, remaining) || inflateReset(&stream) != Z_OK) break;
            // inflateReset keeps the input position and the gzip setting, so the next member is
            // read from where the last one ended. Its output is appended, and the cap covers all
            // members together.
            continue;
        }
        if (status == Z_BUF_ERROR && produced == 0) break;  // truncated: no input left to go on
        if (status != Z_OK && status != Z_BUF_ERROR) break;  // corrupt data or bad checksum
    }
    inflateEnd(&stream);
    if (!ok) {
        out.clear();
        out.shrink_to_fit();
    }
    return ok;
}

bool decodeEmbeddedData(std::string_view base64Text, std::vector<unsigned char>& out, size_t maxOutput) {
    std::vector<unsigned char> decoded;
    if (!base64Decode(base64Text, decoded)) {
        out.clear();
        return false;
    }
    if (isGzipOrZlib(decoded.data(), decoded.size())) {
        return inflateGzipOrZlib(decoded.data(), decoded.size(), out, maxOutput);
    }
    // The cap holds for uncompressed data too, so callers get the same limit on either path.
    if (decoded.size() > maxOutput) {
        out.clear();
        return false;
    }
    out = std::move(decoded);
    return true;
}

}  // namespace engine
