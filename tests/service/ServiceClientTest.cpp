// The game's own client against the real service: the home scene's
// configuration and notices requests through the desktop request service,
// and the notice board's banners through the picture download engine into
// the picture cache. The service is the viduv-service program on a free
// loopback port over a database filled by its admin commands.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "HomeTestSupport.h"
#include "ServiceProcess.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "home/HelloWorld.h"
#include "home/HomeHost.h"
#include "ui/AnnouncePopLayer.h"
#include "ui/NoticeData.h"
#include "web/MD5.h"
#include "web/WebServiceSettings.h"

namespace {

using servicetest::admin;
using servicetest::demoBanner;
using hometest::RecordingHomeHost;
using servicetest::ServiceProcess;

// Joins the game's home scene to a real service process. A test fills `db` through admin commands,
// calls startService(), which gives the game the process's address, and then starts the home
// scene, whose requests settleRequests() drives to an end. What the scene would show the player as
// an update offer ends up in homeHost.calls. Each test has a database and a process of its own, so
// no notice or update carries over to the next.
class ServiceClientTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The scene reports to this recorder, which is a member of the fixture; TearDown has to
        // unset it before the fixture is destroyed, or the global pointer would dangle.
        HomeHost::setInstance(&homeHost);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        db = servicetest::scratchDir(std::string("client-") + info->name()) + "notices.db";
        // A listing is enough to create the file with its schema, so a test that publishes nothing
        // still has a database to serve.
        ASSERT_EQ(admin(db, {"list-notices"}).status, 0);  // an empty database
    }
    void TearDown() override {
        // Ends the process first, then takes the recorder away, and leaves the base class, which
        // was set up first, until last.
        service.reset();
        HomeHost::setInstance(nullptr);
        HomeTest::TearDown();
    }

    // Starts the service and points the game at it.
    void startService() {
        // The database path is read here, so `db` has to be final before the call; the
        // configuration test changes it for each case.
        service = std::make_unique<ServiceProcess>(db);
        // A failed ASSERT leaves this helper only, and the test body goes on after the call.
        ASSERT_TRUE(service->running()) << service->output();
        // The port is known only once the process is up, so the addresses are set after the start
        // and before any scene sends a request. Both base addresses lead to the same process.
        ASSERT_TRUE(WebServiceSettings::setApiBaseUrl(service->base()));
        ASSERT_TRUE(WebServiceSettings::setSiteBaseUrl(service->base()));
    }
    // The home scene, with both replies (and any banner downloads) in.
    void startHomeAndSettle() {
        ASSERT_NE(startHome(), nullptr);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(settleRequests());  // replies, then the banners they start
    }
    // Adds a notice and returns its id as text. The title becomes part of the link, so it must not
    // contain a space: the service refuses such a link.
    std::string addNotice(const std::string& title, const std::string& banner, const std::string& button = "去看看") {
        const auto result = admin(db, {"add-notice", "--title", title, "--link", "https://viduv.example/" + title,
                                       "--button", button, "--banner", demoBanner(banner)});
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(result.status, 0) << result.err;
        // Cuts the line end off the printed id: "1\n" becomes "1".
        return result.out.substr(0, result.out.find('\n'));
    }

    RecordingHomeHost homeHost;
    std::string db;
    std::unique_ptr<ServiceProcess> service;
};

TEST_F(ServiceClientTest, TheConfigurationOffersOnlyANewerUpdateForTheGamesBundleAndSystem) {
    // One set of published updates and the offers the home scene should pass on. An offer is
    // recorded as title|details|link|version|required, with 1 for a required update and 0 for an
    // optional one.
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> updates;  // publish-update arguments
        std::vector<std::string> offers;
    };
    const std::vector<std::string> game = {"--bid", "com.cindraval.viduv", "--os", "Android"};
    // Builds a publish-update command for the game's own bundle and system. The version also goes
    // into the title, so the recorded offer shows which update was picked; `more` adds flags such
    // as --required.
    auto update = [&game](const std::string& version, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"publish-update"};
        args.insert(args.end(), game.begin(), game.end());
        args.insert(args.end(), {"--version", version, "--title", "新版本 " + version, "--details", "更快更稳",
                                 "--link", "https://viduv.example/get"});
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The game counts as version 1.2. Parts are compared as numbers, so 1.2.0 equals 1.2, and 1.10
    // is newer because 10 > 2, although as text "1.10" sorts before "1.2". In the case with
    // several, 2.0 is published between 1.3 and 1.9, so neither the first nor the last one
    // published would be the right answer.
    const std::vector<Case> cases = {
        {"nothing published", {}, {}},
        {"the game's own version is not newer", {update("1.2"), update("1.2.0")}, {}},
        {"an older version is not offered", {update("1.1.9")}, {}},
        {"1.10 is newer than 1.2 (numeric parts)",
         {update("1.10")},
         {"新版本 1.10|更快更稳|https://viduv.example/get|1.10|0"}},
        {"the newest of several, required",
         {update("1.3"), update("2.0", {"--required"}), update("1.9")},
         {"新版本 2.0|更快更稳|https://viduv.example/get|2.0|1"}},
        {"another bundle or system gets nothing",
         {{"publish-update", "--bid", "com.other.app", "--os", "Android", "--version", "9", "--title", "t",
           "--details", "d", "--link", "https://viduv.example/x"},
          {"publish-update", "--bid", "com.cindraval.viduv", "--os", "iOS", "--version", "9", "--title", "t",
           "--details", "d", "--link", "https://viduv.example/x"}},
         {}},
    };
    // Everything up to and including the last slash. It is taken before the loop, because `db` is
    // overwritten in it.
    const std::string dir = db.substr(0, db.rfind('/') + 1);
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate database for each case, so updates published for an earlier one cannot be
        // offered in a later one.
        db = dir + std::string(c.name) + ".db";
        for (const auto& args : c.updates) ASSERT_EQ(admin(db, args).status, 0);
        if (c.updates.empty()) {
            // With nothing to publish, no other command would create this case's database before
            // the service opens it.
            ASSERT_EQ(admin(db, {"list-updates"}).status, 0);
        }
        // Offers recorded for the previous case would otherwise be compared with this one's.
        homeHost.calls.clear();
        startService();
        // The first case starts the game's home scene; the later ones replace the running scene
        // with a new one, which asks the service again.
        ASSERT_NE(first ? startHome() : replaceHome(), nullptr);
        first = false;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(settleRequests());
        EXPECT_EQ(homeHost.calls, c.offers);
        EXPECT_FALSE(home()->isInReview());
        // Stops this case's process before the next one starts on its own database, and the next
        // startService() hands the game the new address.
        service.reset();
    }
}

TEST_F(ServiceClientTest, NoticesArriveNewestFirstAndTheirBannersLandInThePictureCacheUnderTheirDigest) {
    // The ids are kept as returned, so the order checks below do not depend on particular numbers.
    // The JPEG goes in first, which makes the PNG the newest.
    const std::string older = addNotice("连上智能钢琴", "banner_light_piano.jpg", "看看怎么连");
    const std::string newer = addNotice("新歌上线", "banner_new_song.png", "");
    startService();
    startHomeAndSettle();

    ASSERT_TRUE(home()->areNoticesLoaded());
    ASSERT_EQ(home()->getNotices().size(), 2u);
    // addNotice() returns text while the notice holds a number, hence the conversion.
    EXPECT_EQ(std::to_string(home()->getNotices().at(0)->getId()), newer);
    EXPECT_EQ(home()->getNotices().at(0)->getTitle(), "新歌上线");
    EXPECT_EQ(home()->getNotices().at(0)->getBtnStr(), "");
    EXPECT_EQ(std::to_string(home()->getNotices().at(1)->getId()), older);
    EXPECT_EQ(home()->getNotices().at(1)->getLink(), "https://viduv.example/连上智能钢琴");
    // The PNG is 600 by 250, a ratio of 2.4.
    EXPECT_DOUBLE_EQ(home()->getBannerRatio(), 600.0 / 250.0);  // read from the newest banner itself

    // The board opened by itself and its web sprites fetched both banners:
    // each is stored under the MD5 of its address, a JPEG as ".jpg".
    const std::string cache = engine::FileUtils::getInstance()->getWritablePath();
    // Pairs a notice with the demo picture it was published with; the file name supplies both the
    // expected bytes and the expected extension.
    struct Stored {
        const NoticeData* notice;
        std::string file;
    };
    const std::vector<Stored> stored = {{home()->getNotices().at(0), "banner_new_song.png"},
                                        {home()->getNotices().at(1), "banner_light_piano.jpg"}};
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.file);
        // Must be exactly the address the game requested, host and port included, because the
        // cache name is the digest of that text. One differing character would point to another
        // file.
        const std::string url = service->url("/attachment?id=" + s.notice->getBanner());
        const std::string extension = s.file.substr(s.file.rfind('.'));
        const std::string cached = servicetest::readFile(cache + MD5::md5(url) + extension);
        EXPECT_FALSE(cached.empty()) << "nothing stored for " << url;
        EXPECT_EQ(cached, servicetest::readFile(demoBanner(s.file)));
    }
}

TEST_F(ServiceClientTest, TheEnginesHttpClientGets304WhenItRepeatsARequestWithTheRepliesTag) {
    addNotice("新歌上线", "banner_new_song.png");
    startService();
    engine::HttpClient* client = engine::HttpClient::getInstance();
    std::vector<engine::HttpResponse> answers;
    // Sends one GET and returns only when its reply has been added to `answers`. Waiting here
    // matters because the callback refers to that local vector, which must still exist when the
    // reply comes in.
    auto fetch = [&](const std::string& target, std::vector<std::string> headers) {
        engine::HttpRequest request;
        request.method = engine::HttpMethod::Get;
        request.url = service->url(target);
        request.headers = std::move(headers);
        request.timeout = std::chrono::seconds(10);
        request.callback = [&answers](const engine::HttpResponse& response) { answers.push_back(response); };
        // Counting from the size before the request lets the same helper serve a first and a
        // repeated request without clearing in between.
        const size_t before = answers.size();
        client->send(std::move(request));
        while (answers.size() == before) ASSERT_TRUE(settleRequests());
    };
    for (const char* target : {"/ad/popup", "/attachment?id=1"}) {
        SCOPED_TRACE(target);
        // Each target starts from an empty list, so index 0 is the full reply and index 1 the
        // repeat.
        answers.clear();
        fetch(target, {});
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_EQ(answers[0].responseCode, 200);
        // The engine's client shows no headers; the service's tag is the MD5 of the body.
        const std::string tag = "\"" + MD5::md5(std::string(answers[0].body.begin(), answers[0].body.end())) + "\"";
        // The header is passed as one raw line, and the quotes made above are part of the tag:
        // without them it would not match.
        fetch(target, {"If-None-Match: " + tag});
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[1].responseCode, 304);
        // A 304 has no body, so a client has to go on using the copy it already holds.
        EXPECT_TRUE(answers[1].body.empty());
    }
}

TEST_F(ServiceClientTest, WithoutNoticesTheEntryStaysHiddenAndANoticePublishedMeanwhileShowsOnTheWayBack) {
    startService();
    // The database is still empty, so both replies arrive but bring neither notices nor an update.
    startHomeAndSettle();
    EXPECT_FALSE(home()->areNoticesLoaded());
    EXPECT_FALSE(home()->getNoticeButton()->isVisible());
    EXPECT_TRUE(homeHost.calls.empty());

    // Published while the game runs; the home scene asks again when a game pops.
    addNotice("新歌上线", "banner_new_song.png");
    // Covering the home scene with an empty one and popping it stands for a player going into a
    // game and coming back. Each change gets a frame of its own before the next step.
    engine::Director::getInstance()->pushScene(engine::Scene::create());
    frames(1);
    engine::Director::getInstance()->popScene();
    frames(1);
    // As at the start, several rounds are needed: the reply first, then the banner download it
    // sets off.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(settleRequests());
    EXPECT_TRUE(home()->areNoticesLoaded());
    ASSERT_EQ(home()->getNotices().size(), 1u);
    EXPECT_EQ(home()->getNotices().at(0)->getTitle(), "新歌上线");
    EXPECT_TRUE(home()->getNoticeButton()->isVisible());
}

TEST_F(ServiceClientTest, WithoutTheServiceTheHomeSceneStillStarts) {
    startService();
    // The process has to run once to obtain a real address; after it ends, the game's settings
    // still point to that address, so requests fail at the connection.
    service.reset();  // nobody listens at that address now
    ASSERT_NE(startHome(), nullptr);
    // One round is enough here, since without a reply no banner downloads follow.
    ASSERT_TRUE(settleRequests());
    EXPECT_FALSE(home()->areNoticesLoaded());
    EXPECT_FALSE(home()->getNoticeButton()->isVisible());
    // Shows that a request was really sent and failed; the two checks above would also hold if the
    // scene had never asked.
    EXPECT_TRUE(logs.contains("qvRequestDidFailed"));
}

}  // namespace
