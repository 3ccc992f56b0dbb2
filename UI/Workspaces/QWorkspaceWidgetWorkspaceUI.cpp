// Switching the window between workspace layouts.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "UI/QCustomApplication.h"
#include "UI/WorkspaceLayoutSettings.h"

#include <QSettings>

void QWorkspaceWidget::switchWorkspaceUI(const std::string& id) {
    if (!g_customApplication || id == g_customApplication->currentWorkspaceUI())
        return;
    const std::string leaving = g_customApplication->currentWorkspaceUI();
    g_customApplication->saveUISettings(leaving);
    WorkspaceLayoutSettings::save(*this, leaving);
    QSettings().sync();

    g_customApplication->closeAllPaletteWindows();
    g_customApplication->setCurrentWorkspaceUI(id);
    updateViewportUI();
    // Also applies this widget's part of the layout.
    g_customApplication->loadUISettings(id);

    setPanel(m_panel, true, false, false, false);
    updateViewport(false);
    updateViewportUI();
}
