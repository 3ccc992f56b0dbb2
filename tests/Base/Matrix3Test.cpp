/*
 * Tests Matrix3 rotations, Euler angles, inverses and orthonormalisation by applying the matrices
 * to known vectors or by multiplying them back together. Computed floats are compared within a
 * tolerance, while results that must be exactly zero or identity use plain equality. The Euler
 * tests loop over one table that ties a letter order to its constructor and decomposition, so the
 * six orders pass through the same checks.
 */
#include "Base/Matrix3.h"

#include <gtest/gtest.h>

#include <functional>

namespace Matrix3TestCases {

using G3D::Matrix3;
using G3D::Vector3;

namespace {

void expectNear(const Matrix3& a, const Matrix3& b, float tol = 1e-5f) {
    EXPECT_LT(a.maxDifference(b), tol) << "matrices differ";
}

void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Letters other than X and Y are taken as Z.
Matrix3 axis(char c, float a) {
    return c == 'X' ? Matrix3::rotationX(a) : (c == 'Y' ? Matrix3::rotationY(a) : Matrix3::rotationZ(a));
}

// The letters drive the expected product, so they must match the two functions beside them. Angles
// are passed and returned in letter order, and the result of to is false at gimbal lock.
struct EulerOrder {
    const char* letters;
    std::function<Matrix3(float, float, float)> from;
    std::function<bool(const Matrix3&, float&, float&, float&)> to;
};

const EulerOrder kOrders[] = {
    {"XYZ", Matrix3::fromEulerAnglesXYZ,
     [](const Matrix3& m, float& a, float& b, float& c) { return m.toEulerAnglesXYZ(a, b, c); }},
    {"XZY", Matrix3::fromEulerAnglesXZY,
     [](const Matrix3& m, float& a, float& b, float& c) { return m.toEulerAnglesXZY(a, b, c); }},
    {"YXZ", Matrix3::fromEulerAnglesYXZ,
     [](const Matrix3& m, float& a, float& b, float& c) { return m.toEulerAnglesYXZ(a, b, c); }},
    {"YZX", Matrix3::fromEulerAnglesYZX,
     [](const Matrix3& m, float& a, float& b, float& c) { return m.toEulerAnglesYZX(a, b, c); }},
    {"ZXY", Matrix3::fromEulerAnglesZXY,
     [](const Matrix3& m, float& a, float& b, float& c) { return m.toEulerAnglesZXY(a, b, c); }},
    {"ZYX", Matrix3::fromEulerAnglesZYX,
     [](const Matrix3& m, float& a, float& b, float& c) { return m.toEulerAnglesZYX(a, b, c); }},
};

} // namespace

TEST(Matrix3Test, AxisRotationsAreRightHanded) {
    // A quarter turn in radians. The axes follow one another in a cycle: X takes y to z, Y takes z
    // to x, Z takes x to y.
    const float h = 1.5707964f;
    expectNear(Matrix3::rotationX(h) * Vector3(0, 1, 0), Vector3(0, 0, 1));
    expectNear(Matrix3::rotationY(h) * Vector3(0, 0, 1), Vector3(1, 0, 0));
    expectNear(Matrix3::rotationZ(h) * Vector3(1, 0, 0), Vector3(0, 1, 0));
}

TEST(Matrix3Test, EulerConstructorsMultiplyInLetterOrder) {
    const float a = 0.3f, b = -0.7f, c = 1.1f;
    for (const EulerOrder& o : kOrders) {
        SCOPED_TRACE(o.letters);
        // Matrices multiply column vectors, so the rotation of the last letter acts on a vector
        // first.
        const Matrix3 expected = axis(o.letters[0], a) * axis(o.letters[1], b) * axis(o.letters[2], c);
        expectNear(o.from(a, b, c), expected);
    }
}

TEST(Matrix3Test, EulerDecompositionInvertsEveryOrder) {
    // The middle angles stay within a quarter turn of zero and the outer ones within a half turn.
    // Beyond that, another triple describes the same matrix and the angle comparisons would fail.
    const float cases[][3] = {{0.3f, -0.7f, 1.1f}, {-2.5f, 1.2f, 3.0f}, {0, 0, 0}, {1.0f, -1.4f, -0.2f}};
    for (const EulerOrder& o : kOrders) {
        for (const auto& angles : cases) {
            SCOPED_TRACE(o.letters);
            const Matrix3 m = o.from(angles[0], angles[1], angles[2]);
            // The value 9 lies outside the range of the expected angles, so an output left
            // unwritten is noticed.
            float a = 9, b = 9, c = 9;
            EXPECT_TRUE(o.to(m, a, b, c));
            // Inside the principal ranges the triple itself comes back.
            EXPECT_NEAR(a, angles[0], 1e-4f);
            EXPECT_NEAR(b, angles[1], 1e-4f);
            EXPECT_NEAR(c, angles[2], 1e-4f);
            expectNear(o.from(a, b, c), m);
        }
    }
}

TEST(Matrix3Test, EulerDecompositionAtGimbalLockPutsTurnIntoFirstAngle) {
    const float h = 1.5707964f;
    for (const EulerOrder& o : kOrders) {
        for (float middle : {h, -h}) {
            SCOPED_TRACE(o.letters);
            // With the middle angle at a quarter turn the first and last axes line up, and only
            // the sum or difference of their angles is fixed. With c at 0, a must come back as
            // 0.65 or 0.15, depending on the order and the sign.
            const Matrix3 m = o.from(0.4f, middle, 0.25f);
            float a = 9, b = 9, c = 9;
            EXPECT_FALSE(o.to(m, a, b, c));
            EXPECT_EQ(c, 0.0f);
            // The sine is flat here: a rounding error of 6e-8 in it moves the angle by about
            // 3.5e-4, hence the wider tolerance.
            EXPECT_NEAR(b, middle, 1e-3f);
            expectNear(o.from(a, b, c), m, 1e-4f);
        }
    }
}

TEST(Matrix3Test, InverseUndoesAndSingularGivesZero) {
    const Matrix3 m(2, 1, 0, 0, 3, 1, 1, 0, 4);
    expectNear(m * m.inverse(), Matrix3::identity());
    // The second three entries are twice the first three, so the determinant is 0.
    EXPECT_EQ(Matrix3(1, 2, 3, 2, 4, 6, 0, 0, 1).inverse(), Matrix3::zero());
}

TEST(Matrix3Test, OrthonormalizeKeepsFirstColumnDirection) {
    // The first column only shrinks to unit length. The second loses its x part and becomes (0, 3,
    // 0), the third loses x and y and becomes (0, 0, 5); normalised, they form the identity.
    Matrix3 m = Matrix3::fromColumns(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(1, 1, 5));
    m.orthonormalize();
    expectNear(m, Matrix3::identity());
}

TEST(Matrix3Test, FromFromToTurnsOneDirectionIntoTheOther) {
    const Vector3 a(1, 2, 3), b(-3, 0, 1);
    expectNear(Matrix3::fromFromTo(a, b) * a.direction(), b.direction());
    // Opposite directions have a zero cross product, so it gives no axis. Many half turns would
    // do, and so only the mapped direction is checked.
    expectNear(Matrix3::fromFromTo(a, -a) * a.direction(), -a.direction());
    const Matrix3 up = Matrix3::fromFromToWithUp(Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, 1, 0));
    expectNear(up * Vector3(0, 0, -1), Vector3(1, 0, 0));
    // No roll: the up vector stays up for a horizontal turn.
    expectNear(up * Vector3(0, 1, 0), Vector3(0, 1, 0));
}

TEST(Matrix3Test, AxisAngleOfZeroAxisIsIdentity) {
    EXPECT_EQ(Matrix3::fromAxisAngle(Vector3(), 1.0f), Matrix3::identity());
    // The axis has length 2, which must not scale the angle.
    expectNear(Matrix3::fromAxisAngle(Vector3(0, 0, 2), 1.5707964f) * Vector3(1, 0, 0), Vector3(0, 1, 0));
}

} // namespace Matrix3TestCases
