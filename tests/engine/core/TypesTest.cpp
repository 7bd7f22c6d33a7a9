/*
 * Checks the geometry types with small numbers that can be worked out by hand: which edges belong
 * to a rectangle, in which order transforms combine, and what inverting gives.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Types.h"

namespace engine {
namespace {

TEST(Types, RectContainsItsEdgesAndIntersectsWhenTouching) {
    const Rect r(10, 20, 100, 50);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 20)));
    // The far corner, 10 + 100 and 20 + 50, still belongs to the rectangle.
    EXPECT_TRUE(r.containsPoint(Vec2(110, 70)));
    EXPECT_FALSE(r.containsPoint(Vec2(110.01f, 70)));
    EXPECT_FALSE(r.containsPoint(Vec2(9.99f, 30)));
    EXPECT_TRUE(r.intersectsRect(Rect(110, 70, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(111, 70, 5, 5)));
    EXPECT_TRUE(r.intersectsRect(Rect(0, 0, 500, 500)));
}

TEST(Types, TransformConcatAppliesInnerFirstAndInvertUndoes) {
    const AffineTransform scale = AffineTransform::scaling(2, 3);
    const AffineTransform move = AffineTransform::translation(10, -5);
    const AffineTransform both = scale.concat(move);  // scale, then move
    // (1, 1) scales to (2, 3) and then moves to (12, -2). The other order would give (22, -12).
    const Vec2 p = both.apply(Vec2(1, 1));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, -2);
    const Vec2 back = both.invert().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    const Rect bounds = both.apply(Rect(0, 0, 1, 1));
    EXPECT_EQ(bounds, Rect(10, -5, 2, 3));
}

TEST(Types, ACollapsedTransformMapsEveryPointOutOfReach) {
    // Scaling by zero has no inverse, yet a point sent through it must land outside even a huge
    // rectangle.
    const Vec2 p = AffineTransform::scaling(0, 0).invert().apply(Vec2(5, 5));
    EXPECT_FALSE(Rect(0, 0, 1e6f, 1e6f).containsPoint(p));
}

}  // namespace
}  // namespace engine
