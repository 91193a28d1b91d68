#include "web/QVJsonReply.h"

#include <cmath>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace QVJsonReply {
namespace {

// Deepest nesting of arrays and objects outside string literals. Stops
// counting once past the limit.
int nestingDepth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > kMaxDepth) break;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// The parser turns a long mantissa with a large exponent into infinity
// without an error; such a number is no JSON we can use or write back.
bool allNumbersFinite(const rapidjson::Value& value) {
    if (value.IsDouble()) return std::isfinite(value.GetDouble());
    if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            if (!allNumbersFinite(value[i])) return false;
        }
    } else if (value.IsObject()) {
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            if (!allNumbersFinite(member->value)) return false;
        }
    }
    return true;
}

}  // namespace

bool parse(const std::string& text, rapidjson::Document& document) {
    if (nestingDepth(text) > kMaxDepth) return false;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // Depth is bounded above, so the finite-number walk cannot recurse deeply.
    return !document.HasParseError() && allNumbersFinite(document);
}

std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

namespace {

// A writer's output that keeps the first bytes only; the rest is counted.
class CappedStream {
public:
    using Ch = char;
    explicit CappedStream(std::size_t maxBytes) : max_(maxBytes) { text_.reserve(maxBytes < 4096 ? maxBytes : 4096); }
    void Put(char c) {
        if (text_.size() < max_) {
            text_.push_back(c);
        } else {
            cut_ = true;
        }
    }
    void Flush() {}
    std::string take() { return cut_ ? std::move(text_) + "..." : std::move(text_); }

private:
    std::size_t max_;
    std::string text_;
    bool cut_ = false;
};

}  // namespace

std::string compact(const rapidjson::Value& value, std::size_t maxBytes) {
    CappedStream stream(maxBytes);
    rapidjson::Writer<CappedStream> writer(stream);
    value.Accept(writer);
    return stream.take();
}

}  // namespace QVJsonReply
