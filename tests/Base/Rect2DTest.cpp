/*
 * Checks how a two-dimensional rectangle treats its empty state, growth, reversed corners,
 * touching edges and infinite extent.
 */
#include "Base/Rect2D.h"

#include <gtest/gtest.h>

namespace Rect2DTestCases {

using G3D::Rect2D;
using G3D::Vector2;

TEST(Rect2DTest, DefaultIsEmptyAndAddMakesAPoint) {
    Rect2D r;
    EXPECT_TRUE(r.isEmpty());
    EXPECT_FALSE(r.contains(Vector2(0, 0)));
    EXPECT_EQ(r.width(), 0.0f);
    // The first point replaces the empty state instead of joining it to the origin; adding (1, 8)
    // then stretches (3, 4) to x 1..3 and y 4..8.
    r.add(Vector2(3, 4));
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(r.contains(Vector2(3, 4)));
    EXPECT_EQ(r.width(), 0.0f);
    r.add(Vector2(1, 8));
    EXPECT_EQ(r, Rect2D::xyxy(1, 4, 3, 8));
}

TEST(Rect2DTest, MergeAndExpandLeaveEmptyAlone) {
    Rect2D r = Rect2D::xywh(0, 0, 10, 10);
    r.merge(Rect2D());
    EXPECT_EQ(r, Rect2D::xywh(0, 0, 10, 10));
    Rect2D e;
    e.merge(r);
    EXPECT_EQ(e, r);
    EXPECT_TRUE(Rect2D().expand(5).isEmpty());
    EXPECT_EQ(r.expand(2), Rect2D::xyxy(-2, -2, 12, 12));
}

TEST(Rect2DTest, ReversedCornersAreNormalised) {
    EXPECT_EQ(Rect2D::xyxy(10, 20, 0, 5), Rect2D::xyxy(0, 5, 10, 20));
    // A negative size puts the second corner before the first: 10 - 4 = 6 and 10 - 6 = 4, so (6,
    // 4) becomes the low corner.
    EXPECT_EQ(Rect2D::xywh(10, 10, -4, -6), Rect2D::xyxy(6, 4, 10, 10));
}

TEST(Rect2DTest, IntersectsFlagDecidesWhetherTouchingCounts) {
    const Rect2D tile0 = Rect2D::xywh(0, 0, 128, 128);
    const Rect2D tile1 = Rect2D::xywh(128, 0, 128, 128);
    // The tiles share only the edge x = 128; the flag alone changes the answer.
    EXPECT_TRUE(tile0.intersects(tile1, true));
    EXPECT_FALSE(tile0.intersects(tile1, false));
    EXPECT_TRUE(tile0.intersects(Rect2D::xywh(127, 5, 2, 2), false));
    EXPECT_FALSE(tile0.intersects(Rect2D(), true));
    EXPECT_TRUE(tile0.intersect(Rect2D::xywh(200, 0, 5, 5)).isEmpty());
    EXPECT_EQ(tile0.intersect(Rect2D::xywh(100, 100, 50, 50)), Rect2D::xyxy(100, 100, 128, 128));
}

TEST(Rect2DTest, InfiniteIsNotFinite) {
    EXPECT_FALSE(Rect2D::inf().isFinite());
    EXPECT_FALSE(Rect2D::inf().isEmpty());
    EXPECT_TRUE(Rect2D::inf().contains(Vector2(1e30f, -1e30f)));
    EXPECT_TRUE(Rect2D::xywh(0, 0, 1, 1).isFinite());
    // Empty also counts as not finite, so a false isFinite does not by itself mean infinite.
    EXPECT_FALSE(Rect2D().isFinite());
}

} // namespace Rect2DTestCases
