#pragma once
// The state every platform implementation of the request service shares:
// request id, delegate, tag, time stamp, URL, time-out and cache seconds, and
// its place in the live-request table (entered on construction, left on
// destruction), under its address token. Platform classes add the sending.
// Main thread only.

#include <string>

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

protected:
    QVHTTPRequestImplBase(QVHTTPRequestDelegate* delegate, const char* tag);
    void setRequestId(int id) { requestId_ = id; }
    void setUrl(const char* url) { url_ = url != nullptr ? url : ""; }

private:
    int requestId_ = 0;
    QVHTTPRequestDelegate* delegate_;
    std::string tag_;
    long timeStamp_ = 0;
    std::string url_;
    float timeOut_ = 0.f;
    float cacheSeconds_ = 0.f;
    std::string addressToken_;
};
