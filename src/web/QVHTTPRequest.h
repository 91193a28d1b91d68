#pragma once
// The JSON request service callers use: `new QVHTTPRequest(delegate, tag)`,
// then a start. The facade makes its platform implementation through
// __createQVHTTPRequest and forwards every operation to it; the delegate
// receives the implementation as the `request` of its callbacks and tells
// requests apart by getTag(). Main thread only.
//
// Deleting the facade deletes its implementation, so a reply that comes
// later is dropped. A caller frees a request once its reply is handled, on a
// later frame, never inside the request's own callback.

#include <memory>

#include "web/QVHTTPRequestImpl.h"

// Made by each platform's implementation file (Android: the JNI library;
// desktop: the program and its tests). Never null.
QVHTTPRequestImpl* __createQVHTTPRequest(QVHTTPRequestDelegate* delegate, const char* tag);

class QVHTTPRequest {
public:
    // `tag` may be null (an empty tag); the delegate may be null.
    QVHTTPRequest(QVHTTPRequestDelegate* delegate, const char* tag);
    ~QVHTTPRequest();
    QVHTTPRequest(const QVHTTPRequest&) = delete;
    QVHTTPRequest& operator=(const QVHTTPRequest&) = delete;

    void startGetRequest(const char* url);
    void startGetRequest(const char* url, bool useCache);
    // Logs the policy, then starts a GET with it.
    void startGetRequest(const char* url, int cachePolicy);
    void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy, QVRequestCacheStoragePolicy storagePolicy);
    void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy, QVRequestCacheStoragePolicy storagePolicy,
                         const char* extra);
    void startPostRequest(const char* url, const char* json);
    void removeRequestCacheData(const char* url);
    void removeRequestCahceData(const char* url, const char* extra);
    void setRequestDelegate(QVHTTPRequestDelegate* delegate);
    QVHTTPRequestDelegate* getRequestDelegate();
    void setRequestTimeStamp(long timeStamp);
    long getRequestTimeStamp();
    void setRequestTimeOut(float seconds);
    void setRequestCacheSeconds(float seconds);
    float getRequestTimeOut();
    float getRequestCacheSeconds();
    const char* getTag();
    const char* getUrl();
    const char* getPostJson();
    void successRequestHandler(rapidjson::Document& json, const char* url);

    // The implementation the delegate sees as `request`; owned by the facade.
    QVHTTPRequestImpl* getImpl() const { return impl_.get(); }

private:
    std::unique_ptr<QVHTTPRequestImpl> impl_;
};
