// The picture download engine and its downloader against a local HTTP server:
// the waiting list, one download per file tag, relays per scene in order,
// JPEG detection, failures, the file operations and what they refuse.

#include "web/ImageEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <map>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PictureBytes.h"
#include "PictureFixture.h"
#include "engine/base/Log.h"
#include "engine/base/RefDictionary.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "support/PictureBomb.h"
#include "support/ClosedPort.h"
#include "web/MyCCGetPictureHttpRequest.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using engine::NotificationCenter;
using testsupport::HttpReply;
using webpicstest::jpegBytes;
using webpicstest::pngBytes;

// Records the notifications it watches, with their dictionaries as texts.
class Watcher : public engine::Ref {
public:
    // Holds copies as text, so that a post can still be compared after the dictionary that came
    // with it is gone.
    struct Post {
        std::string name;
        std::map<std::string, std::string> values;
    };

    Watcher() = default;
    // The handlers capture this object's address. Were they left registered, the next notification
    // of a watched name would call into a destroyed watcher.
    ~Watcher() override { NotificationCenter::getInstance()->removeAllObservers(this); }

    // The optional callback runs after the post is recorded, so it already finds it in posts. It
    // runs inside the notification, which lets a test start a new download from there.
    void watch(const std::string& name, std::function<void()> then = nullptr) {
        NotificationCenter::getInstance()->addObserver(this, name, [this, name, then](engine::Ref* obj) {
            Post post{name, {}};
            // An object that is null or no dictionary still counts as a post, with an empty set of
            // values.
            if (auto* dict = dynamic_cast<engine::RefDictionary*>(obj)) {
                for (const std::string& key : dict->allKeys()) post.values[key] = dict->stringForKey(key);
            }
            posts.push_back(post);
            if (then) then();
        });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Post& p : posts) out.push_back(p.name);
        return out;
    }

    // In order of arrival across all watched names; some tests read single posts by their index.
    std::vector<Post> posts;
};

class ImageEngineTest : public webpicstest::PictureFixture {
protected:
    ImageEngine* images = ImageEngine::shareInstance();
    // Puts each entry into one text such as "home/tagA.png", in list order, so that one comparison
    // covers the scenes, the files, their order and any duplicates.
    std::vector<std::string> pendingPairs() const {
        std::vector<std::string> out;
        for (engine::RefDictionary* entry : images->getPendingInfos()) {
            out.push_back(entry->stringForKey("scene_tag") + "/" + entry->stringForKey("file_tag") +
                          entry->stringForKey("file_ext"));
        }
        return out;
    }
};

// One finished download leads to two kinds of notification: one named by the bare file tag, then a
// relay per waiting scene, named by scene tag, underscore and file tag. The relays follow the
// order in which the scenes first asked.
TEST_F(ImageEngineTest, OneDownloadServesEveryWaitingSceneInTheOrderTheyCame) {
    const std::string body = pngBytes(5, 3);
    server.route("/banner", HttpReply{200, {{"Content-Type", "image/png"}}, body});
    Watcher watcher;
    // The last name belongs to a file nobody asks for, so a relay sent to the wrong tag would show
    // up among the posts.
    for (const char* name : {"tagA", "home_tagA", "board_tagA", "board_tagB"}) watcher.watch(name);

    images->downloadImage(server.url("/banner"), "tagA", ".png", "home", "server_token");
    images->downloadImage(server.url("/banner"), "tagA", ".png", "home", "server_token");  // a duplicate
    images->downloadImage(server.url("/banner"), "tagA", ".png", "board", "server_token");
    EXPECT_EQ(pendingPairs(), (std::vector<std::string>{"home/tagA.png", "board/tagA.png"}));
    // The engine learns of the end of a download by observing the file tag itself. It stops once
    // no scene waits for that tag, as checked after settle.
    EXPECT_TRUE(NotificationCenter::getInstance()->isObserving(images, "tagA"));

    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requestCount("/banner"), 1);
    EXPECT_EQ(watcher.names(), (std::vector<std::string>{"tagA", "home_tagA", "board_tagA"}));
    // The download's own notification knows no scene, so it carries just the tag and the result.
    // The relay below adds the extension and the scene tag. The result is the text "1" or "0".
    EXPECT_EQ(watcher.posts[0].values, (std::map<std::string, std::string>{{"file_tag", "tagA"}, {"isSuccess", "1"}}));
    EXPECT_EQ(watcher.posts[2].values, (std::map<std::string, std::string>{
                                           {"file_tag", "tagA"}, {"file_ext", ".png"}, {"scene_tag", "board"},
                                           {"isSuccess", "1"}}));
    EXPECT_TRUE(pendingPairs().empty());
    EXPECT_FALSE(NotificationCenter::getInstance()->isObserving(images, "tagA"));
    EXPECT_EQ(readFile("tagA.png"), body);
}

// The list holds one entry per scene and file, and the entry counts the calls. Each removal takes
// off one wait and the last one deletes the entry, while the download runs on independently of the
// list.
TEST_F(ImageEngineTest, EveryCallIsOneWaitAndAFileOnItsWayIsNotFetchedTwice) {
    server.route("/slow", HttpReply{200, {}, pngBytes(2, 2), 200ms});
    Watcher watcher;
    watcher.watch("home_slow");
    images->downloadImage(server.url("/slow"), "slow", ".png", "home", "");
    images->downloadImage(server.url("/slow"), "slow", ".png", "home", "");
    EXPECT_EQ(pendingPairs(), std::vector<std::string>{"home/slow.png"});
    EXPECT_EQ(images->waitCount("home", "slow"), 2);

    // With a null observer just the wait is dropped; there is no listener to take off the relay.
    images->removeSceneOneInfo("home", "slow", nullptr);
    EXPECT_EQ(images->waitCount("home", "slow"), 1) << "the other party still waits";
    images->removeSceneOneInfo("home", "slow", nullptr);
    EXPECT_TRUE(pendingPairs().empty());
    // An empty waiting list does not mean that nothing is running, so this is the question that
    // decides whether a new request is needed.
    EXPECT_TRUE(images->isDownloading("slow"));

    // Nobody waits any more, but the download goes on: a newcomer joins it.
    images->downloadImage(server.url("/slow"), "slow", ".png", "home", "");
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requestCount("/slow"), 1);
    // Three calls were made in all, yet the scene gets a single relay, since relays go out per
    // entry and not per wait.
    EXPECT_EQ(watcher.names(), std::vector<std::string>{"home_slow"});
    EXPECT_FALSE(images->isDownloading("slow"));
}

// Ten files against four places: the first four calls start at once and six are queued. A place
// that falls free has to start the next in the queue, or the ten posts would never be reached.
TEST_F(ImageEngineTest, AtMostFourDownloadsRunAtATimeAndTheRestWaitInTurn) {
    constexpr int kFiles = 10;
    Watcher watcher;
    for (int i = 0; i < kFiles; ++i) {
        const std::string tag = "pic" + std::to_string(i);
        // The delay keeps the first four open through the 60 ms pause below, so none of them can
        // make room for a fifth in that time.
        server.route("/" + tag, HttpReply{200, {}, pngBytes(2, 2), 150ms});
        watcher.watch(tag);
        images->downloadImage(server.url("/" + tag), tag, ".png", "board", "");
    }
    MyCCGetPictureHttpRequest* downloader = MyCCGetPictureHttpRequest::sharedCCRequest();
    // Read before any frame has run, so requests are started or queued within downloadImage
    // itself.
    EXPECT_EQ(downloader->runningCount(), MyCCGetPictureHttpRequest::kMaxRunning);
    EXPECT_EQ(downloader->queuedCount(), static_cast<std::size_t>(kFiles - MyCCGetPictureHttpRequest::kMaxRunning));
    ASSERT_TRUE(server.waitForRequests(4));
    // Gives a fifth request, were one sent, the time to reach the server before the count is read.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(server.requestCount(), 4) << "the fifth waits until one of the first four ends";

    std::size_t mostRunning = 0;
    ASSERT_TRUE(pumpUntil([&] {
        // Sampled on each pass of the loop, because a limit broken only for a moment would be gone
        // by the end.
        mostRunning = std::max(mostRunning, client->pendingCount());
        return watcher.posts.size() == kFiles;
    }));
    EXPECT_LE(mostRunning, 4u);
    EXPECT_EQ(server.requestCount(), kFiles);
    EXPECT_EQ(downloader->runningCount(), 0);
}

TEST_F(ImageEngineTest, APictureLargerThanItsShowSizeBoundIsRefusedFromItsHeader) {
    struct Bound {
        engine::Size show;
        int width, height;
    };
    // Each side of the bound is four times the show side, kept between 1 and 2048, and a side of 0
    // means 2048. So 600 gives 2400 and is cut to 2048, 300 gives 1200, and 0.1 gives 0.4 and is
    // raised to 1. Four times 1e9 would not fit a 32-bit int, yet the bound must come out as 2048.
    const std::vector<Bound> bounds = {
        {engine::Size(600, 300), 2048, 1200}, {engine::Size(), 2048, 2048},     {engine::Size(100, 50), 400, 200},
        {engine::Size(0.1f, 0), 1, 2048},     {engine::Size(1e9f, 1e9f), 2048, 2048},
    };
    for (const Bound& b : bounds) {
        int width = 0, height = 0;
        ImageEngine::pictureBound(b.show, &width, &height);
        EXPECT_EQ(width, b.width) << b.show.width;
        EXPECT_EQ(height, b.height) << b.show.height;
    }

    writeFile("bomb.png", testsupport::bombPng(8192, 8192));
    writeFile("wide.png", pngBytes(41, 20));
    writeFile("fits.png", pngBytes(40, 20));
    struct Case {
        const char* name;
        engine::Size show;
        ImageEngine::Picture outcome;
    };
    // The bound itself is still allowed. A show size of 10 x 10 gives 40 x 40, which a width of 41
    // misses by one pixel; 10 x 5 gives 40 x 20, which the third picture fills exactly.
    const std::vector<Case> cases = {
        {"bomb.png", engine::Size(), ImageEngine::Picture::TooLarge},
        {"wide.png", engine::Size(10, 10), ImageEngine::Picture::TooLarge},
        {"fits.png", engine::Size(10, 5), ImageEngine::Picture::Shown},
        {"missing.png", engine::Size(), ImageEngine::Picture::Broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageEngine::Picture outcome = ImageEngine::Picture::Broken;
        engine::Texture2D* texture = images->getFileTexture(c.name, c.show, &outcome);
        EXPECT_EQ(outcome, c.outcome);
        // The pointer and the outcome have to agree: a texture comes back for Shown and for no
        // other outcome in the table.
        EXPECT_EQ(texture != nullptr, c.outcome == ImageEngine::Picture::Shown);
    }
    // Only the picture that fits was decoded.
    EXPECT_EQ(engine::TextureCache::getInstance()->getBudgetedBytes(), 40u * 20u * 4u);
}

// A texture that someone besides the cache retains is in use and cannot be pushed out. Among the
// rest the one used longest ago goes first, and if none can go the new picture is refused.
TEST_F(ImageEngineTest, PicturesBeyondTheBudgetPushOutTheOldestUnusedOrAreRefused) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // A decoded pixel takes four bytes, so each picture costs 400 and the budget is 1200.
    cache->setBudgetBytes(3 * 10 * 10 * 4);  // room for three 10 x 10 pictures
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) writeFile(name, pngBytes(10, 10));
    engine::Texture2D* a = images->getFileTexture("a.png");
    engine::Texture2D* b = images->getFileTexture("b.png");
    engine::Texture2D* c = images->getFileTexture("c.png");
    ASSERT_TRUE(a && b && c);
    b->retain();  // b is shown
    // Asking again moves a behind c in age. Without this line a, loaded first and not retained,
    // would be the one to go when d arrives.
    EXPECT_EQ(images->getFileTexture("a.png"), a) << "found again, and now the most recently used";

    // d pushes out c (unused, used less recently than a); e then pushes out a.
    ASSERT_NE(images->getFileTexture("d.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey(writablePath("c.png")), nullptr);
    EXPECT_NE(cache->getTextureForKey(writablePath("a.png")), nullptr);
    // From here a, b and d are all retained, which fills the 1200 bytes with textures that cannot
    // be dropped.
    a->retain();
    engine::Texture2D* d = cache->getTextureForKey(writablePath("d.png"));
    d->retain();
    // Everything cached is in use now: a new picture is refused.
    ImageEngine::Picture outcome = ImageEngine::Picture::Shown;
    EXPECT_EQ(images->getFileTexture("e.png", engine::Size(), &outcome), nullptr);
    // NoRoom says nothing about the file itself; the same e.png is decoded a few lines below.
    EXPECT_EQ(outcome, ImageEngine::Picture::NoRoom);
    EXPECT_EQ(cache->getBudgetedBytes(), 3u * 400u);
    // Makes a the only texture that can be pushed out. The next call drops it, so the pointer must
    // not be used after that.
    a->release();
    EXPECT_NE(images->getFileTexture("e.png"), nullptr);
    EXPECT_EQ(cache->getBudgetedBytes(), 3u * 400u);
    b->release();
    d->release();
    // The cache is shared by the whole process, so the small budget would otherwise carry over
    // into later tests.
    cache->setBudgetBytes(engine::TextureCache::kDefaultBudgetBytes);
}

// Textures are cached by path, so a download that writes over a path has to drop the texture held
// for it; otherwise the old 4 x 4 picture would be shown for the new file.
TEST_F(ImageEngineTest, ANewCopyOfAFileIsDecodedAfresh) {
    writeFile("swap.png", pngBytes(4, 4));
    engine::Texture2D* old = images->getFileTexture("swap.png");
    ASSERT_NE(old, nullptr);
    // Stands in for a sprite that still shows the old copy. Dropping it from the cache must not
    // free it for such a holder.
    old->retain();
    server.route("/swap", HttpReply{200, {}, pngBytes(6, 3)});
    // The file is already there and is fetched all the same: downloadImage does not look for a
    // copy, that is up to the caller.
    images->downloadImage(server.url("/swap"), "swap", ".png", "home", "");
    ASSERT_TRUE(settle());
    engine::Texture2D* fresh = images->getFileTexture("swap.png");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getPixelsWide(), 6);
    EXPECT_EQ(old->getPixelsWide(), 4) << "a sprite showing the old copy keeps it";
    old->release();
}

// A reply starting with the bytes FF D8 is stored as .jpg whatever extension was asked for, and
// anything else keeps the one asked for. The bodies of one byte and of none check that a reply
// shorter than the marker is handled too.
TEST_F(ImageEngineTest, AJpegStartMarkerDecidesTheExtension) {
    struct Case {
        const char* what;
        std::string body;
        const char* stored;
        const char* absent;
    };
    const std::vector<Case> cases = {
        {"a JPEG asked for as .png", jpegBytes(), "jpeg.jpg", "jpeg.png"},
        {"the two marker bytes alone", std::string("\xff\xd8", 2), "marker.jpg", "marker.png"},
        {"a PNG", pngBytes(2, 2), "png.png", "png.jpg"},
        {"one byte 0xFF", std::string("\xff", 1), "short.png", "short.jpg"},
        {"an empty body", std::string(), "empty.png", "empty.jpg"},
    };
    for (const Case& c : cases) {
        // Takes the part before the dot, so "jpeg.jpg" gives the tag "jpeg", which serves as the
        // route as well.
        const std::string tag = std::string(c.stored).substr(0, std::string(c.stored).find('.'));
        server.route("/" + tag, HttpReply{200, {}, c.body});
        images->downloadImage(server.url("/" + tag), tag, ".png", "home", "");
    }
    ASSERT_TRUE(settle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(exists(c.stored));
        EXPECT_FALSE(exists(c.absent));
        // The bytes are stored unchanged and without a trial decoding, so even the empty body of a
        // 200 becomes a file.
        EXPECT_EQ(readFile(c.stored), c.body);
    }
}

TEST_F(ImageEngineTest, AFailedDownloadWritesNothingAndIsStillAnnounced) {
    testsupport::ClosedPort closed;
    server.route("/missing", HttpReply{404, {}, "not here"});
    server.route("/hangup", HttpReply{200, {}, "", {}, true});
    struct Case {
        std::string tag, url, logLine;
    };
    // A connection that brings no HTTP status at all is logged with the code 0, which tells it
    // apart from a refusal by the server such as the 404.
    const std::vector<Case> cases = {
        {"status", server.url("/missing"), "HTTP Request Failed! statucCode = 404"},
        {"refused", "http://127.0.0.1:" + std::to_string(closed.port()) + "/x", "HTTP Request Failed! statucCode = 0"},
        {"hangup", server.url("/hangup"), "HTTP Request Failed! statucCode = 0"},
    };
    engine::LogCapture log;
    Watcher watcher;
    for (const Case& c : cases) {
        watcher.watch(c.tag);
        watcher.watch("home_" + c.tag);
        images->downloadImage(c.url, c.tag, ".png", "home", "");
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(writableFiles().empty());
    // Two per case, the file tag's own notification and the relay to home. A failure has to be
    // announced just like a success, or those waiting would wait forever.
    ASSERT_EQ(watcher.posts.size(), 2 * cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_TRUE(log.contains("HTTP Status Code = " + std::string(c.tag == "status" ? "404" : "0") +
                                 ", tag = " + c.tag));
        EXPECT_TRUE(log.contains(c.logLine));
    }
    for (const Watcher::Post& post : watcher.posts) EXPECT_EQ(post.values.at("isSuccess"), "0") << post.name;
    EXPECT_TRUE(pendingPairs().empty());
}

TEST_F(ImageEngineTest, ASceneThatDropsItsEntriesGetsNoRelayWhileTheDownloadGoesOn) {
    server.route("/slow", HttpReply{200, {}, pngBytes(2, 2), 300ms});
    server.route("/other", HttpReply{200, {}, pngBytes(2, 2), 300ms});
    Watcher watcher;
    for (const char* name : {"slow", "home_slow", "board_slow", "home_other", "board_other"}) watcher.watch(name);
    images->downloadImage(server.url("/slow"), "slow", ".png", "home", "");
    images->downloadImage(server.url("/slow"), "slow", ".png", "board", "");
    images->downloadImage(server.url("/other"), "other", ".png", "home", "");
    images->downloadImage(server.url("/other"), "other", ".png", "board", "");

    // Neither of these two pairs is in the list. The watcher passed along must keep its observers
    // as well, which is checked through home_slow.
    images->removeSceneOneInfo("home", "nothing", &watcher);  // not pending: no change
    images->removeSceneOneInfo("cellar", "slow", &watcher);
    EXPECT_EQ(pendingPairs().size(), 4u);
    EXPECT_TRUE(NotificationCenter::getInstance()->isObserving(&watcher, "home_slow"));

    // Removes the one pair and with it the watcher's observer for that relay name.
    images->removeSceneOneInfo("board", "slow", &watcher);
    EXPECT_FALSE(NotificationCenter::getInstance()->isObserving(&watcher, "board_slow"));
    // Does the same for every file home still waits for, here slow and other.
    images->removeSceneInfos("home", &watcher);
    EXPECT_FALSE(NotificationCenter::getInstance()->isObserving(&watcher, "home_slow"));
    EXPECT_FALSE(NotificationCenter::getInstance()->isObserving(&watcher, "home_other"));
    EXPECT_EQ(pendingPairs(), (std::vector<std::string>{"board/other.png"}));

    // While the reply is on its way nothing arrives.
    pumpUntil([] { return false; }, 100ms);
    // The loop has run for 100 ms of the replies' 300 ms, so the silence so far is that of a
    // download still under way.
    EXPECT_TRUE(watcher.posts.empty());

    ASSERT_TRUE(settle());
    // The two downloads race each other; which ends first is not the point.
    std::vector<std::string> names = watcher.names();
    std::sort(names.begin(), names.end());
    // The file's own notification for slow arrives although no scene waits for it any more. Of the
    // relays just board_other is left, and the bare name other was not watched.
    EXPECT_EQ(names, (std::vector<std::string>{"board_other", "slow"}));
    EXPECT_TRUE(exists("slow.png"));
    EXPECT_TRUE(exists("other.png"));
}

// The new request is made from inside the relay of the old one. For it to lead to a second
// download, the entry and the mark of the running download have to be cleared before the relay
// goes out; otherwise the call would join a download that has already ended and no second post
// would come.
TEST_F(ImageEngineTest, AReliedSceneThatAsksAgainGetsAFreshDownload) {
    server.route("/again", HttpReply{200, {}, pngBytes(2, 2)});
    Watcher watcher;
    bool askedAgain = false;
    watcher.watch("home_again", [&] {
        // Without this flag each relay would ask again and the downloads would never stop.
        if (askedAgain) return;
        askedAgain = true;
        images->downloadImage(server.url("/again"), "again", ".png", "home", "");
    });
    images->downloadImage(server.url("/again"), "again", ".png", "home", "");
    ASSERT_TRUE(pumpUntil([&] { return watcher.posts.size() == 2; }));
    EXPECT_EQ(server.requestCount("/again"), 2);
    EXPECT_TRUE(pendingPairs().empty());
}

TEST_F(ImageEngineTest, TheDownloaderLogsEachStepOfASuccess) {
    server.route("/photo", HttpReply{200, {}, jpegBytes()});
    engine::LogCapture log;
    images->downloadImage(server.url("/photo"), "photo", ".png", "home", "");
    ASSERT_TRUE(settle());
    // The path without an extension: that is how it is logged until the first bytes have decided
    // between .jpg and .png.
    const std::string path = writablePath("photo");
    // The doubled backslashes stand for single ones in the log, which shows the two leading bytes
    // as escape text and not as raw bytes.
    const std::vector<std::string> expected = {
        "photo completed",
        "HTTP Status Code = 200, tag = photo",
        "path = " + path,
        "fileHeadStr = \\xff\\xd8 , url = " + server.url("/photo"),
        "path = " + path + " .jpg",
    };
    for (const std::string& line : expected) EXPECT_TRUE(log.contains(line)) << line;

    log.clear();
    Watcher watcher;
    watcher.watch("");
    // Called directly because a server cannot produce a null response. It must log a single line
    // and return without announcing anything.
    MyCCGetPictureHttpRequest::sharedCCRequest()->onRequestComplete(client.get(), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Response is NULL!"});
    EXPECT_TRUE(watcher.posts.empty());
}

// The new bytes have to arrive as a new file that takes over the name. Written into the old file
// in place, they would change the picture under a reader that is halfway through it.
TEST_F(ImageEngineTest, ANewCopyReplacesTheOldFileWholeUnderItsName) {
    writeFile("swap.png", "old picture");
    std::ifstream reader(writablePath("swap.png"), std::ios::binary);  // a reader of the old copy
    const std::string body = pngBytes(3, 3);
    server.route("/swap", HttpReply{200, {}, body});
    images->downloadImage(server.url("/swap"), "swap", ".png", "home", "");
    ASSERT_TRUE(settle());

    // The stream was opened before the download and still reads the old contents to the end,
    // although the name already leads to the new file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), "old picture");
    EXPECT_EQ(readFile("swap.png"), body);
    // Lists the whole directory, so a leftover under any other name would fail the test.
    EXPECT_EQ(writableFiles(), std::vector<std::string>{"swap.png"});  // no temporary left behind
}

TEST_F(ImageEngineTest, FileOperationsWorkInTheWritableDirectoryOnly) {
    writeFile("pic.png", pngBytes(7, 5));
    writeFile("junk.png", "not a picture");
    // A real picture just above the writable directory. The refusals below therefore come from the
    // path and not from a file that is absent or unreadable.
    const fs::path outside = writableDir.parent_path() / "outside.png";
    std::ofstream(outside, std::ios::binary) << pngBytes(2, 2);

    EXPECT_TRUE(images->imageIsDownload("pic.png"));
    EXPECT_FALSE(images->imageIsDownload("none.png"));
    engine::Texture2D* texture = images->getFileTexture("pic.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 7);
    EXPECT_EQ(texture->getPixelsHigh(), 5);
    EXPECT_EQ(images->getFileTexture("junk.png"), nullptr);
    EXPECT_EQ(images->getFileTexture("none.png"), nullptr);
    images->removeFile("pic.png");
    EXPECT_FALSE(exists("pic.png"));

    // Covers climbing out directly, an absolute path, names of directories, no name, and a path
    // that climbs out only after stepping into a subdirectory.
    for (const std::string name : {"../outside.png", "/etc/hostname", "..", ".", "", "a/../../outside.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(images->imageIsDownload(name));
        EXPECT_EQ(images->getFileTexture(name), nullptr);
        // Returns nothing to check, so its refusal is seen by the outside file still being there
        // after the loop.
        images->removeFile(name);
    }
    EXPECT_TRUE(fs::exists(outside));
    // The file lies in the parent of the writable directory, so the test removes it itself.
    fs::remove(outside);
}

// Tag and extension become part of a path, so both have to form a plain file name. This is checked
// three times over: by the engine, by the downloader when it is called directly, and again when a
// reply is about to be stored.
TEST_F(ImageEngineTest, AFileTagThatIsNotAPlainFileNameIsRefused) {
    server.route("/evil", HttpReply{200, {}, pngBytes(2, 2)});
    engine::LogCapture log;
    for (const char* tag : {"../evil", "a/b", "", ".."}) {
        images->downloadImage(server.url("/evil"), tag, ".png", "home", "");
    }
    // The tag is fine here and the extension is not; joined together they would lead out of the
    // directory.
    images->downloadImage(server.url("/evil"), "fine", "/../../evil", "home", "");
    // Calls the downloader without going through the engine, so its own check has to catch the
    // tag.
    MyCCGetPictureHttpRequest::sharedCCRequest()->newGetRequest(nullptr, "../evil", ".png", "");
    EXPECT_TRUE(pendingPairs().empty());
    EXPECT_EQ(client->pendingCount(), 0u);
    EXPECT_TRUE(log.containsPart("not a plain file name"));

    // A reply whose tag names another place is announced but stored nowhere.
    engine::HttpResponse response;
    // Everything else in this reply says success, so the tag is the only thing that can keep it
    // from being written.
    response.tag = "../evil";
    response.succeeded = true;
    response.failure = engine::HttpFailure::None;
    response.responseCode = 200;
    response.body = {'x'};
    MyCCGetPictureHttpRequest::sharedCCRequest()->onRequestComplete(client.get(), &response);
    EXPECT_FALSE(fs::exists(writableDir.parent_path() / "evil"));
    EXPECT_EQ(server.requestCount("/evil"), 0);
}

}  // namespace
