/*
 * Converts between UTF-8 bytes and code points. The decoder picks a sequence length from the lead
 * byte, then folds in six bits per continuation byte; the encoder splits a code point back into
 * such groups. Both directions replace what they cannot represent with U+FFFD, so damaged input
 * does not survive a round trip byte for byte.
 */
#include "engine/text/Utf8.h"

namespace engine {

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // One code point uses at least one byte, so this reserve is enough for the whole result.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        // Allowed range of the second byte, which rules out overlong forms,
        // surrogates and values above U+10FFFF in one check.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(kReplacementCharacter);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n) {
                complete = false;
                break;
            }
            const unsigned char c = static_cast<unsigned char>(text[j]);
            const unsigned char lo = k == 1 ? low : 0x80;
            const unsigned char hi = k == 1 ? high : 0xBF;
            if (c < lo || c > hi) {
                complete = false;
                break;
            }
            // For E4 B8 AD, cp goes from 4 to 0x138 to 0x4E2D.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!complete) {
            // The valid prefix read so far is one maximal invalid part.
            out.push_back(kReplacementCharacter);
            // j is at the byte that did not fit, which is read again as a lead: E4 B8 41 gives
            // U+FFFD and then "A". Since j is at least i + 1, the loop still advances.
            i = j;
            continue;
        }
        out.push_back(cp);
        i = j;
    }
    return out;
}

void appendUtf8(char32_t cp, std::string& out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+4E2D is written as E4 B8 AD: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string encodeUtf8(std::u32string_view codePoints) {
    std::string out;
    // A lower bound, exact for ASCII; other text makes the string grow.
    out.reserve(codePoints.size());
    for (const char32_t cp : codePoints) appendUtf8(cp, out);
    return out;
}

}  // namespace engine
