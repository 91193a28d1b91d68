/*
 * Runs QVHTTPRequest against a local HTTP server and checks what reaches its delegate, then tests
 * QVResponseCache directly on files on disk. A test starts a request and pumps
 * engine::MainThreadQueue on its own thread, playing the main thread, until the recording delegate
 * holds enough calls. The queue and the default cache directory outlive a single test, so the
 * fixture empties both first. Recorded calls add up over several starts, so the counts awaited are
 * running totals.
 */
#include "web/QVHTTPRequestImplDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "RequestTestSupport.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "support/ClosedPort.h"
#include "support/LocalHttpServer.h"
#include "web/QVHTTPRequest.h"
#include "web/QVResponseCache.h"

namespace {

using namespace std::chrono_literals;
using testsupport::HttpReply;
using testsupport::LocalHttpServer;
using webtest::RecordingDelegate;

class QVHTTPRequestDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A reply stored by an earlier run could stand in for a failure that a test expects.
        // Removing a directory that does not exist is no error here.
        std::filesystem::remove_all(QVResponseCache().getDirectory());
        // Callbacks left over from an earlier test would otherwise run in this test's first pump.
        engine::MainThreadQueue::getInstance()->clear();
    }

    // Runs the main thread's queue until `done` holds (false on time-out).
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        // The steady clock keeps the time-out right even if the system time is changed during the
        // run.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            // The queue runs before the check, so `done` sees the effect of callbacks delivered in
            // this same round.
            engine::MainThreadQueue::getInstance()->runPending();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Until every transfer has been answered (or dropped) and delivered.
    static bool settle() {
        // The count can reach zero just after the queue was run, so one more run delivers what was
        // queued in between. The comparison with 0 only makes that call part of the condition; a
        // time-out skips it and gives false.
        return pumpUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; }) &&
               engine::MainThreadQueue::getInstance()->runPending() >= 0;
    }
    // Returns as soon as the total is reached, so extra calls do not fail it. A test that must
    // rule them out compares the size itself.
    bool awaitCalls(size_t count) { return pumpUntil([&] { return delegate.calls.size() >= count; }); }

    // A fixture member, so it outlives the requests that test bodies create as locals and that
    // hold a pointer to it.
    RecordingDelegate delegate;
    LocalHttpServer server;
};

TEST_F(QVHTTPRequestDesktopTest, AGetDeliversTheParsedReplyToTheDelegate) {
    const std::string url = server.url("/sys/config?userId=0&bid=com.cindraval.viduv&bvrs=1.2&os=Android");
    // The route has no query although the URL does, and the body has spaces that the expected JSON
    // lacks: the delegate gets a parsed document, not the raw text.
    server.route("/sys/config", HttpReply{200, {{"Content-Type", "application/json"}}, R"({ "appConf": {} })"});
    QVHTTPRequest request(&delegate, "loadStatus");
    engine::LogCapture log;
    request.startGetRequest(url.c_str(), 8);

    EXPECT_TRUE(log.contains("QVHTTPRequest::startGetRequest(const char *url, int cachePolicy)"));
    EXPECT_TRUE(log.contains("cachePolicy = 8"));
    EXPECT_STREQ(request.getUrl(), url.c_str());
    ASSERT_TRUE(awaitCalls(1));
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_TRUE(delegate.calls[0].finished);
    // The delegate is handed the implementation object, not the QVHTTPRequest around it, hence the
    // comparison with getImpl().
    EXPECT_EQ(delegate.calls[0].request, request.getImpl());
    EXPECT_STREQ(delegate.calls[0].request->getTag(), "loadStatus");
    EXPECT_EQ(delegate.calls[0].url, url);
    EXPECT_EQ(delegate.calls[0].json, R"({"appConf":{}})");
    EXPECT_TRUE(log.contains("data = {\"appConf\":{}}"));

    ASSERT_EQ(server.requestCount(), 1);
    const auto seen = server.requests()[0];
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/sys/config?userId=0&bid=com.cindraval.viduv&bvrs=1.2&os=Android");
    EXPECT_EQ(seen.header("Accept"), "application/json");
}

TEST_F(QVHTTPRequestDesktopTest, EveryKindOfFailureReachesDidFailed) {
    testsupport::ClosedPort closed;
    server.route("/broken", HttpReply{200, {}, "{"});
    server.route("/html", HttpReply{502, {}, "<html>bad gateway</html>"});
    // The last two fields are the delay before the reply and whether the server hangs up instead
    // of answering.
    server.route("/hangup", HttpReply{200, {}, "", 0ms, true});
    // The reply takes 5 s, the request allows 0.3 s and awaitCalls waits up to 10 s. A request
    // that ignored its time-out would therefore finish with "{}" and fail the check on `finished`,
    // not the wait.
    server.route("/slow", HttpReply{200, {}, "{}", 5000ms});
    struct Case {
        const char* what;
        std::string url;
        float timeOut;
    };
    const Case cases[] = {
        {"a reply that is not JSON", server.url("/broken"), 0.f},
        {"an error status", server.url("/html"), 0.f},
        {"a server that hangs up", server.url("/hangup"), 0.f},
        {"no server at the port", "http://127.0.0.1:" + std::to_string(closed.port()) + "/sys/config", 0.f},
        {"a reply slower than the time-out", server.url("/slow"), 0.3f},
        {"a scheme other than http and https", "file:///etc/hostname", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes calls[0] belong to this case and lets awaitCalls(1) wait for a new call.
        delegate.calls.clear();
        QVHTTPRequest request(&delegate, "noticeRequest");
        request.setRequestTimeOut(c.timeOut);
        request.startGetRequest(c.url.c_str());  // without cache: no stored reply stands in
        // Must be an ASSERT: without a recorded call, the calls[0] below would read past the end
        // of an empty vector.
        ASSERT_TRUE(awaitCalls(1));
        EXPECT_FALSE(delegate.calls[0].finished);
        EXPECT_EQ(delegate.calls[0].request, request.getImpl());
        EXPECT_EQ(delegate.calls[0].url, c.url);
    }
}

TEST_F(QVHTTPRequestDesktopTest, OnlyTheLatestStartIsAnswered) {
    server.route("/first", HttpReply{200, {}, R"({"n":1})", 300ms});
    server.route("/second", HttpReply{200, {}, R"({"n":2})"});
    QVHTTPRequest request(&delegate, "t");
    request.startGetRequest(server.url("/first").c_str(), true);
    // The first transfer has to be under way before it is replaced; otherwise the test might only
    // cover a start that was never sent.
    ASSERT_TRUE(server.waitForRequests(1));
    request.startGetRequest(server.url("/second").c_str(), true);
    ASSERT_TRUE(settle());
    // The first reply is held back 300 ms. After 400 ms it has had time to arrive, and the second
    // settle() would deliver it if it had not been dropped.
    std::this_thread::sleep_for(400ms);  // past the first reply's delay
    ASSERT_TRUE(settle());
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].json, R"({"n":2})");
    EXPECT_EQ(delegate.calls[0].url, server.url("/second"));
}

TEST_F(QVHTTPRequestDesktopTest, ADetachedOrDeletedRequestGetsNoReply) {
    server.route("/ad/popup", HttpReply{200, {}, R"({"errorCode":0})", 100ms});
    QVHTTPRequest detached(&delegate, "noticeRequest");
    // The reply comes 100 ms later, so the delegate is taken away while the transfer is still
    // open.
    detached.startGetRequest(server.url("/ad/popup").c_str(), 72);
    detached.setRequestDelegate(nullptr);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(delegate.calls.empty());

    server.route("/gone", HttpReply{500, {}, ""});
    auto deleted = std::make_unique<QVHTTPRequest>(&delegate, "loadStatus");
    deleted->startGetRequest(server.url("/ad/popup").c_str(), 8);
    deleted.reset();
    // The same deletion with a server error as the answer, so that both the success and the
    // failure path meet a request that is gone.
    auto failing = std::make_unique<QVHTTPRequest>(&delegate, "loadStatus");
    failing->startGetRequest(server.url("/gone").c_str(), 1);
    failing.reset();
    ASSERT_TRUE(settle());
    // Longer than the 100 ms reply delay; a late callback would be in the queue by now and would
    // run in the next line.
    std::this_thread::sleep_for(200ms);
    engine::MainThreadQueue::getInstance()->runPending();
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(QVHTTPRequestDesktopTest, ACachedReplyStandsInWhenTheNetworkFails) {
    const std::string url = server.url("/sys/config");
    server.route("/sys/config", HttpReply{200, {}, R"({"appConf":{"is_review":"1"}})"});
    QVHTTPRequest request(&delegate, "loadStatus");
    request.startGetRequest(url.c_str(), 8);
    ASSERT_TRUE(awaitCalls(1));

    // A broken reply is a failure and does not replace the stored one.
    server.route("/sys/config", HttpReply{200, {}, "{\"appConf\":"});
    // The URL has a stored reply by now, yet this start must fail: the cache stands in for the 503
    // further down, but not for a 200 whose body does not parse.
    request.startGetRequest(url.c_str(), 8);
    ASSERT_TRUE(awaitCalls(2));
    EXPECT_FALSE(delegate.calls[1].finished);

    server.route("/sys/config", HttpReply{503, {}, "maintenance"});
    engine::LogCapture log;
    request.startGetRequest(url.c_str(), 8);
    ASSERT_TRUE(awaitCalls(3));
    EXPECT_TRUE(delegate.calls[2].finished);
    EXPECT_EQ(delegate.calls[2].json, R"({"appConf":{"is_review":"1"}})");
    EXPECT_TRUE(log.containsPart("cached reply for " + url));

    // Without cache the failure shows; after removal it shows for every policy.
    request.startGetRequest(url.c_str(), false);
    ASSERT_TRUE(awaitCalls(4));
    EXPECT_FALSE(delegate.calls[3].finished);
    // With the stored reply gone, policy 8 has nothing to fall back on, and the 503 still served
    // by the route comes through as a failure.
    request.removeRequestCacheData(url.c_str());
    request.startGetRequest(url.c_str(), 8);
    ASSERT_TRUE(awaitCalls(5));
    EXPECT_FALSE(delegate.calls[4].finished);
    // Five starts made five transfers, so policy 8 asked the network even while a reply was
    // stored.
    EXPECT_EQ(server.requestCount("/sys/config"), 5);
}

TEST_F(QVHTTPRequestDesktopTest, PolicyOneNeitherStoresNorReadsTheCache) {
    const std::string url = server.url("/ad/popup");
    server.route("/ad/popup", HttpReply{200, {}, R"({"errorCode":0})"});
    QVHTTPRequest request(&delegate, "noticeRequest");
    request.startGetRequest(url.c_str(), 1);
    ASSERT_TRUE(awaitCalls(1));
    // The request succeeded, so a missing file means that storing was skipped, not that there was
    // nothing to store.
    EXPECT_FALSE(std::filesystem::exists(QVResponseCache().pathFor(url)));
}

TEST_F(QVHTTPRequestDesktopTest, AFreshStoredReplyAnswersWithoutATransferWhenCacheSecondsAreSet) {
    const std::string url = server.url("/ad/popup");
    QVResponseCache cache;
    // The stored body differs from the one the server gives, so the JSON delivered tells which of
    // the two answered.
    ASSERT_TRUE(cache.store(url, R"({"errorCode":0,"ads":[]})"));
    server.route("/ad/popup", HttpReply{200, {}, R"({"errorCode":1})"});

    QVHTTPRequest request(&delegate, "noticeRequest");
    request.startGetRequest(url.c_str(), 72);  // no cache seconds: the network is asked
    ASSERT_TRUE(awaitCalls(1));
    EXPECT_EQ(delegate.calls[0].json, R"({"errorCode":1})");
    EXPECT_EQ(server.requestCount(), 1);

    request.setRequestCacheSeconds(60.f);
    request.startGetRequest(url.c_str(), 72);
    // Nothing has pumped the queue since the start, so a second call here would mean that the
    // delegate was called from inside startGetRequest.
    EXPECT_TRUE(delegate.calls.size() == 1u) << "a stored reply is still delivered on a later frame";
    ASSERT_TRUE(awaitCalls(2));
    EXPECT_EQ(delegate.calls[1].json, R"({"errorCode":1})");  // the reply stored by the first start
    EXPECT_EQ(server.requestCount(), 1);

    // Older than the cache seconds: asked again. Policy 8 has no fresh bit.
    std::filesystem::last_write_time(cache.pathFor(url),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    // The file now looks two minutes old against a limit of 60 s, so this start goes to the server
    // and its reply is stored afresh.
    request.startGetRequest(url.c_str(), 72);
    ASSERT_TRUE(awaitCalls(3));
    request.startGetRequest(url.c_str(), 8);
    ASSERT_TRUE(awaitCalls(4));
    // One transfer for the first start, none for the second, one for the outdated reply and one
    // for policy 8, which asks the server although the stored reply is new again.
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(QVHTTPRequestDesktopTest, APostSendsItsJsonBodyAndIsNeverCached) {
    const std::string url = server.url("/feedback");
    server.route("/feedback", HttpReply{200, {}, R"({"ok":true})"});
    QVHTTPRequest request(&delegate, "post");
    request.startPostRequest(url.c_str(), R"({"song":3})");
    ASSERT_TRUE(awaitCalls(1));
    EXPECT_TRUE(delegate.calls[0].finished);
    EXPECT_EQ(delegate.calls[0].json, R"({"ok":true})");
    EXPECT_STREQ(request.getPostJson(), url.c_str());
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, R"({"song":3})");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");

    // The same URL answered well before; a failure now shows that no earlier POST reply stands in
    // for it.
    server.route("/feedback", HttpReply{500, {}, ""});
    request.startPostRequest(url.c_str(), "{}");
    ASSERT_TRUE(awaitCalls(2));
    EXPECT_FALSE(delegate.calls[1].finished);
}

TEST(QVResponseCache, StoresOneReplyPerUrlAndReportsItsAge) {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "cache-test";
    std::filesystem::remove_all(dir);
    // A directory of its own keeps these entries apart from the ones that requests store by
    // default.
    QVResponseCache cache(dir);
    std::string body;
    EXPECT_FALSE(cache.load("http://a.test/x", 0, body));
    ASSERT_TRUE(cache.store("http://a.test/x", "[1]"));
    ASSERT_TRUE(cache.store("http://a.test/y", "[2]"));
    // The second store for x replaces "[1]" and leaves the entry for y alone.
    ASSERT_TRUE(cache.store("http://a.test/x", "[3]"));
    EXPECT_TRUE(cache.load("http://a.test/x", 0, body));
    EXPECT_EQ(body, "[3]");
    EXPECT_TRUE(cache.load("http://a.test/y", 10, body));
    EXPECT_EQ(body, "[2]");
    // Age is read from the file's last write time. At 30 s, y is too old for a limit of 10, while
    // a limit of 0 accepts any age.
    std::filesystem::last_write_time(cache.pathFor("http://a.test/y"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(30));
    EXPECT_FALSE(cache.load("http://a.test/y", 10, body));
    EXPECT_TRUE(cache.load("http://a.test/y", 0, body));
    EXPECT_TRUE(cache.remove("http://a.test/y"));
    EXPECT_FALSE(cache.load("http://a.test/y", 0, body));
    // Removing a URL that was never stored counts as success, since no entry is left either way.
    EXPECT_TRUE(cache.remove("http://a.test/never"));
}

}  // namespace
