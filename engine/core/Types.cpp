/*
 * Holds the longer parts of the affine map: bounding a mapped rectangle, chaining two maps and
 * inverting one. They share the six-number layout of AffineTransform, and none of them changes its
 * operands.
 */
#include "engine/core/Types.h"

#include <algorithm>
#include <limits>

namespace engine {

// All four corners are needed because a rotation can make any of them the extreme one. A quarter
// turn {0, 1, -1, 0, 0, 0} takes Rect(0, 0, 2, 1) to Rect(-1, 0, 1, 2).
Rect AffineTransform::apply(const Rect& r) const {
    const Vec2 p1 = apply(Vec2(r.getMinX(), r.getMinY()));
    const Vec2 p2 = apply(Vec2(r.getMaxX(), r.getMinY()));
    const Vec2 p3 = apply(Vec2(r.getMinX(), r.getMaxY()));
    const Vec2 p4 = apply(Vec2(r.getMaxX(), r.getMaxY()));
    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Order matters: scaling by 2 and then moving by 3 takes x = 1 to 5, the other way round to 8.
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + b * o.c,           a * o.b + b * o.d,           c * o.a + d * o.c,
            c * o.b + d * o.d,           tx * o.a + ty * o.c + o.tx,  tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::invert() const {
    const float det = a * d - b * c;
    if (det == 0) {
        // A node scaled to nothing covers no point: map everything far away so
        // that no hit test succeeds.
        const float far = std::numeric_limits<float>::infinity();
        return {0, 0, 0, 0, far, far};
    }
    // For {2, 0, 0, 4, 6, 8} the determinant is 8 and the inverse is {0.5, 0, 0, 0.25, -3, -2},
    // which takes (6, 8) back to (0, 0).
    const float inv = 1.0f / det;
    return {inv * d,
            -inv * b,
            -inv * c,
            inv * a,
            inv * (c * ty - d * tx),
            inv * (b * tx - a * ty)};
}

}  // namespace engine
