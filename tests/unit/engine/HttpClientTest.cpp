/*
 * Exercises an asynchronous HTTP client against a small HTTP server run by the test itself, from
 * plain answers through failures, redirects, cancelling and holding to shutdown. Most tests set up
 * routes, send requests built by request() and then drain the main-thread queue with pumpUntil(),
 * during which the callbacks file their responses in a map keyed by tag. That map is then compared
 * with what the server recorded, so both ends of an exchange are checked. Tags must differ within
 * a test, because the map keeps one response per tag.
 */
#include "engine/platform/HttpClient.h"

#include "engine/base/MainThreadQueue.h"
#include "support/ClosedPort.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpFailure;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using testsupport::HttpReply;

namespace {

std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class HttpClientTest : public ::testing::Test {
protected:
    // The queue is a singleton that outlives each test, so entries left in it could be run by the
    // next test's pump. The request() callbacks capture this fixture, which is about to be
    // destroyed.
    void TearDown() override { engine::MainThreadQueue::getInstance()->clear(); }

    // A request whose callback files the response under its tag and notes
    // whether it ran on this thread inside runPending().
    HttpRequest request(const std::string& url, const std::string& tag) {
        HttpRequest r;
        r.url = url;
        r.tag = tag;
        // Capturing `this` ties the callback to the fixture, so it must not run after the test has
        // ended.
        r.callback = [this](const HttpResponse& response) {
            // Strays are counted rather than reported on the spot; a test that cares compares the
            // count with 0 at its end.
            if (std::this_thread::get_id() != mainThread_ || !insideRunPending_) ++strayCallbacks_;
            // emplace() leaves an existing entry alone, so a second response under the same tag
            // would be ignored, not overwrite the first.
            responses_.emplace(response.tag, response);
        };
        return r;
    }

    // Runs the main-thread queue, as the director's frame does, until `done`.
    bool pumpUntil(const std::function<bool()>& done) {
        // The limit turns an answer that does not come into a failed assertion instead of a hang.
        // The condition is tested before the clock, so one that already holds returns true without
        // running the queue at all.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Raised just around runPending(), so that a callback fired from anywhere else, even
            // on this same thread, counts as a stray.
            insideRunPending_ = true;
            engine::MainThreadQueue::getInstance()->runPending();
            insideRunPending_ = false;
            // Gives the client's and server's threads time to work instead of spinning on the
            // queue.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool pumpUntilDelivered(const std::string& tag) {
        return pumpUntil([&] { return responses_.count(tag) != 0; });
    }

    testsupport::LocalHttpServer server_;  // declared first: outlives the client
    HttpClient client_;
    std::map<std::string, HttpResponse> responses_;
    int strayCallbacks_ = 0;
    bool insideRunPending_ = false;
    // Taken while the fixture is constructed, which GoogleTest does on the same thread that runs
    // the test body.
    const std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_F(HttpClientTest, AGetIsAnsweredOnTheMainThreadOnlyInsideRunPending) {
    server_.route("/sys/config", {200, {{"Content-Type", "application/json"}}, R"({"status":1})"});
    int owner = 0;
    HttpRequest r = request(server_.url("/sys/config?v=1"), "config");
    // The address of a local serves as a unique value: getting the same pointer back proves that
    // it was carried through unchanged.
    r.userData = &owner;
    const auto id = client_.send(r);
    EXPECT_NE(id, 0u);

    // Once the server has seen the request, the pause leaves time for the answer to travel back.
    // An empty map after that means that delivery waits for the queue, not that the network was
    // slow.
    ASSERT_TRUE(server_.waitForRequests(1));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(responses_.empty()) << "delivered without runPending()";
    // A request still counts as pending while its answer waits for delivery; the count drops to 0
    // only after the pump below.
    EXPECT_EQ(client_.pendingCount(), 1u);

    ASSERT_TRUE(pumpUntilDelivered("config"));
    const HttpResponse& response = responses_.at("config");
    EXPECT_EQ(response.id, id);
    EXPECT_EQ(response.responseCode, 200);
    EXPECT_TRUE(response.succeeded);
    EXPECT_EQ(response.failure, HttpFailure::None);
    EXPECT_EQ(text(response.body), R"({"status":1})");
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.userData, &owner);
    EXPECT_EQ(response.url, server_.url("/sys/config?v=1"));
    EXPECT_EQ(strayCallbacks_, 0);
    EXPECT_EQ(client_.pendingCount(), 0u);

    const auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/sys/config?v=1");
}

TEST_F(HttpClientTest, APostCarriesItsBodyAndHeadersAndRedirectsAreFollowed) {
    // Uses 201 so that success is shown to cover more than a plain 200.
    server_.route("/ad/popup", {201, {}, "stored"});
    server_.route("/old", {302, {{"Location", "/new"}}, ""});
    server_.route("/new", {200, {}, "moved here"});

    HttpRequest post = request(server_.url("/ad/popup"), "post");
    post.method = HttpMethod::Post;
    // The non-ASCII title makes the body's byte length differ from its character count, so a
    // length taken in characters would cut the body short at the server.
    post.body = R"({"title":"小星星 🎹"})";
    post.headers = {"Content-Type: application/json", "X-Token: abc"};
    client_.send(post);
    client_.send(request(server_.url("/old"), "redirect"));

    // The two exchanges run independently and may finish in either order, so the wait is for the
    // number of responses and not for one tag.
    ASSERT_TRUE(pumpUntil([&] { return responses_.size() == 2; }));
    EXPECT_TRUE(responses_.at("post").succeeded);
    EXPECT_EQ(responses_.at("post").responseCode, 201);
    EXPECT_EQ(text(responses_.at("post").body), "stored");
    EXPECT_TRUE(responses_.at("redirect").succeeded);
    EXPECT_EQ(text(responses_.at("redirect").body), "moved here");
    // The response reports the URL that was asked for, not the one the redirect led to.
    EXPECT_EQ(responses_.at("redirect").url, server_.url("/old"));

    bool sawPost = false;
    // The server's record also holds /old and /new, in no fixed place relative to the POST, so the
    // entry is searched for by target. The flag catches the case where the loop matches nothing
    // and would otherwise pass without checking.
    for (const auto& seen : server_.requests()) {
        if (seen.target != "/ad/popup") continue;
        sawPost = true;
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.body, post.body);
        EXPECT_EQ(seen.header("Content-Type"), "application/json");
        EXPECT_EQ(seen.header("X-Token"), "abc");
    }
    EXPECT_TRUE(sawPost);
    EXPECT_EQ(server_.requestCount("/new"), 1);
}

TEST_F(HttpClientTest, FailuresSayWhatWentWrong) {
    testsupport::ClosedPort closed;
    server_.route("/missing", {404, {}, "no such page"});
    server_.route("/slow", {200, {}, "late", 5s});
    server_.route("/hangup", {200, {}, "", 0ms, /*closeWithoutAnswer=*/true});
    server_.route("/loop", {302, {{"Location", "/loop"}}, ""});
    server_.route("/big", {200, {}, std::string(1000, 'x')});
    // The limit sits between the two bodies that matter: the 12 bytes of "no such page" fit, the
    // 1000 bytes of /big do not. It holds for the whole client, so it applies to each case below.
    client_.setMaxBodyBytes(100);
    client_.setMaxRedirects(3);

    struct Case {
        std::string tag;
        std::string url;
        int code;
        HttpFailure failure;
        std::string body;
    };
    // The code is 0 where no status line was received. The redirect loop and the oversized body
    // failed after one had arrived, so they keep 302 and 200. Only the 404 keeps its body, since
    // that answer was received whole and is a failure by status alone.
    const Case cases[] = {
        {"a 404 answer", server_.url("/missing"), 404, HttpFailure::Status, "no such page"},
        {"a refused connection", "http://127.0.0.1:" + std::to_string(closed.port()) + "/", 0, HttpFailure::Connect, ""},
        {"a server slower than the timeout", server_.url("/slow"), 0, HttpFailure::Timeout, ""},
        {"a hang-up without an answer", server_.url("/hangup"), 0, HttpFailure::Transfer, ""},
        {"a redirect loop", server_.url("/loop"), 302, HttpFailure::Transfer, ""},
        {"a body over the limit", server_.url("/big"), 200, HttpFailure::TooLarge, ""},
        {"a file URL", "file:///etc/hostname", 0, HttpFailure::Transfer, ""},
        {"an empty URL", "", 0, HttpFailure::Transfer, ""},
    };
    for (const Case& c : cases) {
        HttpRequest r = request(c.url, c.tag);
        // 300 ms is far below the 5 s the server takes for /slow. The other cases keep the default
        // timeout, so a slow machine does not turn their failures into timeouts.
        if (c.failure == HttpFailure::Timeout) r.timeout = 300ms;
        client_.send(r);
    }
    // Comparing sizes works because the eight tags are distinct, giving one map entry per case.
    ASSERT_TRUE(pumpUntil([&] { return responses_.size() == std::size(cases); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const HttpResponse& response = responses_.at(c.tag);
        EXPECT_FALSE(response.succeeded);
        EXPECT_EQ(response.failure, c.failure);
        EXPECT_EQ(response.responseCode, c.code);
        EXPECT_EQ(text(response.body), c.body);
        EXPECT_NE(response.error, "");
    }
    EXPECT_EQ(strayCallbacks_, 0);
    EXPECT_EQ(server_.requestCount("/loop"), 4);  // the first try and three redirects
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWithinTheirHost) {
    // A second server supplies a target that differs in port and can report whether anything
    // reached it.
    testsupport::LocalHttpServer other;
    other.route("/x", {200, {}, "elsewhere"});
    server_.route("/x", {200, {}, "here"});
    server_.route("/to-other-port", {302, {{"Location", other.url("/x")}}, ""});
    // The port is the first server's own and /x exists there, so the host name is the only ground
    // for refusing this one.
    server_.route("/to-other-host",
                  {302, {{"Location", "http://localhost:" + std::to_string(server_.port()) + "/x"}}, ""});
    server_.route("/to-itself-absolute", {301, {{"Location", server_.url("/x")}}, ""});
    server_.route("/to-a-file", {302, {{"Location", "file:///etc/hostname"}}, ""});

    struct Case {
        std::string tag;
        bool followed;
    };
    const Case cases[] = {
        {"/to-other-port", false},
        {"/to-other-host", false},
        {"/to-a-file", false},
        {"/to-itself-absolute", true},
    };
    // The tag doubles as the path, so each case needs just one string.
    for (const Case& c : cases) client_.send(request(server_.url(c.tag), c.tag));
    ASSERT_TRUE(pumpUntil([&] { return responses_.size() == std::size(cases); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const HttpResponse& response = responses_.at(c.tag);
        EXPECT_EQ(response.succeeded, c.followed);
        if (c.followed) {
            EXPECT_EQ(text(response.body), "here");
        } else {
            EXPECT_EQ(response.failure, HttpFailure::Transfer);
            EXPECT_EQ(response.responseCode, 302);
            // Transfer also covers hang-ups and bad URLs, so the message is checked to show that
            // the redirect itself was the reason.
            EXPECT_NE(response.error.find("redirect"), std::string::npos) << response.error;
        }
    }
    // A count of 0 shows that the target was refused before a request went out, rather than its
    // answer being thrown away afterwards.
    EXPECT_EQ(other.requestCount("/x"), 0) << "nothing went to the other port";
    EXPECT_EQ(server_.requestCount("/x"), 1) << "only the redirect within the host arrived";
}

TEST(HttpClientRedirectRule, TheSameHostAndPortOrAnUpgradeToHttps) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://api.test/a", "http://api.test/b?x=1", true},
        {"http://api.test/a", "http://API.Test:80/b", true},
        {"https://api.test/a", "https://api.test:443/b", true},
        {"http://api.test/a", "https://api.test/b", true},
        {"http://api.test:8080/a", "https://api.test:8080/b", true},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", false},
        {"http://api.test/a", "http://cdn.api.test/a", false},
        {"https://api.test/a", "http://api.test/a", false},
        {"http://api.test/a", "https://api.test:8443/a", false},
        {"http://api.test/a", "ftp://api.test/a", false},
        {"http://api.test/a", "http://api.test:80@evil.test/a", false},
        {"http://api.test/a", "not a url", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpClient::mayFollowRedirect(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    }
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBack) {
    server_.route("/slow", {200, {}, "slow", 300ms});
    server_.route("/slower", {200, {}, "slower", 900ms});
    server_.route("/fast", {200, {}, "fast"});

    // Cancelled while the server still thinks.
    const auto inFlight = client_.send(request(server_.url("/slow"), "in flight"));
    // The sentinel's answer takes 900 ms against 300 ms for /slow. Once it has been delivered, a
    // response to the cancelled request would have had ample time to show up, so its absence means
    // something.
    client_.send(request(server_.url("/slower"), "sentinel"));
    ASSERT_TRUE(server_.waitForRequests(2));
    EXPECT_TRUE(client_.cancel(inFlight));

    // Cancelled after its answer arrived, before the frame that would deliver it.
    const auto answered = client_.send(request(server_.url("/fast"), "answered"));
    ASSERT_TRUE(server_.waitForRequests(3));
    // The pause lets the answer reach the client while nothing runs the queue, so the cancel has
    // to stop a response that is already waiting.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(client_.cancel(answered));

    ASSERT_TRUE(pumpUntilDelivered("sentinel"));
    EXPECT_EQ(responses_.count("in flight"), 0u);
    EXPECT_EQ(responses_.count("answered"), 0u);
    EXPECT_EQ(client_.pendingCount(), 0u);

    EXPECT_FALSE(client_.cancel(inFlight));  // already cancelled
    EXPECT_FALSE(client_.cancel(responses_.at("sentinel").id));  // already delivered
    // An id that this test did not get from send() is refused in the same way as a finished one.
    EXPECT_FALSE(client_.cancel(12345));
}

TEST_F(HttpClientTest, AHeldClientSendsNothingUntilLetGo) {
    server_.route("/a", {200, {}, "a"});
    server_.route("/b", {200, {}, "b"});
    server_.route("/c", {200, {}, "c"});
    client_.setHeld(true);
    EXPECT_TRUE(client_.isHeld());
    client_.send(request(server_.url("/a"), "a"));
    const auto dropped = client_.send(request(server_.url("/b"), "b"));
    client_.send(request(server_.url("/c"), "c"));
    // Cancelling works on a request that has not been sent yet, and it leaves /a and /c as the two
    // pending ones checked below.
    EXPECT_TRUE(client_.cancel(dropped));  // while it waits
    std::this_thread::sleep_for(200ms);
    // One pass by hand, since there is no condition to wait for: the point is that this pass
    // delivers nothing.
    insideRunPending_ = true;
    engine::MainThreadQueue::getInstance()->runPending();
    insideRunPending_ = false;
    EXPECT_EQ(server_.requestCount(), 0) << "a held client sent a request";
    EXPECT_TRUE(responses_.empty());
    EXPECT_EQ(client_.pendingCount(), 2u);

    client_.setHeld(false);
    ASSERT_TRUE(pumpUntil([&] { return responses_.size() == 2; }));
    EXPECT_TRUE(responses_.at("a").succeeded);
    EXPECT_EQ(text(responses_.at("c").body), "c");
    EXPECT_EQ(responses_.count("b"), 0u);
    EXPECT_EQ(strayCallbacks_, 0);
    // Both go out at once, so the server may hear either first.
    std::vector<std::string> targets;
    for (const auto& seen : server_.requests()) targets.push_back(seen.target);
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/a", "/c"}));

    // Held again while its worker runs: a new request waits for the next let-go.
    client_.setHeld(true);
    client_.send(request(server_.url("/a"), "again"));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server_.requestCount(), 2);
    client_.setHeld(false);
    ASSERT_TRUE(pumpUntilDelivered("again"));
    EXPECT_EQ(server_.requestCount(), 3);
}

TEST_F(HttpClientTest, DestroyingAClientDoesNotWaitForTheNetworkAndDropsItsCallbacks) {
    // The 60 s delay stands against the 30 s bound below: a destructor that waited for this answer
    // would overshoot it, while a merely slow machine still passes.
    server_.route("/never", {200, {}, "too late", 60s});
    server_.route("/fast", {200, {}, "fast"});
    int calls = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        // The client lives in an inner scope so that its destructor runs inside the measured time,
        // and before the queue is pumped. The counter is declared outside, so the callbacks'
        // reference to it stays valid.
        HttpClient client;
        for (const char* path : {"/never", "/fast"}) {
            HttpRequest r;
            r.url = server_.url(path);
            r.callback = [&calls](const HttpResponse&) { ++calls; };
            client.send(r);
        }
        ASSERT_TRUE(server_.waitForRequests(2));
        std::this_thread::sleep_for(100ms);  // the fast answer is queued by now
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    // Runs whatever the client left behind; a callback for the /fast answer that survived the
    // destructor would raise the count here.
    engine::MainThreadQueue::getInstance()->runPending();
    EXPECT_EQ(calls, 0);

    // A stopped client still answers each send, with a failure.
    client_.shutdown();
    client_.send(request(server_.url("/fast"), "after shutdown"));
    ASSERT_TRUE(pumpUntilDelivered("after shutdown"));
    EXPECT_FALSE(responses_.at("after shutdown").succeeded);
    // The single hit came from the destroyed client, so the send after shutdown() was failed
    // without contacting the server.
    EXPECT_EQ(server_.requestCount("/fast"), 1);
}

}  // namespace
