#pragma once
// The MD5 message digest (RFC 1321). The web sprite names its cached pictures
// by the digest of their address. Not for anything that needs a secure hash.

#include <cstdint>
#include <ostream>
#include <string>

namespace MD5 {

class MD5 {
public:
    MD5();
    // Hashes every byte of `text` and finalizes.
    explicit MD5(const std::string& text);

    void update(const unsigned char* input, unsigned length);
    void update(const char* input, unsigned length);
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

// The hex digest of the text's bytes.
std::string md5(std::string text);

}  // namespace MD5
