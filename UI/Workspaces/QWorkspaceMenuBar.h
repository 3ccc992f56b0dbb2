#pragma once
// The workspace window's menu bar. The workspace widget creates it once with
// the main window as parent and drives it: the viewport mode picks the View
// menu shown, the tool context locks menus while the text tool edits, a full
// refresh follows each new current panel, and the canvas and stage views hand
// single-key presses to the special shortcuts. The user's shortcut overrides
// are read once, at construction, from "UI/KeyboardShortcuts/".

#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QKeySequence>
#include <QMenuBar>
#include <QString>

#include <map>
#include <vector>

class QAction;
class QMenu;
class QWorkspaceAssetsMenu;
class QWorkspaceCanvasMenu;
class QWorkspaceConnectMenu;
class QWorkspaceEditMenu;
class QWorkspaceFileMenu;
class QWorkspaceMenu;
class QWorkspaceProjectMenu;
class QWorkspaceStageMenu;
class QWorkspacePlaybackMenu;
class QWorkspaceViewportCanvasMenu;
class QWorkspaceViewportNoneMenu;
class QWorkspaceViewportStageMenu;
class QWorkspaceWindowMenu;
class QWorkspaceWorkspaceMenu;
class QWorkspaceHelpMenu;

enum ViewportToolContextMode : int {
    ViewportToolContextModeNone = 0,
    ViewportToolContextModeText = 1,
};

// Single-key actions of the View menus that the views trigger directly:
// 0 to 27 the canvas View menu, 28 to 45 the stage View menu.
enum QWorkspaceSpecialShortcut : int {
    QWorkspaceSpecialShortcutCanvasHand = 0,
    QWorkspaceSpecialShortcutCanvasMagicWand = 12,
    QWorkspaceSpecialShortcutCanvasQuickMask = 13,
    QWorkspaceSpecialShortcutCanvasColour1 = 14,
    QWorkspaceSpecialShortcutCanvasBrush1 = 22,
    QWorkspaceSpecialShortcutCanvasLast = 27,
    QWorkspaceSpecialShortcutStageSelect = 28,
    QWorkspaceSpecialShortcutStagePanelCamera = 35,
    QWorkspaceSpecialShortcutStageBoundingBoxQuality = 40,
    QWorkspaceSpecialShortcutStageFitAll = 44,
    QWorkspaceSpecialShortcutStageFitSelected = 45,
    QWorkspaceSpecialShortcutStageLast = 45,
};

class QWorkspaceMenuBar : public QMenuBar {
    Q_OBJECT
public:
    QWorkspaceMenuBar(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceMenuBar() override = default;

    void setViewportMode(ViewportMode mode);
    void refreshEnabled();
    void setViewportToolContextMode(ViewportToolContextMode mode);

    // The menus whose actions can carry user shortcuts, and their labels
    // (the settings groups of their overrides), in bar order.
    void shortcutMenus(std::vector<QMenu*>& menus) const;
    void shortcutMenuLabels(std::vector<QString>& labels) const;
    void loadKeyboardShortcuts();

    // Triggers the mapped action when keys are exactly its current shortcut.
    void specialCheckAndExec(const QKeySequence& keys, QWorkspaceSpecialShortcut value);
    QAction* specialAction(QWorkspaceSpecialShortcut value) const;
    // Triggers the first enabled, visible action whose shortcut is keys, in
    // the enabled, visible menus of the bar and their submenus, for keys
    // pressed in windows of their own that the bar's shortcuts do not reach.
    // False when no action has that shortcut.
    bool triggerShortcut(const QKeySequence& keys);
    QKeySequence specialShortcut(QWorkspaceSpecialShortcut value) const;

    QWorkspaceFileMenu* fileMenu() const { return m_fileMenu; }
    QWorkspaceEditMenu* editMenu() const { return m_editMenu; }
    QWorkspaceProjectMenu* projectMenu() const { return m_projectMenu; }
    QWorkspaceAssetsMenu* assetsMenu() const { return m_assetsMenu; }
    QWorkspacePlaybackMenu* playbackMenu() const { return m_playbackMenu; }
    QWorkspaceCanvasMenu* canvasMenu() const { return m_canvasMenu; }
    QWorkspaceStageMenu* stageMenu() const { return m_stageMenu; }
    QWorkspaceViewportNoneMenu* viewportNoneMenu() const { return m_viewportNoneMenu; }
    QWorkspaceViewportCanvasMenu* viewportCanvasMenu() const { return m_viewportCanvasMenu; }
    QWorkspaceViewportStageMenu* viewportStageMenu() const { return m_viewportStageMenu; }
    // Null unless development features were on as the bar was built.
    QWorkspaceConnectMenu* connectMenu() const { return m_connectMenu; }
    QWorkspaceWindowMenu* windowMenu() const { return m_windowMenu; }
    QWorkspaceWorkspaceMenu* workspaceMenu() const { return m_workspaceMenu; }
    QWorkspaceHelpMenu* helpMenu() const { return m_helpMenu; }

    static constexpr const char* kShortcutsGroup = "UI/KeyboardShortcuts/";

private:
    // The menus in bar order, for the refresh and the tool context.
    std::vector<QWorkspaceMenu*> refreshedMenus() const;

    QWorkspaceWidget* m_workspace = nullptr;
    QWorkspaceFileMenu* m_fileMenu = nullptr;
    QWorkspaceEditMenu* m_editMenu = nullptr;
    QWorkspaceProjectMenu* m_projectMenu = nullptr;
    QWorkspaceAssetsMenu* m_assetsMenu = nullptr;
    QWorkspacePlaybackMenu* m_playbackMenu = nullptr;
    QWorkspaceCanvasMenu* m_canvasMenu = nullptr;
    QWorkspaceStageMenu* m_stageMenu = nullptr;
    QWorkspaceViewportNoneMenu* m_viewportNoneMenu = nullptr;
    QWorkspaceViewportCanvasMenu* m_viewportCanvasMenu = nullptr;
    QWorkspaceViewportStageMenu* m_viewportStageMenu = nullptr;
    QWorkspaceConnectMenu* m_connectMenu = nullptr;
    QWorkspaceWindowMenu* m_windowMenu = nullptr;
    QWorkspaceWorkspaceMenu* m_workspaceMenu = nullptr;
    QWorkspaceHelpMenu* m_helpMenu = nullptr;
    std::map<QWorkspaceSpecialShortcut, QAction*> m_specialShortcuts;
};
