#pragma once
// Receives the outcome of a QVHTTPRequest. Calls arrive on the engine's main
// thread, synchronously inside the reply's delivery. The delegate is a plain
// pointer: one that goes away first detaches itself with
// setRequestDelegate(nullptr).

#include <rapidjson/document.h>

class QVHTTPRequestImpl;

class QVHTTPRequestDelegate {
public:
    virtual ~QVHTTPRequestDelegate() = default;

    // A reply arrived and parsed as JSON (any value: object, array, ...).
    // `json` and `url` are valid only during the call.
    virtual void qvRequestDidFinished(QVHTTPRequestImpl* request, rapidjson::Document& json, const char* url) = 0;
    // The request failed, or its reply was not valid JSON.
    virtual void qvRequestDidFailed(QVHTTPRequestImpl* request, const char* url) = 0;
};
