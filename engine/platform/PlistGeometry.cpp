/*
 * Parses brace-delimited number pairs with a cursor that moves left to right over the text. The
 * parse functions chain its steps with short-circuit tests, so the first mismatch ends the parse
 * with nullopt, and a final atEnd() refuses trailing text. The cursor holds only a view, so the
 * text must outlive it.
 */
#include "engine/platform/PlistGeometry.h"

#include <charconv>

namespace engine {
namespace {

// A cursor over the text; every step checks what remains.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    void skipSpaces() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                       text_[pos_] == '\n')) {
            ++pos_;
        }
    }
    bool expect(char c) {
        skipSpaces();
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // from_chars takes no leading '+', hence the skip. It stops at the first character outside the
    // number: for "12.5,3" pos_ moves by 4 and rests on the comma.
    bool number(float& out) {
        skipSpaces();
        if (pos_ < text_.size() && text_[pos_] == '+') ++pos_;
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        float value = 0.f;
        const auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || result.ptr == begin) return false;
        pos_ += static_cast<size_t>(result.ptr - begin);
        out = value;
        return true;
    }
    bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }
    bool atEnd() {
        skipSpaces();
        return pos_ == text_.size();
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<Vec2> parsePlistPoint(std::string_view text) {
    Cursor cursor(text);
    Vec2 p;
    if (!cursor.pair(p.x, p.y) || !cursor.atEnd()) return std::nullopt;
    return p;
}

std::optional<Size> parsePlistSize(std::string_view text) {
    Cursor cursor(text);
    Size s;
    if (!cursor.pair(s.width, s.height) || !cursor.atEnd()) return std::nullopt;
    return s;
}

std::optional<Rect> parsePlistRect(std::string_view text) {
    Cursor cursor(text);
    Rect r;
    // For "{{1,2},{3,4}}" the outer braces and the middle comma are matched here, and pair() takes
    // "{1,2}" and then "{3,4}".
    if (!cursor.expect('{') || !cursor.pair(r.origin.x, r.origin.y) || !cursor.expect(',') ||
        !cursor.pair(r.size.width, r.size.height) || !cursor.expect('}') || !cursor.atEnd()) {
        return std::nullopt;
    }
    return r;
}

}  // namespace engine
