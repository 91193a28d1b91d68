/*
 * Turns property list XML into a tree of Values. parseFile() loads the bytes and parseText() takes
 * them as given; both go through parseDocument(), which lets tinyxml2 build the element tree,
 * unwraps the plist element and hands the one value inside to Reader. Reader descends through
 * dicts and arrays and stops at the first error, and parseDocument() then logs that reason once
 * and returns a null Value, so no half-read tree reaches the caller.
 */
#include "engine/platform/PlistParser.h"

#include <tinyxml2.h>

#include <charconv>
#include <climits>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/DataCodec.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

using tinyxml2::XMLElement;

// A null pointer, which GetText() gives for an element without text, counts as empty. The result
// points into the given text and is valid only as long as that is.
std::string_view trimmed(const char* text) {
    std::string_view s = text ? text : "";
    const char* spaces = " \t\r\n";
    const size_t first = s.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(spaces);
    return s.substr(first, last - first + 1);
}

// Succeeds only when the whole text is one number: "1.5x" stops at the x and fails. from_chars
// skips no spaces, so callers trim first.
bool parseDouble(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Walks one document. The methods return false on failure and write `out` only on success; a
// Reader keeps its error, so each document gets a new one.
class Reader {
public:
    // The reason of the first failure, for the log line.
    std::string error;

    // The containers are handled first because they alone may have child elements; past that point
    // a child element is an error. Strings and dates keep their spaces, while numbers are trimmed.
    bool read(const XMLElement* element, int depth, Value& out) {
        const char* name = element->Name();
        if (std::strcmp(name, "dict") == 0) return readDict(element, depth, out);
        if (std::strcmp(name, "array") == 0) return readArray(element, depth, out);
        if (element->FirstChildElement() != nullptr) return fail(std::string("unexpected element inside <") + name + ">");
        const char* text = element->GetText();
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            out = Value(text ? text : "");
            return true;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            out = Value(name[0] == 't');
            return true;
        }
        if (std::strcmp(name, "integer") == 0) return readInteger(trimmed(text), out);
        if (std::strcmp(name, "real") == 0) {
            double d = 0;
            if (!parseDouble(trimmed(text), d)) return fail("bad <real> text");
            out = Value(d);
            return true;
        }
        if (std::strcmp(name, "data") == 0) {
            std::vector<unsigned char> bytes;
            if (!base64Decode(text ? text : "", bytes)) return fail("bad base64 in <data>");
            out = Value(std::string(bytes.begin(), bytes.end()));
            return true;
        }
        return fail(std::string("unknown element <") + name + ">");
    }

private:
    // Always returns false, so a caller can record the reason and leave in one statement. The
    // first reason is kept even if a later call gives another.
    bool fail(std::string reason) {
        if (error.empty()) error = std::move(reason);
        return false;
    }

    // Only dicts and arrays are counted, from 0 at the root: with a limit of 64, containers at
    // depths 0 to 63 pass and one at 64 fails. This bounds the recursion through read().
    bool enter(int depth) { return depth < PlistParser::kMaxDepth || fail("nesting too deep"); }

    // Takes the children two at a time, a key and then its value. A key followed by another key,
    // or by nothing, fails the whole dict. An empty key element is stored under the empty string.
    bool readDict(const XMLElement* element, int depth, Value& out) {
        if (!enter(depth)) return false;
        ValueMap map;
        for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::strcmp(child->Name(), "key") != 0) return fail("value without a key in <dict>");
            if (child->FirstChildElement() != nullptr) return fail("unexpected element inside <key>");
            const char* key = child->GetText();
            const XMLElement* valueElement = child->NextSiblingElement();
            if (valueElement == nullptr) return fail(std::string("key \"") + (key ? key : "") + "\" has no value");
            if (std::strcmp(valueElement->Name(), "key") == 0) {
                return fail(std::string("key \"") + (key ? key : "") + "\" has no value");
            }
            Value value;
            if (!read(valueElement, depth + 1, value)) return false;
            map[key ? key : ""] = std::move(value);  // a repeated key keeps its last value
            // Steps onto the value, so that the loop's own advance lands on the next key.
            child = valueElement;
        }
        out = Value(std::move(map));
        return true;
    }

    bool readArray(const XMLElement* element, int depth, Value& out) {
        if (!enter(depth)) return false;
        ValueVector items;
        for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            Value value;
            if (!read(child, depth + 1, value)) return false;
            items.push_back(std::move(value));
        }
        out = Value(std::move(items));
        return true;
    }

    // Tries a whole 64-bit integer first: "42" becomes an int, and "3000000000", too large for an
    // int, becomes a double. "12.5" leaves ".5" unread and so falls through to parseDouble().
    bool readInteger(std::string_view s, Value& out) {
        std::string_view digits = s;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        long long n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) {
            if (n >= INT_MIN && n <= INT_MAX) {
                out = Value(static_cast<int>(n));
            } else {
                out = Value(static_cast<double>(n));
            }
            return true;
        }
        // Out of range for 64 bits, or written with a fraction by a sloppy
        // tool: keep the number as a double rather than lose the document.
        double d = 0;
        if (!parseDouble(s, d)) return fail("bad <integer> text");
        out = Value(d);
        return true;
    }
};

// `source` is used only in the log lines, to tell which document failed.
Value parseDocument(std::string_view xml, const char* source) {
    if (xml.empty()) {
        log("PlistParser: empty document in %s", source);
        return Value();
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        log("PlistParser: malformed XML in %s (%s)", source, doc.ErrorName());
        return Value();
    }
    const XMLElement* root = doc.RootElement();
    if (root == nullptr) {
        log("PlistParser: no root element in %s", source);
        return Value();
    }
    // The wrapper is optional: a document whose root is already a dict, an array or a plain value
    // is read as it stands.
    if (std::strcmp(root->Name(), "plist") == 0) {
        const XMLElement* only = root->FirstChildElement();
        if (only == nullptr || only->NextSiblingElement() != nullptr) {
            log("PlistParser: <plist> must hold exactly one value in %s", source);
            return Value();
        }
        root = only;
    }
    Reader reader;
    Value value;
    if (!reader.read(root, 0, value)) {
        log("PlistParser: %s in %s", reader.error.c_str(), source);
        return Value();
    }
    return value;
}

}  // namespace

Value PlistParser::parseText(std::string_view xml) { return parseDocument(xml, "property list text"); }

Value PlistParser::parseFile(const std::string& name) {
    bool ok = false;
    const std::vector<unsigned char> data = FileUtils::getInstance()->getFileData(name, &ok);
    const std::string label = "\"" + name + "\"";
    if (!ok) {
        log("PlistParser: cannot read %s", label.c_str());
        return Value();
    }
    // The view borrows `data`, which lives until parseDocument() has returned.
    return parseDocument(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), label.c_str());
}

ValueMap PlistParser::dictionaryFromFile(const std::string& name) {
    Value value = parseFile(name);
    // Checked before asValueMap(), since a null Value from a failed parse and a root of another
    // type both end here as an empty map.
    if (value.getType() != Value::Type::MAP) return {};
    return std::move(value.asValueMap());
}

}  // namespace engine
