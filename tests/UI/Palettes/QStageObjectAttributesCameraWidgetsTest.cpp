// The two camera pages: what a default camera shows, lens and aperture
// edits as one undo step per run, the panel camera's focal length kept by
// the panel, values that give no projection refused, and stored values out
// of a field's range shown clamped and kept.

#include "UI/Palettes/QStageObjectAttributesCameraOrthographicWidget.h"
#include "UI/Palettes/QStageObjectAttributesCameraPerspectiveWidget.h"

#include "StageObjectPagesFixture.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <QCheckBox>

#include <functional>

namespace QStageObjectAttributesCameraWidgetsTestCases {

namespace {

// Drives the perspective and orthographic camera pages through their spin boxes and setters, then
// compares the camera's fields, the text shown, the undo queue, the panel and the listener count.
// SetUp puts a fresh camera on the stage, selects it and only then fills the page, since the edits
// are expected to land on the selected camera. An edit runs from a widget to the camera and then
// to listener.refresh, which fills the page again from the current selection. Tests that switch to
// another camera must therefore both select it and call updateUI with it.
class QStageObjectAttributesCameraWidgetsTest : public StageObjectPagesFixture {
protected:
    // The base SetUp is a separate function, so a fatal assertion inside it returns from that
    // function alone. Checking HasFatalFailure here stops this SetUp before it touches a stage or
    // workspace that was not built.
    void SetUp() override
    {
        StageObjectPagesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        camera = std::make_shared<StageEntryCamera>("Cam");
        stage->addEntryToRoot(camera);
        select(camera);
        page = std::make_unique<QStageObjectAttributesCameraPerspectiveWidget>(nullptr);
        page->updateUI(camera);
        // The refresh looks the camera up through the workspace and does not use the camera
        // member, because one test edits the stage's edit and panel cameras. With a selection that
        // is not a camera the cast gives null and the page is left alone.
        listener.refresh = [this] {
            if (auto selectedCamera = std::dynamic_pointer_cast<StageEntryCamera>(workspace.selectedStageEntry()))
                page->updateUI(selectedCamera);
        };
    }

    QDoubleSpinBox* box(const char* name) const { return control<QDoubleSpinBox>(page.get(), name); }
    QString shown(const char* name) const { return box(name)->cleanText(); }

    std::shared_ptr<StageEntryCamera> camera;
    std::unique_ptr<QStageObjectAttributesCameraPerspectiveWidget> page;
};

} // namespace

// The aperture is stored in millimetres and shown in inches: 35.9918 / 25.4 = 1.417. The angle is
// horizontal and follows from width and focal length: 2 * atan(35.9918 / 2 / 35) = 54.42 degrees.
// Height and ratio agree as well, 1.417 / 0.797 being about 1.78. Changing a default lens value or
// a field's number of decimals changes these texts.
TEST_F(QStageObjectAttributesCameraWidgetsTest, ADefaultCameraShowsItsLensInDegreesAndInches)
{
    EXPECT_EQ(shown("cameraAngleOfViewDoubleSpinBox"), "54.42");
    EXPECT_EQ(shown("cameraFocalLengthDoubleSpinBox"), "35.0");
    EXPECT_EQ(shown("cameraApertureInchXDoubleSpinBox"), "1.417");
    EXPECT_EQ(shown("cameraApertureInchYDoubleSpinBox"), "0.797");
    EXPECT_EQ(shown("cameraAspectRatioDoubleSpinBox"), "1.78");
    EXPECT_EQ(shown("cameraNearClipDoubleSpinBox"), "1.00");
    EXPECT_EQ(shown("cameraFarClipDoubleSpinBox"), "10000.00");
    EXPECT_TRUE(control<QCheckBox>(page.get(), "cameraLightCheckBox")->isChecked());
    auto* gate = control<QComboBox>(page.get(), "cameraFilmGateComboBox");
    EXPECT_EQ(gate->count(), 1);
    EXPECT_EQ(gate->currentText(), "Custom");
    EXPECT_FALSE(gate->isEnabled());
}

// A new ratio is applied by recomputing the height from the unchanged width: 35.9918 / 2.0 =
// 17.9959 mm, which is 0.709 inches. The height field still reads 0.797 until updateUI is called
// from outside the edit.
TEST_F(QStageObjectAttributesCameraWidgetsTest, AnAspectRatioKeepsTheWidthAndShowsAtTheNextRefresh)
{
    box("cameraAspectRatioDoubleSpinBox")->setValue(2.0);
    EXPECT_FLOAT_EQ(camera->cameraAperture.x, 35.9918f);
    EXPECT_NEAR(camera->cameraAperture.y, 17.9959f, 1e-4f);
    // The page's own notification leaves the fields as they were.
    EXPECT_EQ(shown("cameraApertureInchYDoubleSpinBox"), "0.797");
    page->updateUI(camera);
    EXPECT_EQ(shown("cameraApertureInchXDoubleSpinBox"), "1.417");
    EXPECT_EQ(shown("cameraApertureInchYDoubleSpinBox"), "0.709");
    EXPECT_EQ(shown("cameraAspectRatioDoubleSpinBox"), "2.00");
}

TEST_F(QStageObjectAttributesCameraWidgetsTest, TypingAFocalLengthIsOneStepAndTheAngleFollowsEachKey)
{
    QDoubleSpinBox* focal = box("cameraFocalLengthDoubleSpinBox");
    std::vector<std::pair<float, QString>> seen;
    // Qt runs slots in the order they were connected, so this observer comes after the page's own
    // handler and sees the camera and the angle field already updated for that key.
    QObject::connect(focal, &QDoubleSpinBox::valueChanged,
                     [&](double) { seen.push_back({camera->cameraFocalLength, shown("cameraAngleOfViewDoubleSpinBox")}); });
    page->show();
    focal->setFocus();
    typeOver(focal, "50");
    // Typing "50" passes through the value 5, so two changes are expected. A 5 mm lens gives 2 *
    // atan(17.9959 / 5) = 148.95 degrees and a 50 mm lens gives 39.59 degrees.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 5.0f);
    EXPECT_EQ(seen[0].second, "148.95");
    EXPECT_EQ(seen[1].first, 50.0f);
    EXPECT_EQ(seen[1].second, "39.59");
    // The text is still "50" and not "50.0", which shows that the refresh during typing did not
    // rewrite the field being edited. A rewrite there would disturb the cursor and the keys that
    // follow.
    EXPECT_EQ(focal->cleanText(), "50");
    // Both keystrokes share one undo step, so undo must go back to the 35 from before the run and
    // not to the intermediate 5, while redo must restore the last value typed.
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Camera Value"});
    workspace.undoCommand();
    EXPECT_EQ(camera->cameraFocalLength, 35.0f);
    workspace.redoCommand();
    EXPECT_EQ(camera->cameraFocalLength, 50.0f);
}

// Calling the setter directly matters here, because a spin box emits no signal when it is set to
// the value it already holds. The comparison under test is the page's own: 1.0 equals the stored
// scale, so neither a step nor a notification may result, while 2.5 must give exactly one of both.
TEST_F(QStageObjectAttributesCameraWidgetsTest, AnEqualDisplayScaleDoesNothingAtAll)
{
    page->setDisplayScaleDoubleSpinBox(1.0);
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(listener.count, 0);
    page->setDisplayScaleDoubleSpinBox(2.5);
    EXPECT_EQ(camera->cameraDisplayScale, 2.5f);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(listener.count, 1);
}

// The same 30 degree edit is made on two cameras. On the edit camera the focal length changes but
// the panel's copy must stay put; on the panel camera the panel must take over the new value,
// whether it came from the angle or was entered as a focal length.
TEST_F(QStageObjectAttributesCameraWidgetsTest, OnlyThePanelCameraCarriesItsLensIntoThePanel)
{
    const float before = panel->stageCameraFocalLength();
    select(stage->editCamera());
    page->updateUI(stage->editCamera());
    page->setCameraAngleOfViewDoubleSpinBox(30.0);
    EXPECT_NE(stage->editCamera()->cameraFocalLength, before);
    EXPECT_EQ(panel->stageCameraFocalLength(), before);

    std::shared_ptr<StageEntryCamera> panelCamera = stage->panelCamera();
    select(panelCamera);
    page->updateUI(panelCamera);
    // The first edit may have left a changed mark and an undo step behind. Clearing both means
    // that the mark checked below can come only from the panel camera edit.
    panel->setChangedSinceSave(false);
    workspace.undoQueue().clear();
    page->setCameraAngleOfViewDoubleSpinBox(30.0);
    // This is the inverse of the angle formula: half the width divided by the tangent of half the
    // angle. For a width of 35.9918 it gives 17.9959 / tan(15 degrees), about 67.16. The casts to
    // float keep the result within the few units in the last place that EXPECT_FLOAT_EQ allows.
    const float expected = float(panelCamera->cameraAperture.x * 0.5f / std::tan(float(30.0 * 3.1415926535898 / 180.0) * 0.5f));
    EXPECT_FLOAT_EQ(panelCamera->cameraFocalLength, expected);
    EXPECT_EQ(panel->stageCameraFocalLength(), panelCamera->cameraFocalLength);
    EXPECT_TRUE(panel->changedSinceSave());
    // The field shows one decimal, so its value may differ from the stored focal length by up to
    // half of 0.1.
    EXPECT_NEAR(box("cameraFocalLengthDoubleSpinBox")->value(), expected, 0.05);

    page->setCameraFocalLengthDoubleSpinBox(85.0);
    EXPECT_EQ(panel->stageCameraFocalLength(), 85.0f);
}

// Each of these inputs would break the projection. A ratio of 0 would divide the width by zero, an
// angle of 0 has a zero tangent and so no finite focal length, and 180 degrees would bring the
// focal length down to zero. The setters are called directly because the spin box ranges would
// clamp such values before they reached the page.
TEST_F(QStageObjectAttributesCameraWidgetsTest, ValuesThatGiveNoProjectionAreRefused)
{
    auto ortho = std::make_unique<QStageObjectAttributesCameraOrthographicWidget>(nullptr);
    struct Case {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"aspect 0", [&] { page->setCameraAspectRatioDoubleSpinBox(0.0); }},
        {"aspect -2", [&] { page->setCameraAspectRatioDoubleSpinBox(-2.0); }},
        {"angle 0", [&] { page->setCameraAngleOfViewDoubleSpinBox(0.0); }},
        {"angle -30", [&] { page->setCameraAngleOfViewDoubleSpinBox(-30.0); }},
        {"angle 180", [&] { page->setCameraAngleOfViewDoubleSpinBox(180.0); }},
        {"aperture x 0", [&] { page->setCameraApertureInchXDoubleSpinBox(0.0); }},
        {"aperture y -1", [&] { page->setCameraApertureInchYDoubleSpinBox(-1.0); }},
        {"focal 0", [&] { page->setCameraFocalLengthDoubleSpinBox(0.0); }},
        {"view width -1", [&] { ortho->setCameraOrthoViewWidthDoubleSpinBox(-1.0); }},
        {"view width 0", [&] { ortho->setCameraOrthoViewWidthDoubleSpinBox(0.0); }},
    };
    // The whole serialised camera is the reference, so a refused edit that still altered some
    // other stored field would be noticed. The lambda uses EXPECT_TRUE because the ASSERT macros
    // return without a value and cannot be used in a function that returns one.
    const std::vector<uint8_t> before = [&] {
        G3D::BinaryOutput output;
        std::string errors;
        EXPECT_TRUE(camera->streamOut(output, errors));
        return std::vector<uint8_t>(output.getCArray(), output.getCArray() + output.size());
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        G3D::BinaryOutput output;
        std::string errors;
        ASSERT_TRUE(camera->streamOut(output, errors));
        EXPECT_TRUE(std::vector<uint8_t>(output.getCArray(), output.getCArray() + output.size()) == before);
        EXPECT_TRUE(workspace.undoQueue().empty());
        EXPECT_EQ(listener.count, 0);
    }
    // The fields cannot reach those values either.
    EXPECT_GT(box("cameraAspectRatioDoubleSpinBox")->minimum(), 0.0);
    EXPECT_GT(box("cameraAngleOfViewDoubleSpinBox")->minimum(), 0.0);
    EXPECT_LT(box("cameraAngleOfViewDoubleSpinBox")->maximum(), 180.0);
    EXPECT_GT(box("cameraApertureInchXDoubleSpinBox")->minimum(), 0.0);
    EXPECT_GT(box("cameraApertureInchYDoubleSpinBox")->minimum(), 0.0);
    EXPECT_GT(control<QDoubleSpinBox>(ortho.get(), "cameraOrthoViewWidthDoubleSpinBox")->minimum(), 0.0);
}

// Width over height gives the ratio, so a width of 0 yields 0 and shows as the minimum 0.01, while
// a height of 0 has no finite ratio and shows as the maximum 9999.00. The angle does not depend on
// the height: 2 * atan(18 / 35) is 54.43 degrees. The stored aperture has to come through both
// loading and display unchanged.
TEST_F(QStageObjectAttributesCameraWidgetsTest, ACameraStoredOutsideTheRangesLoadsAndShowsClamped)
{
    struct Case {
        const char* name;
        G3D::Vector2 aperture;
        const char* aspect;
        const char* angle;
    } cases[] = {
        {"aspect 0", G3D::Vector2(0.0f, 20.0f), "0.01", "0.01"},
        {"height 0", G3D::Vector2(36.0f, 0.0f), "9999.00", "54.43"},
        {"no aperture", G3D::Vector2(0.0f, 0.0f), "0.01", "0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageEntryCamera stored("Stored");
        stored.cameraAperture = c.aperture;
        G3D::BinaryOutput output;
        std::string errors;
        ASSERT_TRUE(stored.streamOut(output, errors)) << errors;
        auto loaded = std::make_shared<StageEntryCamera>("Loaded");
        // The byte order given to the reader has to match the one the camera was written with, or
        // the aperture would come back as different numbers.
        G3D::BinaryInput input(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
        ASSERT_TRUE(loaded->streamIn(input, errors)) << errors;
        page->updateUI(loaded);
        EXPECT_EQ(shown("cameraAspectRatioDoubleSpinBox"), c.aspect);
        EXPECT_EQ(shown("cameraAngleOfViewDoubleSpinBox"), c.angle);
        EXPECT_EQ(loaded->cameraAperture, c.aperture);
    }

    auto ortho = std::make_unique<QStageObjectAttributesCameraOrthographicWidget>(nullptr);
    // A width of 20000 lies above the field's maximum, so the field shows 9999.000. Filling the
    // page must not write that clamped number back. The single undo label at the end confirms that
    // only the explicit change to 12.5 was recorded.
    camera->cameraOrthographicWidth = 20000.0f;
    ortho->updateUI(camera);
    EXPECT_EQ(control<QDoubleSpinBox>(ortho.get(), "cameraOrthoViewWidthDoubleSpinBox")->cleanText(), "9999.000");
    EXPECT_EQ(camera->cameraOrthographicWidth, 20000.0f);
    control<QDoubleSpinBox>(ortho.get(), "cameraOrthoViewWidthDoubleSpinBox")->setValue(12.5);
    EXPECT_EQ(camera->cameraOrthographicWidth, 12.5f);
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Camera Value"});
}

TEST_F(QStageObjectAttributesCameraWidgetsTest, TheCameraLightRefreshesThePageAtOnceAndOtherFieldsDoNot)
{
    // Writing the field directly bypasses the page, so the focal length shown goes stale at 35.0.
    // That makes it a probe: it stays stale after the near clip edit and turns to 70.0 as soon as
    // the light check box causes a refresh.
    camera->cameraFocalLength = 70.0f;
    box("cameraNearClipDoubleSpinBox")->setValue(2.0);
    EXPECT_EQ(camera->cameraNearClip, 2.0f);
    EXPECT_EQ(shown("cameraFocalLengthDoubleSpinBox"), "35.0");
    control<QCheckBox>(page.get(), "cameraLightCheckBox")->setChecked(false);
    EXPECT_FALSE(camera->cameraLight);
    EXPECT_EQ(shown("cameraFocalLengthDoubleSpinBox"), "70.0");
    // Two steps with the same label are expected, because edits in different fields do not merge
    // even when they follow one another directly.
    EXPECT_EQ(undoLabels(), (std::vector<std::string>{"Set Stage Camera Value", "Set Stage Camera Value"}));
}

// The child is offset from the camera, so turning the camera has to move it in world space. The
// displayed entity is compared with the origin of the child's world matrix, which catches a turn
// that updates the matrices but leaves the drawn child behind.
TEST_F(QStageObjectAttributesCameraWidgetsTest, MovingTheLookAtPointTurnsTheCameraAndItsChildrenFollow)
{
    auto child = std::make_shared<StageEntryLight>("Child");
    stage->addEntryToParent(camera, child);
    child->setTranslation(G3D::Vector3(0, 0, -5));
    // Places the child's entity once before the edit, so that childBefore is a settled position
    // and the later difference comes from the turn.
    camera->updateChildrenDisplayTransforms();
    ASSERT_TRUE(child->entity());
    const G3D::Vector3 childBefore = child->entity()->frame().translation;
    const G3D::Vector3 rotationBefore = camera->rotation();
    box("cameraLookAtPointXDoubleSpinBox")->setValue(10.0);
    EXPECT_EQ(camera->cameraLookAtPos().x, 10.0f);
    EXPECT_NE(camera->rotation(), rotationBefore);
    const G3D::Vector3 childAfter = child->entity()->frame().translation;
    EXPECT_NE(childAfter, childBefore);
    EXPECT_NEAR((childAfter - (child->worldMatrix() * G3D::Vector4(0, 0, 0, 1)).xyz()).length(), 0.0f, 1e-4f);
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Camera Value"});
    workspace.undoCommand();
    EXPECT_EQ(camera->cameraLookAtPos().x, 0.0f);
}

} // namespace QStageObjectAttributesCameraWidgetsTestCases
