/*
 * Drives QVHTTPRequest through its Android implementation against a recording Java host in a real
 * JVM. A start crosses JNI, the host notes the arguments and returns an id, and takeHostCalls()
 * reads the notes back. The tests then play the host's part by calling the native entry points
 * with that id and the request's token, and look at what the delegate recorded. A reply that comes
 * during the start itself waits in MainThreadQueue until runPending(). The host's notes and its
 * next id outlive a single test, so SetUp resets both before each one.
 */
#include "web/QVHTTPRequestImplAndroid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AndroidTestJvm.h"
#include "RequestTestSupport.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/jni/JniHelper.h"
#include "web/QVHTTPRequest.h"

namespace {

using webtest::RecordingDelegate;
using webtest::takeHostCalls;

class QVHTTPRequestAndroidTest : public ::testing::Test {
protected:
    // Taking the calls throws away what an earlier test left behind. The host counts up from the
    // id set here, one for each start, which is how the tests know their ids in advance.
    void SetUp() override {
        env = webtest::androidTestEnv();
        if (env == nullptr) GTEST_SKIP() << "no JVM could be created";
        takeHostCalls();
        webtest::setNextHostId(1);
    }
    void TearDown() override {
        if (env != nullptr) {
            // With an exception pending, most JNI calls are not allowed, so one left behind here
            // could break the next test instead of this one.
            EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        }
    }

    // The token names the implementation object, not the QVHTTPRequest around it, so it has to
    // come from getImpl().
    static std::string tokenOf(QVHTTPRequest& request) {
        return static_cast<QVHTTPRequestImplBase*>(request.getImpl())->getAddressToken();
    }
    static int idOf(QVHTTPRequest& request) {
        return static_cast<QVHTTPRequestImplBase*>(request.getImpl())->getRequestId();
    }

    // The host's reply, as its Java side would send it.
    void replySuccess(int id, const std::string& json, const std::string& url, const std::string& token) {
        jstring j = engine::JniHelper::newString(env, json), u = engine::JniHelper::newString(env, url),
                t = engine::JniHelper::newString(env, token);
        // The entry point is called as a plain C++ function, so these replies work without binding
        // any natives.
        Java_com_orbelune_jni_NativeHelper_onRequestSuccess(env, nullptr, id, j, u, t, 0);
        // The test thread does not return to Java between replies, so its local references would
        // pile up if they were not deleted here.
        env->DeleteLocalRef(j), env->DeleteLocalRef(u), env->DeleteLocalRef(t);
    }
    void replyFailure(int id, const std::string& url, const std::string& token) {
        jstring u = engine::JniHelper::newString(env, url), t = engine::JniHelper::newString(env, token);
        Java_com_orbelune_jni_NativeHelper_onRequestFailed(env, nullptr, id, u, t, 0);
        env->DeleteLocalRef(u), env->DeleteLocalRef(t);
    }

    JNIEnv* env = nullptr;
    RecordingDelegate delegate;
};

// After the method name come the URL, the two policies, the tag and further fields, with the cache
// seconds ninth and the token last. A bool picks the first policy, 1 for false and 68 for true,
// while an int such as 72 goes through unchanged. The second policy is 1 unless given.
TEST_F(QVHTTPRequestAndroidTest, EachGetVariantHandsTheHostItsTenArgumentsInOrder) {
    QVHTTPRequest request(&delegate, "noticeRequest");
    const std::string t = tokenOf(request);
    const std::string url = "http://api.test/ad/popup";
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer, and each
        // row picks its overload at compile time.
        void (*start)(QVHTTPRequest&, const char*);
        std::string sent;
    };
    const Case cases[] = {
        {"no cache argument", [](QVHTTPRequest& r, const char* u) { r.startGetRequest(u); },
         "startGetRequest|" + url + "|1|1|noticeRequest|0||1.0|4|0.0|" + t},
        {"useCache false", [](QVHTTPRequest& r, const char* u) { r.startGetRequest(u, false); },
         "startGetRequest|" + url + "|1|1|noticeRequest|0||1.0|4|0.0|" + t},
        {"useCache true", [](QVHTTPRequest& r, const char* u) { r.startGetRequest(u, true); },
         "startGetRequest|" + url + "|68|1|noticeRequest|0||1.0|4|0.0|" + t},
        {"a cache policy", [](QVHTTPRequest& r, const char* u) { r.startGetRequest(u, 72); },
         "startGetRequest|" + url + "|72|1|noticeRequest|0||1.0|4|0.0|" + t},
        {"both policies", [](QVHTTPRequest& r, const char* u) { r.startGetRequest(u, 8, 3); },
         "startGetRequest|" + url + "|8|3|noticeRequest|0||1.0|4|0.0|" + t},
        {"the reserved variant sends nothing", [](QVHTTPRequest& r, const char* u) { r.startGetRequest(u, 8, 1, "x"); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start(request, url.c_str());
        // Taking also empties the record, so each row sees only its own call. The reserved variant
        // must therefore leave an empty string.
        EXPECT_EQ(takeHostCalls(), c.sent);
    }

    // Cache seconds go along once set; 0 and negative values keep them.
    request.setRequestCacheSeconds(2.5f);
    request.setRequestCacheSeconds(0.f);
    request.setRequestCacheSeconds(-3.f);
    request.setRequestTimeOut(9.f);  // kept, not sent
    request.startGetRequest(url.c_str(), true);
    // The 2.5 set first survives the 0 and the -3 and shows up in the ninth place, where the rows
    // above had 0.0.
    EXPECT_EQ(takeHostCalls(), "startGetRequest|" + url + "|68|1|noticeRequest|0||1.0|4|2.5|" + t);
    EXPECT_EQ(request.getRequestTimeOut(), 9.f);
}

// The variant without a cache argument passes through the bool one, so it writes both names. The
// int variant logs its policy and the token, and the variant with two policies logs the token
// alone.
TEST_F(QVHTTPRequestAndroidTest, GetsWriteTheirVariantLines) {
    QVHTTPRequest request(&delegate, "loadStatus");
    const std::string t = tokenOf(request);
    {
        engine::LogCapture log;
        request.startGetRequest("u");
        const std::vector<std::string> expected = {
            "QVHTTPRequestImplAndroid::startGetRequest(const char *url)",
            "QVHTTPRequestImplAndroid::startGetRequest(const char *url, bool useCache)", "isHave"};
        EXPECT_EQ(log.lines(), expected);
    }
    {
        engine::LogCapture log;
        request.startGetRequest("u", 8);
        const std::vector<std::string> expected = {
            "QVHTTPRequest::startGetRequest(const char *url, int cachePolicy)", "cachePolicy = 8",
            "QVHTTPRequestImplAndroid::startGetRequest(const char *url, QVRequestCachePolicy cachePolicy)",
            "address = " + t};
        EXPECT_EQ(log.lines(), expected);
    }
    engine::LogCapture log;
    request.startGetRequest("u", 8, 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"address = " + t});
}

TEST_F(QVHTTPRequestAndroidTest, APostHandsTheHostItsEightArgumentsAndAnswersLikeAGet) {
    QVHTTPRequest request(&delegate, "feedback");
    const std::string t = tokenOf(request);
    // An id far from the fixture's 1 shows that the stored id is the one the host returned and not
    // a count kept on the C++ side.
    webtest::setNextHostId(40);
    engine::LogCapture log;
    request.startPostRequest("http://api.test/post", R"({"a":1})");
    EXPECT_EQ(takeHostCalls(), "startPostRequest|http://api.test/post|{\"a\":1}|feedback|0||1.0|4|" + t);
    const std::vector<std::string> expected = {"startPostRequest http://api.test/post {\"a\":1}",
                                               "startPostRequest  ", "startPostRequest  have", "address = " + t};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(idOf(request), 40);
    EXPECT_STREQ(request.getPostJson(), "http://api.test/post");

    // The answer to a POST comes in through the same entry point as a GET's, and is matched by the
    // same id and token.
    replySuccess(40, "[1,2]", "http://api.test/post", t);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_TRUE(delegate.calls[0].finished);
    EXPECT_EQ(delegate.calls[0].json, "[1,2]");
}

// The token stays the same across starts because the object does, so only the id can tell an old
// reply from a current one. After the second start the stored id is 6 and both replies for 5 are
// dropped.
TEST_F(QVHTTPRequestAndroidTest, RepliesReachOnlyTheLatestStartOfALiveAttachedRequest) {
    QVHTTPRequest request(&delegate, "noticeRequest");
    const std::string t = tokenOf(request);
    webtest::setNextHostId(5);
    request.startGetRequest("http://api.test/ad/popup", 72);  // id 5
    request.startGetRequest("http://api.test/ad/popup", 72);  // id 6
    EXPECT_EQ(idOf(request), 6);

    replySuccess(5, R"({"errorCode":0})", "http://api.test/ad/popup", t);
    replyFailure(5, "http://api.test/ad/popup", t);
    EXPECT_TRUE(delegate.calls.empty()) << "an older start's reply is dropped";

    replySuccess(6, R"({"title":"小星星"})", "http://api.test/ad/popup", t);
    // Each accepted reply uses up its start, so the bad body and the failure each need a new one.
    // The three recorded calls thus belong to ids 6, 7 and 8 in that order.
    request.startGetRequest("http://api.test/ad/popup", 72);  // id 7
    replySuccess(7, "{", "http://api.test/ad/popup", t);
    request.startGetRequest("http://api.test/ad/popup", 72);  // id 8
    replyFailure(8, "http://api.test/ad/popup", t);
    ASSERT_EQ(delegate.calls.size(), 3u);
    EXPECT_TRUE(delegate.calls[0].finished);
    EXPECT_EQ(delegate.calls[0].request, request.getImpl());
    EXPECT_EQ(delegate.calls[0].url, "http://api.test/ad/popup");
    EXPECT_EQ(delegate.calls[0].json, R"({"title":"小星星"})");
    EXPECT_FALSE(delegate.calls[1].finished) << "a body of only an opening brace fails";
    EXPECT_FALSE(delegate.calls[2].finished);

    request.startGetRequest("http://api.test/ad/popup", 72);  // id 9
    // Detached after the start, so id 9 and the token still match and only the missing delegate
    // stops the replies.
    request.setRequestDelegate(nullptr);
    replySuccess(9, "{}", "u", t);
    replyFailure(9, "u", t);
    EXPECT_EQ(delegate.calls.size(), 3u);
}

// While the host answers inside the start call, the start has not yet returned its id, so there is
// nothing to compare the reply with. The reply is held and judged when the queue runs.
TEST_F(QVHTTPRequestAndroidTest, AHostThatAnswersInsideTheStartIsHeardOnALaterFrame) {
    QVHTTPRequest request(&delegate, "noticeRequest");
    webtest::setNextHostId(12);
    webtest::answerNextStartWith(R"({"ads":[]})");
    request.startGetRequest("http://api.test/ad/popup", 72);
    EXPECT_EQ(idOf(request), 12);
    EXPECT_TRUE(delegate.calls.empty()) << "delivered inside the start call";

    // Stands in for the next frame: by now id 12 is stored, so the held reply matches and is
    // delivered.
    engine::MainThreadQueue::getInstance()->runPending();
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_TRUE(delegate.calls[0].finished);
    EXPECT_EQ(delegate.calls[0].request, request.getImpl());
    EXPECT_EQ(delegate.calls[0].json, R"({"ads":[]})");
    EXPECT_EQ(delegate.calls[0].url, "http://api.test/ad/popup");

    // Held, then started again before the frame: the older start's reply is dropped.
    webtest::answerNextStartWith("{}");
    request.startGetRequest("http://api.test/ad/popup", 72);  // id 13, answered inside
    request.startGetRequest("http://api.test/ad/popup", 72);  // id 14
    // The held reply carries id 13 but the request now holds 14, so the check made at run time
    // drops it and the count stays at 1.
    engine::MainThreadQueue::getInstance()->runPending();
    EXPECT_EQ(delegate.calls.size(), 1u);

    // Held, then destroyed before the frame: nothing reaches freed memory.
    auto* gone = new QVHTTPRequest(&delegate, "t");
    webtest::answerNextStartWith("{}");
    gone->startGetRequest("u", true);
    delete gone;
    engine::MainThreadQueue::getInstance()->runPending();
    EXPECT_EQ(delegate.calls.size(), 1u);
}

// A request that was never started also has id 0, so comparing ids alone would let these replies
// through. Zero is refused both before a start and after a start for which the host returned it.
TEST_F(QVHTTPRequestAndroidTest, AnIdOfZeroFromTheHostIsNeverAnswered) {
    QVHTTPRequest request(&delegate, "t");
    replySuccess(0, "{}", "u", tokenOf(request));  // before any start
    webtest::setNextHostId(0);
    request.startGetRequest("u", true);
    replySuccess(0, "{}", "u", tokenOf(request));
    replyFailure(0, "u", tokenOf(request));
    EXPECT_TRUE(delegate.calls.empty());
}

// The lines follow one reply from the entry point through the lookup to the delegate, so they fix
// the order of the steps. The success path logs the incoming and the stored id; the failure path
// ends at the address line even though its reply is delivered too.
TEST_F(QVHTTPRequestAndroidTest, EntryPointsLogWhatTheyReceived) {
    QVHTTPRequest request(&delegate, "t");
    const std::string t = tokenOf(request);
    webtest::setNextHostId(3);
    request.startGetRequest("u", true);
    {
        engine::LogCapture log;
        replySuccess(3, "{}", "http://x/y", t);
        const std::vector<std::string> expected = {
            "Java_com_orbelune_jni_NativeHelper_onRequestSuccess", "msgChar = {}", "urlChar = http://x/y",
            "addressStr = " + t, "address 3", "address 4", "address -> " + t, "jrequest = 3", "obj_request = 3",
            "successRequestHandler != null", "data = {}", "successRequestHandler != null end"};
        EXPECT_EQ(log.lines(), expected);
    }
    // The success above used up the first start. Setting the host back to 3 gives the second start
    // the same id, and the failure is then accepted as its one reply.
    webtest::setNextHostId(3);
    request.startGetRequest("u", true);
    engine::LogCapture log;
    replyFailure(3, "http://x/y", t);
    const std::vector<std::string> expected = {
        "Java_com_orbelune_jni_NativeHelper_onRequestFailed", "urlChar = http://x/y", "addressChar = " + t,
        "urlChar = http://x/y", "addressStr = " + t, "address 1", "address 2", "address -> " + t};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(delegate.calls.size(), 2u);
}

TEST_F(QVHTTPRequestAndroidTest, ADestroyedRequestLeavesTheTableAndItsLateReplyIsDropped) {
    webtest::setNextHostId(8);
    auto* request = new QVHTTPRequest(&delegate, "t");
    request->startGetRequest("u", true);
    // The token has to be read before the delete, since tokenOf() goes through the live object.
    const std::string t = tokenOf(*request);
    delete request;
    // Id and token are the ones of the last start, so it is the request's absence from the table
    // that drops both replies.
    replySuccess(8, "{}", "u", t);
    replyFailure(8, "u", t);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(QVHTTPRequestAndroidTest, CacheRemovalGoesToTheHost) {
    QVHTTPRequest request(&delegate, "t");
    request.removeRequestCacheData("http://api.test/sys/config");
    request.removeRequestCahceData("http://api.test/sys/config", "x");  // reserved
    // The record holds a single line, so the reserved overload made no host call.
    EXPECT_EQ(takeHostCalls(), "removeDataFromCache|http://api.test/sys/config");
}

}  // namespace
