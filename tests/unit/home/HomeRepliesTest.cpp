// The home scene's side of the web service: the notices reply (error codes,
// banner ratio, notice ids, the badge, the board that opens by itself once per
// notice across runs), the configuration reply (review flag, update offer),
// and replies that are broken, slow or never come. Every reply comes from the
// local HTTP server through the desktop request service.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "HomeTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "home/HelloWorld.h"
#include "home/HomeHost.h"
#include "home/HomeHostImplDesktop.h"
#include "ui/AnnouncePopLayer.h"
#include "ui/NoticeData.h"
#include "ui/TipsLayer.h"
#include "web/QVHTTPRequest.h"
#include "web/WebServiceSettings.h"

namespace {

using namespace engine;
using namespace std::chrono_literals;
using hometest::HomeTest;
using hometest::RecordingHomeHost;


// One notice of a reply, as JSON.
std::string ad(const std::string& id, const std::string& title = "小星星", const std::string& btn = "去看看") {
    return R"({"ad_id":")" + id + R"(","title":")" + title + R"(","description":"d","banner":"b)" + id +
           R"(","link":"http://site.test/n)" + id + R"(","btn":")" + btn + R"("})";
}

// ads is the inside of the array, elements already joined by commas; an empty text gives an empty
// list. extra lands in front of "errorCode", so it has to end with its own comma or be empty.
std::string noticesReply(const std::string& ads, const std::string& extra = R"("width":640,"height":320,)") {
    return "{" + extra + R"("errorCode":0,"ads":[)" + ads + "]}";
}

// Walks depth first and appends, so texts from an earlier call stay in the vector. The starting
// node itself is not looked at, only what hangs below it.
void collectLabels(const Node* node, std::vector<std::string>& texts) {
    for (Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) texts.push_back(label->getString());
        collectLabels(child, texts);
    }
}

// Fixture with a recording host in place of the desktop one, so that an update record in a
// configuration reply ends up in homeHost.calls, where a test can compare it. Tests set their
// routes first and then start the scene, since starting it sends the requests.
class HomeRepliesTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Installed before a test can start the scene, so that even the first configuration reply
        // is recorded.
        HomeHost::setInstance(&homeHost);
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared while that
        // member still exists.
        HomeHost::setInstance(nullptr);
        HomeTest::TearDown();
    }

    // The notice boards on the home layer.
    std::vector<AnnouncePopLayer*> boards() const {
        std::vector<AnnouncePopLayer*> found;
        for (Node* child : home()->getChildren()) {
            // Only direct children of the home layer count; a board nested deeper would be missed.
            // The pointers are not owned and are of use only as long as the boards stay on the
            // layer.
            if (auto* board = dynamic_cast<AnnouncePopLayer*>(child)) found.push_back(board);
        }
        return found;
    }
    // Shown means button, badge and badge label all visible. It is not the negation of
    // noticeEntryHidden(): with only one or two of the three visible, both return false, which is
    // why tests for a hidden entry ask the other method.
    bool noticeEntryShown() const {
        return home()->getNoticeButton()->isVisible() && home()->getNoticeBadge()->isVisible() &&
               home()->getBadgeLabel()->isVisible();
    }
    // True only if all three parts are invisible, so a badge left behind without its button fails
    // the test.
    bool noticeEntryHidden() const {
        return !home()->getNoticeButton()->isVisible() && !home()->getNoticeBadge()->isVisible() &&
               !home()->getBadgeLabel()->isVisible();
    }
    // Starts the home scene and lets every reply in.
    HelloWorld* startAndSettle() {
        HelloWorld* h = startHome();
        // A start sends two requests, one for the notices and one for the configuration. EXPECT is
        // used because the ASSERT macros return without a value and so do not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(server->waitForRequests(2));
        EXPECT_TRUE(settleRequests());
        return h;
    }
    // Pushes a scene over the home scene and pops it again (a game and back).
    void leaveAndComeBack() {
        // Each scene change is followed by a frame, so that the switch has run, along with what
        // the home scene does on leaving or entering, before the test goes on. The home scene
        // stays on the stack below and is the same object afterwards.
        Director::getInstance()->pushScene(Scene::create());
        frames(1);
        Director::getInstance()->popScene();
        frames(1);
    }

    // Holds one text per update offer, in the form title|details|link|bvrs|required. It outlives
    // the scenes of a test, so calls add up across replaceHome() until they are cleared.
    RecordingHomeHost homeHost;
};

// --- the notices reply -----------------------------------------------------------

TEST_F(HomeRepliesTest, TheErrorCodeDecidesWhetherTheNoticesAreTaken) {
    // loaded is the expected flag and notices the expected list size; a refused reply must leave
    // the list empty although its body holds a notice.
    struct Case {
        const char* name;
        std::string body;
        bool loaded;
        size_t notices;
    };
    const std::string one = ad("7");
    // The code is brought down to a 32-bit integer and the notices are taken if that is 0. So 0.5
    // is cut to 0 and passes, and 4294967296, which is 2 to the 32nd, passes because its low 32
    // bits are 0. A text has to be a whole number: "-0" passes, "0ok" and the empty text do not.
    const std::vector<Case> cases = {
        {"the number 0", R"({"errorCode":0,"ads":[)" + one + "]}", true, 1},
        {"the text \"0\"", R"({"errorCode":"0","ads":[)" + one + "]}", true, 1},
        {"the number 0.0", R"({"errorCode":0.0,"ads":[)" + one + "]}", true, 1},
        {"the number 0.5, cut toward zero", R"({"errorCode":0.5,"ads":[)" + one + "]}", true, 1},
        {"the text \"-0\"", R"({"errorCode":"-0","ads":[)" + one + "]}", true, 1},
        {"missing (-1)", R"({"ads":[)" + one + "]}", false, 0},
        {"null (absent)", R"({"errorCode":null,"ads":[)" + one + "]}", false, 0},
        {"the number 1", R"({"errorCode":1,"ads":[)" + one + "]}", false, 0},
        {"the number -1", R"({"errorCode":-1,"ads":[)" + one + "]}", false, 0},
        {"the text \"1\"", R"({"errorCode":"1","ads":[)" + one + "]}", false, 0},
        {"an empty text", R"({"errorCode":"","ads":[)" + one + "]}", false, 0},
        {"a text with more than digits", R"({"errorCode":"0ok","ads":[)" + one + "]}", false, 0},
        {"a number past 32 bits whose low bits are 0", R"({"errorCode":4294967296,"ads":[)" + one + "]}", true, 1},
        {"a huge fraction", R"({"errorCode":1e300,"ads":[)" + one + "]}", false, 0},
        {"false (no number)", R"({"errorCode":false,"ads":[)" + one + "]}", false, 0},
        {"an array", R"({"errorCode":[0],"ads":[)" + one + "]}", false, 0},
        {"an object", R"({"errorCode":{"code":0},"ads":[)" + one + "]}", false, 0},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routeJson("/ad/popup", c.body);
        // Every case gets a new home scene, so flags and notices taken in one case cannot carry
        // over into the next.
        HelloWorld* h = first ? startHome() : replaceHome();
        first = false;
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(h->areNoticesLoaded(), c.loaded);
        EXPECT_EQ(h->getNotices().size(), c.notices);
        // All bodies carry the same notice, so the entry's visibility follows from the error code
        // alone.
        EXPECT_EQ(noticeEntryShown(), c.loaded);
    }
}

TEST_F(HomeRepliesTest, TheBannerRatioIsWidthOverHeightInDoublePrecision) {
    struct Case {
        const char* name;
        std::string size;  // members before "errorCode"
        double ratio;
    };
    // The ratio falls back to 0 unless both sizes are usable integers and the height is above 0:
    // height -2 gives 0, not -320. 4294967936 is 4294967296 + 640, so its low 32 bits are 640 and
    // 640 / 320 gives 2. The text "320" and the fraction 320.5 are not converted.
    const std::vector<Case> cases = {
        {"640 x 320", R"("width":640,"height":320,)", 2.0},
        {"a ratio that is no float", R"("width":1000,"height":3,)", 1000.0 / 3.0},
        {"height 0", R"("width":640,"height":0,)", 0.0},
        {"no height", R"("width":640,)", 0.0},
        {"no size at all", "", 0.0},
        {"no width", R"("height":320,)", 0.0},
        {"a width that is an array", R"("width":[640],"height":320,)", 0.0},
        {"a width past 32 bits gives its low bits", R"("width":4294967936,"height":320,)", 2.0},
        {"a negative height", R"("width":640,"height":-2,)", 0.0},
        {"a height given as text", R"("width":640,"height":"320",)", 0.0},
        {"a height given as a fraction", R"("width":640,"height":320.5,)", 0.0},
        {"a width given as text counts as 0", R"("width":"640","height":320,)", 0.0},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routeJson("/ad/popup", noticesReply(ad("1"), c.size));
        HelloWorld* h = first ? startHome() : replaceHome();
        first = false;
        ASSERT_TRUE(settleRequests());
        // A bad size does not refuse the reply: the notices are taken all the same and only the
        // ratio is 0.
        ASSERT_TRUE(h->areNoticesLoaded());
        // The comparison allows a few units in the last place of a double, so 1000 / 3 would fail
        // if it had passed through a float on the way.
        EXPECT_DOUBLE_EQ(h->getBannerRatio(), c.ratio);
    }
}

TEST_F(HomeRepliesTest, NoticesKeepReplyOrderWithIdsFromTheLeadingDigitsOfAdId) {
    engine::LogCapture log;
    // Seven elements, each with a different irregularity after the first; the plain text among
    // them is skipped without ending the list, as the notice behind it shows.
    const std::string ads = R"({"ad_id":"12ab","title":"一","description":"第一","banner":"b1","link":"http://site.test/1","btn":"看"},)"
                            R"({"ad_id":"abc","title":"二"},)"
                            R"({"ad_id":"99999999999999999999"},)"
                            R"({"ad_id":"-5"},)"
                            R"({"ad_id":42,"title":7,"description":null,"banner":["x"],"link":{"u":1},"btn":true},)"
                            R"("not a notice",)"
                            R"({"ad_id":"0031","link":"http://site.test/31"})";
    routeJson("/ad/popup", noticesReply(ads));
    HelloWorld* h = startAndSettle();
    const Vector<NoticeData*>& notices = h->getNotices();
    ASSERT_EQ(notices.size(), 6u) << "an element that is no object is no notice";
    // "12ab" stops at the letter and gives 12, "abc" has no leading digit and gives 0, and the
    // twenty nines are held at INT_MAX. "-5" gives 0 because the minus sign is no digit, the
    // number 42 gives 0 because it is no text, and "0031" gives 31.
    const int ids[] = {12, 0, INT_MAX, 0, 0, 31};
    for (size_t i = 0; i < notices.size(); ++i) EXPECT_EQ(notices.at(i)->getId(), ids[i]) << "notice " << i;

    NoticeData* first = notices.at(0);
    EXPECT_EQ(first->getTitle(), "一");
    EXPECT_EQ(first->getDesc(), "第一");
    EXPECT_EQ(first->getBanner(), "b1");
    EXPECT_EQ(first->getLink(), "http://site.test/1");
    EXPECT_EQ(first->getBtnStr(), "看");
    EXPECT_EQ(notices.at(1)->getTitle(), "二");
    EXPECT_EQ(notices.at(1)->getLink(), "") << "a missing member is an empty text";
    // The element whose members all have the wrong type: it still becomes a notice, with empty
    // texts in place of the number, null, array, object and boolean.
    NoticeData* wrongTypes = notices.at(4);
    EXPECT_EQ(wrongTypes->getTitle(), "");
    EXPECT_EQ(wrongTypes->getDesc(), "");
    EXPECT_EQ(wrongTypes->getBanner(), "");
    EXPECT_EQ(wrongTypes->getLink(), "");
    EXPECT_EQ(wrongTypes->getBtnStr(), "");

    // One log line is expected per notice taken, so the skipped element must not log one either.
    int added = 0;
    for (const std::string& line : log.lines()) added += line == "add notice" ? 1 : 0;
    EXPECT_EQ(added, 6);
    EXPECT_TRUE(log.contains("autoShowKey"));
    // The key is "noticeShowd" followed by the parsed id, so the head's "12ab" is remembered under
    // 12.
    EXPECT_TRUE(SettingsStore::getInstance()->getBool("noticeShowd12")) << "the key of the notice heading the list";
}

TEST_F(HomeRepliesTest, TheBadgeReadsOneWhateverTheNumberOfNotices) {
    routeJson("/ad/popup", noticesReply(ad("1") + "," + ad("2") + "," + ad("3")));
    HelloWorld* h = startAndSettle();
    ASSERT_EQ(h->getNotices().size(), 3u);
    EXPECT_TRUE(noticeEntryShown());
    // The list holds three notices, so a badge that counted them would read "3".
    EXPECT_EQ(h->getBadgeLabel()->getString(), "1");
}

TEST_F(HomeRepliesTest, OnlyTheFirstTwentyNoticesOfALongReplyAreTaken) {
    // 25 notices, one of them no object: the first 20 notices, in order, and
    // the board the reply opens has 20 pages.
    std::string ads = ad("1") + R"(,"not a notice")";
    // Ids 2 to 24 join id 1 and the text, which makes 25 elements with 24 objects among them.
    for (int id = 2; id <= 24; ++id) ads += "," + ad(std::to_string(id));
    routeJson("/ad/popup", noticesReply(ads));
    HelloWorld* h = startAndSettle();
    const Vector<NoticeData*>& notices = h->getNotices();
    // The limit counts notices and not array elements. The text stands second, so cutting after
    // twenty elements would leave 19 notices, ending with id 19 instead of 20.
    ASSERT_EQ(notices.size(), HelloWorld::kMaxNotices);
    for (size_t i = 0; i < notices.size(); ++i) EXPECT_EQ(notices.at(i)->getId(), static_cast<int>(i) + 1);
    ASSERT_EQ(boards().size(), 1u);
    EXPECT_EQ(boards()[0]->getNotices().size(), HelloWorld::kMaxNotices);
}

TEST_F(HomeRepliesTest, AnEmptyListIsLoadedAndShownOnceThenHiddenOnTheNextComingOnStage) {
    routeJson("/ad/popup", noticesReply(""));
    // An empty array is still an array: the reply counts as loaded and turns the entry on, unlike
    // a reply whose "ads" is missing or of another type.
    HelloWorld* h = startAndSettle();
    EXPECT_TRUE(h->areNoticesLoaded());
    EXPECT_TRUE(h->getNotices().empty());
    EXPECT_TRUE(noticeEntryShown());
    EXPECT_EQ(h->getBadgeLabel()->getString(), "1");
    EXPECT_TRUE(boards().empty()) << "no notice heads the list: nothing opens by itself";

    // Coming back decides the entry's visibility anew from the list, which is empty, so the entry
    // goes away without a new request.
    leaveAndComeBack();
    EXPECT_TRUE(noticeEntryHidden());
    EXPECT_EQ(server->requestCount("/ad/popup"), 1) << "loaded: no further request in the run";
    EXPECT_EQ(h->getNoticeRequest(), nullptr) << "the notices request is freed once it is not needed";
}

TEST_F(HomeRepliesTest, ARepliedListWithoutAdsArraySetsTheFlagButShowsNothing) {
    // No "ads" at all, an object in its place, and a text that merely looks like an array. Error
    // code 0 alone sets the loaded flag, but the step that shows the entry is not reached.
    for (const char* ads : {R"({"errorCode":0,"width":4,"height":2})", R"({"errorCode":0,"ads":{"0":{}}})",
                            R"({"errorCode":0,"ads":"[]"})"}) {
        SCOPED_TRACE(ads);
        routeJson("/ad/popup", ads);
        // home() is null only before the first pass, so it serves here as the test for the first
        // case.
        HelloWorld* h = home() == nullptr ? startHome() : replaceHome();
        ASSERT_TRUE(settleRequests());
        EXPECT_TRUE(h->areNoticesLoaded());
        EXPECT_TRUE(h->getNotices().empty());
        EXPECT_TRUE(noticeEntryHidden());
    }
}

TEST_F(HomeRepliesTest, TheBoardOpensByItselfOncePerFirstNoticeAcrossRuns) {
    // First run: notice 5 heads the list, so the board opens by itself.
    routeJson("/ad/popup", noticesReply(ad("5") + "," + ad("6")));
    HelloWorld* h = startAndSettle();
    std::vector<AnnouncePopLayer*> shown = boards();
    // The reply opens the board without a tap, and the head's key is stored, which the next run
    // relies on.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getLocalZOrder(), HelloWorld::kZNoticeBoard);
    EXPECT_EQ(shown[0]->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(shown[0]->getNotices().size(), 2u);
    EXPECT_DOUBLE_EQ(shown[0]->getAspectRatio(), 2.0);

    // Next run: what was flushed survives; the same head does not open it again,
    // but the entry and its badge still show and the button still opens it.
    SettingsStore::getInstance()->reload();
    EXPECT_TRUE(SettingsStore::getInstance()->getBool("noticeShowd5"));
    h = replaceHome();
    ASSERT_TRUE(settleRequests());
    ASSERT_EQ(h->getNotices().size(), 2u);
    // boards() looks at the new home layer, so the first run's board does not count here.
    EXPECT_TRUE(boards().empty());
    EXPECT_TRUE(noticeEntryShown());
    // The stored key holds back only the automatic opening; a tap does not depend on it.
    tapNode(h->getNoticeButton());
    EXPECT_EQ(boards().size(), 1u) << "the notice button opens the board";

    // A run whose list has a new head opens it by itself again, once.
    routeJson("/ad/popup", noticesReply(ad("6") + "," + ad("5")));
    // Notice 6 was already in the first run's list, but in second place, and only the head's key
    // is stored. It therefore counts as new once it heads the list, and the board opens again.
    h = replaceHome();
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(boards().size(), 1u);
    EXPECT_TRUE(SettingsStore::getInstance()->getBool("noticeShowd6"));
}

TEST_F(HomeRepliesTest, AFailedOrRefusedNoticesRequestIsRetriedOnTheNextComingOnStage) {
    engine::LogCapture log;
    // The server answers, but with status 500: an HTTP error takes the same failure path as a lost
    // connection and leaves the loaded flag clear, which is what permits the retry.
    server->route("/ad/popup", testsupport::HttpReply{500, {}, "oops", 0ms, false});
    HelloWorld* h = startAndSettle();
    EXPECT_TRUE(log.contains("qvRequestDidFailed"));
    EXPECT_FALSE(h->areNoticesLoaded());
    EXPECT_TRUE(noticeEntryHidden());

    // The connection is cut without an answer.
    server->route("/ad/popup", testsupport::HttpReply{200, {}, "", 0ms, true});
    leaveAndComeBack();
    // The server's count runs on from the start: two requests from starting the scene, and the
    // third is the retry.
    ASSERT_TRUE(server->waitForRequests(3));
    ASSERT_TRUE(settleRequests());
    EXPECT_FALSE(h->areNoticesLoaded());

    // Nobody listens on the port any more: the connection is refused.
    const std::string refused = server->url("");
    // The address has to be read before this, because server is null from here until a new one is
    // made. That is also why the next step waits with settleRequests() alone and asks the server
    // nothing.
    server.reset();
    WebServiceSettings::setApiBaseUrl(refused);
    // Drops the failure lines of the earlier attempts; otherwise the check below would be met by
    // the status 500 reply.
    log.clear();
    leaveAndComeBack();
    ASSERT_TRUE(settleRequests());
    EXPECT_TRUE(log.contains("qvRequestDidFailed"));
    EXPECT_FALSE(h->areNoticesLoaded());
    EXPECT_TRUE(noticeEntryHidden());

    // The service is back (on a new port): the next coming on stage takes the list.
    server = std::make_unique<testsupport::LocalHttpServer>();
    // Without the new address the scene would go on asking the closed port.
    WebServiceSettings::setApiBaseUrl(server->url(""));
    routeJson("/ad/popup", noticesReply(ad("3")));
    leaveAndComeBack();
    // A new server counts from zero, so the first request it sees is already the retry.
    ASSERT_TRUE(server->waitForRequests(1));
    ASSERT_TRUE(settleRequests());
    EXPECT_TRUE(h->areNoticesLoaded());
    EXPECT_EQ(h->getNotices().size(), 1u);
}

TEST_F(HomeRepliesTest, RepliesThatAreNoJsonObjectLeaveTheHomeSceneAsItWas) {
    engine::LogCapture log;
    // Broken text, an object cut off in the middle, an empty body, and then valid JSON whose top
    // level is an array, a text, a number or null. The last group parses, so the scene has to
    // check for an object before it looks up members.
    const std::vector<std::string> bodies = {"not json", "{\"errorCode\":0,\"ads\":[", "", "[{\"errorCode\":0}]",
                                             "\"errorCode\"", "0", "null"};
    bool first = true;
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        routeJson("/ad/popup", body);
        routeJson("/sys/config", body);
        HelloWorld* h = first ? startHome() : replaceHome();
        first = false;
        ASSERT_TRUE(settleRequests());
        EXPECT_FALSE(h->areNoticesLoaded());
        EXPECT_TRUE(h->getNotices().empty());
        EXPECT_TRUE(noticeEntryHidden());
        // The same body also answers the configuration request, so no update offer may come out of
        // it.
        EXPECT_TRUE(homeHost.calls.empty());
        EXPECT_FALSE(h->isInReview());
    }
    EXPECT_TRUE(log.contains("!parseSuccess"));
}

TEST_F(HomeRepliesTest, ASlowReplyArrivesWhileTheSceneRunsAndIsDroppedOnceTheSceneHasLeft) {
    // The delay leaves time to run frames between the request's arrival at the server and its
    // reply.
    routeJson("/ad/popup", noticesReply(ad("8")), 400ms);
    HelloWorld* h = startHome();
    ASSERT_TRUE(server->waitForRequests(2));
    frames(3);
    EXPECT_FALSE(h->areNoticesLoaded()) << "the frames go on while the reply is on its way";
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(h->getNotices().size(), 1u);

    // A reply still on its way when a game is pushed over the home scene is dropped.
    routeJson("/ad/popup", noticesReply(ad("9")), 300ms);
    h = replaceHome();
    // Two requests from the first scene and two from the second. Waiting for the fourth makes sure
    // the notices request is under way before the scene is covered.
    ASSERT_TRUE(server->waitForRequests(4));
    Director::getInstance()->pushScene(Scene::create());
    frames(1);
    ASSERT_TRUE(settleRequests());
    // The reply has come in by now, but the home scene was off stage, so its notices were not
    // taken and the flag stayed clear for a new request.
    EXPECT_FALSE(h->areNoticesLoaded());
    // The route changes before the scene comes back, so the two replies can be told apart: id 10
    // below proves that the list is from the new request and not the dropped one with id 9.
    routeJson("/ad/popup", noticesReply(ad("10")));
    Director::getInstance()->popScene();
    frames(1);
    ASSERT_TRUE(server->waitForRequests(5));
    ASSERT_TRUE(settleRequests());
    ASSERT_EQ(h->getNotices().size(), 1u);
    EXPECT_EQ(h->getNotices().at(0)->getId(), 10);
}

TEST_F(HomeRepliesTest, IsReviewOfAnyValueLeavesTheReviewFlagClear) {
    // The flag starts clear and the configuration can only clear it, so the
    // notices show and the board opens whatever "is_review" holds.
    const std::vector<std::string> values = {R"("1")", R"("0")", "true", "1", R"({"on":true})", "null"};
    bool first = true;
    // Raised before each use, so the cases get ids 21, 22 and so on. A repeated id would find its
    // key already stored, and the board would not open by itself.
    int id = 20;
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        routeJson("/sys/config", R"({"appConf":{"is_review":)" + value + "}}");
        routeJson("/ad/popup", noticesReply(ad(std::to_string(++id))));
        HelloWorld* h = first ? startHome() : replaceHome();
        first = false;
        ASSERT_TRUE(settleRequests());
        EXPECT_FALSE(h->isInReview());
        EXPECT_TRUE(noticeEntryShown());
        EXPECT_EQ(boards().size(), 1u);
        EXPECT_TRUE(h->getConnectToggle()->isVisible());
    }
}

// --- the configuration reply ------------------------------------------------------

TEST_F(HomeRepliesTest, TheConfigurationReplyForwardsEveryUpdateRecord) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> calls;
    };
    // An empty update object still makes a call, "||||0": four empty texts and 0. Nothing is
    // converted between types, so bvrs 1.3 as a number is empty and required "1" as text is 0. A
    // required of 1.5 is 0 as well, not cut to 1 as an error code would be, while -2 is passed on
    // unchanged. Without an update object there is no call.
    const std::vector<Case> cases = {
        {"a full offer",
         R"({"update":{"title":"新版本","details":"修复","link":"https://site.test/app","bvrs":"1.3","required":1}})",
         {"新版本|修复|https://site.test/app|1.3|1"}},
        {"an update with no members", R"({"update":{}})", {"||||0"}},
        {"members of other types count as absent",
         R"({"update":{"title":1,"details":null,"link":["u"],"bvrs":1.3,"required":"1"}})", {"||||0"}},
        {"required as a negative integer", R"({"update":{"required":-2}})", {"||||-2"}},
        {"required as a fraction", R"({"update":{"required":1.5}})", {"||||0"}},
        {"required as an array", R"({"update":{"required":[1]}})", {"||||0"}},
        {"required as null", R"({"update":{"required":null}})", {"||||0"}},
        {"no update", R"({"appConf":{"is_review":"0"}})", {}},
        {"an update that is null", R"({"update":null})", {}},
        {"an update that is text", R"({"update":"1.3"})", {}},
        {"an update that is an array", R"({"update":[{"title":"x"}]})", {}},
        {"appConf of another type", R"({"appConf":"x","update":{"bvrs":"2"}})", {"|||2|0"}},
    };
    engine::LogCapture log;
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by all cases; without this each case would also see the calls of
        // those before it.
        homeHost.calls.clear();
        routeJson("/sys/config", c.body);
        HelloWorld* h = first ? startHome() : replaceHome();
        first = false;
        ASSERT_TRUE(settleRequests());
        // Compares the whole list, so a second call for the same reply fails as well as a missing
        // one.
        EXPECT_EQ(homeHost.calls, c.calls);
        EXPECT_FALSE(h->isInReview());
    }
    EXPECT_TRUE(log.contains("HasMember 1"));
    EXPECT_TRUE(log.contains("HasMember 2"));
}

// --- the update offer on the desktop ---------------------------------------------------

class DesktopUpdateOfferTest : public HomeTest {
protected:
    // The offer hangs on the running scene and not on the home layer. The result is null when no
    // node has the tag or when that node is no TipsLayer, which is how tests see that the dialog
    // has closed.
    TipsLayer* offer() const {
        return dynamic_cast<TipsLayer*>(
            Director::getInstance()->getRunningScene()->getChildByTag(HomeHostImplDesktop::kTagUpdateTips));
    }
    // The offer's buttons, in their order (label menu items).
    std::vector<MenuItem*> buttons() const {
        std::vector<MenuItem*> found;
        // The offer must be up, because collectButtons() uses the node without a null check; tests
        // assert offer() first.
        collectButtons(offer(), found);
        return found;
    }
    // Does not go below a menu item it has found, so a button's own children cannot add entries,
    // and the order is the order of the children.
    static void collectButtons(Node* node, std::vector<MenuItem*>& found) {
        for (Node* child : node->getChildren()) {
            if (auto* item = dynamic_cast<MenuItem*>(child)) found.push_back(item);
            else collectButtons(child, found);
        }
    }
    // The frame after the tap lets the dialog go away. Item pointers collected before may then be
    // stale and have to be fetched again.
    void press(MenuItem* item) {
        tapNode(item);
        frames(1);
    }
    // Returns nothing so that ASSERT can be used here. A failed ASSERT leaves only this helper and
    // the test body goes on, so tests check offer() again themselves.
    void startAndSettleDesktop() {
        ASSERT_NE(startHome(), nullptr);
        ASSERT_TRUE(server->waitForRequests(2));
        ASSERT_TRUE(settleRequests());
    }
};

TEST_F(DesktopUpdateOfferTest, ShowsTheTitleAndDetailsAndOpensTheLinkThroughThePageNavigation) {
    engine::LogCapture log;
    routeJson("/sys/config",
              R"({"update":{"title":"发现新版本 1.3","details":"修复了一些问题","link":"https://site.test/app","bvrs":"1.3","required":0}})");
    startAndSettleDesktop();
    TipsLayer* tips = offer();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getLocalZOrder(), HomeHostImplDesktop::kZUpdateTips);
    std::vector<std::string> texts;
    collectLabels(tips, texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "发现新版本 1.3"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "修复了一些问题"), texts.end());
    std::vector<MenuItem*> items = buttons();
    ASSERT_EQ(items.size(), 2u) << "not required: later and update";

    // Index 0 is "later" and index 1 is "update", in the order of the dialog's children.
    press(items[1]);
    // No opener is set in the test, so the page navigation only logs the link. The line proves
    // that the link got that far unchanged.
    EXPECT_TRUE(log.contains("QVPageTransControlImplDesktop: no opener, not opening https://site.test/app"));
    EXPECT_EQ(offer(), nullptr) << "the dialog closes";
}

TEST_F(DesktopUpdateOfferTest, LaterOnlyClosesARequiredOfferHasOnlyTheUpdateButtonAndOtherSchemesAreRefused) {
    engine::LogCapture log;
    // Neither "title" nor "required" is given: the title falls back to the default, and a missing
    // required counts as 0, which leaves the "later" button in place.
    routeJson("/sys/config", R"({"update":{"link":"https://site.test/app"}})");
    startAndSettleDesktop();
    ASSERT_NE(offer(), nullptr);
    std::vector<std::string> texts;
    collectLabels(offer(), texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), HomeHostImplDesktop::kDefaultTitle), texts.end())
        << "an offer without a title gets one";
    std::vector<MenuItem*> items = buttons();
    ASSERT_EQ(items.size(), 2u);
    press(items[0]);
    EXPECT_EQ(offer(), nullptr);
    // The capture covers the whole test so far, so this has to come before the second offer, whose
    // button does reach the page navigation.
    EXPECT_FALSE(log.containsPart("QVPageTransControlImplDesktop")) << "later opens nothing";

    // The raw string needs its own delimiter because the link contains a closing parenthesis
    // followed by a quote, which would end a plain one early.
    routeJson("/sys/config", R"json({"update":{"title":"必须更新","link":"javascript:alert(1)","required":1}})json");
    replaceHome();
    ASSERT_TRUE(settleRequests());
    ASSERT_NE(offer(), nullptr);
    // Fetched anew, since the old pointers belong to the dialog that was closed.
    items = buttons();
    ASSERT_EQ(items.size(), 1u) << "a required offer cannot be put off";
    press(items[0]);
    // The host passes the link on as it is; the scheme is turned down in the page navigation,
    // which logs the refusal with the link.
    EXPECT_TRUE(log.containsPart("QVPageTransControlImplDesktop: refused to open \"javascript:alert(1)\""));
}

}  // namespace
