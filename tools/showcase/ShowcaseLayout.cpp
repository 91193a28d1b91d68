/*
 * Turns an item's fractional centre into a box on whole points.
 */
#include "tools/showcase/ShowcaseLayout.h"

#include <cmath>

namespace desktop::showcase {

engine::Rect footprint(const Item& item, const engine::Vec2& origin, const engine::Size& visible) {
    // With origin 0 and width 768, kPlainSprite gives 130.56 - 84.5 = 46.06, floored to 46.
    const float x = std::floor(origin.x + item.fx * visible.width - item.width / 2.f);
    const float y = std::floor(origin.y + item.fy * visible.height - item.height / 2.f);
    return engine::Rect(x, y, item.width, item.height);
}

}  // namespace desktop::showcase
