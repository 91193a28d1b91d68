/*
 * Implements a variant whose type_ says which storage counts: scalar_, text_, or the owned vector_
 * or map_. The readers convert where they can and otherwise return zero, false or something empty,
 * so a wrong type is no error. The exceptions are the non-const asValueVector() and asValueMap(),
 * which turn the value itself into the requested container. Copies are deep, and a moved-from
 * value becomes NONE.
 */
#include "engine/base/Value.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Outside values (a JSON number, a text) may not fit an int: clamp, NaN gives 0.
int clampToInt(double d) {
    if (std::isnan(d)) return 0;
    // Casting a double outside the int range is undefined, so the limits come first: 3e9 gives
    // 2147483647, while -2.9 truncates to -2.
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

}  // namespace

const Value Value::Null;

Value::Value() = default;
Value::Value(bool v) : type_(Type::BOOLEAN) { scalar_.b = v; }
Value::Value(int v) : type_(Type::INTEGER) { scalar_.i = v; }
Value::Value(float v) : type_(Type::FLOAT) { scalar_.f = v; }
Value::Value(double v) : type_(Type::DOUBLE) { scalar_.d = v; }
// Without this overload a string literal would convert to bool; null becomes an empty text.
Value::Value(const char* v) : type_(Type::STRING), text_(v ? v : "") {}
Value::Value(const std::string& v) : type_(Type::STRING), text_(v) {}
Value::Value(std::string&& v) : type_(Type::STRING), text_(std::move(v)) {}
Value::Value(const ValueVector& v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(v)) {}
Value::Value(ValueVector&& v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(const ValueMap& v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(v)) {}
Value::Value(ValueMap&& v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other) { copyFrom(other); }

Value::Value(Value&& other) noexcept
    : type_(other.type_), scalar_(other.scalar_), text_(std::move(other.text_)),
      vector_(std::move(other.vector_)), map_(std::move(other.map_)) {
    // An old scalar or text may linger in other, but NONE makes the readers ignore it.
    other.type_ = Type::NONE;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copies before touching this value: other may live inside the containers that the
        // assignment destroys.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        type_ = other.type_;
        scalar_ = other.scalar_;
        text_ = std::move(other.text_);
        vector_ = std::move(other.vector_);
        map_ = std::move(other.map_);
        other.type_ = Type::NONE;
    }
    return *this;
}

Value::~Value() = default;

void Value::reset() {
    type_ = Type::NONE;
    text_.clear();
    vector_.reset();
    map_.reset();
}

void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    scalar_ = other.scalar_;
    text_ = other.text_;
    // Each copy gets containers of its own, so editing one leaves the other alone.
    vector_ = other.vector_ ? std::make_unique<ValueVector>(*other.vector_) : nullptr;
    map_ = other.map_ ? std::make_unique<ValueMap>(*other.map_) : nullptr;
}

bool Value::asBool() const {
    switch (type_) {
        case Type::BOOLEAN: return scalar_.b;
        case Type::INTEGER: return scalar_.i != 0;
        case Type::FLOAT: return scalar_.f != 0.f;
        case Type::DOUBLE: return scalar_.d != 0.0;
        // Only these texts are false: "0.0" is true although asDouble() gives 0.
        case Type::STRING: return !(text_.empty() || text_ == "0" || text_ == "false");
        default: return false;
    }
}

int Value::asInt() const {
    switch (type_) {
        case Type::BOOLEAN: return scalar_.b ? 1 : 0;
        case Type::INTEGER: return scalar_.i;
        case Type::FLOAT: return clampToInt(scalar_.f);
        case Type::DOUBLE: return clampToInt(scalar_.d);
        // Reads leading digits: "12px" gives 12, "2.9" gives 2 and "3000000000" clamps to
        // 2147483647.
        case Type::STRING: return clampToInt(static_cast<double>(std::strtoll(text_.c_str(), nullptr, 10)));
        default: return 0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (type_) {
        case Type::BOOLEAN: return scalar_.b ? 1.0 : 0.0;
        case Type::INTEGER: return scalar_.i;
        case Type::FLOAT: return scalar_.f;
        case Type::DOUBLE: return scalar_.d;
        case Type::STRING: return std::strtod(text_.c_str(), nullptr);
        default: return 0.0;
    }
}

const std::string& Value::asStringRef() const {
    static const std::string none;
    // Numbers give an empty text here, unlike in asString(). For a string the reference is to this
    // value's own text and follows its changes.
    return type_ == Type::STRING ? text_ : none;
}

std::string Value::asString() const {
    char buffer[64];
    switch (type_) {
        case Type::BOOLEAN: return scalar_.b ? "true" : "false";
        case Type::INTEGER: std::snprintf(buffer, sizeof buffer, "%d", scalar_.i); return buffer;
        // Six significant digits: 1234567 becomes 1.23457e+06.
        case Type::FLOAT: std::snprintf(buffer, sizeof buffer, "%g", scalar_.f); return buffer;
        // Seventeen digits are enough to read the same double back, at the cost of 0.1 becoming
        // 0.10000000000000001.
        case Type::DOUBLE: std::snprintf(buffer, sizeof buffer, "%.17g", scalar_.d); return buffer;
        case Type::STRING: return text_;
        default: return {};
    }
}

const ValueVector& Value::asValueVector() const {
    // One shared empty vector, so that a reference can be returned when this value has none.
    static const ValueVector empty;
    return vector_ ? *vector_ : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return map_ ? *map_ : empty;
}

ValueVector& Value::asValueVector() {
    // A non-const value picks this overload even for reading: called on the integer 7, it discards
    // the 7 and leaves an empty vector.
    if (type_ != Type::VECTOR) {
        reset();
        type_ = Type::VECTOR;
        vector_ = std::make_unique<ValueVector>();
    }
    return *vector_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::MAP) {
        reset();
        type_ = Type::MAP;
        map_ = std::make_unique<ValueMap>();
    }
    return *map_;
}

bool Value::operator==(const Value& other) const {
    // No conversion between types: the integer 1 differs from the double 1.0.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::BOOLEAN: return scalar_.b == other.scalar_.b;
        case Type::INTEGER: return scalar_.i == other.scalar_.i;
        case Type::FLOAT: return scalar_.f == other.scalar_.f;
        case Type::DOUBLE: return scalar_.d == other.scalar_.d;
        case Type::STRING: return text_ == other.text_;
        // This method is const, so the overloads that leave the value unchanged run.
        case Type::VECTOR: return asValueVector() == other.asValueVector();
        case Type::MAP: return asValueMap() == other.asValueMap();
    }
    return false;
}

}  // namespace engine
