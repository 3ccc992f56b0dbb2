/*
 * Builds stage cameras, changes them and checks the result in three places: the public lens
 * fields, the pose (translation, rotation and look-at point) and the engine camera that camera()
 * returns. Directions are read from the rotation through viewAxis, not from the look-at point, so
 * the two can be checked against each other. A copy must keep the uuid yet drive an engine camera
 * of its own.
 */
#include "Core/StageEntryCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace StageEntryCameraTestCases {

using G3D::Vector3;

namespace {
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The camera looks down its local negative z axis, so the negated third column of the rotation is
// the unit view direction in world space.
G3D::Vector3 viewAxis(const StageEntryCamera& c) {
    G3D::Matrix3 r;
    c.rotation(r);
    return -r.column(2);
}
} // namespace

TEST(StageEntryCameraTest, NewCameraMatchesDefaults) {
    StageEntryCamera c("cam");
    EXPECT_EQ(c.type(), StageEntryTypeCamera);
    EXPECT_EQ(c.typeString(), "Camera");
    EXPECT_EQ(c.cameraDisplayScale, 1.0f);
    EXPECT_EQ(c.cameraType, StageEntryCameraTypePerspective);
    EXPECT_EQ(c.cameraRenderMode, StageEntryCameraRenderModeHigh);
    EXPECT_EQ(c.cameraOrthographicWidth, 20.0f);
    EXPECT_EQ(c.cameraFocalLength, 35.0f);
    EXPECT_EQ(c.cameraAperture, G3D::Vector2(35.9918f, 20.2438f));
    EXPECT_TRUE(c.cameraLight);
    EXPECT_EQ(c.cameraNearClip, 1.0f);
    EXPECT_EQ(c.cameraFarClip, 10000.0f);
    expectNear(c.translation(), Vector3(20, 20, 20));
    expectNear(viewAxis(c), Vector3(-1, -1, -1).direction());
    EXPECT_EQ(c.cameraLookAtPos(), Vector3());
    // Half the aperture width over the focal length is 17.9959 / 35 = 0.5142; its arc tangent,
    // 0.4749, doubled gives 0.9498 radians.
    EXPECT_NEAR(c.cameraAngleOfView(), 2.0f * std::atan(35.9918f * 0.5f / 35.0f), 1e-6f);
    EXPECT_NEAR(c.cameraAngleOfView(), 0.9498f, 1e-4f);
    EXPECT_NEAR(c.cameraAspectRatio(), 1.778f, 1e-3f);
    ASSERT_TRUE(c.camera());
    EXPECT_EQ(c.camera()->name(), c.uuid());
    expectNear(c.camera()->frame().translation, Vector3(20, 20, 20));
}

TEST(StageEntryCameraTest, LensSettersInvertTheGetters) {
    StageEntryCamera c("cam");
    c.setCameraAspectRatio(c.cameraAspectRatio());
    EXPECT_NEAR(c.cameraAperture.y, 20.2438f, 1e-4f);
    // The height follows from the width: 35.9918 / 2 = 17.9959.
    c.setCameraAspectRatio(2.0f);
    EXPECT_NEAR(c.cameraAperture.y, 17.9959f, 1e-4f);
    c.setCameraAngleOfView(c.cameraAngleOfView());
    EXPECT_NEAR(c.cameraFocalLength, 35.0f, 1e-4f);
}

TEST(StageEntryCameraTest, TranslationCarriesLookAtOnlyWhenAsked) {
    StageEntryCamera c("cam");
    c.setTranslation(c.translation() + Vector3(1, 0, 0), true);
    expectNear(c.cameraLookAtPos(), Vector3(1, 0, 0));
    // The look-at point is already off the origin, so finding it at (1, 0, 0) again shows it was
    // neither carried along nor reset.
    c.setTranslation(c.translation() + Vector3(1, 0, 0), false);
    expectNear(c.cameraLookAtPos(), Vector3(1, 0, 0));
}

TEST(StageEntryCameraTest, RotationWithKeepLookAtKeepsThePointOnTheViewAxis) {
    StageEntryCamera c("cam");
    // Taken before the turn: 20 * sqrt(3), about 34.64. An error in the axis grows by this factor,
    // which the wider tolerance below allows for.
    const float distance = (c.cameraLookAtPos() - c.translation()).length();
    c.setRotation(G3D::Vector3(0.3f, 1.1f, -0.4f), true);
    const Vector3 expected = c.translation() + viewAxis(c) * distance;
    expectNear(c.cameraLookAtPos(), expected, 1e-3f);
    c.setRotation(G3D::Vector3(0.0f, 0.2f, 0.0f), false);
    expectNear(c.cameraLookAtPos(), expected, 1e-3f);
}

TEST(StageEntryCameraTest, ReaimTurnsTheCameraToThePoint) {
    StageEntryCamera c("cam");
    // From (20, 20, 20) to (20, 0, 0) is (0, -20, -20), so the unit view axis becomes (0, -0.707,
    // -0.707).
    c.setCameraLookAtPos(Vector3(20, 0, 0), true, false, Vector3(0, 1, 0));
    expectNear(viewAxis(c), Vector3(0, -1, -1).direction());
    expectNear(c.cameraLookAtPos(), Vector3(20, 0, 0));
    ASSERT_TRUE(c.camera());
    expectNear(c.camera()->frame().lookVector(), Vector3(0, -1, -1).direction());
}

TEST(StageEntryCameraTest, CopyOwnsItsEngineCamera) {
    StageEntryCamera c("cam");
    c.cameraFocalLength = 50;
    StageEntryCamera copy(c);
    EXPECT_EQ(copy.uuid(), c.uuid());
    EXPECT_EQ(copy.cameraFocalLength, 50);
    ASSERT_TRUE(copy.camera());
    EXPECT_NE(copy.camera(), c.camera());
    copy.setTranslation(Vector3(1, 2, 3), false);
    expectNear(c.camera()->frame().translation, Vector3(20, 20, 20));
}

} // namespace StageEntryCameraTestCases
