#pragma once
// The "&Window" menu of the workspace menu bar: what concerns the main window
// rather than the document. It stays usable without an open project. It
// holds the window state (minimise, zoom), the "View Mode" switch between the
// canvas and the stage viewport (one undo step each, disabled while there is
// no current panel), the palette docks' settings, the shared main-window
// geometry, the toolbar's label mode and one show/hide toggle per palette of
// the application's registry, built once in the registry's name order.
// Check and enable states are set with signals blocked when the menu opens,
// so that opening it runs no slot.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <QString>

#include <map>

class QAction;

class QWorkspaceWindowMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceWindowMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceWindowMenu() override = default;

    QAction* minimizeAction() const { return m_minimize; }
    QAction* zoomAction() const { return m_zoom; }
    QMenu* viewModeMenu() const { return m_viewModeMenu; }
    QAction* viewportModeCanvasAction() const { return m_viewportModeCanvas; }
    QAction* viewportModeStageAction() const { return m_viewportModeStage; }
    QAction* hidePaletteDocksAction() const { return m_hidePaletteDocks; }
    QAction* prominentDocksVerticalAction() const { return m_prominentVertical; }
    QAction* prominentDocksHorizontalAction() const { return m_prominentHorizontal; }
    QAction* paletteDocksLockSizeAction() const { return m_lockSize; }
    QAction* paletteDocksScrollableAction() const { return m_scrollable; }
    QMenu* mainWindowSettingsMenu() const { return m_mainWindowSettingsMenu; }
    QAction* commonMainWindowSettingsAction() const { return m_commonMainWindowSettings; }
    QAction* showLabelsAutoAction() const { return m_labelsAuto; }
    QAction* showLabelsShowAction() const { return m_labelsShow; }
    QAction* showLabelsHideAction() const { return m_labelsHide; }
    // The toggle of each palette, by palette name.
    const std::map<QString, QAction*>& paletteActions() const { return m_paletteActions; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override {}

    void setMinimizeMenuAction();
    void setZoomMenuAction();
    void setViewportModeCanvasAction(bool checked);
    void setViewportModeStageAction(bool checked);
    void setHidePaletteDocksAction(bool checked);
    void setProminentDocksVerticalAction(bool checked);
    void setProminentDocksHorizontalAction(bool checked);
    void setPaletteDocksLockSizeAction(bool checked);
    void setPaletteDocksScrollableAction(bool checked);
    void setCommonMainWindowSettingsAction(bool checked);
    void setMainToolbarSettingsHideLabelsAutoAction(bool checked);
    void setMainToolbarSettingsHideLabelsShowAction(bool checked);
    void setMainToolbarSettingsHideLabelsHideAction(bool checked);
    void setPaletteMenuAction(bool checked);

private:
    // The application's current workspace widget, else the menu's own.
    QWorkspaceWidget* currentWorkspaceWidget() const;
    void applyProminentDocks(bool horizontal);
    void applyShowLabels(int mode);

    QAction* m_minimize = nullptr;
    QAction* m_zoom = nullptr;
    QMenu* m_viewModeMenu = nullptr;
    QAction* m_viewportModeCanvas = nullptr;
    QAction* m_viewportModeStage = nullptr;
    QAction* m_hidePaletteDocks = nullptr;
    QMenu* m_paletteDocksSettingsMenu = nullptr;
    QMenu* m_prominentDocksMenu = nullptr;
    QAction* m_prominentVertical = nullptr;
    QAction* m_prominentHorizontal = nullptr;
    QAction* m_lockSize = nullptr;
    QAction* m_scrollable = nullptr;
    QMenu* m_mainWindowSettingsMenu = nullptr;
    QAction* m_commonMainWindowSettings = nullptr;
    QMenu* m_mainToolbarSettingsMenu = nullptr;
    QMenu* m_showLabelsMenu = nullptr;
    QAction* m_labelsAuto = nullptr;
    QAction* m_labelsShow = nullptr;
    QAction* m_labelsHide = nullptr;
    std::map<QString, QAction*> m_paletteActions;
};
