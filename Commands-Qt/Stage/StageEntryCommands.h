#pragma once
// Edits of stage entries of one panel outside their transform: deleting
// entries with their subtrees, pointing a model at another asset library or
// file, an entry's rotation order and its locked state.

#include "Commands/PanelCommand.h"
#include "Core/StageEntryTransform.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class StageEntry;
class StageEntryModel;

// Only entries of the entry map: the five cameras cannot be deleted. The
// command keeps the removed entries alive between exec and undo.
class DeleteGeometryCommand : public PanelCommand {
public:
    DeleteGeometryCommand(const std::string& panelUuid, const std::string& entryUuid);
    DeleteGeometryCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids);
    DeleteGeometryCommand(const std::string& panelUuid, const std::vector<std::string>& entryUuids);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::vector<std::string> entryUuids_;
    // One slot per uuid, empty where it was not found.
    std::vector<std::shared_ptr<StageEntry>> removed_;
    std::deque<std::string> savedSelection_;
};

class SetGeometryReferenceLibrarySourceCommand : public PanelCommand {
public:
    SetGeometryReferenceLibrarySourceCommand(const std::string& panelUuid, const std::string& entryUuid,
                                             const std::string& library);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string entryUuid_;
    std::string library_;
    std::string oldLibrary_;
};

class SetEntryReferencePathCommand : public PanelCommand {
public:
    SetEntryReferencePathCommand(const std::string& panelUuid, const std::string& entryUuid,
                                 const std::string& fileName);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    void apply(const std::string& fileName);

private:
    std::string entryUuid_;
    std::string fileName_;
    std::string oldFileName_;
};

class SetEntryRotationOrderCommand : public PanelCommand {
public:
    SetEntryRotationOrderCommand(const std::string& panelUuid, const std::string& entryUuid,
                                 TransformRotationOrder order);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    void set(TransformRotationOrder order, bool record);

    std::string entryUuid_;
    TransformRotationOrder order_;
    TransformRotationOrder oldOrder_{};
};

class SetEntryLockedCommand : public PanelCommand {
public:
    SetEntryLockedCommand(const std::string& panelUuid, const std::string& entryUuid, bool locked);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    void set(bool locked, bool record);

    std::string entryUuid_;
    bool locked_;
    bool oldLocked_ = false;
};
