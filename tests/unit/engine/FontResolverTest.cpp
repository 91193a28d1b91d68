#include "engine/text/FontResolver.h"

#include <gtest/gtest.h>

#include "engine/text/FontCache.h"
#include "engine/text/Utf8.h"

using engine::FontCache;
using engine::FontResolver;

namespace {

// Every label of the game asks for "Arial" and shows Chinese titles; the
// machine has no Arial with those glyphs, so the resolver must pick a CJK font.
TEST(FontResolverTest, ArialResolvesToAFontWithTheGamesChineseGlyphs) {
    FontResolver* resolver = FontResolver::getInstance();
    const engine::FontLocation arial = resolver->resolve("Arial");
    ASSERT_TRUE(arial.isValid());
    EXPECT_TRUE(FontResolver::fontHasGlyphs(arial, FontResolver::requiredChineseSample())) << arial.file;
    EXPECT_TRUE(FontResolver::fontHasGlyphs(arial, "最佳: 1:15 经典模式 ABC"));
    EXPECT_EQ(resolver->resolve("Arial"), arial);

    // The face FreeType opens at that index is the one fontconfig described:
    // it has the glyphs too (a wrong .ttc index would open another face or none).
    engine::FontFace* face = FontCache::getInstance()->getFace(arial);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getFaceIndex(), arial.faceIndex);
    for (char32_t c : engine::decodeUtf8(FontResolver::requiredChineseSample())) {
        EXPECT_TRUE(face->hasGlyph(c)) << std::hex << uint32_t(c);
    }
    EXPECT_FALSE(face->getFamilyName().empty());
}

TEST(FontResolverTest, UnknownNamesAndFontFilesStillFindAFont) {
    FontResolver* resolver = FontResolver::getInstance();
    const engine::FontLocation unknown = resolver->resolve("No Such Family 12345");
    ASSERT_TRUE(unknown.isValid());
    EXPECT_TRUE(FontResolver::fontHasGlyphs(unknown, "经典模式"));

    // A font file given by path is used as it is.
    const engine::FontLocation arial = resolver->resolve("Arial");
    const engine::FontLocation byPath = resolver->resolve(arial.file);
    EXPECT_EQ(byPath.file, arial.file);
    EXPECT_EQ(byPath.faceIndex, 0);
    // A font file that does not exist falls back to the system fonts.
    EXPECT_TRUE(resolver->resolve("fonts/missing-font.ttf").isValid());

    EXPECT_FALSE(FontResolver::fontHasGlyphs(engine::FontLocation{}, "a"));
    EXPECT_EQ(FontCache::getInstance()->getFace(engine::FontLocation{"/nonexistent.ttf", 0}), nullptr);
}

}  // namespace
