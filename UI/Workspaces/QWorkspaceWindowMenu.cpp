#include "UI/Workspaces/QWorkspaceWindowMenu.h"

#include "Commands-Qt/WorkspaceModeCommands.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QSignalBlocker>

QWorkspaceWidget* QWorkspaceWindowMenu::currentWorkspaceWidget() const {
    QWorkspaceWidget* current = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return current ? current : workspace();
}

QWorkspaceWindowMenu::QWorkspaceWindowMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Window"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceWindowMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceWindowMenu::updateMenuHide);
    m_viewModeMenu = addMenu(tr("View Mode"));
    m_viewportModeCanvas = m_viewModeMenu->addAction(tr("Canvas"));
    m_viewportModeCanvas->setCheckable(true);
    connect(m_viewportModeCanvas, &QAction::toggled, this, &QWorkspaceWindowMenu::setViewportModeCanvasAction);
    m_viewportModeStage = m_viewModeMenu->addAction(tr("Stage"));
    m_viewportModeStage->setCheckable(true);
    connect(m_viewportModeStage, &QAction::toggled, this, &QWorkspaceWindowMenu::setViewportModeStageAction);
    updateMenuShow();
}

void QWorkspaceWindowMenu::updateMenuShow() {
    setEnabled(usable());
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    const int mode = ws ? int(ws->viewportMode()) : int(ViewportModeNone);
    // Both switches need a current panel.
    const bool withPanel = ws && ws->panel();
    m_viewportModeCanvas->setEnabled(withPanel);
    m_viewportModeStage->setEnabled(withPanel);
    const QSignalBlocker canvasBlocker(m_viewportModeCanvas);
    const QSignalBlocker stageBlocker(m_viewportModeStage);
    m_viewportModeCanvas->setChecked(mode == ViewportModeCanvas);
    m_viewportModeStage->setChecked(mode == ViewportModeStage);
}

void QWorkspaceWindowMenu::setViewportModeCanvasAction(bool) {
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    if (!ws || !ws->panel())
        return;
    recordUsage("MenuWindow", "ViewportMode", "Canvas");
    ws->execAndAddUndoPoint(new SwitchToCanvasModeCommand(), "");
}

void QWorkspaceWindowMenu::setViewportModeStageAction(bool) {
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    if (!ws || !ws->panel())
        return;
    recordUsage("MenuWindow", "ViewportMode", "Stage");
    ws->execAndAddUndoPoint(new SwitchToStageModeCommand(), "");
}
