#pragma once
// Single properties of one stage entry, cameras included: its label, its
// visibility (which its descendants follow in the engine scene), and a
// camera's look-at point, stored without turning the camera. Labels are
// taken as given, also when another entry bears the same.

#include "Base/Vector3.h"
#include "Commands/PanelCommand.h"

#include <string>

class SetEntryLabelCommand : public PanelCommand {
public:
    SetEntryLabelCommand(const std::string& panelUuid, const std::string& entryUuid, const std::string& newLabel);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string entryUuid_;
    std::string newLabel_;
    std::string previousLabel_;
};

class SetEntryVisibilityCommand : public PanelCommand {
public:
    SetEntryVisibilityCommand(const std::string& panelUuid, const std::string& entryUuid, bool newVisibility);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string entryUuid_;
    bool newVisibility_;
    bool previousVisibility_ = true;
};

class SetEntryCameraLookAtPointCommand : public PanelCommand {
public:
    SetEntryCameraLookAtPointCommand(const std::string& panelUuid, const std::string& entryUuid,
                                     const G3D::Vector3& newLookAtPoint);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string entryUuid_;
    G3D::Vector3 newLookAtPoint_;
    G3D::Vector3 previousLookAtPoint_;
};
