/*
 * Checks run-time binding of library functions, using zlib as a library known to be present and a
 * made-up name as one that is not. SharedLibrary opens a library by name and bind() fills a
 * function pointer, with failures reported as a false result plus a text in error(). LoadedLibrary
 * builds on this: it runs a callback that fills a table, and get() gives the table, or null when
 * loading failed.
 */
#include "engine/base/SharedLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, BindsTheSymbolsOfALibraryAndSaysWhatIsMissing) {
    SharedLibrary zlib("libz.so.1");
    ASSERT_TRUE(zlib.isOpen()) << zlib.error();
    // The pointer type comes from the declaration in zlib.h, so the call below matches the real
    // signature.
    decltype(&::crc32) crc = nullptr;
    ASSERT_TRUE(zlib.bind(crc, "crc32"));
    // The check value of "123456789" for this CRC.
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(crc(0, digits, 9), 0xCBF43926u);
    EXPECT_EQ(zlib.error(), "");

    // Starts as a valid pointer, so the null check shows that a failed bind clears its target.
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

struct ZlibTable {
    decltype(&::crc32) crc = nullptr;
};

TEST(SharedLibrary, ALoadedTableSaysWhyItIsMissing) {
    const engine::LoadedLibrary<ZlibTable> zlib(
        "libz.so.1", [](SharedLibrary& so, ZlibTable& t, std::string&) { return so.bind(t.crc, "crc32"); });
    ASSERT_NE(zlib.get(), nullptr) << zlib.error();
    EXPECT_EQ(zlib.get()->crc(0, reinterpret_cast<const unsigned char*>("123456789"), 9), 0xCBF43926u);

    // The callback returns false without writing a reason, so the text from the failed bind is
    // what error() gives.
    const engine::LoadedLibrary<ZlibTable> lacking(
        "libz.so.1", [](SharedLibrary& so, ZlibTable& t, std::string&) { return so.bind(t.crc, "crc64"); });
    EXPECT_EQ(lacking.get(), nullptr);
    EXPECT_EQ(lacking.error(), "libz.so.1 has no crc64");

    // Here the symbol binds, but the callback still refuses. The table must be withheld and the
    // callback's own reason reported.
    const engine::LoadedLibrary<ZlibTable> refused("libz.so.1", [](SharedLibrary& so, ZlibTable& t, std::string& why) {
        if (!so.bind(t.crc, "crc32")) return false;
        why = "libz.so.1 does not start";
        return false;
    });
    EXPECT_EQ(refused.get(), nullptr);
    EXPECT_EQ(refused.error(), "libz.so.1 does not start");

    const engine::LoadedLibrary<ZlibTable> absent("libviduv-no-such-library.so.9",
                                                  [](SharedLibrary& so, ZlibTable& t, std::string&) {
                                                      return so.bind(t.crc, "crc32");
                                                  });
    EXPECT_EQ(absent.get(), nullptr);
    EXPECT_NE(absent.error().find("libviduv-no-such-library.so.9"), std::string::npos) << absent.error();
}

}  // namespace
