#pragma once
// The "&Window" menu of the workspace menu bar: what concerns the main window
// rather than the document. It stays usable without an open project. Here it
// holds the "View Mode" submenu, which switches the workspace between the
// canvas and the stage viewport as one undo step each; both entries are
// disabled while there is no current panel.

#include "UI/Workspaces/QWorkspaceMenu.h"

class QAction;

class QWorkspaceWindowMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceWindowMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceWindowMenu() override = default;

    QMenu* viewModeMenu() const { return m_viewModeMenu; }
    QAction* viewportModeCanvasAction() const { return m_viewportModeCanvas; }
    QAction* viewportModeStageAction() const { return m_viewportModeStage; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override {}

    void setViewportModeCanvasAction(bool checked);
    void setViewportModeStageAction(bool checked);

private:
    // The application's current workspace widget, else the menu's own.
    QWorkspaceWidget* currentWorkspaceWidget() const;

    QMenu* m_viewModeMenu = nullptr;
    QAction* m_viewportModeCanvas = nullptr;
    QAction* m_viewportModeStage = nullptr;
};
