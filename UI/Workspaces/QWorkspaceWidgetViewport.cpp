// QWorkspaceWidget: the canvas viewport's glue (the GL hub and the views it builds).

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

void QWorkspaceWidget::buildGLWidgets(QWidget* parent) {
    if (m_gl)
        return;
    logStream() << "QWorkspaceWidget::buildGLWidgets()\n";
    const int gpu = g_customApplication ? int(g_customApplication->gpuType) : 5;
    m_gl = std::make_shared<WorkspaceGL>(gpu, parent ? parent : this, this);
    // The view sits at its parent's origin; its container is placed in its coordinates.
    if (QCanvasViewWidget* view = m_gl->canvasViewWidget())
        view->move(0, 0);
}

Canvas* QWorkspaceWidget::canvas() const {
    return m_panel && m_panel->canvasLoaded() ? m_panel->canvas() : nullptr;
}
