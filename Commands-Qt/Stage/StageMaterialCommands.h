#pragma once
// Giving one stage material to model and decal entries, and changing which
// material of a stage is selected. Entries of other kinds are passed over.

#include "Commands-Qt/Stage/StageCommand.h"

#include <map>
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
