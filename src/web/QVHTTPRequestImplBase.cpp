#include "web/QVHTTPRequestImplBase.h"

#include <cstdint>

#include "engine/base/Log.h"
#include "web/QVLiveRequestTable.h"

namespace {

long tokenOf(const void* object) { return static_cast<long>(reinterpret_cast<std::intptr_t>(object)); }

}  // namespace

QVHTTPRequestImplBase::QVHTTPRequestImplBase(QVHTTPRequestDelegate* delegate, const char* tag)
    : delegate_(delegate), tag_(tag != nullptr ? tag : ""), addressToken_(std::to_string(tokenOf(this))) {
    QVLiveRequestTable::enter(tokenOf(this), this);
}

QVHTTPRequestImplBase::~QVHTTPRequestImplBase() { QVLiveRequestTable::leave(tokenOf(this)); }

void QVHTTPRequestImplBase::startGetRequest(const char*, QVRequestCachePolicy, QVRequestCacheStoragePolicy,
                                            const char*) {}

void QVHTTPRequestImplBase::removeRequestCahceData(const char*, const char*) {}

void QVHTTPRequestImplBase::setRequestTimeOut(float seconds) {
    if (seconds > 0.f) timeOut_ = seconds;
}

void QVHTTPRequestImplBase::setRequestCacheSeconds(float seconds) {
    if (seconds > 0.f) cacheSeconds_ = seconds;
}

void QVHTTPRequestImplBase::successRequestHandler(rapidjson::Document& json, const char* url) {
    engine::log("successRequestHandler");
    if (delegate_ == nullptr) return;
    engine::log("successRequestHandler != null");
    delegate_->qvRequestDidFinished(this, json, url);
    engine::log("successRequestHandler != null end");
}
