// Choosing the current canvas tool for the whole interface.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "UI/QCustomApplication.h"

void QWorkspaceWidget::setCurrentCanvasTool(CanvasToolMode mode) {
    // The running operation belongs to the old tool: finish it before the
    // tool changes under it.
    completeTool(true);
    if (!g_customApplication || !g_customApplication->canvasToolsSettings())
        return;
    g_customApplication->canvasToolsSettings()->setCurrentTool(mode);
    updateViewport(false);
    g_customApplication->updateUI_toolsChanged();
}
