/*
 * Builds the menu once and afterwards keeps it in step with the application: updateMenuShow runs
 * at the end of construction and again before the menu opens, copying the workspace's and the
 * preferences' state into the check marks. In the other direction, a user's toggle runs a slot
 * that records the usage, writes a preference, calls the workspace or issues a command, and then
 * mostly asks the workspace to redraw. The slots look the workspace up when they run, so the menu
 * follows whichever one is current. Palette entries are tied to the registry by name, both as map
 * key and as action text.
 */
#include "UI/Workspaces/QWorkspaceWindowMenu.h"

#include "Commands-Qt/WorkspaceModeCommands.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QScriptEditorPaletteWidget.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/WorkspaceLayoutSettings.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>

namespace {

QApplicationPreferences* interfacePreferences() { return QWorkspaceWidget::interfacePreferences(); }

// The checkable entries are wired to toggled, which also fires when code changes the check.
// Without the blocker, a refresh that finds the docks hidden would run setHidePaletteDocksAction,
// write the preference again and record a use the user never made.
void setCheckedQuietly(QAction* action, bool checked) {
    const QSignalBlocker blocker(action);
    action->setChecked(checked);
}

} // namespace

// Can still return null when the application has no current widget and the menu was built without
// one, so callers test the result.
QWorkspaceWidget* QWorkspaceWindowMenu::currentWorkspaceWidget() const {
    QWorkspaceWidget* current = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return current ? current : workspace();
}

QWorkspaceWindowMenu::QWorkspaceWindowMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Window"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceWindowMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceWindowMenu::updateMenuHide);
    // The slot receives the new check state. Because toggled reports changes made by code too,
    // later changes to these entries from code go through setCheckedQuietly.
    const auto checkable = [this](QMenu* menu, const QString& text, void (QWorkspaceWindowMenu::*slot)(bool)) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, slot);
        return action;
    };

    // "Minimize" carries no default key: Ctrl+M belongs to "Mute Audio", and
    // two live actions on one key fire neither. A user override still
    // applies.
    m_minimize = addAction(tr("Minimize"));
    connect(m_minimize, &QAction::triggered, this, &QWorkspaceWindowMenu::setMinimizeMenuAction);
    m_zoom = addAction(tr("Zoom"));
    connect(m_zoom, &QAction::triggered, this, &QWorkspaceWindowMenu::setZoomMenuAction);
    addSeparator();

    m_viewModeMenu = addMenu(tr("View Mode"));
    m_viewportModeCanvas = checkable(m_viewModeMenu, tr("Canvas"), &QWorkspaceWindowMenu::setViewportModeCanvasAction);
    m_viewportModeStage = checkable(m_viewModeMenu, tr("Stage"), &QWorkspaceWindowMenu::setViewportModeStageAction);
    addSeparator();

    m_hidePaletteDocks = checkable(this, tr("Hide Palette Docks"), &QWorkspaceWindowMenu::setHidePaletteDocksAction);
    setOwnShortcut(m_hidePaletteDocks, nativeKeys(tr("Shift+Tab")));
    m_paletteDocksSettingsMenu = addMenu(tr("Palette Docks Settings"));
    m_prominentDocksMenu = m_paletteDocksSettingsMenu->addMenu(tr("Prominent Docks"));
    m_prominentVertical =
        checkable(m_prominentDocksMenu, tr("Left/Right"), &QWorkspaceWindowMenu::setProminentDocksVerticalAction);
    m_prominentHorizontal =
        checkable(m_prominentDocksMenu, tr("Top/Bottom"), &QWorkspaceWindowMenu::setProminentDocksHorizontalAction);
    m_paletteDocksSettingsMenu->addSeparator();
    m_lockSize =
        checkable(m_paletteDocksSettingsMenu, tr("Lock Size"), &QWorkspaceWindowMenu::setPaletteDocksLockSizeAction);
    m_scrollable =
        checkable(m_paletteDocksSettingsMenu, tr("Scrollable"), &QWorkspaceWindowMenu::setPaletteDocksScrollableAction);
    addSeparator();

    m_mainWindowSettingsMenu = addMenu(tr("Main Window Settings"));
    m_commonMainWindowSettings = checkable(m_mainWindowSettingsMenu, tr("Common Main Window Settings"),
                                           &QWorkspaceWindowMenu::setCommonMainWindowSettingsAction);
    m_mainToolbarSettingsMenu = addMenu(tr("Main Toolbar Settings"));
    m_showLabelsMenu = m_mainToolbarSettingsMenu->addMenu(tr("Show Labels"));
    m_labelsAuto =
        checkable(m_showLabelsMenu, tr("Auto"), &QWorkspaceWindowMenu::setMainToolbarSettingsHideLabelsAutoAction);
    m_labelsShow =
        checkable(m_showLabelsMenu, tr("Show"), &QWorkspaceWindowMenu::setMainToolbarSettingsHideLabelsShowAction);
    m_labelsHide =
        checkable(m_showLabelsMenu, tr("Hide"), &QWorkspaceWindowMenu::setMainToolbarSettingsHideLabelsHideAction);
    addSeparator();

    // One toggle per registered palette, in the registry's (name) order; a
    // palette registered later has no entry.
    if (g_customApplication) {
        // The registry name serves as map key and as action text. setPaletteMenuAction relies on
        // both: the text finds the palette to show, the key finds the one to hide. Changing an
        // entry's text would break the first lookup.
        for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
            if (!palette)
                continue;
            m_paletteActions[name] = checkable(this, name, &QWorkspaceWindowMenu::setPaletteMenuAction);
        }
    }
    // Brings the fresh, unchecked entries to the current state without waiting for a first
    // opening. It has to stay last, since updateMenuShow dereferences the actions and submenus
    // created above.
    updateMenuShow();
}

void QWorkspaceWindowMenu::updateMenuShow() {
    setEnabled(usable());
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    // Without a workspace the mode counts as ViewportModeNone, which disables the entries that
    // need a view and leaves both "View Mode" entries unchecked.
    const int mode = ws ? int(ws->viewportMode()) : int(ViewportModeNone);
    const bool withView = mode != int(ViewportModeNone);
    m_mainWindowSettingsMenu->setEnabled(withView);
    m_hidePaletteDocks->setEnabled(withView);
    // Both switches need a current panel.
    const bool withPanel = ws && ws->panel();
    m_viewportModeCanvas->setEnabled(withPanel);
    m_viewportModeStage->setEnabled(withPanel);

    // One of the two is checked after a refresh, never both; with no workspace it is "Left/Right".
    const bool horizontal = ws && ws->paletteDocksHorizontalProminent();
    setCheckedQuietly(m_prominentVertical, !horizontal);
    setCheckedQuietly(m_prominentHorizontal, horizontal);
    // The preference stores whether the docks are visible while the entry says "Hide", hence the
    // negation here and in setHidePaletteDocksAction. With no preferences these four checks stay
    // as they were.
    if (const QApplicationPreferences* prefs = interfacePreferences()) {
        setCheckedQuietly(m_commonMainWindowSettings, prefs->commonMainWindowSettings());
        setCheckedQuietly(m_hidePaletteDocks, !prefs->paletteDocksVisible());
        setCheckedQuietly(m_lockSize, prefs->paletteDocksLockSize());
        setCheckedQuietly(m_scrollable, prefs->paletteDocksScrollable());
    }
    // Uses the same numbers as applyShowLabels: 0 hide, 1 show, 2 auto. A missing toolbar gives
    // -1, which matches none of them and clears all three checks.
    const int labels = ws && ws->toolbarWidget() ? int(ws->toolbarWidget()->showLabels()) : -1;
    setCheckedQuietly(m_labelsAuto, labels == 2);
    setCheckedQuietly(m_labelsShow, labels == 1);
    setCheckedQuietly(m_labelsHide, labels == 0);
    setCheckedQuietly(m_viewportModeCanvas, mode == int(ViewportModeCanvas));
    setCheckedQuietly(m_viewportModeStage, mode == int(ViewportModeStage));

    if (!g_customApplication)
        return;
    for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
        const auto found = m_paletteActions.find(name);
        if (found == m_paletteActions.end() || !palette)
            continue;
        QPaletteTabWidget* tabs = palette->tabWidget();
        // isVisible is also false when a parent of the tab widget is hidden, so hiding the docks
        // unchecks their palettes here. A palette without a tab widget counts as hidden.
        setCheckedQuietly(found->second, tabs && tabs->isVisible());
        // With no viewport the script editor's entry alone stays enabled, as that palette can be
        // used without a view.
        found->second->setEnabled(withView || qobject_cast<QScriptEditorPaletteWidget*>(palette));
    }
}

void QWorkspaceWindowMenu::setMinimizeMenuAction() {
    recordUsage("MenuWindow", "Window", "Minimize");
    // Replaces the whole window state, whereas zoom below adds its flag to the flags already set.
    if (QWidget* window = g_customApplication ? g_customApplication->currentWorkSpaceWindow() : nullptr)
        window->setWindowState(Qt::WindowMinimized);
}

void QWorkspaceWindowMenu::setZoomMenuAction() {
    recordUsage("MenuWindow", "Window", "Zoom");
    // Zooming a window that is already maximized changes nothing; the entry does not toggle back.
    if (QWidget* window = g_customApplication ? g_customApplication->currentWorkSpaceWindow() : nullptr)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

// Ignores the check state: choosing the entry that is already checked unchecks it and still issues
// the command. The next updateMenuShow sets the mark from the real viewport mode.
void QWorkspaceWindowMenu::setViewportModeCanvasAction(bool) {
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    if (!ws || !ws->panel())
        return;
    recordUsage("MenuWindow", "ViewportMode", "Canvas");
    ws->execAndAddUndoPoint(new SwitchToCanvasModeCommand(), "");
}

void QWorkspaceWindowMenu::setViewportModeStageAction(bool) {
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    // The enabled state dates from the last refresh and the panel may have gone since, so it is
    // tested again.
    if (!ws || !ws->panel())
        return;
    recordUsage("MenuWindow", "ViewportMode", "Stage");
    ws->execAndAddUndoPoint(new SwitchToStageModeCommand(), "");
}

void QWorkspaceWindowMenu::setHidePaletteDocksAction(bool checked) {
    recordUsage("MenuWindow", "PaletteDocks", "Hide");
    // The preference is written before the redraw, so that the redraw can already work from the
    // new value.
    if (QApplicationPreferences* prefs = interfacePreferences())
        prefs->setPaletteDocksVisible(!checked);
    if (QWorkspaceWidget* ws = currentWorkspaceWidget())
        ws->updateViewportUI();
}

// The new arrangement has to be set before the save. Saving first would store the old one, and the
// load that follows would bring it back.
void QWorkspaceWindowMenu::applyProminentDocks(bool horizontal) {
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    if (!ws || !g_customApplication)
        return;
    ws->setPaletteDocksHorizontalProminent(horizontal);
    // Reloading the state just saved lays the docks out in the new
    // arrangement.
    const std::string id = g_customApplication->currentWorkspaceUI();
    g_customApplication->saveUISettings(id);
    WorkspaceLayoutSettings::save(*ws, id);
    g_customApplication->loadUISettings(id);
    // Runs the events queued by the load, pending layout and resize work among them, so that
    // updateUI meets settled geometry; the second round does the same for what the first one
    // queued. Other handlers can run inside these calls.
    QApplication::processEvents();
    ws->updateUI();
    QApplication::processEvents();
    ws->updateUI();
}

// False stands for left/right. The check state is ignored, so choosing the entry again applies the
// same arrangement once more; no action group links the pair, and updateMenuShow sets both marks.
void QWorkspaceWindowMenu::setProminentDocksVerticalAction(bool) {
    recordUsage("MenuWindow", "ProminentDocks", "Vertical");
    applyProminentDocks(false);
}

void QWorkspaceWindowMenu::setProminentDocksHorizontalAction(bool) {
    recordUsage("MenuWindow", "ProminentDocks", "Horizontal");
    applyProminentDocks(true);
}

void QWorkspaceWindowMenu::setPaletteDocksLockSizeAction(bool checked) {
    recordUsage("MenuWindow", "PaletteDocks", "LockSize");
    if (QApplicationPreferences* prefs = interfacePreferences())
        prefs->setPaletteDocksLockSize(checked);
    if (QWorkspaceWidget* ws = currentWorkspaceWidget())
        ws->updateViewportUI();
}

void QWorkspaceWindowMenu::setPaletteDocksScrollableAction(bool checked) {
    recordUsage("MenuWindow", "PaletteDocks", "Scrollable");
    if (QApplicationPreferences* prefs = interfacePreferences())
        prefs->setPaletteDocksScrollable(checked);
    if (QWorkspaceWidget* ws = currentWorkspaceWidget())
        ws->updateViewportUI();
}

void QWorkspaceWindowMenu::setCommonMainWindowSettingsAction(bool checked) {
    recordUsage("MenuWindow", "Common", "MainWindowSettings");
    if (QApplicationPreferences* prefs = interfacePreferences())
        prefs->setCommonMainWindowSettings(checked);
    // Refreshes the whole workspace interface, not just the viewport part as the dock settings do.
    if (QWorkspaceWidget* ws = currentWorkspaceWidget())
        ws->updateUI();
}

// The mode is cast straight to the toolbar's enum, so 0, 1 and 2 must keep matching its values and
// the comparisons in updateMenuShow. Without a toolbar nothing happens.
void QWorkspaceWindowMenu::applyShowLabels(int mode) {
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    QWorkspaceToolbarWidget* toolbar = ws ? ws->toolbarWidget() : nullptr;
    if (!toolbar)
        return;
    toolbar->setShowLabels(QWorkspaceToolbarWidgetShowLabels(mode));
    toolbar->updateUI();
}

void QWorkspaceWindowMenu::setMainToolbarSettingsHideLabelsAutoAction(bool) {
    recordUsage("MenuWindow", "Common", "MainToolbarSettingsHideLabelsAuto");
    applyShowLabels(2);
}

void QWorkspaceWindowMenu::setMainToolbarSettingsHideLabelsShowAction(bool) {
    recordUsage("MenuWindow", "Common", "MainToolbarSettingsHideLabelsShow");
    applyShowLabels(1);
}

void QWorkspaceWindowMenu::setMainToolbarSettingsHideLabelsHideAction(bool) {
    recordUsage("MenuWindow", "Common", "MainToolbarSettingsHideLabelsHide");
    applyShowLabels(0);
}

// Shared by the palette entries, which it tells apart by sender(). Called directly instead of
// through a signal it finds no sender and does nothing.
void QWorkspaceWindowMenu::setPaletteMenuAction(bool checked) {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !g_customApplication)
        return;
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    if (checked) {
        QPaletteWidget* palette = g_customApplication->paletteWidget(action->text());
        if (ws && palette)
            ws->paletteShow(palette, false);
        recordUsage("MenuWindow", "PaletteShow", action->text().toStdString());
    } else {
        QPaletteWidget* found = nullptr;
        // Searches backwards from the action to its palette. A palette without a tab widget is
        // passed over, since there is no page to remove.
        for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
            const auto entry = m_paletteActions.find(name);
            if (palette && entry != m_paletteActions.end() && entry->second == action && palette->tabWidget()) {
                found = palette;
                break;
            }
        }
        if (found) {
            // Kept in a local because the name is needed again after the page has been removed.
            const QString name = found->paletteName();
            found->tabWidget()->removePage(name, true, true);
            recordUsage("MenuWindow", "PaletteHide", name.toStdString());
        }
    }
    // Reached on both branches, even if no palette was shown or hidden.
    g_customApplication->updateUI_projectChanged();
}
