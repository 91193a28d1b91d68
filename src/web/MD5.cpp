/*
 * Computes an MD5 digest piece by piece. update() gathers input in a 64-byte buffer, runs
 * transform() on each full block and keeps the remainder, while the running bit count also tells
 * how many bytes wait in the buffer. finalize() sends the padding and the length through the same
 * update() and then fixes the digest, which hexdigest() turns into text. Input must be added
 * before finalize(); the constructor taking a string and md5() go through the whole sequence in
 * one call.
 */
#include "web/MD5.h"

#include <cstdio>
#include <cstring>

namespace MD5 {
namespace {

// Left rotation of each of the 64 steps, one row per round of 16; within a round the same four
// amounts repeat.
constexpr std::uint32_t kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32)
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie in 1..31, since a shift by 32 is undefined for a 32-bit value; kShift stays within
// 4..23.
std::uint32_t rotateLeft(std::uint32_t x, std::uint32_t n) { return (x << n) | (x >> (32 - n)); }

// Writes the low byte first whatever the machine's own byte order: 0x67452301 comes out as 01 23
// 45 67.
void encode(unsigned char* out, const std::uint32_t* in, unsigned words) {
    for (unsigned i = 0; i < words; ++i) {
        out[i * 4] = static_cast<unsigned char>(in[i]);
        out[i * 4 + 1] = static_cast<unsigned char>(in[i] >> 8);
        out[i * 4 + 2] = static_cast<unsigned char>(in[i] >> 16);
        out[i * 4 + 3] = static_cast<unsigned char>(in[i] >> 24);
    }
}

}  // namespace

namespace detail {

UpdateSplit splitUpdate(std::size_t buffered, std::size_t length) {
    UpdateSplit split;
    const std::size_t room = 64 - buffered;
    // An exact fit is not a tail: with 60 buffered and 4 new bytes, head is 4 and the rest 0, so
    // the full buffer gets hashed. With 60 buffered and 200 new, head is 4, blocks 3 and tail 4.
    if (length < room) {
        split.tail = length;
        return split;
    }
    split.head = room;
    // Counted from what remains, never from an index that could pass the end.
    const std::size_t rest = length - room;
    split.blocks = rest / 64;
    split.tail = rest % 64;
    return split;
}

void addToBitCount(std::uint32_t count[2], std::size_t length) {
    // Joining the words lets the carry cross them: {0xfffffff8, 0} plus one byte becomes {0, 1}.
    const std::uint64_t before = (static_cast<std::uint64_t>(count[1]) << 32) | count[0];
    const std::uint64_t after = before + (static_cast<std::uint64_t>(length) << 3);
    count[0] = static_cast<std::uint32_t>(after);
    count[1] = static_cast<std::uint32_t>(after >> 32);
}

}  // namespace detail

MD5::MD5() { init(); }

MD5::MD5(const std::string& text) {
    init();
    update(text.data(), text.size());
    finalize();
}

void MD5::init() {
    finalized_ = false;
    count_[0] = count_[1] = 0;
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    std::memset(buffer_, 0, sizeof buffer_);
    std::memset(digest_, 0, sizeof digest_);
}

void MD5::transform(const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = static_cast<std::uint32_t>(block[i * 4]) | (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {  // F
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {  // G
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {  // H
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {  // I
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Sums wrap modulo 2^32, as unsigned arithmetic does. Only one word is new in each step;
        // the other three move along one place.
        const std::uint32_t next = b + rotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the earlier state, not replacing it, chains the blocks, so their order matters.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void MD5::update(const unsigned char* input, std::size_t length) {
    if (finalized_ || input == nullptr || length == 0) return;
    // Must be read before the count grows: 1600 bits are 200 bytes, so 8 are waiting.
    const std::size_t buffered = (count_[0] >> 3) & 0x3f;
    detail::addToBitCount(count_, length);

    const detail::UpdateSplit split = detail::splitUpdate(buffered, length);
    if (split.head == 0) {
        std::memcpy(&buffer_[buffered], input, split.tail);
        return;
    }
    std::memcpy(&buffer_[buffered], input, split.head);
    transform(buffer_);
    const unsigned char* block = input + split.head;
    for (std::size_t n = 0; n < split.blocks; ++n, block += 64) transform(block);
    std::memcpy(buffer_, block, split.tail);
}

void MD5::update(const char* input, std::size_t length) {
    update(reinterpret_cast<const unsigned char*>(input), length);
}

MD5& MD5::finalize() {
    if (finalized_) return *this;
    static const unsigned char padding[64] = {0x80};
    unsigned char bits[8];
    // The length is saved before padding, because update() counts the padding bytes too.
    encode(bits, count_, 2);
    const unsigned index = (count_[0] >> 3) & 0x3f;
    // Pads to 56 modulo 64, leaving 8 bytes for the length: index 10 takes 46 bytes, index 60
    // takes 60 and spills into another block. The result stays within 1..64, the size of the
    // padding array.
    const unsigned padLength = (index < 56) ? (56 - index) : (120 - index);
    update(padding, padLength);
    update(bits, 8);
    encode(digest_, state_, 4);
    std::memset(buffer_, 0, sizeof buffer_);
    count_[0] = count_[1] = 0;
    // Set after both updates, which would otherwise be ignored.
    finalized_ = true;
    return *this;
}

std::string MD5::hexdigest() const {
    if (!finalized_) return {};
    char text[33];
    // Each call also writes a terminator that the next one overwrites; the last lands in text[32],
    // hence 33 characters.
    for (int i = 0; i < 16; ++i) std::snprintf(&text[i * 2], 3, "%02x", digest_[i]);
    return std::string(text, 32);
}

std::ostream& operator<<(std::ostream& out, const MD5& md5) { return out << md5.hexdigest(); }

std::string md5(std::string text) { return MD5(text).hexdigest(); }

}  // namespace MD5
