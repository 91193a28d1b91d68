/*
 * Hands replies to the dispatcher without a Java host and checks which of them reach a request's
 * delegate. A FakeRequest gets its id through answeredWith(), its address token travels with the
 * reply, and a RecordingDelegate keeps what arrives for the asserts. A start takes one reply, so a
 * test that wants a second delivery calls answeredWith() again first. LogCapture pins down the
 * order of the steps in between. The last tests leave the dispatcher's delivery path and check
 * token reading, the base class's setters and its success handler.
 */
#include "web/QVHTTPReplyDispatch.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RequestTestSupport.h"
#include "engine/base/Log.h"
#include "web/QVLiveRequestTable.h"

namespace {

using webtest::FakeRequest;
using webtest::RecordingDelegate;

// The first row meets every condition and each later row breaks one of them. With stored id 7 and
// incoming id 6, for example, the token still finds the request but the reply belongs to an
// earlier start, so the delegate hears nothing.
TEST(QVHTTPReplyDispatch, DeliversOnlyToALiveRequestWithADelegateAndTheMatchingNonZeroId) {
    struct Case {
        const char* what;
        int storedId;
        int incomingId;
        bool withDelegate;
        bool tokenOfTheRequest;
        bool delivered;
    };
    const Case cases[] = {
        {"the live request with its id", 7, 7, true, true, true},
        {"an older start's id", 7, 6, true, true, false},
        {"id 0 while the stored id is 0", 0, 0, true, true, false},
        {"a request without a delegate", 7, 7, false, true, false},
        {"a token that names no live request", 7, 7, true, false, false},
    };
    // Request and delegate are made anew for each row, so no id or recorded call carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDelegate delegate;
        FakeRequest request(c.withDelegate ? &delegate : nullptr, "noticeRequest");
        request.answeredWith(c.storedId);
        // The text "12345" reads as a number but is not the address of a live request, so the
        // lookup has to fail without touching memory at that address.
        const std::string token = c.tokenOfTheRequest ? request.getAddressToken() : "12345";
        QVHTTPReplyDispatch::deliverSuccess(c.incomingId, R"({"errorCode":0})", "http://h/ad/popup", token);
        request.answeredWith(c.storedId);  // started again: its failure is judged by the same rules
        QVHTTPReplyDispatch::deliverFailure(c.incomingId, "http://h/ad/popup", token);
        // Two calls mean that the success and the failure both arrived. A refused row must lose
        // both, since a failure is no way around the id and token checks.
        ASSERT_EQ(delegate.calls.size(), c.delivered ? 2u : 0u);
        if (!c.delivered) continue;
        EXPECT_TRUE(delegate.calls[0].finished);
        EXPECT_EQ(delegate.calls[0].request, &request);
        EXPECT_EQ(delegate.calls[0].url, "http://h/ad/popup");
        EXPECT_EQ(delegate.calls[0].json, R"({"errorCode":0})");
        EXPECT_FALSE(delegate.calls[1].finished);
        EXPECT_EQ(delegate.calls[1].request, &request);
    }
}

// The token is read while the request lives and used again after its destruction, as a late reply
// would do. The id stays 3 throughout, so only the missing delegate, and later the missing
// request, can stop the delivery.
TEST(QVHTTPReplyDispatch, ADetachedOrDestroyedRequestGetsNothingMore) {
    RecordingDelegate delegate;
    auto request = std::make_unique<FakeRequest>(&delegate, "loadStatus");
    request->answeredWith(3);
    const std::string token = request->getAddressToken();

    request->setRequestDelegate(nullptr);
    QVHTTPReplyDispatch::deliverSuccess(3, "{}", "u", token);
    QVHTTPReplyDispatch::deliverFailure(3, "u", token);
    EXPECT_TRUE(delegate.calls.empty());

    request->setRequestDelegate(&delegate);
    // The table is shared by the whole process, so the test compares sizes before and after
    // instead of expecting a fixed number.
    const int live = QVLiveRequestTable::size();
    request.reset();
    EXPECT_EQ(QVLiveRequestTable::size(), live - 1);
    QVHTTPReplyDispatch::deliverSuccess(3, "{}", "u", token);
    QVHTTPReplyDispatch::deliverFailure(3, "u", token);
    EXPECT_TRUE(delegate.calls.empty());
}

// A refused body still produces exactly one delegate call, the failure, so the caller is not left
// waiting for an answer. Accepted bodies arrive re-serialized without the spaces between tokens.
TEST(QVHTTPReplyDispatch, BodiesThatAreNotOneJsonValueAreFailures) {
    struct Case {
        const char* what;
        std::string body;
        bool finished;
        const char* compact;
    };
    // In the last row the mantissa has 97 digits, about 2.8e96, and the exponent adds 226, which
    // gives about 2.8e322. The largest double is near 1.8e308. The two nesting rows show that
    // kMaxDepth itself is still accepted.
    const Case cases[] = {
        {"an object", "{ \"a\" : [1, 2.5, \"x\"] }", true, R"({"a":[1,2.5,"x"]})"},
        {"an array", "[1, {\"b\": null}]", true, R"([1,{"b":null}])"},
        {"a bare number", " 42 ", true, "42"},
        {"a number with a thousand zeros", "[0." + std::string(1000, '0') + "]", true, "[0.0]"},
        {"only an opening brace", "{", false, ""},
        {"an empty body", "", false, ""},
        {"text after the value", "{} x", false, ""},
        {"two values", "{}{}", false, ""},
        {"an HTML error page", "<html>502</html>", false, ""},
        {"brackets inside strings do not count as nesting", "[\"" + std::string(1000, '[') + "\"]", true, nullptr},
        {"nesting at the limit", std::string(QVJsonReply::kMaxDepth, '[') + std::string(QVJsonReply::kMaxDepth, ']'),
         true, nullptr},
        {"nesting past the limit", std::string(100000, '[') + std::string(100000, ']'), false, ""},
        // A long mantissa times a large exponent overflows to infinity without a parse error.
        {"a number past the largest double", "[2" + std::string(95, '7') + "6e226]", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDelegate delegate;
        FakeRequest request(&delegate, "t");
        request.answeredWith(1);
        QVHTTPReplyDispatch::deliverSuccess(1, c.body, "u", request.getAddressToken());
        ASSERT_EQ(delegate.calls.size(), 1u);
        EXPECT_EQ(delegate.calls[0].finished, c.finished);
        // Rows with a null compact text check only the outcome, because their bodies are long and
        // the point is whether they are accepted.
        if (c.compact != nullptr) {
            EXPECT_EQ(delegate.calls[0].json, c.compact);
        }
    }
}

// Each capture sits in its own block, so its lines belong to one delivery. Together the three
// blocks show how far a reply gets: to the delegate, to the failed parse, or only to the lookup.
TEST(QVHTTPReplyDispatch, WritesTheReplyStepsToTheLog) {
    RecordingDelegate delegate;
    FakeRequest request(&delegate, "t");
    request.answeredWith(9);
    const std::string token = request.getAddressToken();
    {
        engine::LogCapture log;
        QVHTTPReplyDispatch::deliverSuccess(9, "{ \"a\": 1 }", "u", token);
        const std::vector<std::string> expected = {
            "address 4", "address -> " + token, "jrequest = 9", "obj_request = 9", "successRequestHandler != null",
            "data = {\"a\":1}", "successRequestHandler != null end"};
        EXPECT_EQ(log.lines(), expected);
    }
    // The first delivery used up the start with id 9, so without this the next reply would be
    // dropped before its body is parsed.
    request.answeredWith(9);
    {
        engine::LogCapture log;
        QVHTTPReplyDispatch::deliverSuccess(9, "{", "u", token);
        const std::vector<std::string> expected = {"address 4", "address -> " + token, "jrequest = 9",
                                                   "obj_request = 9", "!parseSuccess"};
        EXPECT_EQ(log.lines(), expected);
    }
    {
        engine::LogCapture log;
        // A token that is not a number reads as 0 and finds no request. There is then no stored id
        // to log, so the "jrequest" line is absent while the incoming id 4 is still written.
        QVHTTPReplyDispatch::deliverSuccess(4, "{}", "u", "not a number");
        const std::vector<std::string> expected = {"address 4", "address -> 0", "obj_request = 4"};
        EXPECT_EQ(log.lines(), expected);
    }
}

// Of the 2000 deliveries in the loop only the first success counts. The id still equals the stored
// one each time, so it is the answered start that blocks the rest, whichever kind of reply comes
// first.
TEST(QVHTTPReplyDispatch, AStartGetsOneReplyAndRepeatsAreDropped) {
    RecordingDelegate delegate;
    FakeRequest request(&delegate, "noticeRequest");
    request.answeredWith(4);
    const std::string token = request.getAddressToken();
    for (int i = 0; i < 1000; ++i) {
        QVHTTPReplyDispatch::deliverSuccess(4, "{}", "u", token);
        QVHTTPReplyDispatch::deliverFailure(4, "u", token);
    }
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_TRUE(delegate.calls[0].finished);

    // A body that is not JSON is the start's one reply too.
    request.answeredWith(5);
    QVHTTPReplyDispatch::deliverSuccess(5, "{", "u", token);
    QVHTTPReplyDispatch::deliverSuccess(5, "{}", "u", token);
    ASSERT_EQ(delegate.calls.size(), 2u);
    EXPECT_FALSE(delegate.calls[1].finished);

    // A failure first: the success after it is dropped.
    request.answeredWith(6);
    QVHTTPReplyDispatch::deliverFailure(6, "u", token);
    QVHTTPReplyDispatch::deliverSuccess(6, "{}", "u", token);
    ASSERT_EQ(delegate.calls.size(), 3u);
    EXPECT_FALSE(delegate.calls[2].finished);
}

// The body is 100004 bytes long and already compact, so the delegate must get it back unchanged.
// The log keeps its first 4096 bytes and adds three dots.
TEST(QVHTTPReplyDispatch, ALongReplyIsDeliveredWholeAndLoggedCut) {
    RecordingDelegate delegate;
    FakeRequest request(&delegate, "noticeRequest");
    request.answeredWith(2);
    const std::string body = "[\"" + std::string(100000, 'x') + "\"]";
    engine::LogCapture log;
    QVHTTPReplyDispatch::deliverSuccess(2, body, "u", request.getAddressToken());
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].json, body);
    const std::string logged = "data = " + body.substr(0, 4096) + "...";
    EXPECT_TRUE(log.contains(logged));
}

// The same reply goes in once as text and once as a parsed document. Equal log lines show that
// both pass the same checks in the same order.
TEST(QVHTTPReplyDispatch, AParsedReplyTakesTheSamePathAsItsText) {
    RecordingDelegate delegate;
    FakeRequest request(&delegate, "noticeRequest");
    const std::string token = request.getAddressToken();
    request.answeredWith(3);
    std::vector<std::string> fromText;
    {
        engine::LogCapture log;
        QVHTTPReplyDispatch::deliverSuccess(3, R"({"ads":[1]})", "u", token);
        fromText = log.lines();
    }
    request.answeredWith(3);
    rapidjson::Document document;
    ASSERT_TRUE(QVJsonReply::parse(R"({"ads":[1]})", document));
    {
        engine::LogCapture log;
        QVHTTPReplyDispatch::deliverParsed(3, document, "u", token);
        EXPECT_EQ(log.lines(), fromText);
    }
    QVHTTPReplyDispatch::deliverParsed(3, document, "u", token);  // a start's second reply
    // One call came from the text and one from the first parsed delivery; the repeat added none.
    ASSERT_EQ(delegate.calls.size(), 2u);
    EXPECT_EQ(delegate.calls[1].json, R"({"ads":[1]})");
    EXPECT_EQ(delegate.calls[1].request, &request);
}

// The first value is 2^47, which needs a 64-bit long and would be lost in an int. Reading stops at
// the first character that is not a digit, so "12ab" gives 12, and a number too large for a long
// gives 0 instead of the largest long.
TEST(QVHTTPReplyDispatch, ReadsTokensAsDecimalNumbers) {
    EXPECT_EQ(QVHTTPReplyDispatch::readAddressToken("140737488355328"), 140737488355328L);
    EXPECT_EQ(QVHTTPReplyDispatch::readAddressToken("12ab"), 12L);
    EXPECT_EQ(QVHTTPReplyDispatch::readAddressToken(""), 0L);
    EXPECT_EQ(QVHTTPReplyDispatch::readAddressToken("x1"), 0L);
    EXPECT_EQ(QVHTTPReplyDispatch::readAddressToken("99999999999999999999999"), 0L);
}

// A null tag reads back as an empty string. Zero, negative values and NaN leave the earlier
// setting in place, whereas the time stamp takes a negative value as it is.
TEST(QVHTTPRequestImplBase, KeepsOnlyPositiveTimeOutsAndCacheSeconds) {
    FakeRequest request(nullptr, nullptr);
    EXPECT_STREQ(request.getTag(), "");
    EXPECT_EQ(request.getRequestCacheSeconds(), 0.f);
    EXPECT_EQ(request.getRequestTimeOut(), 0.f);
    request.setRequestCacheSeconds(30.f);
    request.setRequestTimeOut(5.f);
    for (const float ignored : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
        request.setRequestCacheSeconds(ignored);
        request.setRequestTimeOut(ignored);
    }
    EXPECT_EQ(request.getRequestCacheSeconds(), 30.f);
    EXPECT_EQ(request.getRequestTimeOut(), 5.f);
    request.setRequestTimeStamp(-12);
    EXPECT_EQ(request.getRequestTimeStamp(), -12);
    // The token is the object's own address in decimal, which is why it stops being usable once
    // the object is gone.
    EXPECT_EQ(request.getAddressToken(), std::to_string(reinterpret_cast<long>(&request)));
}

// The handler is called directly, so no id or token is checked here. Without a delegate it returns
// after its first log line.
TEST(QVHTTPRequestImplBase, SuccessHandlerCallsTheDelegateOnlyWhenOneIsSet) {
    RecordingDelegate delegate;
    FakeRequest request(nullptr, "t");
    rapidjson::Document document;
    document.Parse("[true]");
    {
        engine::LogCapture log;
        request.successRequestHandler(document, "u");
        EXPECT_EQ(log.lines(), std::vector<std::string>{"successRequestHandler"});
    }
    request.setRequestDelegate(&delegate);
    engine::LogCapture log;
    request.successRequestHandler(document, "u");
    const std::vector<std::string> expected = {"successRequestHandler", "successRequestHandler != null",
                                               "successRequestHandler != null end"};
    EXPECT_EQ(log.lines(), expected);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].json, "[true]");
}

}  // namespace
