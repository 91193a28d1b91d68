/*
 * Gives the value types that geometry is computed with; nothing here allocates or shares mutable
 * state. Rect is built from a Vec2 corner and a Size, and works out its other edges on each call.
 * AffineTransform maps points with apply() and chains maps with concat(), on which translate(),
 * scale() and rotate() rely. Each type has an exact operator== and, except for the transform, an
 * equals() with a tolerance for computed values.
 */
#pragma once
// Points, sizes, rectangles and 2D affine transforms in points of the design
// space (y grows upwards, as in the scene graph).

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // The tolerance is absolute and applies per axis. From 1024 up, neighbouring floats are
    // already more than 1e-4 apart, so there the default accepts only identical coordinates.
    bool equals(const Vec2& o, float tolerance = 1e-4f) const {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }

    // Defined in Geometry.cpp, since Vec2 is still incomplete inside its own body.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;       // (0.5, 0.5)
    static const Vec2 ANCHOR_BOTTOM_LEFT;  // (0, 0)
};
using Point = Vec2;

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    bool equals(const Size& o, float tolerance = 1e-4f) const {
        return std::fabs(width - o.width) <= tolerance && std::fabs(height - o.height) <= tolerance;
    }

    static const Size ZERO;
};

// The origin is the bottom left corner as long as the size is not negative. With x 5 and width -2,
// getMaxX() is 3, below getMinX(), and containsPoint() rejects every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges included: a point on the border is inside.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis. Touching edges count as meeting: (0, 0, 2, 2) and (2, 0, 2,
    // 2) intersect, since 2 < 2 is false.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const;
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
    // Compares sizes, not far edges, so the right edges of two equal rectangles can differ by
    // about twice the tolerance.
    bool equals(const Rect& o, float tolerance = 1e-4f) const {
        return origin.equals(o.origin, tolerance) && size.equals(o.size, tolerance);
    }

    static const Rect ZERO;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, so code that builds a matrix sets just the entries that
    // differ.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    // Includes the offset, so it suits positions: with a 2 and tx 10, (3, 0) goes to x 16. For a
    // direction, subtract apply() of the zero point.
    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect apply(const Rect& r) const;  // bounding box of the transformed rectangle

    // this first, then other: (other * this)(p) = other.apply(this->apply(p)).
    // Inline: the scene walk concatenates once per moved node and frame.
    constexpr AffineTransform concat(const AffineTransform& o) const {
        AffineTransform r;
        r.a = a * o.a + b * o.c;
        r.b = a * o.b + b * o.d;
        r.c = c * o.a + d * o.c;
        r.d = c * o.b + d * o.d;
        // The first offset is itself mapped by the second transform: tx 3 followed by scale 2 and
        // tx 1 gives 7.
        r.tx = tx * o.a + ty * o.c + o.tx;
        r.ty = tx * o.b + ty * o.d + o.ty;
        return r;
    }
    AffineTransform inverse() const;
    AffineTransform translate(float x, float y) const;   // translation applied before this
    AffineTransform scale(float sx, float sy) const;     // scaling applied before this
    AffineTransform rotate(float radians) const;         // rotation applied before this

    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    static const AffineTransform IDENTITY;
};

}  // namespace engine
