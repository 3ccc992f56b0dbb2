#pragma once
// The undo step of a run of wheel notches on the panel camera: the camera's
// orthographic width, translation and Euler rotation before the run (taken
// when the point is recorded) and after it (taken when it is undone). The
// wheel changes the camera itself, so exec does nothing. Recorded through
// QWorkspaceWidget::addSetStagePanelCameraScrollValueUndoPoint.

#include "Base/Vector3.h"
#include "Commands/Command.h"

#include <memory>

class StageEntryCamera;

class SetStagePanelCameraScrollValuCommand : public Command {
public:
    explicit SetStagePanelCameraScrollValuCommand(std::shared_ptr<StageEntryCamera> camera);

    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Set Stage Panel Camera Scroll"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

private:
    struct Snapshot {
        float orthoWidth = 0.0f;
        G3D::Vector3 translation;
        G3D::Vector3 rotation;
    };
    bool capture(Snapshot& snapshot) const;
    void restore(const Snapshot& snapshot);

    std::shared_ptr<StageEntryCamera> camera_;
    Snapshot undo_;
    Snapshot redo_;
};
