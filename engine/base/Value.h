#pragma once
// A variant value: nothing, bool, int, float, double, text, a list of values or
// a text-keyed map of values. Copies are deep. The as...() getters convert
// between the scalar kinds (text is parsed as a number; a number is printed as
// text) and give 0, false, "" or an empty container where nothing fits.
// Used for notification payloads, property lists and JSON conversion.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value();
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);  // null gives an empty text
    explicit Value(const std::string& v);
    explicit Value(std::string&& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // The text itself, without a copy, when the value holds text; otherwise
    // a shared empty one. Valid while the value is neither changed nor gone.
    const std::string& asStringRef() const;

    // The container itself when the value holds one; otherwise a shared empty one.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // Mutable access: turns the value into an (empty) container first when it holds another kind.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value Null;

private:
    void reset();
    void copyFrom(const Value& other);

    Type type_ = Type::NONE;
    union {
        bool b;
        int i;
        float f;
        double d;
    } scalar_{};
    std::string text_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace engine
