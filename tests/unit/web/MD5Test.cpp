#include "web/MD5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

namespace {

TEST(MD5, ReproducesTheRfc1321TestSuite) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5::md5(c.input), c.digest) << '"' << c.input << '"';
}

TEST(MD5, BlockBoundariesMatchOneShotAndPieceByPieceHashing) {
    // Digests of n bytes of 'a', from an independent MD5 implementation.
    const struct {
        unsigned length;
        const char* digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'a');
        EXPECT_EQ(MD5::md5(text), c.digest) << c.length;
        MD5::MD5 pieces;
        for (char ch : text) pieces.update(&ch, 1);
        EXPECT_EQ(pieces.finalize().hexdigest(), c.digest) << c.length << " byte by byte";
    }
}

TEST(MD5, DigestExistsOnlyAfterFinalizeAndStaysFixed) {
    MD5::MD5 md5;
    md5.update("abc", 3);
    EXPECT_EQ(md5.hexdigest(), "");
    md5.finalize();
    md5.update("more", 4);  // ignored once finalized
    md5.finalize();
    EXPECT_EQ(md5.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
    std::ostringstream out;
    out << md5;
    EXPECT_EQ(out.str(), "900150983cd24fb0d6963f7d28e17f72");
}

// Lengths of 4 GiB and more cannot be hashed in a test; what must hold for
// them is the arithmetic of update(): every byte is counted and every byte
// lands in the head, a block or the tail, with no index that can wrap.
TEST(MD5, LengthsPastFourGibibytesAreSplitAndCountedWhole) {
    constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    const struct {
        std::size_t buffered;
        std::size_t length;
        std::size_t head, blocks, tail;
    } cases[] = {
        {0, 10, 0, 0, 10},
        {60, 3, 0, 0, 3},
        {60, 4, 4, 0, 0},
        {0, 64, 64, 0, 0},
        {10, 200, 54, 2, 18},
        {0, static_cast<std::size_t>(k4G), 64, (k4G - 64) / 64, 0},
        {60, static_cast<std::size_t>(k4G + 5), 4, (k4G + 1) / 64, 1},
        {1, kMax, 63, (kMax - 63) / 64, (kMax - 63) % 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buffered << " buffered, " << c.length << " new");
        const auto split = MD5::detail::splitUpdate(c.buffered, c.length);
        EXPECT_EQ(split.head, c.head);
        EXPECT_EQ(split.blocks, c.blocks);
        EXPECT_EQ(split.tail, c.tail);
        EXPECT_LT(split.tail, 64u);
    }

    std::uint32_t count[2] = {0xfffffff8u, 0};
    MD5::detail::addToBitCount(count, 1);  // the low word carries into the high one
    EXPECT_EQ(count[0], 0u);
    EXPECT_EQ(count[1], 1u);
    std::uint32_t big[2] = {0, 0};
    MD5::detail::addToBitCount(big, static_cast<std::size_t>(5 * k4G + 3));  // 5 GiB + 3 bytes
    EXPECT_EQ(big[0], 24u);
    EXPECT_EQ(big[1], 40u);  // (5 * 2^32 * 8) >> 32
}

}  // namespace
