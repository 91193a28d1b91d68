#pragma once
// The request service on the desktop: GET and POST with libcurl through the
// engine's HttpClient (worker thread, TLS peers verified, a time-out on
// every transfer), each reply delivered on the main thread through the same
// entry path as the Android host's replies (QVHTTPReplyDispatch: the live
// table, the id check, the JSON parse, the delegate calls).
//
// Cache policies, as the desktop host reads them (the storage policy is
// accepted and not used; replies are stored in QVResponseCache, on disk):
//   bit 0x01 set (policy 1, "without cache"): the network only; nothing is
//     read from or written to the cache.
//   otherwise (8, 68, 72, ...): the network first; a 2xx reply that is valid
//     JSON is stored under its URL; when the transfer fails (no connection,
//     time-out, an error status, a broken answer) the stored reply of the URL
//     is delivered instead, if there is one.
//   bit 0x40 as well (68, 72) and cache seconds > 0: a stored reply younger
//     than the cache seconds answers at once, without a transfer (still on a
//     later frame, like any reply).
// POST replies are never cached. The time-out is getRequestTimeOut() when one
// was set, else kDefaultTimeoutSeconds.

#include "engine/platform/HttpRequest.h"
#include "web/QVHTTPRequestImplBase.h"

class QVHTTPRequestImplDesktop : public QVHTTPRequestImplBase {
public:
    static constexpr float kDefaultTimeoutSeconds = 15.f;
    static constexpr QVRequestCachePolicy kNoCacheBit = 0x01;
    static constexpr QVRequestCachePolicy kFreshCacheBit = 0x40;

    QVHTTPRequestImplDesktop(QVHTTPRequestDelegate* delegate, const char* tag);
    // Cancels a transfer still running; its reply is never delivered.
    ~QVHTTPRequestImplDesktop() override;

    using QVHTTPRequestImplBase::startGetRequest;
    void startGetRequest(const char* url) override;
    void startGetRequest(const char* url, bool useCache) override;
    void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy) override;
    void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                         QVRequestCacheStoragePolicy storagePolicy) override;
    void startPostRequest(const char* url, const char* json) override;
    void removeRequestCacheData(const char* url) override;

private:
    void sendGet(const char* url, QVRequestCachePolicy cachePolicy);
    void send(engine::HttpRequest request, bool cacheable);
    engine::HttpRequestId transfer_ = 0;  // the latest transfer, 0 when none
};
