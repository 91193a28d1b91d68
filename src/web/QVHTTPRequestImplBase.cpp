/*
 * Keeps the state that platform requests share and sorts out replies that arrive before their id
 * is known. A request is in the live table from construction to destruction, so the token of a
 * destroyed one finds nothing. Early replies collect in held_ until startOnHost has the id, then
 * go back through QVHTTPReplyDispatch on a later frame.
 */
#include "web/QVHTTPRequestImplBase.h"

#include <cstdint>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "web/QVHTTPReplyDispatch.h"
#include "web/QVLiveRequestTable.h"

namespace {

// Table entry, removal and the token text all use this one conversion and must stay in step.
long tokenOf(const void* object) { return static_cast<long>(reinterpret_cast<std::intptr_t>(object)); }

}  // namespace

QVHTTPRequestImplBase::QVHTTPRequestImplBase(QVHTTPRequestDelegate* delegate, const char* tag)
    : delegate_(delegate), tag_(tag != nullptr ? tag : ""), addressToken_(std::to_string(tokenOf(this))) {
    QVLiveRequestTable::enter(tokenOf(this), this);
}

QVHTTPRequestImplBase::~QVHTTPRequestImplBase() { QVLiveRequestTable::leave(tokenOf(this)); }

void QVHTTPRequestImplBase::holdReply(bool success, int requestId, const std::string& json, const std::string& url) {
    held_.push_back({success, requestId, json, url});
}

void QVHTTPRequestImplBase::releaseHeldReplies() {
    std::vector<HeldReply> held = std::move(held_);
    held_.clear();
    for (HeldReply& reply : held) {
        // If replies 7 and 8 were held and the host returned 8, only 8 is posted. An id of 0 means
        // the host gave none, so nothing matches.
        if (reply.requestId == 0 || reply.requestId != requestId_) continue;
        // By token, not by pointer: a request destroyed or started again
        // before that frame does not get it.
        engine::MainThreadQueue::getInstance()->post([reply = std::move(reply), token = addressToken_] {
            if (reply.success) {
                QVHTTPReplyDispatch::deliverSuccess(reply.requestId, reply.json, reply.url, token);
            } else {
                QVHTTPReplyDispatch::deliverFailure(reply.requestId, reply.url, token);
            }
        });
    }
}

void QVHTTPRequestImplBase::startGetRequest(const char*, QVRequestCachePolicy, QVRequestCacheStoragePolicy,
                                            const char*) {}

void QVHTTPRequestImplBase::removeRequestCahceData(const char*, const char*) {}

void QVHTTPRequestImplBase::setRequestTimeOut(float seconds) {
    // NaN fails this test too. Once a positive value is set, the field cannot return to 0, its
    // "not set" state.
    if (seconds > 0.f) timeOut_ = seconds;
}

void QVHTTPRequestImplBase::setRequestCacheSeconds(float seconds) {
    if (seconds > 0.f) cacheSeconds_ = seconds;
}

void QVHTTPRequestImplBase::successRequestHandler(rapidjson::Document& json, const char* url) {
    engine::log("successRequestHandler");
    if (delegate_ == nullptr) return;
    engine::log("successRequestHandler != null");
    // Nothing after this callback reads a member.
    delegate_->qvRequestDidFinished(this, json, url);
    engine::log("successRequestHandler != null end");
}
