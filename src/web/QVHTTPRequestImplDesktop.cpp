/*
 * Carries out requests itself through the engine's HttpClient and feeds the results into the same
 * dispatch as a host's replies. Each start first takes a new id, which makes replies to earlier
 * starts stale. A GET may then be answered from QVResponseCache; otherwise it goes to send, as a
 * POST does. The transfer's callback works only on captured copies, so it can outlive the request.
 */
#include "web/QVHTTPRequestImplDesktop.h"

#include <chrono>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpResponse.h"
#include "web/QVHTTPReplyDispatch.h"
#include "web/QVHTTPRequest.h"
#include "web/QVJsonReply.h"
#include "web/QVResponseCache.h"

namespace {

std::string text(const char* s) { return s != nullptr ? s : ""; }

// Ids the desktop host gives its requests: counting up from 1, never 0.
int nextRequestId() {
    // One counter serves all requests, so two starts in a row get 1 and 2 even on different
    // objects. It has no lock and relies on main-thread use.
    static int next = 0;
    if (++next <= 0) next = 1;
    return next;
}

}  // namespace

QVHTTPRequestImpl* __createQVHTTPRequest(QVHTTPRequestDelegate* delegate, const char* tag) {
    return new QVHTTPRequestImplDesktop(delegate, tag);
}

QVHTTPRequestImplDesktop::QVHTTPRequestImplDesktop(QVHTTPRequestDelegate* delegate, const char* tag)
    : QVHTTPRequestImplBase(delegate, tag) {}

QVHTTPRequestImplDesktop::~QVHTTPRequestImplDesktop() {
    // The callback cannot reach the request, so transfer_ keeps its id after a transfer ends, and
    // cancel may be given one that is already over.
    if (transfer_ != 0) engine::HttpClient::getInstance()->cancel(transfer_);
}

void QVHTTPRequestImplDesktop::startGetRequest(const char* url) {
    engine::log("QVHTTPRequestImplDesktop::startGetRequest(const char *url)");
    startGetRequest(url, false);
}

void QVHTTPRequestImplDesktop::startGetRequest(const char* url, bool useCache) {
    setUrl(url);
    engine::log("QVHTTPRequestImplDesktop::startGetRequest(const char *url, bool useCache)");
    sendGet(url, useCache ? QVRequestCache::kUseCache : QVRequestCache::kNoCache);
}

void QVHTTPRequestImplDesktop::startGetRequest(const char* url, QVRequestCachePolicy cachePolicy) {
    setUrl(url);
    engine::log("QVHTTPRequestImplDesktop::startGetRequest(const char *url, QVRequestCachePolicy cachePolicy)");
    sendGet(url, cachePolicy);
}

void QVHTTPRequestImplDesktop::startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                                               QVRequestCacheStoragePolicy) {
    setUrl(url);
    sendGet(url, cachePolicy);
}

void QVHTTPRequestImplDesktop::sendGet(const char* url, QVRequestCachePolicy cachePolicy) {
    engine::log("address = %s", getAddressToken().c_str());
    // Policy 68 is 0x44: bit 0x01 is clear and 0x40 is set, so the reply is cacheable and a fresh
    // stored one may answer. Policy 8 is cacheable but always tries the network first. Policy 1
    // does neither.
    const bool cacheable = (cachePolicy & kNoCacheBit) == 0;
    const int id = nextRequestId();
    setRequestId(id);

    std::string fresh;
    // Cache seconds start at 0, so even policy 68 goes to the network until setRequestCacheSeconds
    // is given a positive value. The load comes last so that the cache is read only when the other
    // conditions hold.
    if (cacheable && (cachePolicy & kFreshCacheBit) != 0 && getRequestCacheSeconds() > 0.f &&
        QVResponseCache().load(text(url), getRequestCacheSeconds(), fresh)) {
        engine::log("QVHTTPRequestImplDesktop: fresh cached reply for %s", text(url).c_str());
        // This path never reaches send, which otherwise cancels the earlier transfer, so it has to
        // be done here.
        if (transfer_ != 0) engine::HttpClient::getInstance()->cancel(transfer_);
        transfer_ = 0;
        // Posted rather than delivered directly, so the delegate is not called inside the start.
        // The lambda owns its strings because the caller's `url` may be gone by then.
        engine::MainThreadQueue::getInstance()->post(
            [id, body = std::move(fresh), url = text(url), token = getAddressToken()] {
                QVHTTPReplyDispatch::deliverSuccess(id, body, url, token);
            });
        return;
    }

    engine::HttpRequest request;
    request.method = engine::HttpMethod::Get;
    request.url = text(url);
    request.headers.push_back("Accept: application/json");
    send(std::move(request), cacheable);
}

void QVHTTPRequestImplDesktop::startPostRequest(const char* url, const char* json) {
    setUrl(url);
    engine::log("startPostRequest %s %s", text(url).c_str(), text(json).c_str());
    engine::log("address = %s", getAddressToken().c_str());
    // The id must be set before send, which copies it into the callback.
    setRequestId(nextRequestId());
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    request.url = text(url);
    request.body = text(json);
    request.headers.push_back("Content-Type: application/json");
    request.headers.push_back("Accept: application/json");
    // Not cacheable: the reply is not stored, and a failed POST is never answered with a stored
    // reply.
    send(std::move(request), false);
}

void QVHTTPRequestImplDesktop::send(engine::HttpRequest request, bool cacheable) {
    const float seconds = getRequestTimeOut() > 0.f ? getRequestTimeOut() : kDefaultTimeoutSeconds;
    // A time-out of 2.5 seconds becomes 2500 ms; with none set, the default of 15 gives 15000 ms.
    request.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000.f));
    request.tag = getTag();
    // The reply goes through the dispatch like a host's reply: it names its
    // request by token and id, never by pointer, so a request destroyed or
    // started again meanwhile does not get it.
    request.callback = [id = getRequestId(), token = getAddressToken(), cacheable](
                           const engine::HttpResponse& response) {
        const std::string body(response.body.begin(), response.body.end());
        if (response.succeeded) {
            rapidjson::Document document;
            // Parsing comes before storing so that only valid JSON enters the cache. The parsed
            // document is then passed on, which saves the dispatch a second parse.
            if (!QVJsonReply::parse(body, document)) {
                // Not stored, and reported as the failure it is.
                QVHTTPReplyDispatch::deliverSuccess(id, body, response.url, token);
                return;
            }
            if (cacheable) QVResponseCache().store(response.url, body);
            QVHTTPReplyDispatch::deliverParsed(id, document, response.url, token);
            return;
        }
        engine::log("QVHTTPRequestImplDesktop: %s failed: %s", response.url.c_str(), response.error.c_str());
        std::string cached;
        // An age of 0.0 sets no limit here, unlike the fresh lookup in sendGet: after a failed
        // transfer an old reply is preferred to none. The delegate sees it as an ordinary success.
        if (cacheable && QVResponseCache().load(response.url, 0.0, cached)) {
            engine::log("QVHTTPRequestImplDesktop: cached reply for %s", response.url.c_str());
            QVHTTPReplyDispatch::deliverSuccess(id, cached, response.url, token);
            return;
        }
        QVHTTPReplyDispatch::deliverFailure(id, response.url, token);
    };
    // Only the latest start's reply counts: an earlier transfer still running is dropped.
    if (transfer_ != 0) engine::HttpClient::getInstance()->cancel(transfer_);
    // The new id overwrites the old one, so the cancel has to come first, while the earlier
    // transfer can still be named.
    transfer_ = engine::HttpClient::getInstance()->send(std::move(request));
}

// Affects only what is stored now; a cacheable GET still running can store its reply again
// afterwards.
void QVHTTPRequestImplDesktop::removeRequestCacheData(const char* url) { QVResponseCache().remove(text(url)); }
