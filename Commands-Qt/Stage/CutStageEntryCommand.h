#pragma once
// Cuts stage entries of one panel: the entries and all their descendants go
// to the clipboard as a stage-model record (StageEntryRecord), and the
// entries leave the stage. Undo puts the same entry objects back, each at
// the end of its parent's children. Cameras are never cut.

#include "Commands/PanelCommand.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class StageEntry;

class CutStageEntryCommand : public PanelCommand {
public:
    CutStageEntryCommand(const std::string& panelUuid, const std::string& entryUuid);
    CutStageEntryCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids);
    CutStageEntryCommand(const std::string& panelUuid, const std::vector<std::string>& entryUuids);
    ~CutStageEntryCommand() override = default;

    void exec() override;
    void undo() override;
    // Writes a fresh record and cuts the same entries again.
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::vector<std::string> entryUuids_;
    // One slot per given uuid, empty where it named no entry of the map.
    std::vector<std::shared_ptr<StageEntry>> removedEntries_;
    std::deque<std::string> selectionBefore_;
};
