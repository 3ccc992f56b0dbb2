// Switching the window between workspace layouts.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "Commands-Qt/SetWorkspaceUICommand.h"
#include "UI/QCustomApplication.h"

void QWorkspaceWidget::switchWorkspaceUI(const std::string& id) {
    if (!g_customApplication || id == g_customApplication->currentWorkspaceUI())
        return;
    // One undo step, as the menus switch.
    execAndAddUndoPoint(new SetWorkspaceUICommand(id), "");
}
