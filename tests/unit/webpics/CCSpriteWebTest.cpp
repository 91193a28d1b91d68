// The web sprite against a local HTTP server: the cache first, the download
// swapped in, the fail picture, the show size and the resize flag, shared
// URLs and their one texture, leaving the stage before the download ends,
// pictures too large for their show size, cache places that are no files,
// and masked pictures.

#include "web/CCSpriteWeb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureBytes.h"
#include "PictureFixture.h"
#include "engine/event/NotificationCenter.h"
#include "engine/base/Log.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "support/PictureBomb.h"
#include "web/ImageEngine.h"
#include "web/MD5.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using engine::Size;
using testsupport::HttpReply;
using webpicstest::drawnAt;
using webpicstest::jpegBytes;
using webpicstest::pngBytes;

constexpr const char* kPlaceholder = "pic_tongzhi_moren.png";  // 600 x 250
constexpr const char* kFailPicture = "pic_tongzhi_dian1.png";  // 16 x 16
constexpr const char* kOtherPicture = "btn_guanbi_normal.png";  // 54 x 54

// Reads the size of the texture, not of the sprite, because the two part ways after a resized
// download: a 40 x 20 texture can sit in a sprite whose content size is 300 x 125. A sprite
// without a texture gives an empty Size, so a comparison fails plainly instead of dereferencing
// null.
Size pictureSize(const engine::Sprite* sprite) {
    const engine::Texture2D* texture = sprite->getTexture();
    return texture ? texture->getContentSize() : Size();
}

// Sprites made here are not owned by the test. A test that still needs a sprite after frames have
// run either adds it to the scene or retains it and releases it at the end.
class CCSpriteWebTest : public webpicstest::PictureFixture {
protected:
    // EXPECT_NE is used because the ASSERT macros return from the function without a value and so
    // cannot stand in one that returns a pointer.
    CCSpriteWeb* webSprite(const char* placeholder = kPlaceholder) {
        CCSpriteWeb* sprite = CCSpriteWeb::spriteWithFile(placeholder);
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }
    // The digest covers the whole URL, the server's address included. It serves twice: as the base
    // name of the cache file and as the name of the notification a waiting sprite observes.
    std::string tagOf(const std::string& path) const { return MD5::md5(server.url(path)); }
};

// With neither file present the answer is still a .jpg path, so a path from cachePathFor is no
// proof that a copy exists.
TEST_F(CCSpriteWebTest, TheFileTagIsTheUrlsDigestAndTheCacheTriesPngBeforeJpg) {
    const std::string url = server.url("/banner?id=7");
    EXPECT_EQ(CCSpriteWeb::fileTagFor(url), MD5::md5(url));
    EXPECT_EQ(CCSpriteWeb::cachePathFor(url), writablePath(MD5::md5(url) + ".jpg"));
    // One byte that is no picture is enough to switch the answer to .png: the choice rests on the
    // file being there, not on its contents.
    writeFile(MD5::md5(url) + ".png", "x");
    EXPECT_EQ(CCSpriteWeb::cachePathFor(url), writablePath(MD5::md5(url) + ".png"));
}

// The checks follow setImageWith directly, with no frame in between, so a small cached picture has
// to be on the sprite by the time the call returns.
TEST_F(CCSpriteWebTest, ACachedPictureIsShownWithoutADownloadAtTheShowSize) {
    struct Case {
        const char* what;
        bool png, jpg;
        Size show;  // none when 0 x 0
        Size shown;
        Size drawn;
    };
    const Size jpeg(webpicstest::kJpegWidth, webpicstest::kJpegHeight);
    const std::vector<Case> cases = {
        {"both copies: the .png wins", true, true, Size(300, 125), Size(12, 6), Size(300, 125)},
        {"only a .jpg", false, true, Size(300, 125), jpeg, Size(300, 125)},
        {"only a .png", true, false, Size(300, 125), Size(12, 6), Size(300, 125)},
        {"no show size: the picture's own size", true, false, Size(), Size(12, 6), Size(12, 6)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own URL and so its own tag; otherwise the .png written for one case
        // would be found by the next.
        const std::string path = "/cached" + std::to_string(index++);
        if (c.png) writeFile(tagOf(path) + ".png", pngBytes(12, 6));
        if (c.jpg) writeFile(tagOf(path) + ".jpg", jpegBytes());
        CCSpriteWeb* sprite = webSprite();
        // Without a show size setShowSize is not called at all, which tests the sprite's initial
        // state rather than a size of zero.
        if (c.show.width > 0) sprite->setShowSize(c.show);
        sprite->setImageWith(server.url(path), kPlaceholder, kFailPicture, true);
        EXPECT_EQ(pictureSize(sprite), c.shown);
        EXPECT_EQ(sprite->getContentSize(), c.shown);  // the resize flag is for downloads only
        // The scale does the work here: for 300 x 125 a 12 x 6 picture keeps its content size and
        // is scaled by 300/12 = 25 across and 125/6, about 20.8, upwards.
        EXPECT_TRUE(drawnAt(sprite, c.drawn));
        EXPECT_FALSE(sprite->isWaiting());
    }
    // Nothing may have been handed to the client. The server's own count is read after settle, so
    // that a request started late would show up too.
    EXPECT_EQ(client->pendingCount(), 0u);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CCSpriteWebTest, ADownloadedPictureReplacesThePlaceholderAndIsCached) {
    server.route("/banner", HttpReply{200, {}, pngBytes(40, 20), 100ms});
    engine::Scene* scene = runScene();
    CCSpriteWeb* sprite = webSprite();
    scene->addChild(sprite);
    const std::string url = server.url("/banner");
    // With both names empty the picture given at creation stays up during the wait, hence 600 x
    // 250 below.
    sprite->setImageWith(url, "", "");
    EXPECT_TRUE(sprite->isWaiting());
    // The sprite listens under the bare file tag, the name of the notification that announces the
    // end of the download itself.
    EXPECT_TRUE(engine::NotificationCenter::getInstance()->isObserving(sprite, tagOf("/banner")));
    EXPECT_EQ(pictureSize(sprite), Size(600, 250));

    ASSERT_TRUE(settle());
    EXPECT_EQ(pictureSize(sprite), Size(40, 20));
    EXPECT_FALSE(sprite->isWaiting());
    // The observer has to go together with the waiting state; if it stayed, a later download of
    // the same tag would reach a sprite that no longer asked for it.
    EXPECT_FALSE(engine::NotificationCenter::getInstance()->isObserving(sprite, tagOf("/banner")));
    EXPECT_TRUE(exists(tagOf("/banner") + ".png"));

    // The next sprite of that URL finds the copy.
    CCSpriteWeb* again = webSprite();
    again->setImageWith(url, kPlaceholder, "");
    // No settle precedes this check, so the copy on disk is found and shown within setImageWith,
    // and the request count stays at 1.
    EXPECT_EQ(pictureSize(again), Size(40, 20));
    EXPECT_EQ(server.requestCount("/banner"), 1);
}

// The picture after a failure is chosen in steps: the fail picture if one is named, else the
// default picture, else whatever is already shown. The third case names neither and so keeps its
// 600 x 250 placeholder.
TEST_F(CCSpriteWebTest, AFailedDownloadShowsTheFailPicture) {
    server.route("/missing", HttpReply{404, {}, "no"});
    server.route("/text", HttpReply{200, {}, "<html>not a picture</html>"});
    struct Case {
        const char* what;
        const char* path;
        const char* defaultPic;
        const char* failPic;
        Size shown;
    };
    const std::vector<Case> cases = {
        {"a 404 with a fail picture", "/missing", kPlaceholder, kFailPicture, Size(16, 16)},
        {"a 404 falls back to the default picture", "/missing", kOtherPicture, "", Size(54, 54)},
        {"a 404 with no pictures keeps the placeholder", "/missing", "", "", Size(600, 250)},
        {"a body that is not a picture", "/text", kPlaceholder, kFailPicture, Size(16, 16)},
    };
    std::vector<CCSpriteWeb*> sprites;
    for (const Case& c : cases) {
        CCSpriteWeb* sprite = webSprite();
        // These sprites are not in a scene, so this reference is what keeps them alive while
        // settle runs frames; the checking loop releases it.
        sprite->retain();
        sprite->setImageWith(server.url(c.path), c.defaultPic, c.failPic);
        sprites.push_back(sprite);
    }
    ASSERT_TRUE(settle());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(pictureSize(sprites[i]), cases[i].shown);
        EXPECT_FALSE(sprites[i]->isWaiting());
        // The star reads the first character of the name, which is the terminator for an empty
        // one. So getFailPic is expected to hold the fallback already resolved: the second case
        // gives kOtherPicture, the third an empty name.
        EXPECT_EQ(sprites[i]->getFailPic(), *cases[i].failPic ? cases[i].failPic : cases[i].defaultPic);
        sprites[i]->release();
    }
    // The body that was no picture is not kept, so the next try downloads again.
    EXPECT_TRUE(writableFiles().empty());
}

TEST_F(CCSpriteWebTest, ACachedCopyThatDoesNotDecodeIsDeletedAndDownloadedAgain) {
    server.route("/banner", HttpReply{200, {}, pngBytes(40, 20)});
    // The file exists but holds no picture, so finding it must not be taken for having a usable
    // copy.
    writeFile(tagOf("/banner") + ".png", "truncated");
    engine::Scene* scene = runScene();
    CCSpriteWeb* sprite = webSprite();
    scene->addChild(sprite);
    sprite->setImageWith(server.url("/banner"), kPlaceholder, kFailPicture);
    // Checked before settle on purpose: the bad copy has to be gone when setImageWith returns.
    // Later the download writes a file of the same name and the deletion could not be seen.
    EXPECT_FALSE(exists(tagOf("/banner") + ".png"));
    EXPECT_TRUE(sprite->isWaiting());
    ASSERT_TRUE(settle());
    EXPECT_EQ(pictureSize(sprite), Size(40, 20));
    EXPECT_EQ(server.requestCount("/banner"), 1);
}

// With a full show size both settings of the flag end at the same size on the stage; the flag
// decides what carries it. With resize the content size becomes 300 x 125 at scale 1. Without it
// the content stays 40 x 20 and the scale becomes 300/40 = 7.5 by 125/20 = 6.25.
TEST_F(CCSpriteWebTest, ADownloadedPictureAppearsAtTheShowSizeWithOrWithoutTheResizeFlag) {
    server.route("/banner", HttpReply{200, {}, pngBytes(40, 20)});
    server.route("/missing", HttpReply{404, {}, "no"});
    struct Case {
        const char* what;
        const char* path;
        bool resize;
        Size show;  // none when 0 x 0
        // The texture's size, the sprite's content size, and the content size times the scale. In
        // the row without a show width, 40 x 20 times (0, 0.5) gives 0 x 10.
        Size picture, content, drawn;
    };
    // The show size scales the 600 x 250 placeholder: (0.5, 0.5) for 300 x 125.
    const std::vector<Case> cases = {
        {"resize: the show size at scale 1", "/banner", true, Size(300, 125), Size(40, 20), Size(300, 125),
         Size(300, 125)},
        {"no resize: the picture's size, scaled to the show size", "/banner", false, Size(300, 125), Size(40, 20),
         Size(40, 20), Size(300, 125)},
        {"resize without a show size: the picture's size", "/banner", true, Size(), Size(40, 20), Size(40, 20),
         Size(40, 20)},
        // No show size either, so the scale the placeholder was given (0, 0.5) stays.
        {"resize with a show size without width", "/banner", true, Size(0, 125), Size(40, 20), Size(40, 20),
         Size(0, 10)},
        {"a failed download: the fail picture, scaled to the show size", "/missing", true, Size(300, 125),
         Size(16, 16), Size(16, 16), Size(300, 125)},
    };
    std::vector<CCSpriteWeb*> sprites;
    for (const Case& c : cases) {
        CCSpriteWeb* sprite = webSprite();
        // Either side is enough here, so that the row of 0 x 125 really reaches setShowSize.
        if (c.show.width > 0 || c.show.height > 0) sprite->setShowSize(c.show);
        sprite->setImageWith(server.url(c.path), kPlaceholder, kFailPicture, c.resize);
        EXPECT_EQ(sprite->isResize(), c.resize);
        sprite->retain();
        sprites.push_back(sprite);
    }
    // These are read before settle, while the placeholder is still up: 300/600 and 125/250 are
    // both 0.5. The sprite at index 3 has a show width of 0, so its horizontal scale is 0/600 = 0.
    EXPECT_FLOAT_EQ(sprites[0]->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(sprites[0]->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(sprites[3]->getScaleX(), 0.f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requestCount("/banner"), 1);  // several sprites, one URL, one download
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(pictureSize(sprites[i]), cases[i].picture);
        EXPECT_EQ(sprites[i]->getContentSize(), cases[i].content);
        EXPECT_TRUE(drawnAt(sprites[i], cases[i].drawn));
        sprites[i]->release();
    }
}

// Waits are counted per scene tag and file tag. The test takes the count from 2 to 1 to 0 and back
// to 2 during one 300 ms download, and the server must see a single request.
TEST_F(CCSpriteWebTest, ASpriteThatLeavesTheStageEndsOnlyItsOwnWait) {
    server.route("/slow", HttpReply{200, {}, pngBytes(40, 20), 300ms});
    engine::Scene* scene = runScene();
    CCSpriteWeb* leaving = webSprite();
    CCSpriteWeb* staying = webSprite();
    scene->addChild(leaving);
    scene->addChild(staying);
    const std::string tag = tagOf("/slow");
    leaving->setImageWith(server.url("/slow"), kPlaceholder, kFailPicture);
    staying->setImageWith(server.url("/slow"), kPlaceholder, kFailPicture);
    ImageEngine* images = ImageEngine::shareInstance();
    // Both sprites ask under the same kSceneTag and the same file, so they share one entry in the
    // list and differ only in its count.
    EXPECT_EQ(images->getPendingInfos().size(), 1u);
    EXPECT_EQ(images->waitCount(CCSpriteWeb::kSceneTag, tag), 2);

    // The scene's reference goes with removeFromParent; this one keeps the sprite usable for the
    // check after the download.
    leaving->retain();
    leaving->removeFromParent();
    EXPECT_FALSE(leaving->isWaiting());
    EXPECT_FALSE(engine::NotificationCenter::getInstance()->isObserving(leaving, tag));
    EXPECT_EQ(images->waitCount(CCSpriteWeb::kSceneTag, tag), 1) << "the staying sprite's wait is kept";

    // A sprite that comes later joins the download on its way, even once
    // every earlier sprite has gone.
    staying->retain();
    staying->removeFromParent();
    // The last wait takes the entry with it, but the request itself is not cancelled, as the
    // single request counted at the end shows.
    EXPECT_TRUE(images->getPendingInfos().empty());
    scene->addChild(staying);
    // Released only after addChild, so that the scene already holds the sprite when the test lets
    // go of it.
    staying->release();
    staying->setImageWith(server.url("/slow"), kPlaceholder, kFailPicture);
    CCSpriteWeb* later = webSprite();
    scene->addChild(later);
    later->setImageWith(server.url("/slow"), "", "");
    EXPECT_EQ(images->waitCount(CCSpriteWeb::kSceneTag, tag), 2);

    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requestCount("/slow"), 1);
    // This sprite gave up its wait before the reply came, so the finished download leaves its
    // placeholder alone.
    EXPECT_EQ(pictureSize(leaving), Size(600, 250));
    EXPECT_EQ(pictureSize(staying), Size(40, 20));
    EXPECT_EQ(pictureSize(later), Size(40, 20));
    EXPECT_TRUE(images->getPendingInfos().empty());
    leaving->release();
}

TEST_F(CCSpriteWebTest, SpritesOfOneUrlShareOneDecodedTexture) {
    server.route("/shared", HttpReply{200, {}, pngBytes(40, 20)});
    engine::Scene* scene = runScene();
    CCSpriteWeb* first = webSprite();
    CCSpriteWeb* second = webSprite();
    scene->addChild(first);
    scene->addChild(second);
    first->setImageWith(server.url("/shared"), kPlaceholder, kFailPicture);
    second->setImageWith(server.url("/shared"), kPlaceholder, kFailPicture);
    ASSERT_TRUE(settle());
    ASSERT_EQ(pictureSize(first), Size(40, 20));
    // Compares the pointers: equal sizes would also result from two separate decodings.
    EXPECT_EQ(first->getTexture(), second->getTexture());
    // A sprite made later finds the same texture, not a new decoding.
    CCSpriteWeb* third = webSprite();
    // This sprite is in no scene and no frame runs before the check, so the texture is taken from
    // the cache within the call.
    third->setImageWith(server.url("/shared"), kPlaceholder, kFailPicture);
    EXPECT_EQ(third->getTexture(), first->getTexture());
    EXPECT_EQ(engine::TextureCache::getInstance()->getBudgetedBytes(), 40u * 20u * 4u);
}

// A picture's size is read from its header and compared with a bound before any pixels are
// decoded. A refusal is not treated like a broken file: the copy stays on disk, which spares later
// sprites the download.
TEST_F(CCSpriteWebTest, ABombPictureShowsTheFailPictureAndIsNotFetchedAgain) {
    // 8192 x 8192 at 1 bit: 8 KB that would decode to 256 MB.
    const std::string bomb = testsupport::bombPng(8192, 8192);
    ASSERT_LT(bomb.size(), 16u * 1024u);
    server.route("/bomb", HttpReply{200, {}, bomb});
    // Has to exist before settle, since the refusal is logged when the download has ended.
    engine::LogCapture log;
    engine::Scene* scene = runScene();
    std::vector<CCSpriteWeb*> sprites;
    for (int i = 0; i < 2; ++i) {
        CCSpriteWeb* sprite = webSprite();
        // The show size sets the bound: four times 600 is 2400, capped at 2048, and four times 300
        // is 1200. That is the 2048 x 1200 expected in the log line.
        sprite->setShowSize(Size(600, 300));
        scene->addChild(sprite);
        sprite->setImageWith(server.url("/bomb"), kPlaceholder, kFailPicture, true);
        sprites.push_back(sprite);
    }
    ASSERT_TRUE(settle());
    for (CCSpriteWeb* sprite : sprites) EXPECT_EQ(pictureSize(sprite), Size(16, 16));
    EXPECT_TRUE(log.contains("ImageEngine: refused " + tagOf("/bomb") + ".png: 8192 x 8192 is larger than 2048 x 1200"));
    // The placeholder and the fail picture are loaded by now, so the zero shows two things: the
    // large picture was never decoded, and these bundled pictures do not count towards the budget.
    EXPECT_EQ(engine::TextureCache::getInstance()->getBudgetedBytes(), 0u);

    // The file is kept: the next sprite refuses it from its header, without a download.
    EXPECT_TRUE(exists(tagOf("/bomb") + ".png"));
    CCSpriteWeb* again = webSprite();
    // No show size is set this time, so the bound is 2048 x 2048, which 8192 x 8192 still exceeds.
    // The refusal comes within the call, hence no wait.
    again->setImageWith(server.url("/bomb"), kPlaceholder, kFailPicture);
    EXPECT_EQ(pictureSize(again), Size(16, 16));
    EXPECT_FALSE(again->isWaiting());
    EXPECT_EQ(server.requestCount("/bomb"), 1);
}

TEST_F(CCSpriteWebTest, ACachedPathThatIsNoRegularFileIsClearedAndDownloadedAgain) {
    server.route("/banner", HttpReply{200, {}, pngBytes(40, 20)});
    struct Case {
        const char* what;
        const char* suffix;
    };
    const std::vector<Case> cases = {{"a directory with a file in it as the .png", ".png"},
                                     {"a directory as the .jpg", ".jpg"}};
    engine::Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = tagOf("/banner") + c.suffix;
        // The inner directory and its file matter: a plain remove fails on a directory that is not
        // empty, so the place has to be cleared recursively.
        fs::create_directories(writableDir / name / "inner");
        writeFile(name + "/inner/file", "x");
        CCSpriteWeb* sprite = webSprite();
        scene->addChild(sprite);
        sprite->setImageWith(server.url("/banner"), kPlaceholder, kFailPicture);
        // The sprite must wait for a download here; a directory at the cache path does not count
        // as a copy.
        EXPECT_TRUE(sprite->isWaiting());
        ASSERT_TRUE(settle());
        EXPECT_EQ(pictureSize(sprite), Size(40, 20));
        // The reply is a PNG, so the file lands as .png in both cases, even where the directory
        // stood at the .jpg name.
        EXPECT_TRUE(fs::is_regular_file(writableDir / (tagOf("/banner") + ".png")));
        // Without this the second case would find the .png of the first, which is tried before
        // .jpg, and would send no request; the count below would be 1.
        ImageEngine::shareInstance()->removeFile(tagOf("/banner") + ".png");
    }
    EXPECT_EQ(server.requestCount("/banner"), 2);
}

TEST_F(CCSpriteWebTest, ADownloadLandingOnADirectoryReplacesIt) {
    // The sprite saw no copy (the directory is where the download lands, not
    // where the sprite looked first); the downloader clears the place.
    server.route("/photo", HttpReply{200, {}, jpegBytes()});
    // The name ends in .jpg because the extension follows the first bytes of the reply, and this
    // one is a JPEG.
    const std::string name = tagOf("/photo") + ".jpg";
    engine::Scene* scene = runScene();
    CCSpriteWeb* sprite = webSprite();
    scene->addChild(sprite);
    sprite->setImageWith(server.url("/photo"), kPlaceholder, kFailPicture);
    // The moment matters. Made before setImageWith, the directory would be met by the sprite's own
    // lookup, as in the test above; made after settle, the file would already be in place.
    fs::create_directories(writableDir / name / "inner");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(fs::is_regular_file(writableDir / name));
    EXPECT_EQ(pictureSize(sprite), Size(webpicstest::kJpegWidth, webpicstest::kJpegHeight));
}

TEST_F(CCSpriteWebTest, ANewMaskedShowingReplacesTheLastClipAndFrame) {
    server.route("/face", HttpReply{200, {}, pngBytes(40, 20)});
    engine::Scene* scene = runScene();
    CCSpriteWeb* sprite = webSprite();
    scene->addChild(sprite);
    // The 16 x 16 picture plays the mask here and the 54 x 54 one the frame. The placeholder is
    // masked at once, so there are two children before the download ends: the clip first, the
    // frame second.
    sprite->setImageWith(server.url("/face"), kPlaceholder, "", kFailPicture, kOtherPicture);
    ASSERT_EQ(sprite->getChildrenCount(), 2u);
    auto* firstClip = dynamic_cast<engine::ClippingNode*>(sprite->getChildren().at(0));
    ASSERT_NE(firstClip, nullptr);
    // Keeps the first clip alive after the sprite drops it, so that its parent can still be asked
    // for below.
    firstClip->retain();
    ASSERT_TRUE(settle());
    ASSERT_EQ(sprite->getChildrenCount(), 2u) << "the downloaded picture's showing replaces the placeholder's";
    EXPECT_EQ(firstClip->getParent(), nullptr);
    firstClip->release();

    // The sprite itself shows the mask; the picture shows through a clip of it.
    EXPECT_EQ(pictureSize(sprite), Size(16, 16));
    auto* clip = dynamic_cast<engine::ClippingNode*>(sprite->getChildren().at(0));
    auto* frame = dynamic_cast<engine::Sprite*>(sprite->getChildren().at(1));
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.5f);
    EXPECT_FALSE(clip->isInverted());
    ASSERT_NE(clip->getStencil(), nullptr);
    EXPECT_EQ(clip->getStencil()->getContentSize(), Size(16, 16));
    ASSERT_EQ(clip->getChildrenCount(), 1u);
    auto* content = dynamic_cast<engine::Sprite*>(clip->getChildren().at(0));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(pictureSize(content), Size(40, 20));
    // 0.8 is the mask's height over the picture's, 16/20. The ratio of the widths, 16/40 = 0.4,
    // would leave the 40 x 20 picture only 8 high in a mask of 16.
    EXPECT_FLOAT_EQ(content->getScale(), 0.8f);
    EXPECT_EQ(content->getContentSize(), Size(16, 16));
    EXPECT_EQ(pictureSize(frame), Size(54, 54));
    // The frame is centred on the 16 x 16 mask, not on the downloaded picture or on the former
    // placeholder.
    EXPECT_EQ(frame->getPosition(), engine::Vec2(8, 8));

    // A masked showing without a frame picture leaves no frame behind.
    sprite->clipSprite(content->getTexture(), kFailPicture, "");
    ASSERT_EQ(sprite->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<engine::ClippingNode*>(sprite->getChildren().at(0)), nullptr);
}

// The guard below keeps the test honest: if the limit for decoding in place rose to 360,000 pixels
// or more, these pictures would be decoded within the call and the waits checked here would not
// occur.
TEST_F(CCSpriteWebTest, ALargePictureIsDecodedOffTheMainThreadAndShownOnALaterFrame) {
    // 600 x 600 is more than the pixels decoded in place.
    ASSERT_GT(600L * 600L, ImageEngine::kDecodeInPlacePixels);
    writeFile(tagOf("/large") + ".png", pngBytes(600, 600));
    server.route("/large-download", HttpReply{200, {}, pngBytes(600, 600)});
    // A file that claims a large picture but holds none.
    std::string claims = pngBytes(600, 600);
    // Half of the bytes still include the header, so the file passes the size check as 600 x 600
    // and goes to the decoder; the failure only shows there.
    claims.resize(claims.size() / 2);
    writeFile(tagOf("/claims") + ".png", claims);
    server.route("/claims", HttpReply{200, {}, pngBytes(40, 20)});

    engine::Scene* scene = runScene();
    std::vector<CCSpriteWeb*> sprites;
    // The first three share one cached file and one decoding, the fourth has to download first,
    // and the fifth has a cached copy that fails and then falls back to the server.
    for (const char* path : {"/large", "/large", "/large", "/large-download", "/claims"}) {
        CCSpriteWeb* sprite = webSprite();
        scene->addChild(sprite);
        // Four times the show size is the bound, so 600 x 600 fits into 1200 x 600 exactly in
        // height.
        sprite->setShowSize(Size(300, 150));  // room for 1200 x 600
        sprite->setImageWith(server.url(path), kPlaceholder, kFailPicture, true);
        sprites.push_back(sprite);
    }
    CCSpriteWeb* leaving = sprites[2];
    // Index 3 is left out because its file is still on its way from the server and there is
    // nothing to decode yet.
    for (int i : {0, 1, 2, 4}) {
        EXPECT_TRUE(sprites[static_cast<std::size_t>(i)]->isWaitingForDecoding()) << i;
        EXPECT_EQ(pictureSize(sprites[static_cast<std::size_t>(i)]), Size(600, 250)) << "the placeholder, for now";
    }
    leaving->retain();
    // Leaving the stage ends the wait for the decoding too; the other two sprites of that file
    // still get the texture.
    leaving->removeFromParent();
    EXPECT_FALSE(leaving->isWaitingForDecoding());

    ASSERT_TRUE(pumpUntil([&] {
        return pictureSize(sprites[0]) == Size(600, 600) && pictureSize(sprites[3]) == Size(600, 600) &&
               pictureSize(sprites[4]) == Size(40, 20);
    }));
    EXPECT_EQ(sprites[1]->getTexture(), sprites[0]->getTexture()) << "one decoding for both";
    // This one came from the cache, so the resize flag has no effect and the scale brings 600 x
    // 600 to 300 x 150. The downloaded one below takes 300 x 150 as its content size instead.
    EXPECT_TRUE(drawnAt(sprites[0], Size(300, 150)));
    EXPECT_EQ(sprites[3]->getContentSize(), Size(300, 150)) << "a download takes the show size";
    EXPECT_EQ(pictureSize(leaving), Size(600, 250));
    EXPECT_EQ(server.requestCount("/large"), 0);
    EXPECT_EQ(server.requestCount("/claims"), 1) << "the copy that did not decode is fetched again";
    for (CCSpriteWeb* sprite : sprites) EXPECT_FALSE(sprite->isWaitingForDecoding());
    leaving->release();
}

TEST_F(CCSpriteWebTest, ACoverIsCentredOnThePlaceholder) {
    CCSpriteWeb* sprite = CCSpriteWeb::spriteWithFile(kPlaceholder, kFailPicture);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getChildrenCount(), 1u);
    // Half of the placeholder's 600 x 250.
    EXPECT_EQ(sprite->getChildren().at(0)->getPosition(), engine::Vec2(300, 125));
    EXPECT_EQ(CCSpriteWeb::spriteWithFile(kPlaceholder, "")->getChildrenCount(), 0u);
    // A file that cannot be found and a null name both give a null sprite, so callers have to
    // check the result before using it.
    EXPECT_EQ(CCSpriteWeb::spriteWithFile("no-such-picture.png"), nullptr);
    EXPECT_EQ(CCSpriteWeb::spriteWithFile(nullptr), nullptr);
}

}  // namespace
