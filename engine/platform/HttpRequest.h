#pragma once
// One HTTP transfer for HttpClient: what to send, what to hand back, whom to
// call. A plain value: HttpClient::send() takes its own copy.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse;

enum class HttpMethod { Get, Post };

// Names one sent request; 0 is never used.
using HttpRequestId = std::uint64_t;

// Runs on the main thread, inside MainThreadQueue::runPending(). The response
// is only valid during the call: copy what you keep.
using HttpCallback = std::function<void(const HttpResponse& response)>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;                   // http:// or https:// (other schemes fail)
    std::vector<std::string> headers;  // extra header lines, each "Name: value"
    std::string body;                  // bytes of a POST body; ignored for GET
    std::string tag;                   // any text; handed back in the response
    void* userData = nullptr;          // handed back as is; the client never touches it
    // Longest time the whole transfer may take; 0 means the client's default.
    std::chrono::milliseconds timeout{0};
    HttpCallback callback;  // may be empty
};

}  // namespace engine
