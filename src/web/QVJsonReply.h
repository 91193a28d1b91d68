#pragma once
// Reading a JSON reply body into a RapidJSON document, and writing a document
// back as compact text (for the log). The reader accepts exactly one JSON
// value of any type, with nothing but white space after it, nested at most
// kMaxDepth arrays and objects deep; anything else is not a reply. (Numbers
// are read with the library's fast conversion: its full-precision one
// crashes on long runs of zeros.)

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace QVJsonReply {

// Deeper documents are refused: writing, copying or walking one recursively
// would exhaust the stack.
constexpr int kMaxDepth = 256;

// True when `text` is one valid JSON value; `document` then holds it.
bool parse(const std::string& text, rapidjson::Document& document);

// The value as compact JSON text.
std::string compact(const rapidjson::Value& value);
// The same text cut after `maxBytes` bytes, with "..." in place of the rest
// (for the log, where a reply of megabytes would cost a frame to write).
std::string compact(const rapidjson::Value& value, std::size_t maxBytes);

}  // namespace QVJsonReply
