/*
 * Checks the functions that place a stage camera: going home, fitting or framing a box, looking at
 * a box and removing roll, together with the boxes of entries they can be given. A perspective
 * placement goes to the recorder if one is passed and the camera then stays as it was; without a
 * recorder it is applied at once. Orthographic cameras and boxes of zero size are changed directly
 * even when a recorder is there. The functions return false when they cannot place the camera.
 */
#include "UI/Stage/StageCameraFraming.h"

#include "Base/Camera.h"
#include "Core/ProjectDefaults.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryNull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace StageCameraFramingTestCases {

namespace {

using namespace StageCameraFraming;

// Compares each component by itself. A failure is reported at these lines, not at the caller's.
void expectNear(const G3D::Vector3& a, const G3D::Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

std::shared_ptr<StageEntryCamera> makeCamera(StageEntryCameraType type = StageEntryCameraTypePerspective) {
    auto camera = std::make_shared<StageEntryCamera>("camera");
    camera->cameraType = type;
    return camera;
}

// Keeps the last placement handed over, as the panel camera's undo step would.
struct Recorder {
    std::optional<StageCameraPlacement> placement;
    int calls = 0;
    // The returned function holds a pointer to this object, so the Recorder must outlive it and
    // stay where it is. It stores the placement without applying it.
    StageCameraRecorder function() {
        return [this](const StageCameraPlacement& p) {
            placement = p;
            ++calls;
        };
    }
};

TEST(StageCameraFramingTest, PerspectiveHomeIsRecordedForThePanelCameraAndAppliedForOthers) {
    for (float d : {20.0f, 200.0f}) {
        auto panelCamera = makeCamera();
        panelCamera->setTranslation(G3D::Vector3(3, 4, 5), false);
        Recorder recorder;
        ASSERT_TRUE(home(*panelCamera, StageCameraPanel, d, recorder.function()));
        // Must stop the test on failure: the optional would be empty and the lines below read
        // through it.
        ASSERT_EQ(recorder.calls, 1);
        expectNear(recorder.placement->translation, G3D::Vector3(d, d, d));
        expectNear(recorder.placement->lookAt, G3D::Vector3());
        EXPECT_TRUE(recorder.placement->reaim);
        EXPECT_TRUE(recorder.placement->keepRoll);
        // The recorder's command applies it; until then the camera is untouched.
        expectNear(panelCamera->translation(), G3D::Vector3(3, 4, 5));
        applyPlacement(*panelCamera, *recorder.placement);
        // From (d, d, d) towards the origin the direction is about -0.577 on each axis, whatever d
        // is.
        expectNear(panelCamera->camera()->frame().lookVector(), -G3D::Vector3(1, 1, 1).direction());

        auto editCamera = makeCamera();
        editCamera->setTranslation(G3D::Vector3(3, 4, 5), false);
        ASSERT_TRUE(home(*editCamera, StageCameraEdit, d, nullptr));
        expectNear(editCamera->translation(), G3D::Vector3(d, d, d));
        expectNear(editCamera->cameraLookAtPos(), G3D::Vector3());
        expectNear(editCamera->camera()->frame().lookVector(), -G3D::Vector3(1, 1, 1).direction());
    }
}

// The distance does not move these cameras, which sit one unit from the origin on their axis; it
// sets the width to twice its value, 2 * 20 = 40. The look-at point starts at (4, 4, 4) so that
// its return to the origin can be seen.
TEST(StageCameraFramingTest, OrthographicHomeOfEachSideIsNeverRecorded) {
    struct Case {
        StageCamera which;
        G3D::Vector3 translation;
        G3D::Vector3 rotation;
    } cases[] = {
        {StageCameraLeft, G3D::Vector3(-1, 0, 0), G3D::Vector3(0, -1.5707964f, 0)},
        {StageCameraTop, G3D::Vector3(0, 1, 0), G3D::Vector3(-1.5707964f, 0, 0)},
        {StageCameraFront, G3D::Vector3(0, 0, 1), G3D::Vector3(0, 0, -1.5707964f)},
    };
    for (const Case& c : cases) {
        auto camera = makeCamera(StageEntryCameraTypeOrthographic);
        camera->setCameraLookAtPos(G3D::Vector3(4, 4, 4), false, true, G3D::Vector3::unitY());
        Recorder recorder;
        ASSERT_TRUE(home(*camera, c.which, 20.0f, recorder.function()));
        EXPECT_EQ(recorder.calls, 0);
        expectNear(camera->translation(), c.translation, 1e-6f);
        expectNear(camera->rotation(), c.rotation, 1e-6f);
        expectNear(camera->cameraLookAtPos(), G3D::Vector3());
        EXPECT_FLOAT_EQ(camera->cameraOrthographicWidth, 40.0f);
    }
    // An orthographic panel camera gets the look-at point and the width only.
    auto camera = makeCamera(StageEntryCameraTypeOrthographic);
    const G3D::Vector3 T = camera->translation();
    ASSERT_TRUE(home(*camera, StageCameraPanel, 200.0f, nullptr));
    expectNear(camera->translation(), T);
    EXPECT_FLOAT_EQ(camera->cameraOrthographicWidth, 400.0f);
}

TEST(StageCameraFramingTest, FlatBoxIsFramedByTurningAndFittedByMoving) {
    // A box with a single point: its diagonal is 0, so no viewing distance can be derived from it.
    // It is still not the empty box, which is refused.
    const G3D::AABox box(G3D::Vector3(5, 0, 0));

    auto framed = makeCamera();
    const G3D::Vector3 T = framed->translation();
    Recorder recorder;
    ASSERT_TRUE(frame(*framed, box, recorder.function()));
    expectNear(framed->translation(), T);
    expectNear(framed->cameraLookAtPos(), G3D::Vector3(5, 0, 0));
    expectNear(framed->camera()->frame().lookVector(), (G3D::Vector3(5, 0, 0) - T).direction());

    auto fitted = makeCamera();
    fitted->setCameraLookAtPos(G3D::Vector3(1, 0, 0), false, true, G3D::Vector3::unitY());
    const G3D::Vector3 look = fitted->camera()->frame().lookVector();
    ASSERT_TRUE(fit(*fitted, box, recorder.function()));
    // T was taken from the other camera; both are made alike and start at the same place. The move
    // is the shift of the look-at point, (5, 0, 0) - (1, 0, 0) = (4, 0, 0), which leaves the
    // direction unchanged.
    expectNear(fitted->translation(), T + (G3D::Vector3(5, 0, 0) - G3D::Vector3(1, 0, 0)));
    expectNear(fitted->camera()->frame().lookVector(), look);
    expectNear(fitted->cameraLookAtPos(), G3D::Vector3(5, 0, 0));
    EXPECT_EQ(recorder.calls, 0);
}

// The box reaches 1 to each side of its centre, so the sphere around it has radius sqrt(3), about
// 1.73. Dividing by the tangent of half the field of view gives the distance; at 90 degrees that
// would be 1.73 itself.
TEST(StageCameraFramingTest, PerspectiveFitKeepsTheDirectionAndFrameTurnsTowardsTheBox) {
    const G3D::AABox box(G3D::Vector3(4, -1, -1), G3D::Vector3(6, 1, 1));
    const G3D::Vector3 c(5, 0, 0);
    auto camera = makeCamera();
    const float fov = camera->camera()->projection().fieldOfViewAngle();
    const float distance = std::sqrt(3.0f) / std::tan(fov / 2.0f);
    const G3D::Vector3 T = camera->translation();

    Recorder recorder;
    ASSERT_TRUE(fit(*camera, box, recorder.function()));
    ASSERT_EQ(recorder.calls, 1);
    // The camera at T looks at the origin, so its direction is -T. Fitting backs off from the
    // box's centre along that same line.
    expectNear(recorder.placement->translation, c - (-T).direction() * distance);
    expectNear(recorder.placement->lookAt, c);

    // The fit above was recorded and not applied, so this call still starts from T. It first turns
    // towards c and then takes the same distance along the new direction.
    ASSERT_TRUE(frame(*camera, box, nullptr));
    expectNear(camera->translation(), c - (c - T).direction() * distance);
    expectNear(camera->cameraLookAtPos(), c);
    expectNear(camera->camera()->frame().lookVector(), (c - T).direction());
}

// The diagonal is sqrt(4 + 9 + 36) = 7. Camera and look-at point both shift by the box's centre,
// (1, 1.5, 3), so the view direction is kept.
TEST(StageCameraFramingTest, OrthographicFrameTakesTheDiagonalAsWidth) {
    auto camera = makeCamera(StageEntryCameraTypeOrthographic);
    const G3D::Vector3 T = camera->translation();
    ASSERT_TRUE(frame(*camera, G3D::AABox(G3D::Vector3(0, 0, 0), G3D::Vector3(2, 3, 6)), nullptr));
    EXPECT_FLOAT_EQ(camera->cameraOrthographicWidth, 7.0f);
    expectNear(camera->translation(), T + G3D::Vector3(1, 1.5f, 3));
    expectNear(camera->cameraLookAtPos(), G3D::Vector3(1, 1.5f, 3));
}

// With no field of view the tangent is 0 and the distance would be a division by zero, so both
// calls must refuse before they touch the camera or the recorder. That is why position and
// rotation are compared exactly.
TEST(StageCameraFramingTest, ZeroFieldOfViewAndEmptyBoxesChangeNothing) {
    auto camera = makeCamera();
    camera->cameraAperture = G3D::Vector2(0, 0);
    // Carries the angle that follows from the zero aperture into the projection.
    camera->camera()->projection().setFieldOfViewAngle(camera->cameraAngleOfView());
    const G3D::Vector3 T = camera->translation();
    const G3D::Vector3 R = camera->rotation();
    const G3D::AABox box(G3D::Vector3(-1, -1, -1), G3D::Vector3(1, 1, 1));
    Recorder recorder;
    EXPECT_FALSE(fit(*camera, box, recorder.function()));
    EXPECT_FALSE(frame(*camera, box, recorder.function()));
    EXPECT_FALSE(fit(*camera, box, nullptr));
    EXPECT_FALSE(frame(*camera, box, nullptr));
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_EQ(camera->translation(), T);
    EXPECT_EQ(camera->rotation(), R);

    EXPECT_FALSE(lookAt(*camera, G3D::AABox::empty()));
    EXPECT_FALSE(frame(*camera, G3D::AABox::empty(), nullptr));
    EXPECT_FALSE(fit(*camera, G3D::AABox::empty(), nullptr));
    EXPECT_EQ(camera->translation(), T);
}

TEST(StageCameraFramingTest, RemoveRollLevelsPerspectiveCamerasOnly) {
    auto camera = makeCamera();
    G3D::Matrix3 r;
    camera->rotation(r);
    // Multiplying on the right turns the camera about its own z axis, so it rolls while the look
    // direction stays. The right vector's y becomes sin(0.5) times the up vector's y, about 0.48 *
    // 0.82 = 0.39, well above the 0.1 asked for next.
    camera->setRotation(r * G3D::Matrix3::rotationZ(0.5f), false);
    ASSERT_GT(std::fabs(camera->camera()->frame().rightVector().y), 0.1f);
    ASSERT_TRUE(removeRoll(*camera, nullptr));
    EXPECT_NEAR(camera->camera()->frame().rightVector().y, 0.0f, 1e-5f);
    expectNear(camera->camera()->frame().lookVector(), -G3D::Vector3(1, 1, 1).direction());

    auto ortho = makeCamera(StageEntryCameraTypeOrthographic);
    ortho->setRotation(G3D::Vector3(0.1f, 0.2f, 0.3f), false);
    Recorder recorder;
    // Reports success although nothing is changed or recorded: an orthographic camera keeps its
    // roll.
    EXPECT_TRUE(removeRoll(*ortho, recorder.function()));
    EXPECT_EQ(recorder.calls, 0);
    expectNear(ortho->rotation(), G3D::Vector3(0.1f, 0.2f, 0.3f), 1e-6f);
}

TEST(StageCameraFramingTest, BoxesOfAllAndOfSelectedEntries) {
    Stage stage(std::make_shared<ProjectDefaults>(nullptr));
    auto a = std::make_shared<StageEntryNull>("a");
    a->nullType = StageEntryNullTypeLocator;
    a->setTranslation(G3D::Vector3(1, 2, 3));
    auto b = std::make_shared<StageEntryNull>("b");
    b->nullType = StageEntryNullTypeLocator;
    b->setTranslation(G3D::Vector3(-1, 0, 5));
    stage.addEntryToRoot(a);
    stage.addEntryToRoot(b);

    // The cameras (at (20, 20, 20) and the like) stay out of the box of all.
    const G3D::AABox all = allEntriesBox(stage);
    // A locator adds its position as a point; the corners are the smallest and largest value on
    // each axis, taken from both.
    expectNear(all.low(), G3D::Vector3(-1, 0, 3));
    expectNear(all.high(), G3D::Vector3(1, 2, 5));

    auto camera = stage.panelCamera();
    camera->setTranslation(G3D::Vector3(10, 0, 0), false);
    camera->setCameraLookAtPos(G3D::Vector3(0, 4, 0), false, true, G3D::Vector3::unitY());
    // A selected camera adds both its position (10, 0, 0) and its look-at point (0, 4, 0). The
    // uuid without an entry is passed over and must not pull in a point of its own.
    stage.stageEntriesSelected() = {camera->uuid(), "gone"};
    const G3D::AABox selected = selectedEntriesBox(stage);
    expectNear(selected.low(), G3D::Vector3(0, 0, 0));
    expectNear(selected.high(), G3D::Vector3(10, 4, 0));

    stage.stageEntriesSelected().clear();
    // No selection gives the empty box, which fit, frame and lookAt answer with false.
    EXPECT_TRUE(selectedEntriesBox(stage).isEmpty());
}

} // namespace

} // namespace StageCameraFramingTestCases
