#pragma once
// An engine string object: a reference-counted text, e.g. a notification
// payload or an element of a Vector. The numeric getters read a leading
// number the way strtol/strtod do and give 0 when there is none.

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class RefString : public Ref {
public:
    // Autoreleased.
    static RefString* create(const std::string& text);
    static RefString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const char* getCString() const { return text_.c_str(); }
    const std::string& getString() const { return text_; }
    std::size_t length() const { return text_.size(); }

    int intValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for an empty text, "0" and "false"; true otherwise.
    bool boolValue() const;

    bool isEqual(const RefString* other) const { return other && other->text_ == text_; }
    int compare(const char* text) const { return text_.compare(text ? text : ""); }

private:
    explicit RefString(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace engine
