#pragma once
// The picture downloader: one process-wide object that GETs a picture with
// the engine's HTTP client, stores the body in the writable directory as
// <file tag><extension> (".jpg" instead when the body starts like a JPEG)
// and then posts the notification named by the file tag, with a dictionary
// holding "file_tag" and "isSuccess" ("1" when the file was written, else
// "0"). The file is written under a temporary name and renamed, so a
// picture is never seen half-written. A failed download writes nothing and
// is announced all the same. At most kMaxRunning downloads run at a time;
// the others wait in a queue, first come first sent. Main thread only.

#include <cstddef>
#include <deque>
#include <string>

#include "engine/base/Ref.h"
#include "engine/platform/HttpRequest.h"

namespace engine {
class HttpClient;
class RefString;
struct HttpResponse;
}  // namespace engine

class MyCCGetPictureHttpRequest : public engine::Ref {
public:
    // The singleton, made on first use; lives until the process ends.
    static MyCCGetPictureHttpRequest* sharedCCRequest();

    static constexpr int kMaxRunning = 4;

    // Sends one GET of `url` (null counts as empty) tagged with fileTag, or
    // queues it while kMaxRunning are on their way; fileExt is the extension
    // of a body that is not a JPEG, with its dot.
    // A file tag that is not a plain file name is refused (nothing is sent).
    // `extra` is not used.
    void newGetRequest(engine::RefString* url, std::string fileTag, std::string fileExt, std::string extra);

    // The HTTP client's completion: stores the body and announces the file
    // tag. A response's user data, when set, points at the extension text.
    void onRequestComplete(engine::HttpClient* client, const engine::HttpResponse* response);

    // The client used for sending; HttpClient::getInstance() until set
    // (tests). A new client starts afresh: the earlier one's transfers and
    // the queue are forgotten.
    void setHttpClient(engine::HttpClient* client);

    // Downloads sent and not yet complete; downloads waiting to be sent.
    int runningCount() const { return running_; }
    std::size_t queuedCount() const { return queued_.size(); }

private:
    MyCCGetPictureHttpRequest() = default;
    engine::HttpClient* client() const;
    void send(engine::HttpRequest request);

    engine::HttpClient* client_ = nullptr;  // not owned
    int running_ = 0;
    unsigned generation_ = 0;  // of the client: completions of an earlier one are not counted
    std::deque<engine::HttpRequest> queued_;
};
