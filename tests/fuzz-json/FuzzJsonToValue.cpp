// Any bytes as a web service reply: parsed, then every member the home scene
// reads (and every member there is) read through PCUtils::jsonToValue, at the
// top level and in each element of "ads", and each value converted.

#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Value.h"
#include "home/PCUtils.h"

namespace {

// Bracket depth, over-counting brackets inside texts; deeper documents are
// refused by the reply reader before anything reads them.
bool tooDeep(const uint8_t* data, size_t size) {
    int depth = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '[' || data[i] == '{') {
            if (++depth > 256) return true;
        } else if (data[i] == ']' || data[i] == '}') {
            --depth;
        }
    }
    return false;
}

volatile size_t sink;

void read(const rapidjson::Value& object, const std::string& key) {
    const engine::Value value = PCUtils::jsonToValue(object, key);
    // A double is read as a double: turning one outside int's range into an
    // int is undefined, so the readers of the reply must not ask for that.
    const bool isDouble = value.getType() == engine::Value::Type::DOUBLE;
    sink = sink + (isDouble ? static_cast<size_t>(value.asDouble() > 0) : static_cast<size_t>(value.asInt())) +
           value.asString().size() + static_cast<size_t>(value.asBool());
}

const char* const kKeys[] = {"errorCode", "width", "height", "ads", "appConf", "update", "is_review", "title",
                             "details", "link", "bvrs", "required", "ad_id", "description", "banner", "btn", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (tooDeep(data, size)) return 0;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (document.HasParseError()) return 0;

    for (const char* key : kKeys) read(document, key);
    if (!document.IsObject()) return 0;
    // Indexes, not iterator comparisons (ambiguous for RapidJSON's iterators in C++20).
    for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i) {
        const auto& member = document.MemberBegin()[i];
        read(document, std::string(member.name.GetString(), member.name.GetStringLength()));
        if (member.value.IsObject()) {
            for (const char* key : kKeys) read(member.value, key);
        }
    }
    if (document.HasMember("ads") && document["ads"].IsArray()) {
        const rapidjson::Value& ads = document["ads"];
        for (rapidjson::SizeType i = 0; i < ads.Size(); ++i) {
            for (const char* key : kKeys) read(ads[i], key);
        }
    }
    return 0;
}
