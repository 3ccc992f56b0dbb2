/*
 * Checks how Transform turns translation, Euler angles, scale and pivots into a matrix, and how it
 * recovers angles from one. Expected rotations are multiplied out by hand for each order, and
 * points are pushed through the matrix to test pivots and handedness. The rotation order has to be
 * set before a rotation matrix is stored, since it governs how the angles are extracted.
 */
#include "Core/StageEntryTransform.h"

#include <gtest/gtest.h>

namespace StageEntryTransformTestCases {

using G3D::Matrix3;
using G3D::Matrix4;
using G3D::Vector3;

namespace {
const float kHalfPi = 1.5707964f;

void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The table of orders: the rotation each builds from (x, y, z), written out.
Matrix3 expectedRotation(int order, const Vector3& a) {
    const Matrix3 X = Matrix3::rotationX(a.x), Y = Matrix3::rotationY(a.y), Z = Matrix3::rotationZ(a.z);
    // Points are column vectors, so the rightmost factor acts first: order 0, XYZ, turns about x,
    // then y, then z. The case numbers must stay in step with the enum and the names table in the
    // test below.
    switch (order) {
    case 0: return Z * Y * X;
    case 1: return Y * Z * X;
    case 2: return X * Z * Y;
    case 3: return Z * X * Y;
    case 4: return Y * X * Z;
    default: return X * Y * Z;
    }
}
} // namespace

TEST(StageEntryTransformTest, DefaultIsIdentity) {
    Transform t;
    EXPECT_EQ(t.matrix(), Matrix4::identity());
}

TEST(StageEntryTransformTest, EveryOrderBuildsItsProductAndDecomposesBack) {
    const char* names[] = {"XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX"};
    // Whichever axis is in the middle, its angle stays below a quarter turn (1.2 < 1.57). Beyond
    // that, decomposing could return a different but equivalent triple and the round trip would
    // not match.
    const Vector3 angles(0.3f, -0.6f, 1.2f);
    for (int order = 0; order < 6; ++order) {
        SCOPED_TRACE(names[order]);
        Transform t;
        t.setRotationOrder(static_cast<TransformRotationOrder>(order), false);
        std::string name;
        t.rotationOrderString(name);
        EXPECT_EQ(name, names[order]);
        t.setRotation(angles);
        Matrix3 r;
        t.rotation(r);
        EXPECT_LT(r.maxDifference(expectedRotation(order, angles)), 1e-5f);
        Transform back;
        back.setRotationOrder(static_cast<TransformRotationOrder>(order), false);
        back.setRotation(r);
        expectNear(back.rotation(), angles, 1e-4f);
    }
}

TEST(StageEntryTransformTest, QuarterTurnsMoveAxesAsRightHanded) {
    Transform t;
    t.setRotation(Vector3(kHalfPi, 0, 0));
    expectNear(t.matrix().transformPoint(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    t.setRotation(Vector3(0, 0, kHalfPi));
    expectNear(t.matrix().transformPoint(Vector3(1, 0, 0)), Vector3(0, 1, 0));
}

TEST(StageEntryTransformTest, PivotsScaleAndRotateAboutTheirPoints) {
    Transform s;
    s.setScale(Vector3(2, 2, 2));
    s.setScalePivotPoint(Vector3(1, 0, 0));
    expectNear(s.matrix().transformPoint(Vector3(1, 0, 0)), Vector3(1, 0, 0));
    // The origin lies 1 to the left of the pivot; doubling that distance gives 1 + 2 * (0 - 1) =
    // -1.
    expectNear(s.matrix().transformPoint(Vector3(0, 0, 0)), Vector3(-1, 0, 0));
    Transform r;
    r.setRotation(Vector3(0, 0, kHalfPi));
    r.setRotationPivotPoint(Vector3(1, 0, 0));
    // Relative to the pivot the origin is (-1, 0, 0). A quarter turn makes it (0, -1, 0), and
    // adding the pivot back gives (1, -1, 0).
    expectNear(r.matrix().transformPoint(Vector3(0, 0, 0)), Vector3(1, -1, 0));
}

TEST(StageEntryTransformTest, ChangingOrderKeepsOrReinterpretsOrientation) {
    Transform t;
    t.setRotation(Vector3(0.4f, 0.5f, -0.3f));
    const Matrix4 before = t.matrix();
    // With true the angles are solved again so that the orientation holds; with false the same
    // numbers are kept and mean another orientation.
    t.setRotationOrder(TransformRotationOrderZXY, true);
    EXPECT_LT(t.matrix().maxDifference(before), 1e-5f);
    EXPECT_NE(t.rotation(), Vector3(0.4f, 0.5f, -0.3f));

    Transform u;
    u.setRotation(Vector3(0.4f, 0.5f, -0.3f));
    u.setRotationOrder(TransformRotationOrderZXY, false);
    EXPECT_EQ(u.rotation(), Vector3(0.4f, 0.5f, -0.3f));
    EXPECT_GT(u.matrix().maxDifference(before), 1e-3f);
}

TEST(StageEntryTransformTest, AbsorbingTranslationAndUniformScale) {
    Transform t;
    t.setTranslation(Vector3(1, 2, 3));
    t.setRotation(Vector3(0.2f, 0.1f, 0.3f));
    t.setScale(Vector3(1, 2, 3));
    const Vector3 angles = t.rotation();
    t.transform(Matrix4::translation(Vector3(4, 5, 6)));
    expectNear(t.translation(), Vector3(5, 7, 9));
    expectNear(t.rotation(), angles);
    expectNear(t.scale(), Vector3(1, 2, 3));
    // The new matrix applies after the existing one, so the translation doubles too, from (5, 7,
    // 9) to (10, 14, 18).
    t.transform(Matrix4::scale(2));
    expectNear(t.scale(), Vector3(2, 4, 6));
    expectNear(t.translation(), Vector3(10, 14, 18));
}

TEST(StageEntryTransformTest, AbsorbingKeepsTheWorldPlacement) {
    Transform t;
    t.setTranslation(Vector3(1, 0, 2));
    t.setRotation(Vector3(0.3f, -0.2f, 0.5f));
    t.setRotationPivotPoint(Vector3(0.5f, 1, 0));
    const Matrix4 m(Matrix3::rotationY(0.7f), Vector3(3, -1, 2));
    // This has to be computed before the call, which changes t. Whole matrices are compared
    // because the pivot also affects how the placement splits into parts.
    const Matrix4 expected = m * t.matrix();
    t.transform(m);
    EXPECT_LT(t.matrix().maxDifference(expected), 1e-4f);
}

TEST(StageEntryTransformTest, UnknownOrderLeavesNameAndMatrixAndStoresZeroAngles) {
    Transform t;
    // Nonzero angles make sure that the zeros found at the end were really stored.
    t.setRotation(Vector3(1, 2, 3));
    t.setRotationOrder(static_cast<TransformRotationOrder>(9), false);
    std::string name = "unchanged";
    t.rotationOrderString(name);
    EXPECT_EQ(name, "unchanged");
    // Twice the identity is used so that even an identity written by rotation() would be noticed.
    Matrix3 m(2, 0, 0, 0, 2, 0, 0, 0, 2);
    t.rotation(m);
    EXPECT_EQ(m, Matrix3(2, 0, 0, 0, 2, 0, 0, 0, 2));
    t.setRotation(Matrix3::rotationX(0.5f));
    EXPECT_EQ(t.rotation(), Vector3());
}

TEST(StageEntryTransformTest, CopyHasItsOwnData) {
    Transform a;
    Transform b(a);
    b.setTranslation(Vector3(1, 1, 1));
    EXPECT_EQ(a.translation(), Vector3());
}

} // namespace StageEntryTransformTestCases
