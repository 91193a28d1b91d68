/*
 * Builds bounding boxes and derived transforms on the header's inline basics. translate(), scale()
 * and rotate() each fill an elementary matrix and concat() this one after it, so the newest step
 * acts on a point first. Results are new values; the object itself stays unchanged.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

const Vec2 Vec2::ZERO{0.f, 0.f};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
const Size Size::ZERO{0.f, 0.f};
const Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};
const AffineTransform AffineTransform::IDENTITY{};

// An empty rectangle still counts: ZERO joined with (5, 5, 2, 2) gives (0, 0, 7, 7).
Rect Rect::unionWithRect(const Rect& r) const {
    const float minX = std::min(getMinX(), r.getMinX());
    const float minY = std::min(getMinY(), r.getMinY());
    const float maxX = std::max(getMaxX(), r.getMaxX());
    const float maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect AffineTransform::apply(const Rect& r) const {
    // Rotation can make any corner the extreme, so all four are tested: (0, 0, 4, 2) turned 90
    // degrees becomes about (-2, 0, 2, 4).
    const Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                       apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    if (det == 0.f) return IDENTITY;  // degenerate (a zero scale): nothing sensible to invert
    const float inv = 1.f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset is undone through the inverted matrix: scale 2 with tx 10 gives a 0.5 and tx -5,
    // taking 12 back to 1.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

AffineTransform AffineTransform::translate(float x, float y) const {
    // With scale 2 already here, translate(3, 0) takes x 1 to 4, then to 8.
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t.concat(*this);
}

AffineTransform AffineTransform::scale(float sx, float sy) const {
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return t.concat(*this);
}

AffineTransform AffineTransform::rotate(float radians) const {
    AffineTransform t;
    const float s = std::sin(radians), co = std::cos(radians);
    t.a = co;
    t.b = s;
    t.c = -s;
    t.d = co;
    return t.concat(*this);
}

}  // namespace engine
