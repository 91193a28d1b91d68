#pragma once
// Reads XML property lists into engine values:
//   dict → MAP, array → VECTOR, string → STRING, integer → INTEGER (DOUBLE
//   when it does not fit an int), real → DOUBLE, true/false → BOOLEAN,
//   date → STRING (the text as written), data → STRING holding the
//   base64-decoded bytes (use asString().data() / size() for the bytes).
// A malformed document (bad XML, unknown element, a key with no value, a
// value with no key, bad number or base64 text, nesting deeper than
// kMaxDepth) gives a null Value and one log line. Main thread only.

#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace engine {

class PlistParser {
public:
    // Deepest nesting of dict and array elements accepted.
    static constexpr int kMaxDepth = 64;

    // The root value of a property list file (a resource name resolved through
    // FileUtils, or a full path); null when missing or malformed.
    static Value parseFile(const std::string& name);

    // The root value of a property list document given as text.
    static Value parseText(std::string_view xml);

    // The root dictionary of a file; empty when the file is missing, malformed
    // or its root is not a dict.
    static ValueMap dictionaryFromFile(const std::string& name);
};

}  // namespace engine
