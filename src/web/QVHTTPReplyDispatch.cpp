#include "web/QVHTTPReplyDispatch.h"

#include <cerrno>
#include <cstdlib>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "web/QVHTTPRequestImplBase.h"
#include "web/QVJsonReply.h"
#include "web/QVLiveRequestTable.h"

namespace QVHTTPReplyDispatch {
namespace {

// How much of a reply its log line shows.
constexpr std::size_t kLoggedReplyBytes = 4096;

// The request that may receive a reply with this id, or null. Marks it
// answered: a start gets one reply, later ones with its id are dropped.
QVHTTPRequestImplBase* receiverFor(QVHTTPRequestImplBase* request, int requestId) {
    if (request == nullptr || request->getRequestDelegate() == nullptr) return nullptr;
    if (request->getRequestId() == 0 || request->getRequestId() != requestId) return nullptr;
    if (request->isAnswered()) return nullptr;
    request->markAnswered();
    return request;
}

}  // namespace

long readAddressToken(const std::string& addressToken) {
    errno = 0;
    const long value = std::strtol(addressToken.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

namespace {

// The request a success with this id goes to, after the reply's first log
// lines; null when it is dropped, or held (`heldBy` then names the request
// whose start call is still running).
QVHTTPRequestImplBase* successReceiver(int requestId, const std::string& addressToken,
                                       QVHTTPRequestImplBase*& heldBy) {
    const long token = readAddressToken(addressToken);
    engine::log("address 4");
    engine::log("address -> %ld", token);
    QVHTTPRequestImplBase* live = QVLiveRequestTable::find(token);
    if (live != nullptr) engine::log("jrequest = %d", live->getRequestId());
    engine::log("obj_request = %d", requestId);
    heldBy = nullptr;
    if (live != nullptr && live->isStartingOnHost()) {
        heldBy = live;
        return nullptr;
    }
    return receiverFor(live, requestId);
}

void finishSuccess(QVHTTPRequestImplBase* request, rapidjson::Document& document, const std::string& url) {
    engine::log("successRequestHandler != null");
    engine::log("data = %s", QVJsonReply::compact(document, kLoggedReplyBytes).c_str());
    request->getRequestDelegate()->qvRequestDidFinished(request, document, url.c_str());
    engine::log("successRequestHandler != null end");
}

}  // namespace

void deliverSuccess(int requestId, const std::string& json, const std::string& url,
                    const std::string& addressToken) {
    QVHTTPRequestImplBase* heldBy = nullptr;
    QVHTTPRequestImplBase* request = successReceiver(requestId, addressToken, heldBy);
    if (heldBy != nullptr) heldBy->holdReply(true, requestId, json, url);
    if (request == nullptr) return;

    rapidjson::Document document;
    if (!QVJsonReply::parse(json, document)) {
        engine::log("!parseSuccess");
        request->getRequestDelegate()->qvRequestDidFailed(request, url.c_str());
        return;
    }
    finishSuccess(request, document, url);
}

void deliverParsed(int requestId, rapidjson::Document& document, const std::string& url,
                   const std::string& addressToken) {
    QVHTTPRequestImplBase* heldBy = nullptr;
    QVHTTPRequestImplBase* request = successReceiver(requestId, addressToken, heldBy);
    if (heldBy != nullptr) heldBy->holdReply(true, requestId, QVJsonReply::compact(document), url);
    if (request != nullptr) finishSuccess(request, document, url);
}

void deliverFailure(int requestId, const std::string& url, const std::string& addressToken) {
    const long token = readAddressToken(addressToken);
    engine::log("address -> %ld", token);
    QVHTTPRequestImplBase* live = QVLiveRequestTable::find(token);
    if (live != nullptr && live->isStartingOnHost()) {
        live->holdReply(false, requestId, {}, url);
        return;
    }
    QVHTTPRequestImplBase* request = receiverFor(live, requestId);
    if (request == nullptr) return;
    request->getRequestDelegate()->qvRequestDidFailed(request, url.c_str());
}

}  // namespace QVHTTPReplyDispatch
