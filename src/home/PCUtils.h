#pragma once
// Small helpers of the home screen's code.

#include <string>

#include <rapidjson/document.h>

#include "engine/base/Value.h"

class PCUtils {
public:
    // The letter grade of a percentage: "A" from 90, "B" from 80, "C" from 70,
    // "D" from 60, else "E" (also for NaN).
    static std::string scoreToLevel(float percentage);

    // One top-level member of a JSON reply as an engine value, never calling a
    // getter of the wrong type (any document, object or not, is safe): a
    // boolean, an int (a 64-bit integer gives its low 32 bits), a double or a
    // text; the int -1 when the document is not an object, the member is
    // missing or null, or it is an array or an object.
    static engine::Value jsonToValue(const rapidjson::Value& document, const std::string& key);
};
