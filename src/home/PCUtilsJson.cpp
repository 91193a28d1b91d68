#include "home/PCUtils.h"

#include <cstdint>

engine::Value PCUtils::jsonToValue(const rapidjson::Value& document, const std::string& key) {
    engine::Value value(-1);
    // RapidJSON asserts (or reads the wrong union member) when a getter does
    // not match the type, so every read below is guarded by its type test.
    if (!document.IsObject()) return value;
    // A name value that refers to the key's bytes (no copy, embedded NULs kept).
    const rapidjson::Value name(rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
    if (!document.HasMember(name)) return value;
    const rapidjson::Value& item = document[name];
    if (item.IsNull()) return value;
    if (item.IsBool()) return engine::Value(item.GetBool());
    if (item.IsInt()) return engine::Value(item.GetInt());
    if (item.IsInt64()) return engine::Value(static_cast<int>(static_cast<std::uint32_t>(item.GetInt64())));
    if (item.IsUint64()) return engine::Value(static_cast<int>(static_cast<std::uint32_t>(item.GetUint64())));
    if (item.IsDouble()) return engine::Value(item.GetDouble());
    if (item.IsString()) return engine::Value(std::string(item.GetString(), item.GetStringLength()));
    return value;  // array or object
}
