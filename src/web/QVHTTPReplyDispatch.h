#pragma once
// The one way a reply reaches a request, whatever the platform: the Android
// JNI entry points and the desktop transfers both end here. A reply is
// delivered only when its address token names a live request that has a
// delegate and a non-zero request id equal to the reply's id, and only the
// first such reply of a start; otherwise it is dropped silently. A reply that
// comes while its request's start call to the host is still running is held
// by the request (see QVHTTPRequestImplBase::startOnHost). A body that is not
// JSON is reported as a failure.
// Delegate calls happen synchronously inside these functions. Main thread only.

#include <string>

#include <rapidjson/document.h>

namespace QVHTTPReplyDispatch {

void deliverSuccess(int requestId, const std::string& json, const std::string& url,
                    const std::string& addressToken);
// The same for a reply its transport has already parsed (one valid JSON
// value), so that a large body is not parsed twice.
void deliverParsed(int requestId, rapidjson::Document& document, const std::string& url,
                   const std::string& addressToken);
void deliverFailure(int requestId, const std::string& url, const std::string& addressToken);

// The token read as a decimal number (leading digits, as "%ld" reads them);
// 0 when it holds none.
long readAddressToken(const std::string& addressToken);

}  // namespace QVHTTPReplyDispatch
