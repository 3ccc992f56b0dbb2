#pragma once
// The undo point of an in-place edit of a panel's four texts (action,
// dialogue, camera, notes): records them as they were before the edit;
// undo puts them back and redo reapplies what undo replaced. Recorded with
// Workspace::addUndoPoint under the edit's type, so a run of edits of one
// field is one step.

#include "Commands/Command.h"

#include <array>
#include <string>

class PanelTextUndoPoint : public Command {
public:
    explicit PanelTextUndoPoint(const std::string& panelUuid);

    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    bool undoable() const override { return true; }
    void captureUndo(QWorkspaceWidget*) override;
    void captureRedo() override {}

    // Runs addUndoPoint unless the newest undo entry has this edit type.
    static void record(const std::string& panelUuid, const std::string& editType);

private:
    using Texts = std::array<std::string, 4>;
    bool read(Texts& texts) const;
    void write(const Texts& texts) const;

    std::string panelUuid_;
    Texts before_;
    Texts after_;
};
