#pragma once
// The geometry texts of property lists (sprite frame atlases, particle lists):
// a point "{x,y}", a size "{w,h}" and a rectangle "{{x,y},{w,h}}". Numbers are
// decimal (sign, fraction and exponent allowed); spaces around numbers and
// braces are allowed; anything else (missing parts, trailing text) fails.

#include <optional>
#include <string_view>

#include "engine/base/Geometry.h"

namespace engine {

std::optional<Vec2> parsePlistPoint(std::string_view text);
std::optional<Size> parsePlistSize(std::string_view text);
std::optional<Rect> parsePlistRect(std::string_view text);

}  // namespace engine
