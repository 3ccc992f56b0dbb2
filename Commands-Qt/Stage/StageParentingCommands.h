#pragma once
// Moving stage entries under a new parent, optionally keeping where they
// are in the world, grouping entries under a new group made for them, and
// taking entries out of their group.

#include "Base/Vector3.h"
#include "Commands-Qt/Stage/StageCommand.h"
#include "Core/StageEntryTransform.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// (The class keeps the name the outliner and menus know it by.)
class ChangeStageObjectParentingCommad : public PanelCommand {
public:
    // An empty new parent uuid (or the root's) stands for the stage root.
    ChangeStageObjectParentingCommad(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                                     const std::string& newParentUuid, bool keepWorldPlacement);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    struct Components {
        G3D::Vector3 scalePivotPoint;
        G3D::Vector3 scale;
        G3D::Vector3 scalePivotTranslation;
        G3D::Vector3 rotationPivotPoint;
        TransformRotationOrder rotationOrder{};
        G3D::Vector3 rotation;
        G3D::Vector3 rotationPivotTranslation;
        G3D::Vector3 translation;
    };
    std::shared_ptr<StageEntry> parentEntry(const Stage& stage, const std::string& uuid) const;
    void finishMove(const std::shared_ptr<StageEntry>& parent);

    std::deque<std::string> entryUuids_;
    std::string newParentUuid_;
    bool keepWorldPlacement_;
    std::map<std::string, Components> transforms_;
    // (entry, previous parent, empty for none), in the order moved.
    std::vector<std::pair<std::string, std::string>> moves_;
};

class GroupStageObjectsCommand : public StageCommand {
public:
    GroupStageObjectsCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                             const std::string& label, bool keepWorldPlacement, bool centrePivots, bool uniqueLabel);
    ~GroupStageObjectsCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    const std::string& groupUuid() const { return groupUuid_; }

private:
    std::string groupUuid_;
    std::string label_;
    std::deque<std::string> entryUuids_;
    bool keepWorldPlacement_;
    bool centrePivots_;
    bool uniqueLabel_;
    std::string createdUuid_;
    std::deque<std::string> previousSelection_;
    std::unique_ptr<ChangeStageObjectParentingCommad> parenting_;
};

// Moves each listed entry from its group to the group's parent (the root
// for a top-level group); the group stays. Entries under the root do not
// move, nor do entries below another listed entry, which move with it.
class UngroupStageObjectsCommand : public PanelCommand {
public:
    UngroupStageObjectsCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                               bool keepWorldTransform);
    ~UngroupStageObjectsCommand() override = default;

    void exec() override;
    // Puts each moved entry back at the end of its old group's children.
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    struct Components {
        G3D::Vector3 scalePivotPoint;
        G3D::Vector3 scale;
        G3D::Vector3 scalePivotTranslation;
        G3D::Vector3 rotationPivotPoint;
        TransformRotationOrder rotationOrder{};
        G3D::Vector3 rotation;
        G3D::Vector3 rotationPivotTranslation;
        G3D::Vector3 translation;
    };

    std::deque<std::string> entryUuids_;
    bool keepWorldTransform_;
    std::map<std::string, Components> savedTransforms_;
    // (entry, old parent), in the order moved.
    std::vector<std::pair<std::string, std::string>> moves_;
};
