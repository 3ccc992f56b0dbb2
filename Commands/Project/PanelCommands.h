#pragma once
// The panel manager's operations as steps of the undo queue: new, duplicate,
// rename, tag colour, remove to the waste bin, restore from it, and delete
// for good. Without an open project (no panel manager) an operation does
// nothing. The success flags and messages of rename, remove, restore and
// delete are the manager's.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "App/App/ProjectPanelManagerUtils.h"
#include "Commands/PanelCommand.h"
#include "Core/ProjectSettings.h"

// The new panel's uuid is made by the constructor, so redo brings back the
// panel that later commands refer to. Undo keeps the panel's own blocks
// (panel data, canvas, stage), compressed, so redo restores what was drawn.
class NewPanelCommand : public PanelCommand {
public:
    NewPanelCommand(const std::string& referenceUuid, PanelIncrement increment, bool generatePreview, bool save);
    ~NewPanelCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    const std::string& panelUuid() const { return panelUuid_; }
    bool holdsSnapshot() const { return !panelBlock_.empty(); }

private:
    void create();
    bool takeSnapshot();
    void restoreSnapshot();

    std::string referenceUuid_;
    PanelIncrement increment_;
    bool generatePreview_;
    bool save_;
    std::vector<uint8_t> panelBlock_;
    std::vector<uint8_t> canvasBlock_;
    std::vector<uint8_t> stageBlock_;
};

class DuplicatePanelCommand : public Command {
public:
    // The copies' uuids are learnt at the first exec.
    DuplicatePanelCommand(const std::string& uuid, PanelIncrement increment, bool save);
    // One uuid per copy is made here.
    DuplicatePanelCommand(const std::vector<std::string>& uuids, PanelIncrement increment, bool save);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    const std::vector<std::string>& panelUuids() const { return newUuids_; }

private:
    std::vector<std::string> sourceUuids_;
    PanelIncrement increment_;
    bool save_;
    std::vector<std::string> newUuids_;
};

class RenamePanelsCommand : public Command {
public:
    RenamePanelsCommand(const std::string& uuid, const std::string& newName);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    bool undoable() const override { return true; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string uuid_;
    std::string newName_;
    std::string oldName_;
};

class SetPanelsTagColorCommand : public Command {
public:
    // Every non-empty uuid of the map; the flags are not read.
    SetPanelsTagColorCommand(const std::map<std::string, bool>& uuids, PanelTagColor color);
    SetPanelsTagColorCommand(const std::vector<std::string>& uuids, PanelTagColor color);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::vector<std::string> uuids_;
    PanelTagColor color_;
    std::map<std::string, PanelTagColor> previousColors_;
};

class RemovePanelsCommand : public Command {
public:
    RemovePanelsCommand(const std::string& uuid, bool saveRestoreInfo);
    RemovePanelsCommand(const std::vector<std::string>& uuids, bool saveRestoreInfo);
    // Past the undo limit (or with the history cleared) the removal is for
    // good: the waste bin lets go of its panels.
    ~RemovePanelsCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    // False once a waste-bin record or file of the removal is gone.
    bool undoable() const override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    const std::vector<std::string>& wasteUuids() const { return wasteUuids_; }

private:
    std::vector<std::string> uuids_;
    bool saveRestoreInfo_;
    std::vector<std::string> wasteUuids_;
};

class RestorePanelsCommand : public Command {
public:
    RestorePanelsCommand(const std::string& wasteUuid, bool saveRestoreInfo);
    RestorePanelsCommand(const std::vector<std::string>& wasteUuids, bool saveRestoreInfo);
    // At a position: in front of that panel.
    RestorePanelsCommand(const std::string& wasteUuid, const std::string& positionUuid, bool saveRestoreInfo);
    RestorePanelsCommand(const std::vector<std::string>& wasteUuids, const std::string& positionUuid,
                         bool saveRestoreInfo);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    bool undoable() const override { return true; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    const std::vector<std::string>& restoredPanelUuids() const { return restoredPanelUuids_; }

private:
    bool restore(const std::vector<std::string>& wasteUuids, std::string& errors);

    std::vector<std::string> wasteUuids_;
    std::string positionUuid_;
    bool saveRestoreInfo_;
    std::vector<std::string> restoredPanelUuids_;
    std::vector<std::string> redoWasteUuids_;
};

// Removes panels and their files for good: never undoable.
class DeletePanelsCommand : public Command {
public:
    explicit DeletePanelsCommand(const std::vector<std::string>& uuids);

    void exec() override;
    void undo() override {}
    void redo() override {}
    void label(std::string& out) override;
    bool undoable() const override { return false; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::vector<std::string> uuids_;
};
