// Small geometric value types: boxes, lines, quaternions, vectors.
#include "Base/AABox.h"
#include "Base/Line2D.h"
#include "Base/Matrix2.h"
#include "Base/Quat.h"

#include <gtest/gtest.h>

namespace GeometryTestCases {

using namespace G3D;

TEST(AABoxTest, EmptyBoxMergesToWhatIsMerged) {
    AABox box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_FALSE(box.contains(Vector3()));
    // Merging an empty box must add nothing, not even the origin.
    box.merge(AABox());
    EXPECT_TRUE(box.isEmpty());
    box.merge(Vector3(1, 2, 3));
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(box.low(), Vector3(1, 2, 3));
    EXPECT_EQ(box.high(), Vector3(1, 2, 3));
    // The corners are given in mixed order and must be sorted per axis: this box runs from (-1, 0,
    // 0) to (0, 5, 4) before it is joined with the point (1, 2, 3).
    box.merge(AABox(Vector3(0, 5, 0), Vector3(-1, 0, 4)));
    EXPECT_EQ(box.low(), Vector3(-1, 0, 0));
    EXPECT_EQ(box.high(), Vector3(1, 5, 4));
    // The index works as bits, a set bit choosing the high side: 7 is high on all three axes, 1 is
    // high on x only.
    EXPECT_EQ(box.corner(7), Vector3(1, 5, 4));
    EXPECT_EQ(box.corner(1), Vector3(1, 0, 0));
}

TEST(Line2DTest, IntersectionOfCrossingLines) {
    const Line2D a = Line2D::fromTwoPoints(Vector2(0, 0), Vector2(2, 2));
    const Line2D b = Line2D::fromTwoPoints(Vector2(0, 4), Vector2(4, 0));
    // The lines are y = x and y = 4 - x, which meet at x = 2.
    const Vector2 p = a.intersection(b);
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 2, 1e-5f);
}

TEST(Line2DTest, ParallelAndCoincidentLinesGiveNoFinitePoint) {
    const Line2D a = Line2D::fromTwoPoints(Vector2(0, 0), Vector2(1, 1));
    EXPECT_FALSE(a.intersection(Line2D::fromTwoPoints(Vector2(0, 1), Vector2(1, 2))).isFinite());
    // These two points lie on y = x as well, in the opposite direction, so there is no single
    // point to return.
    EXPECT_FALSE(a.intersection(Line2D::fromTwoPoints(Vector2(3, 3), Vector2(-1, -1))).isFinite());
}

TEST(Line2DTest, ClosestPointIsTheFootOfThePerpendicular) {
    // The direction has length 3, which must not scale the result: the line is y = 1, and the foot
    // below (5, 4) is (5, 1).
    const Line2D l = Line2D::fromPointAndDirection(Vector2(0, 1), Vector2(3, 0));
    EXPECT_EQ(l.closestPoint(Vector2(5, 4)), Vector2(5, 1));
    EXPECT_FLOAT_EQ(l.distance(Vector2(5, 4)), 3.0f);
}

TEST(QuatTest, MatrixRoundTripAndSlerpHalfway) {
    const Matrix3 m = Matrix3::fromEulerAnglesXYZ(0.5f, -1.0f, 2.0f);
    EXPECT_LT(Quat(m).toRotationMatrix().maxDifference(m), 1e-5f);
    // Near half a turn the quaternion's w is cos(1.55), about 0.02, so a conversion that divides
    // by w alone would lose precision here.
    EXPECT_LT(Quat(Matrix3::rotationZ(3.1f)).toRotationMatrix().maxDifference(Matrix3::rotationZ(3.1f)), 1e-5f);
    const Quat q0(Matrix3::identity());
    const Quat q1(Matrix3::rotationZ(1.0f));
    EXPECT_LT(q0.slerp(q1, 0.5f).toRotationMatrix().maxDifference(Matrix3::rotationZ(0.5f)), 1e-5f);
    // The shorter arc: a negated end quaternion is the same rotation.
    EXPECT_LT(q0.slerp(-q1, 0.5f).toRotationMatrix().maxDifference(Matrix3::rotationZ(0.5f)), 1e-5f);
}

TEST(Matrix2Test, InverseAndSingular) {
    const Matrix2 m(2, 1, 1, 1);
    // The determinant is 1, so the inverse holds whole numbers and the product can be compared
    // exactly.
    EXPECT_EQ(m * m.inverse(), Matrix2::identity());
    // The determinant is 1 * 4 - 2 * 2 = 0; a singular matrix yields the zero matrix as its
    // inverse.
    EXPECT_EQ(Matrix2(1, 2, 2, 4).inverse(), Matrix2::zero());
    EXPECT_EQ(m * Vector2(1, 2), Vector2(4, 3));
}

TEST(VectorUnitTest, UnitOfZeroVectorIsZero) {
    // A zero vector has no direction; dividing by its length would give NaN.
    EXPECT_EQ(Vector3().unit(), Vector3());
    EXPECT_EQ(Vector2().unit(), Vector2());
    EXPECT_EQ(Vector3(0, 0, 4).unit(), Vector3(0, 0, 1));
}

} // namespace GeometryTestCases
