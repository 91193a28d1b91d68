/*
 * Checks the UTF-8 conversion both ways: a table of byte strings goes through decodeUtf8, code
 * points go through encodeUtf8, and one mixed text makes the round trip. Invalid input is expected
 * to come out as replacement characters, and how many there are for a broken sequence is part of
 * the check.
 */
#include "engine/text/Utf8.h"

#include <gtest/gtest.h>

namespace {

constexpr char32_t R = engine::kReplacementCharacter;

TEST(Utf8Test, DecodesValidTextAndReplacesEachInvalidPart) {
    // Some literals are split after a \x escape because the escape takes all hex digits that
    // follow, so \x80b would be one escape. A valid but unfinished prefix (E7 BB) gives one R,
    // while ED A0 80 gives three, since A0 cannot follow ED.
    const std::pair<std::string, std::u32string> cases[] = {
        {"", U""},
        {"abc", U"abc"},
        {"经典模式", U"经典模式"},
        {"\xF0\x9F\x8E\xB9", U"\U0001F3B9"},            // 4-byte form
        {"a\x80" "b", {U'a', R, U'b'}},                   // stray continuation byte
        {"\xC0\xAF", {R, R}},                            // overlong '/'
        {"\xE0\x80\xAF", {R, R, R}},                     // overlong 3-byte form
        {"\xED\xA0\x80", {R, R, R}},                     // surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},              // above U+10FFFF
        {"\xE7\xBB", {R}},                               // cut short at the end
        {"\xE7\xBB" "A", {R, U'A'}},                     // cut short before ASCII
        {"\xFF\xFE", {R, R}},
        {std::string("a\0b", 3), {U'a', U'\0', U'b'}},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(engine::decodeUtf8(bytes), expected) << "input of " << bytes.size() << " bytes";
    }
}

TEST(Utf8Test, EncodesAndReplacesInvalidCodePoints) {
    EXPECT_EQ(engine::encodeUtf8(U"最佳: 1:15 \U0001F3B9"), "最佳: 1:15 \xF0\x9F\x8E\xB9");
    EXPECT_EQ(engine::encodeUtf8(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    const std::string mixed = "经典 mode \xC3\xA9";
    EXPECT_EQ(engine::encodeUtf8(engine::decodeUtf8(mixed)), mixed);
}

}  // namespace
