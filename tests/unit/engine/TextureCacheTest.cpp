/*
 * Runs the texture cache against real picture files in a temporary directory, and Texture2D alone
 * on pixels held in memory. A file name is resolved through FileUtils and its search paths,
 * decoded, and kept as one texture per file, while pictures built in memory are stored under a key
 * the caller picks. FileUtils and the cache are shared by the whole process, so the fixture
 * redirects them before a test and puts them back afterwards. Lifetimes are followed through
 * reference counts and the number of live textures.
 */
#include "engine/platform/TextureCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/Texture2D.h"

namespace fs = std::filesystem;
using engine::Image;
using engine::Texture2D;
using engine::TextureCache;
using Bytes = std::vector<unsigned char>;

namespace {

// 3 × 2: the top row opaque red, green, blue; the bottom row transparent,
// half, opaque white.
const Bytes kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                       255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255};

// Gives a test its own resource tree with one valid picture, one undecodable file and "ui" as the
// search path, so the bare name "btn.png" leads to ui/btn.png.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("viduv-textures-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "ui");
        Bytes png;
        ASSERT_TRUE(Image::encodePNG(kPixels.data(), kPixels.size(), 3, 2, png));
        files_->writeDataToFile(png, (dir_ / "ui" / "btn.png").string());
        files_->writeDataToFile(Bytes{'n', 'o', 'p', 'e'}, (dir_ / "ui" / "broken.png").string());
        // Has to be read before the two setters below overwrite it, as TearDown restores from
        // these copies.
        savedRoot_ = files_->getResourceRoot();
        savedPaths_ = files_->getSearchPaths();
        files_->setResourceRoot(dir_.string());
        files_->setSearchPaths({"ui"});
    }
    void TearDown() override {
        // The directory has the same name for the next test in this process, so a cache left alive
        // could answer with this test's textures instead of loading the new files.
        TextureCache::destroyInstance();
        files_->setResourceRoot(savedRoot_);
        files_->setSearchPaths(savedPaths_);
        fs::remove_all(dir_);
    }

    engine::FileUtils* files_ = engine::FileUtils::getInstance();
    fs::path dir_;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

TEST_F(TextureCacheTest, SameFileGivesTheSameTextureByNameOrFullPath) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* byName = cache->addImage("btn.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(cache->addImage("btn.png"), byName);
    EXPECT_EQ(cache->addImage((dir_ / "ui" / "btn.png").string()), byName);
    EXPECT_EQ(cache->getTextureForKey("btn.png"), byName);
    EXPECT_EQ(cache->getTextureForKey((dir_ / "ui" / "btn.png").string()), byName);
    // Three loads by two spellings leave one entry, because a name and the full path it resolves
    // to share a texture.
    EXPECT_EQ(cache->getTextureCount(), 1u);

    EXPECT_EQ(byName->getPixelsWide(), 3);
    EXPECT_EQ(byName->getPixelsHigh(), 2);
    EXPECT_EQ(byName->getContentSize(), engine::Size(3, 2));
    EXPECT_TRUE(byName->hasAlpha());
    // The transparent pixel comes back as 255, 255, 255, 0, so loading does not multiply colours
    // by alpha.
    EXPECT_EQ(byName->getPixels(), kPixels);
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesGiveNullAndALogLine) {
    TextureCache* cache = TextureCache::getInstance();
    engine::LogCapture capture;
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_TRUE(capture.containsPart("missing.png"));
    // This file exists and can be read, but its four bytes are no picture, so it fails in decoding
    // and not in lookup.
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_TRUE(capture.containsPart("broken.png"));
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->getTextureForKey("missing.png"), nullptr);
    // Failed loads leave no empty entries behind.
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, RemovalKeepsTexturesOthersStillHold) {
    TextureCache* cache = TextureCache::getInstance();
    // The live count covers the whole process, so the test compares against this starting value
    // and not against zero.
    const long before = Texture2D::liveCount();
    Texture2D* file = cache->addImage("btn.png");
    Image image;
    ASSERT_TRUE(image.initWithRawData(kPixels.data(), kPixels.size(), 3, 2));
    Texture2D* keyed = cache->addImage(image, "banner_1234");
    ASSERT_NE(keyed, nullptr);
    // A key already in use returns the texture stored under it.
    EXPECT_EQ(cache->addImage(image, "banner_1234"), keyed);
    EXPECT_EQ(cache->getTextureForKey("banner_1234"), keyed);
    EXPECT_EQ(cache->addImage(Image(), "empty"), nullptr);
    EXPECT_EQ(Texture2D::liveCount(), before + 2);

    // The cache holds one reference of its own. This second one marks the banner as in use, while
    // btn.png has only the cache's and is destroyed by the next call.
    keyed->retain();  // as a sprite showing it would
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("btn.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("banner_1234"), keyed);
    EXPECT_EQ(Texture2D::liveCount(), before + 1);

    // Removal gives up the cache's reference without destroying the texture, so the count falls
    // from 2 to 1 and the final release frees it.
    cache->removeTextureForKey("banner_1234");
    EXPECT_EQ(cache->getTextureForKey("banner_1234"), nullptr);
    EXPECT_EQ(keyed->getReferenceCount(), 1u);  // still alive for its holder
    keyed->release();
    EXPECT_EQ(Texture2D::liveCount(), before);

    // The earlier pointer died with removeUnusedTextures, so the file is loaded again before it is
    // used.
    file = cache->addImage("btn.png");
    cache->removeTexture(file);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    cache->addImage("btn.png");
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(Texture2D::liveCount(), before);
}

TEST_F(TextureCacheTest, APictureLoadedByNameIsFoundAgainWithoutTheFile) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->addImage("btn.png");
    ASSERT_NE(texture, nullptr);
    // Gone behind the engine's back: the name still gives the cached texture.
    fs::remove(dir_ / "ui" / "btn.png");
    EXPECT_EQ(cache->addImage("btn.png"), texture);

    // Once the texture leaves the cache, the name is looked up again.
    cache->removeTexture(texture);
    engine::LogCapture capture;
    EXPECT_EQ(cache->addImage("btn.png"), nullptr);
    EXPECT_TRUE(capture.containsPart("btn.png"));

    // A file written through FileUtils in front of the one found: the name is resolved anew.
    Bytes png;
    // Twelve bytes are the first row of three RGBA pixels. The height of 1 tells this picture
    // apart from the original, which is 2 high.
    ASSERT_TRUE(Image::encodePNG(kPixels.data(), 12, 3, 1, png));
    fs::create_directories(dir_ / "other");
    files_->setSearchPaths({"ui", "other"});
    ASSERT_TRUE(files_->writeDataToFile(png, (dir_ / "other" / "btn.png").string()));
    // ui comes first in the search paths but its btn.png was deleted above, so the lookup falls
    // through to the other directory.
    Texture2D* other = cache->addImage("btn.png");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getPixelsHigh(), 1);
    ASSERT_TRUE(files_->writeDataToFile(png, (dir_ / "ui" / "btn.png").string()));
    Texture2D* ui = cache->addImage("btn.png");
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(ui, other) << "the name now finds ui/btn.png";
    // And so do new search paths.
    files_->setSearchPaths({"other"});
    // The texture from the other directory was still cached under its file, so the same pointer
    // returns and the count stays at two.
    EXPECT_EQ(cache->addImage("btn.png"), other);
    EXPECT_EQ(cache->getTextureCount(), 2u);
}

TEST(Texture2DTest, AlphaLookupByPixelAndByPoint) {
    Texture2D* texture = Texture2D::createWithData(kPixels.data(), kPixels.size(), 3, 2);
    ASSERT_NE(texture, nullptr);
    // Pixels count rows from the top.
    EXPECT_EQ(texture->getAlphaAtPixel(0, 0), 255);
    EXPECT_EQ(texture->getAlphaAtPixel(0, 1), 0);
    EXPECT_EQ(texture->getAlphaAtPixel(1, 1), 128);
    EXPECT_EQ(texture->getAlphaAtPixel(3, 0), 0);
    EXPECT_EQ(texture->getAlphaAtPixel(-1, 0), 0);
    // Points count from the bottom-left, y up: (0.5, 0.5) is the bottom-left pixel.
    EXPECT_EQ(texture->getAlphaAtPoint({0.5f, 0.5f}), 0);
    // Coordinates round down to a pixel: x 1.9 is column 1 and y 0 is the bottom row, whose middle
    // pixel has alpha 128.
    EXPECT_EQ(texture->getAlphaAtPoint({1.9f, 0.0f}), 128);
    EXPECT_EQ(texture->getAlphaAtPoint({0.2f, 1.5f}), 255);
    // The far edges are outside: with a width of 3, x must stay below 3, and with a height of 2, y
    // must stay below 2. Slightly negative points must not be cut to pixel 0, and NaN counts as
    // outside too.
    EXPECT_EQ(texture->getAlphaAtPoint({3.0f, 1.0f}), 0);
    EXPECT_EQ(texture->getAlphaAtPoint({1.0f, 2.0f}), 0);
    EXPECT_EQ(texture->getAlphaAtPoint({-0.1f, 1.0f}), 0);
    EXPECT_EQ(texture->getAlphaAtPoint({std::nanf(""), 1.0f}), 0);

    // The byte count must match exactly. These 24 bytes are more than the 16 a 2 × 2 picture
    // needs, and are still refused.
    EXPECT_EQ(Texture2D::createWithData(kPixels.data(), kPixels.size(), 2, 2), nullptr);
    EXPECT_EQ(Texture2D::createWithImage(Image()), nullptr);
    // The texture made by createWithData is autoreleased, so draining here frees it before the
    // next test.
    engine::AutoreleasePool::getInstance()->drain();
}

// Stands in for a renderer's own data and reports its destruction through the flag, which must
// outlive it.
struct FlagOnDestroy : engine::TextureBackendData {
    explicit FlagOnDestroy(bool* flag) : flag_(flag) {}
    ~FlagOnDestroy() override { *flag_ = true; }
    bool* flag_;
};

TEST(Texture2DTest, RendererSeesPixelChangesAndItsSlotDiesWithTheTexture) {
    // Created with new, so the test owns the single reference and the release at the end destroys
    // the texture at once.
    auto* texture = new Texture2D();
    EXPECT_EQ(texture->getPixelsVersion(), 0u);
    ASSERT_TRUE(texture->initWithData(kPixels.data(), kPixels.size(), 3, 2));
    const uint64_t uploaded = texture->getPixelsVersion();
    // Version 0 means no pixels have been set yet, so a renderer can compare versions to see
    // whether its copy is out of date.
    EXPECT_NE(uploaded, 0u);

    bool destroyed = false;
    texture->setBackendData(std::make_unique<FlagOnDestroy>(&destroyed));
    ASSERT_NE(dynamic_cast<FlagOnDestroy*>(texture->getBackendData()), nullptr);

    const Bytes one = {1, 2, 3, 4};
    ASSERT_TRUE(texture->updateWithData(one.data(), one.size(), 1, 1));
    EXPECT_NE(texture->getPixelsVersion(), uploaded);
    EXPECT_EQ(texture->getContentSize(), engine::Size(1, 1));
    EXPECT_TRUE(texture->hasAlpha());
    const uint64_t second = texture->getPixelsVersion();
    // A 2 × 1 picture needs 8 bytes and gets 4. The refusal must leave both the version and the
    // old pixels in place.
    EXPECT_FALSE(texture->updateWithData(one.data(), one.size(), 2, 1));
    EXPECT_EQ(texture->getPixelsVersion(), second) << "a refused update changes nothing";
    EXPECT_EQ(texture->getPixels(), one);

    // Changing the pixels keeps the backend data, which goes only when the texture itself does.
    EXPECT_FALSE(destroyed);
    texture->release();
    EXPECT_TRUE(destroyed);
}

}  // namespace
