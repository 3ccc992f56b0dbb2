#pragma once
// An undoable change of one panel's stage selection: replace it, add to it
// or take entries out of it. With skipLocked, world-locked entries and
// cameras (and uuids that name nothing) are not selected; entries of the
// entry map come first, then the cameras.

#include "Commands/PanelCommand.h"

#include <deque>
#include <string>

class SelectStageEntryCommand : public PanelCommand {
public:
    enum SelectStageEntryCommandMode : int {
        SelectStageEntryCommandModeReplace = 0,
        SelectStageEntryCommandModeAdd = 1,
        // The rest of the selection comes back in ascending uuid order.
        SelectStageEntryCommandModeRemove = 2,
    };

    SelectStageEntryCommand(const std::string& panelUuid, const std::string& entryUuid,
                            SelectStageEntryCommandMode mode, bool skipLocked);
    SelectStageEntryCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                            SelectStageEntryCommandMode mode, bool skipLocked);
    ~SelectStageEntryCommand() override = default;

    void exec() override;
    void undo() override;
    // Puts back the selection undo replaced; the mode is not run again.
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::deque<std::string> entryUuids_;
    SelectStageEntryCommandMode mode_;
    bool skipLocked_;
    std::deque<std::string> selectionBefore_;
    std::deque<std::string> selectionAfter_;
};
