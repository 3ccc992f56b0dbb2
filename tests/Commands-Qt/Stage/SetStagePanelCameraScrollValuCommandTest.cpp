// The wheel's undo step: a run of notches on the panel camera with nothing
// else in between is one step; anything recorded in between starts another.

#include "Commands-Qt/Stage/SetStagePanelCameraScrollValuCommand.h"

#include "StageCommandFixture.h"

#include "Commands-Qt/Stage/GeometryTransformCommands.h"
#include "UI/Stage/StageCameraNavigation.h"

namespace SetStagePanelCameraScrollValuCommandTestCases {

namespace {

// Plays wheel notches on the first panel's camera in the way the view does, and turns the camera
// into text so that the states around undo and redo can be compared.
class SetStagePanelCameraScrollValuCommandTest : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
        camera = stage->panelCamera();
        ASSERT_TRUE(camera);
        // The tests check the queue's size, so whatever set-up recorded has to go first.
        workspace.undoQueue().clear();
    }

    // What the view's wheel handler does for one notch.
    void notch(float delta)
    {
        // The undo point comes before the camera moves, because undo has to return to the state
        // before the notch. In the other order it would find the camera already moved.
        workspace.addSetStagePanelCameraScrollValueUndoPoint(camera, "wheelEvent");
        StageCameraNavigation::wheelStep(*camera, delta, 800, 600);
    }

    // Numbers are cut to four decimals, which hides rounding in the last bits. The orthographic
    // width is included so that one text serves both camera types.
    std::string state() const
    {
        return vec(camera->translation()) + " " + vec(camera->rotation()) + " " +
               number(camera->cameraOrthographicWidth);
    }

    std::shared_ptr<StageEntryCamera> camera;
};

} // namespace

TEST_F(SetStagePanelCameraScrollValuCommandTest, ARunOfNotchesIsOneStep)
{
    for (StageEntryCameraType type : {StageEntryCameraTypePerspective, StageEntryCameraTypeOrthographic}) {
        camera->cameraType = type;
        // Without this the second type's notches could join the step left by the first, as the
        // camera is the same.
        workspace.undoQueue().clear();
        const std::string before = state();
        for (int i = 0; i < 3; ++i)
            notch(120.0f);
        const std::string after = state();
        // A wheel that moved nothing would make the undo and redo checks below meaningless.
        ASSERT_NE(after, before);
        ASSERT_EQ(workspace.undoQueue().size(), 1u);
        std::string label;
        workspace.undoQueue().back()->label(label);
        EXPECT_EQ(label, "Set Stage Panel Camera Scroll");

        // Cleared so that the flag seen after undo was raised by the undo itself; unlike a
        // selection, a camera move is work to save.
        project()->panel(size_t(0))->setChangedSinceSave(false);
        workspace.undoCommand();
        EXPECT_EQ(state(), before) << type;
        EXPECT_TRUE(project()->panel(size_t(0))->changedSinceSave());
        workspace.redoCommand();
        EXPECT_EQ(state(), after) << type;
    }
}

TEST_F(SetStagePanelCameraScrollValuCommandTest, AnEditInBetweenStartsANewStepAndAZeroNotchStillRecords)
{
    notch(120.0f);
    const std::string afterFirst = state();
    workspace.execAndAddUndoPoint(new PanelCameraTransformCommand(panelUuid, camera->uuid(), G3D::Vector3(),
                                                                  G3D::Vector3(1, 2, 3), G3D::Matrix3::identity(),
                                                                  true, true, G3D::Vector3::unitY()),
                                  "");
    const std::string afterEdit = state();
    project()->panel(size_t(0))->setChangedSinceSave(false);
    // A zero notch leaves the camera where it is, yet it opens a step and marks the panel. The
    // next notch joins it, so the queue holds notch, edit, notches: three steps.
    notch(0.0f);
    EXPECT_TRUE(project()->panel(size_t(0))->changedSinceSave());
    notch(120.0f);
    ASSERT_EQ(workspace.undoQueue().size(), 3u);

    // One undo takes back the zero notch and the one after it together, the next takes back the
    // edit.
    workspace.undoCommand();
    EXPECT_EQ(state(), afterEdit);
    workspace.undoCommand();
    EXPECT_EQ(state(), afterFirst);
}

} // namespace SetStagePanelCameraScrollValuCommandTestCases
