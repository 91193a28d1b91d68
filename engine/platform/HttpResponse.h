#pragma once
// What HttpClient hands to a request's callback: the request's own tag, URL
// and user data, the answer's status code and body, and why it failed.

#include "engine/platform/HttpRequest.h"

#include <string>
#include <vector>

namespace engine {

enum class HttpFailure {
    None,      // a 2xx answer arrived in full
    Status,    // an answer arrived, with a status outside 200..299
    Connect,   // no connection: refused, unreachable, or the name did not resolve
    Timeout,   // the connect or the total timeout ran out
    TooLarge,  // the body was larger than the client's limit
    Transfer,  // anything else: bad URL or scheme, broken or empty answer, TLS, redirect loop
};

struct HttpResponse {
    HttpRequestId id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;  // as requested (before any redirect)
    std::string tag;
    void* userData = nullptr;

    int responseCode = 0;  // HTTP status of the last answer; 0 when none arrived
    bool succeeded = false;  // failure == HttpFailure::None
    HttpFailure failure = HttpFailure::Transfer;
    std::vector<unsigned char> body;  // bytes received, also with a failure status
    std::string error;                // empty on success, else a readable reason
};

}  // namespace engine
