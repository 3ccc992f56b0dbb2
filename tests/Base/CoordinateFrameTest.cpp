/*
 * Aims coordinate frames at points with lookAt, with and without keeping their roll, and carries
 * points through a frame, its inverse, its product and its 4 x 4 matrix. Results of floating point
 * rotations are compared within a small tolerance.
 */
#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"

#include <gtest/gtest.h>

namespace CoordinateFrameTestCases {

using G3D::CoordinateFrame;
using G3D::Matrix3;
using G3D::Vector3;

namespace {
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(CoordinateFrameTest, LookAtAimsMinusZUpright) {
    CoordinateFrame f(Vector3(20, 20, 20));
    f.lookAt(Vector3(0, 0, 0), Vector3(0, 1, 0), false);
    // From (20, 20, 20) to the origin each component is -1 / sqrt(3), about -0.577.
    expectNear(f.lookVector(), Vector3(-1, -1, -1).direction());
    // No roll: the right vector is horizontal and up leans towards +y.
    EXPECT_NEAR(f.rightVector().y, 0.0f, 1e-6f);
    EXPECT_GT(f.upVector().y, 0.0f);
    // A determinant of +1 rules out a mirrored frame, which the checks above would let through.
    EXPECT_NEAR(f.rotation.determinant(), 1.0f, 1e-5f);
}

TEST(CoordinateFrameTest, LookAtKeepRollKeepsTheRollAngle) {
    const float roll = 0.6f;
    CoordinateFrame f(Vector3(0, 0, 10));
    f.lookAt(Vector3(0, 0, 0), Vector3::unitY(), false);
    // Multiplied on the right, the turn is about the frame's own z axis, so the frame rolls
    // without looking elsewhere.
    f.rotation = f.rotation * Matrix3::rotationZ(roll);

    CoordinateFrame kept = f;
    kept.lookAt(Vector3(5, 3, 0), Vector3::unitY(), true);
    CoordinateFrame upright = f;
    upright.lookAt(Vector3(5, 3, 0), Vector3::unitY(), false);

    expectNear(kept.lookVector(), upright.lookVector());
    // The kept frame is the upright one rolled by the same angle about the view axis.
    EXPECT_LT(kept.rotation.maxDifference(upright.rotation * Matrix3::rotationZ(roll)), 1e-5f);
}

TEST(CoordinateFrameTest, LookAtOwnPositionChangesNothing) {
    CoordinateFrame f(Matrix3::rotationX(0.3f), Vector3(1, 2, 3));
    const Matrix3 before = f.rotation;
    // The target is the frame's own position, which leaves no direction to look in. The rotation
    // must stay exactly as it was, hence no tolerance.
    f.lookAt(Vector3(1, 2, 3), Vector3::unitY(), false);
    EXPECT_EQ(f.rotation, before);
}

TEST(CoordinateFrameTest, InverseAndProductRoundTrip) {
    const CoordinateFrame f(Matrix3::fromEulerAnglesXYZ(0.2f, 0.5f, -0.1f), Vector3(3, -2, 1));
    const Vector3 p(1, 2, 3);
    expectNear(f.inverse().pointToWorldSpace(f.pointToWorldSpace(p)), p);
    expectNear(f.pointToObjectSpace(f.pointToWorldSpace(p)), p);
    // A product of frames acts like applying one after the other, translation included.
    expectNear((f * f).pointToWorldSpace(p), f.pointToWorldSpace(f.pointToWorldSpace(p)));
    expectNear(f.toMatrix4().transformPoint(p), f.pointToWorldSpace(p));
}

} // namespace CoordinateFrameTestCases
