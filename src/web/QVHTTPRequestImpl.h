#pragma once
// What a platform's JSON request service provides (one implementation per
// platform: QVHTTPRequestImplAndroid, QVHTTPRequestImplDesktop). Strings go in
// and out as C strings; a returned string stays valid until the next call
// that changes it. Main thread only.

#include "web/QVHTTPRequestDelegate.h"
#include "web/QVRequestCachePolicy.h"

#include <rapidjson/document.h>

class QVHTTPRequestImpl {
public:
    virtual ~QVHTTPRequestImpl() = default;

    // GET variants; each start replaces the URL and the request id, so only
    // the reply to the latest start is delivered.
    virtual void startGetRequest(const char* url) = 0;
    virtual void startGetRequest(const char* url, bool useCache) = 0;
    virtual void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy) = 0;
    virtual void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                                 QVRequestCacheStoragePolicy storagePolicy) = 0;
    // Reserved: does nothing.
    virtual void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                                 QVRequestCacheStoragePolicy storagePolicy, const char* extra) = 0;
    virtual void startPostRequest(const char* url, const char* json) = 0;

    // Drops the cached reply of a URL.
    virtual void removeRequestCacheData(const char* url) = 0;
    // Reserved: does nothing.
    virtual void removeRequestCahceData(const char* url, const char* extra) = 0;

    // Null stops every later callback of this request.
    virtual void setRequestDelegate(QVHTTPRequestDelegate* delegate) = 0;
    virtual QVHTTPRequestDelegate* getRequestDelegate() = 0;
    // Kept for the caller.
    virtual void setRequestTimeStamp(long timeStamp) = 0;
    virtual long getRequestTimeStamp() = 0;
    // Seconds; a value of 0 or less keeps the previous one.
    virtual void setRequestTimeOut(float seconds) = 0;
    virtual void setRequestCacheSeconds(float seconds) = 0;
    virtual float getRequestTimeOut() = 0;
    virtual float getRequestCacheSeconds() = 0;
    virtual const char* getTag() = 0;
    virtual const char* getUrl() = 0;
    // The URL of the last POST (the body is not kept).
    virtual const char* getPostJson() = 0;
    // Hands a parsed reply to the delegate, if one is set.
    virtual void successRequestHandler(rapidjson::Document& json, const char* url) = 0;
};
