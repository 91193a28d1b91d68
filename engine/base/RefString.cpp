/*
 * Builds autoreleased strings and converts their text to numbers with the C library. A caller that
 * keeps a created string beyond the current pool must retain it.
 */
#include "engine/base/RefString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace engine {

RefString* RefString::create(const std::string& text) {
    auto* s = new RefString(text);
    s->autorelease();
    return s;
}

RefString* RefString::createWithFormat(const char* format, ...) {
    if (!format) return create(std::string());
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up args; writing needs this copy.
    va_copy(copy, args);
    // Measures only; zero or an error leaves the text empty.
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (needed > 0) {
        // Room for the terminator, cut off again below.
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<std::size_t>(needed));
    }
    va_end(copy);
    return create(text);
}

int RefString::intValue() const { return static_cast<int>(std::strtol(text_.c_str(), nullptr, 10)); }

float RefString::floatValue() const { return std::strtof(text_.c_str(), nullptr); }

double RefString::doubleValue() const { return std::strtod(text_.c_str(), nullptr); }

bool RefString::boolValue() const { return !(text_.empty() || text_ == "0" || text_ == "false"); }

}  // namespace engine
