/*
 * Forwards requests, settings and replies to an implementation object that __createQVHTTPRequest()
 * supplies at construction, so callers deal with one class whichever implementation they get.
 * Arguments are passed on unchecked, and the getters return what the implementation holds. The one
 * conversion made here is from a plain int to a cache policy.
 */
#include "web/QVHTTPRequest.h"

#include "engine/base/Log.h"

QVHTTPRequest::QVHTTPRequest(QVHTTPRequestDelegate* delegate, const char* tag)
    : impl_(__createQVHTTPRequest(delegate, tag)) {}

QVHTTPRequest::~QVHTTPRequest() = default;

void QVHTTPRequest::startGetRequest(const char* url) { impl_->startGetRequest(url); }

void QVHTTPRequest::startGetRequest(const char* url, bool useCache) { impl_->startGetRequest(url, useCache); }

// An int argument picks this overload and a bool the one above: passing 1 means policy number 1,
// while passing true means useCache. The cast does not check the range, so the number must match a
// value of QVRequestCachePolicy.
void QVHTTPRequest::startGetRequest(const char* url, int cachePolicy) {
    engine::log("QVHTTPRequest::startGetRequest(const char *url, int cachePolicy)");
    engine::log("cachePolicy = %d", cachePolicy);
    impl_->startGetRequest(url, static_cast<QVRequestCachePolicy>(cachePolicy));
}

void QVHTTPRequest::startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                                    QVRequestCacheStoragePolicy storagePolicy) {
    impl_->startGetRequest(url, cachePolicy, storagePolicy);
}

void QVHTTPRequest::startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                                    QVRequestCacheStoragePolicy storagePolicy, const char* extra) {
    impl_->startGetRequest(url, cachePolicy, storagePolicy, extra);
}

void QVHTTPRequest::startPostRequest(const char* url, const char* json) { impl_->startPostRequest(url, json); }

void QVHTTPRequest::removeRequestCacheData(const char* url) { impl_->removeRequestCacheData(url); }

// The spelling differs from the method above and matches the implementation's, so a rename has to
// change both along with the callers.
void QVHTTPRequest::removeRequestCahceData(const char* url, const char* extra) {
    impl_->removeRequestCahceData(url, extra);
}

void QVHTTPRequest::setRequestDelegate(QVHTTPRequestDelegate* delegate) { impl_->setRequestDelegate(delegate); }
QVHTTPRequestDelegate* QVHTTPRequest::getRequestDelegate() { return impl_->getRequestDelegate(); }
void QVHTTPRequest::setRequestTimeStamp(long timeStamp) { impl_->setRequestTimeStamp(timeStamp); }
long QVHTTPRequest::getRequestTimeStamp() { return impl_->getRequestTimeStamp(); }
void QVHTTPRequest::setRequestTimeOut(float seconds) { impl_->setRequestTimeOut(seconds); }
void QVHTTPRequest::setRequestCacheSeconds(float seconds) { impl_->setRequestCacheSeconds(seconds); }
float QVHTTPRequest::getRequestTimeOut() { return impl_->getRequestTimeOut(); }
float QVHTTPRequest::getRequestCacheSeconds() { return impl_->getRequestCacheSeconds(); }
const char* QVHTTPRequest::getTag() { return impl_->getTag(); }
const char* QVHTTPRequest::getUrl() { return impl_->getUrl(); }
const char* QVHTTPRequest::getPostJson() { return impl_->getPostJson(); }

// The document is passed by non-const reference, not copied, so the caller must keep it alive
// during the call and may find it changed afterwards.
void QVHTTPRequest::successRequestHandler(rapidjson::Document& json, const char* url) {
    impl_->successRequestHandler(json, url);
}
