#include "engine/base/SharedLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, BindsTheSymbolsOfALibraryAndSaysWhatIsMissing) {
    SharedLibrary zlib("libz.so.1");
    ASSERT_TRUE(zlib.isOpen()) << zlib.error();
    decltype(&::crc32) crc = nullptr;
    ASSERT_TRUE(zlib.bind(crc, "crc32"));
    // The check value of "123456789" for this CRC.
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(crc(0, digits, 9), 0xCBF43926u);
    EXPECT_EQ(zlib.error(), "");

    decltype(&::crc32) none = crc;
    EXPECT_FALSE(zlib.bind(none, "no_such_function"));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(zlib.error(), "libz.so.1 has no no_such_function");
    // The first missing symbol stays the one named.
    EXPECT_FALSE(zlib.bind(none, "another_missing_one"));
    EXPECT_EQ(zlib.error(), "libz.so.1 has no no_such_function");
}

TEST(SharedLibrary, ALibraryThatIsNotThereBindsNothing) {
    SharedLibrary missing("libviduv-no-such-library.so.9");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_NE(missing.error().find("libviduv-no-such-library.so.9"), std::string::npos) << missing.error();
    decltype(&::crc32) crc = nullptr;
    EXPECT_FALSE(missing.bind(crc, "crc32"));
    EXPECT_EQ(crc, nullptr);
}

}  // namespace
