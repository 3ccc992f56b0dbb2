#pragma once
// Switching the interface to another workspace layout (the named palette,
// dock, toolbar and view arrangements such as "Canvas" and "Thumbnailing")
// as one undo step, labelled "Switch Workspace UI".
//
// Callers (the Workspace and Window menus, the windows toolbar) build it with
// the target layout id and hand it to the workspace:
//
//     workspace->execAndAddUndoPoint(new SetWorkspaceUICommand("Thumbnailing"), "");
//
// exec records the current layout and switches; undo switches back; redo is
// exec. Every switch saves the layout being left before loading the other
// one, so undo returns to the arrangement the user had. Main thread only; it
// runs inside execAndAddUndoPoint with the workspace's command lock held.

#include "Commands/Command.h"

#include <string>

class SetWorkspaceUICommand : public Command {
public:
    explicit SetWorkspaceUICommand(const std::string& workspaceUI);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Switch Workspace UI"; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    // The switch itself: nothing when id is current. A cancelled question
    // over missing stage assets (asked when the views would otherwise be
    // cleared) keeps the current layout.
    static void setWorkspaceUI(const std::string& id);

    const std::string& previousWorkspaceUI() const { return previous_; }

private:
    std::string target_;
    std::string previous_;
};
