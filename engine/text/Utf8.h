#pragma once
// UTF-8 ⇄ code points. Decoding never reads past the end of the text; each
// invalid sequence (stray continuation byte, overlong form, surrogate, value
// above U+10FFFF, sequence cut short) becomes one U+FFFD per maximal invalid
// part, as Unicode recommends.

#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string decodeUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; invalid ones are written as U+FFFD.
void appendUtf8(char32_t codePoint, std::string& out);
std::string encodeUtf8(std::u32string_view codePoints);

}  // namespace engine
