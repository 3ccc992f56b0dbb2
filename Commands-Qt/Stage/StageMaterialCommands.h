#pragma once
// Giving one stage material to model and decal entries, changing which
// material of a stage is selected, and making and deleting materials.
// Entries of other kinds are passed over.

#include "Commands-Qt/Stage/StageCommand.h"

class StageMaterial;

#include <map>
#include <memory>
#include <string>
#include <vector>

class AssignStageMaterialCommand : public PanelCommand {
public:
    AssignStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid,
                               const std::string& entryUuid);
    AssignStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid,
                               const std::vector<std::string>& entryUuids);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    void finish();

    std::string materialUuid_;
    std::vector<std::string> entryUuids_;
    // Entry uuid to the material it had before the last exec.
    std::map<std::string, std::string> previous_;
};

class SelectStageMaterialCommand : public PanelCommand {
public:
    SelectStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    void select(const std::string& uuid);

    std::string materialUuid_;
    std::string previousUuid_;
};

// A new material, selected; its uuid is made once, so a redo makes it again
// under the uuid later steps name.
class NewStageMaterialCommand : public PanelCommand {
public:
    // An empty label becomes "Untitled Material"; with makeLabelsUnique a
    // label another material has is numbered like entry labels.
    NewStageMaterialCommand(const std::string& panelUuid, const std::string& initialLabel, bool makeLabelsUnique);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    const std::string& newUuid() const { return newUuid_; }

private:
    std::string initialLabel_;
    bool makeLabelsUnique_;
    std::string newUuid_;
    std::string createdUuid_;
    std::string previousSelectedMaterial_;
};

// Deletes a material; the models and decals that used it take "default",
// and undo gives them the material back.
class DeleteStageMaterialCommand : public PanelCommand {
public:
    DeleteStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string materialUuid_;
    std::shared_ptr<StageMaterial> removedMaterial_;
    std::string previousSelectedMaterial_;
    std::vector<std::string> remappedModels_;
    // A decal left naming a deleted material would be saved that way.
    std::vector<std::string> remappedDecals_;
};
