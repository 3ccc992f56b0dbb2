/*
 * Takes a run of wheel notches back as one undo step by copying three camera values out and in
 * again. The command holds the camera itself by shared pointer instead of looking it up by uuid.
 * The two snapshots are filled at different times, so redo depends on undo having run before it.
 */
#include "Commands-Qt/Stage/SetStagePanelCameraScrollValuCommand.h"

#include "Commands-Qt/Legacy/LegacyUndoPoints.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/StageEntryCamera.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

namespace {

void markCurrentPanelChanged()
{
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (workspace && workspace->panel())
        workspace->panel()->setChangedSinceSave(true);
}

} // namespace

SetStagePanelCameraScrollValuCommand::SetStagePanelCameraScrollValuCommand(std::shared_ptr<StageEntryCamera> camera)
    : camera_(std::move(camera))
{
}

bool SetStagePanelCameraScrollValuCommand::capture(Snapshot& snapshot) const
{
    // With no camera the snapshot keeps whatever it held.
    if (!camera_ || !camera_->camera())
        return false;
    snapshot.orthoWidth = camera_->cameraOrthographicWidth;
    snapshot.translation = camera_->translation();
    snapshot.rotation = camera_->rotation();
    return true;
}

void SetStagePanelCameraScrollValuCommand::captureUndo(QWorkspaceWidget*)
{
    capture(undo_);
}

void SetStagePanelCameraScrollValuCommand::captureRedo()
{
    capture(redo_);
}

void SetStagePanelCameraScrollValuCommand::restore(const Snapshot& snapshot)
{
    markCurrentPanelChanged();
    // The camera is tested again here because the capture may have been skipped for the same
    // reason; the snapshot is then not applied.
    if (!camera_ || !camera_->camera())
        return;
    camera_->cameraOrthographicWidth = snapshot.orthoWidth;
    camera_->setTranslation(snapshot.translation, false);
    camera_->setRotation(snapshot.rotation, false);
    if (g_customApplication)
        g_customApplication->updateUI_stageChanged();
}

void SetStagePanelCameraScrollValuCommand::undo()
{
    // The wheel left the camera where the run ended: that is the redo state.
    captureRedo();
    restore(undo_);
}

void SetStagePanelCameraScrollValuCommand::redo()
{
    restore(redo_);
}

void QWorkspaceWidget::addSetStagePanelCameraScrollValueUndoPoint(std::shared_ptr<StageEntryCamera> camera,
                                                                 std::string editType)
{
    // A further notch of the same run adds no step: the newest step already holds the values from
    // before the run, and its undo reads the end values from the camera.
    if (LegacyUndoPoints::continuesNewestStep(*this, editType))
        return;
    logStream() << "addSetStagePanelCameraScrollValueUndoPoint " << editType << "\n";
    if (m_panel)
        m_panel->setChangedSinceSave(true);
    addUndoPoint(new SetStagePanelCameraScrollValuCommand(std::move(camera)), editType);
}
