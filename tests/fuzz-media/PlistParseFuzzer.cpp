// Feeds arbitrary text to the property-list reader, then reads every string
// of the result as plist geometry, as the sprite frame cache does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/platform/PlistGeometry.h"
#include "engine/platform/PlistParser.h"

namespace {

// The root is visited at depth 0 and each step into an array or dictionary adds one, so going past
// kMaxDepth + 1 means the parser let through nesting beyond its own limit, and the trap reports
// that input.
void visit(const engine::Value& value, int depth) {
    if (depth > engine::PlistParser::kMaxDepth + 1) __builtin_trap();
    switch (value.getType()) {
        case engine::Value::Type::STRING: {
            // Both geometry readers get the text whatever it looks like, and their results are
            // dropped.
            const std::string& text = value.asString();
            (void)engine::parsePlistRect(text);
            (void)engine::parsePlistPoint(text);
            break;
        }
        case engine::Value::Type::VECTOR:
            for (const engine::Value& item : value.asValueVector()) visit(item, depth + 1);
            break;
        case engine::Value::Type::MAP:
            for (const auto& entry : value.asValueMap()) visit(entry.second, depth + 1);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once, on the first input, so later inputs do not set the sink
    // again.
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const engine::Value root =
        engine::PlistParser::parseText(std::string_view(reinterpret_cast<const char*>(data), size));
    visit(root, 0);
    return 0;
}
