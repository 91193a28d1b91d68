#pragma once
// The MD5 message digest (RFC 1321). The web sprite names its cached pictures
// by the digest of their address. Not for anything that needs a secure hash.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace MD5 {

class MD5 {
public:
    MD5();
    // Hashes every byte of `text` and finalizes.
    explicit MD5(const std::string& text);

    // Adds `length` bytes; any length a buffer can have (lengths past 4 GiB
    // included). Nothing happens once finalized.
    void update(const unsigned char* input, std::size_t length);
    void update(const char* input, std::size_t length);
    // Pads, appends the bit count and fixes the digest; later calls do nothing.
    MD5& finalize();
    // 32 lower-case hex digits; empty until finalize() has run.
    std::string hexdigest() const;

private:
    void init();
    void transform(const unsigned char block[64]);

    bool finalized_ = false;
    unsigned char buffer_[64] = {};
    std::uint32_t count_[2] = {0, 0};  // bits hashed, low word first
    std::uint32_t state_[4] = {};
    unsigned char digest_[16] = {};
};

std::ostream& operator<<(std::ostream& out, const MD5& md5);

namespace detail {
// How update() splits `length` new bytes when `buffered` (0..63) wait in the
// buffer: `head` bytes complete the buffer (0 when they cannot), then `blocks`
// whole 64-byte blocks straight from the input, then `tail` bytes are kept.
struct UpdateSplit {
    std::size_t head = 0;
    std::size_t blocks = 0;
    std::size_t tail = 0;
};
UpdateSplit splitUpdate(std::size_t buffered, std::size_t length);
// Adds `length` bytes, as bits, to the 64-bit bit count held in two words
// (low first), modulo 2^64 as RFC 1321 counts.
void addToBitCount(std::uint32_t count[2], std::size_t length);
}  // namespace detail

// The hex digest of the text's bytes.
std::string md5(std::string text);

}  // namespace MD5
