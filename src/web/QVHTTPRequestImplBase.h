#pragma once
// The state every platform implementation of the request service shares:
// request id, delegate, tag, time stamp, URL, time-out and cache seconds, and
// its place in the live-request table (entered on construction, left on
// destruction), under its address token. Platform classes add the sending.
// Main thread only.

#include <string>
#include <vector>

#include "web/QVHTTPRequestImpl.h"

class QVHTTPRequestImplBase : public QVHTTPRequestImpl {
public:
    ~QVHTTPRequestImplBase() override;
    QVHTTPRequestImplBase(const QVHTTPRequestImplBase&) = delete;
    QVHTTPRequestImplBase& operator=(const QVHTTPRequestImplBase&) = delete;

    void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy, QVRequestCacheStoragePolicy storagePolicy,
                         const char* extra) override;
    using QVHTTPRequestImpl::startGetRequest;
    void removeRequestCahceData(const char* url, const char* extra) override;

    void setRequestDelegate(QVHTTPRequestDelegate* delegate) override { delegate_ = delegate; }
    QVHTTPRequestDelegate* getRequestDelegate() override { return delegate_; }
    void setRequestTimeStamp(long timeStamp) override { timeStamp_ = timeStamp; }
    long getRequestTimeStamp() override { return timeStamp_; }
    void setRequestTimeOut(float seconds) override;
    void setRequestCacheSeconds(float seconds) override;
    float getRequestTimeOut() override { return timeOut_; }
    float getRequestCacheSeconds() override { return cacheSeconds_; }
    const char* getTag() override { return tag_.c_str(); }
    const char* getUrl() override { return url_.c_str(); }
    const char* getPostJson() override { return url_.c_str(); }
    void successRequestHandler(rapidjson::Document& json, const char* url) override;

    // Id the host gave the latest start; 0 while none was started (or the
    // host gave none).
    int getRequestId() const { return requestId_; }
    // The object's address as decimal text ("%ld"): the key of the live table,
    // sent to the host and handed back with the reply.
    const std::string& getAddressToken() const { return addressToken_; }

    // A start gets at most one reply: true once a success or failure of the
    // latest start was delivered. A new start clears it.
    bool isAnswered() const { return answered_; }
    void markAnswered() { answered_ = true; }

    // True while a host call that starts this request has not returned; its id
    // is not known yet. A reply that comes meanwhile (a host answering from its
    // own cache) is held, not judged.
    bool isStartingOnHost() const { return startingOnHost_; }
    void holdReply(bool success, int requestId, const std::string& json, const std::string& url);

protected:
    QVHTTPRequestImplBase(QVHTTPRequestDelegate* delegate, const char* tag);
    void setRequestId(int id) {
        requestId_ = id;
        answered_ = false;
    }
    void setUrl(const char* url) { url_ = url != nullptr ? url : ""; }

    // Runs `callHost`, which starts the request on the host and returns its id,
    // and stores that id. Replies the host sent during the call that carry
    // this id are then delivered on a later frame, through the normal reply
    // path; held replies with another id are dropped.
    template <class CallHost>
    void startOnHost(CallHost callHost) {
        startingOnHost_ = true;
        const int id = callHost();
        startingOnHost_ = false;
        setRequestId(id);
        releaseHeldReplies();
    }

private:
    struct HeldReply {
        bool success;
        int requestId;
        std::string json;
        std::string url;
    };
    void releaseHeldReplies();

    int requestId_ = 0;
    bool answered_ = false;
    bool startingOnHost_ = false;
    std::vector<HeldReply> held_;
    QVHTTPRequestDelegate* delegate_;
    std::string tag_;
    long timeStamp_ = 0;
    std::string url_;
    float timeOut_ = 0.f;
    float cacheSeconds_ = 0.f;
    std::string addressToken_;
};
