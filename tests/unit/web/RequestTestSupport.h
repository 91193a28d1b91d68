#pragma once
// Helpers for the request service tests: a delegate that records its calls,
// and a request implementation whose request id the test sets (standing in
// for a host that answered a start).

#include <string>
#include <vector>

#include "web/QVHTTPRequestDelegate.h"
#include "web/QVHTTPRequestImplBase.h"
#include "web/QVJsonReply.h"

namespace webtest {

struct RecordedCall {
    bool finished = false;           // qvRequestDidFinished, else qvRequestDidFailed
    QVHTTPRequestImpl* request = nullptr;
    std::string url;
    std::string json;                // compact text of the document (finished only)
};

class RecordingDelegate : public QVHTTPRequestDelegate {
public:
    void qvRequestDidFinished(QVHTTPRequestImpl* request, rapidjson::Document& json, const char* url) override {
        calls.push_back({true, request, url != nullptr ? url : "", QVJsonReply::compact(json)});
    }
    void qvRequestDidFailed(QVHTTPRequestImpl* request, const char* url) override {
        calls.push_back({false, request, url != nullptr ? url : "", ""});
    }
    std::vector<RecordedCall> calls;
};

// Sends nothing; the test plays the host.
class FakeRequest : public QVHTTPRequestImplBase {
public:
    FakeRequest(QVHTTPRequestDelegate* delegate, const char* tag) : QVHTTPRequestImplBase(delegate, tag) {}
    void startGetRequest(const char*) override {}
    void startGetRequest(const char*, bool) override {}
    void startGetRequest(const char*, QVRequestCachePolicy) override {}
    void startGetRequest(const char*, QVRequestCachePolicy, QVRequestCacheStoragePolicy) override {}
    using QVHTTPRequestImplBase::startGetRequest;
    void startPostRequest(const char*, const char*) override {}
    void removeRequestCacheData(const char*) override {}
    void answeredWith(int id) { setRequestId(id); }
};

}  // namespace webtest
