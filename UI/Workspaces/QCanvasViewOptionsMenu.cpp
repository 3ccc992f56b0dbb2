/*
 * Builds the two submenus and turns a choice into a change of the current view. An action's slot
 * records the event and passes a mode or size to one of three shared setters, which look the view
 * up, change it, mark the chosen entry and ask the application to refresh. Nothing about the view
 * is stored here, so the marks are rebuilt in menuShow as the menu opens. The action arrays are
 * indexed by enum value, which ties the order of the entries to the enums.
 */
#include "UI/Workspaces/QCanvasViewOptionsMenu.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/UsageStatistics.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QAction>

namespace {

void recordOptionsMenuEvent(const char* name, const char* value) {
    cly::Countly::getInstance().RecordEvent("MenuCanvasViewOptions", {{name, value}}, 1);
}

// Walks from application to workspace to its GL part to the view and gives null at the first
// missing link, so callers must test the result. It is looked up per call because the current
// workspace can change between two uses of the menu.
QCanvasViewWidget* currentView() {
    QWorkspaceWidget* w = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return w && w->gl() ? w->gl()->canvasViewWidget() : nullptr;
}

} // namespace

QCanvasViewOptionsMenu::QCanvasViewOptionsMenu(QWidget* parent) : QCanvasViewOptionsMenu(QString(), parent) {}

QCanvasViewOptionsMenu::QCanvasViewOptionsMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    // aboutToShow is emitted before the menu appears, so the marks are already right when the user
    // sees them.
    connect(this, &QMenu::aboutToShow, this, &QCanvasViewOptionsMenu::menuShow);
    const auto add = [](QMenu* menu, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        return action;
    };
    m_miniMapMenu = addMenu(tr("Mini Map"));
    // The position in each array must equal the enum value, because menuShow and the setters index
    // with int(mode) and int(size). Reordering these rows would mark the wrong entry.
    m_modeActions[0] = add(m_miniMapMenu, tr("Hidden"));
    m_modeActions[1] = add(m_miniMapMenu, tr("Left"));
    m_modeActions[2] = add(m_miniMapMenu, tr("Right"));
    m_miniMapMenu->addSeparator();
    m_sizeActions[0] = add(m_miniMapMenu, tr("Small"));
    m_sizeActions[1] = add(m_miniMapMenu, tr("Medium"));
    m_sizeActions[2] = add(m_miniMapMenu, tr("Large"));
    addSeparator();
    m_splitMenu = addMenu(tr("Split Mode"));
    m_splitActions[0] = add(m_splitMenu, tr("2x2 Grid"));
    m_splitActions[1] = add(m_splitMenu, tr("3x3 Grid"));
    m_splitActions[2] = add(m_splitMenu, tr("4x4 Grid"));

    // triggered is emitted for a user's choice but not by setChecked, so marking entries in
    // checkOne does not run these slots again.
    connect(m_modeActions[0], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreMiniMapHiddenAction);
    connect(m_modeActions[1], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreMiniMapLeftAction);
    connect(m_modeActions[2], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreMiniMapRightAction);
    connect(m_sizeActions[0], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreMiniMapSmallAction);
    connect(m_sizeActions[1], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreMiniMapMediumAction);
    connect(m_sizeActions[2], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreMiniMapLargeAction);
    connect(m_splitActions[0], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreSplitMode2x2Action);
    connect(m_splitActions[1], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreSplitMode3x3Action);
    connect(m_splitActions[2], &QAction::triggered, this, &QCanvasViewOptionsMenu::setViewMoreSplitMode4x4Action);
}

// Marks the entry at index and clears the other two. An index outside 0 to 2 matches no entry and
// clears all three.
void QCanvasViewOptionsMenu::checkOne(QAction* const (&actions)[3], int index) {
    for (int i = 0; i < 3; ++i)
        QtUtils::set(actions[i], i == index, true);
}

void QCanvasViewOptionsMenu::menuShow() {
    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    QCanvasViewWidget* view = currentView();
    // Without a view the menu still opens, with the marks and enabled states it had before.
    if (!view || !prefs || !prefs->canvas())
        return;
    const bool split = view->mode() == QCanvasViewWidgetModeSplit;
    m_miniMapMenu->setEnabled(split);
    m_splitMenu->setEnabled(split);
    checkOne(m_modeActions, int(view->miniMapMode()));
    checkOne(m_sizeActions, int(view->miniMapSize()));
    // The split entries count from the 2x2 layout: 2x2 gives index 0 and 3x3 gives 1. A layout
    // that is none of the three leaves them all unmarked.
    if (QCanvasGLWidget* gl = view->activeGLWidget())
        checkOne(m_splitActions, int(gl->layoutMode()) - int(CanvasGLWidgetLayoutSplit2x2));
}

void QCanvasViewOptionsMenu::setSplitModeAction(CanvasGLWidgetLayoutMode mode) {
    QCanvasViewWidget* view = currentView();
    QCanvasGLWidget* gl = view ? view->activeGLWidget() : nullptr;
    if (!gl)
        return;
    gl->setLayoutMode(mode);
    // A checkable action flips its own mark when chosen, so picking the entry already in force
    // would clear it; marking again restores it.
    checkOne(m_splitActions, int(mode) - int(CanvasGLWidgetLayoutSplit2x2));
    // No null test is needed here: currentView found the view through g_customApplication.
    g_customApplication->updateUI_canvasChanged();
}

void QCanvasViewOptionsMenu::setMiniMapModeAction(QCanvasViewWidgetMiniMapMode mode) {
    QCanvasViewWidget* view = currentView();
    // The mini map belongs to the view, yet the change is also refused while the view has no
    // active GL widget.
    if (!view || !view->activeGLWidget())
        return;
    view->setMiniMapMode(mode);
    checkOne(m_modeActions, int(mode));
    g_customApplication->updateUI_canvasChanged();
}

void QCanvasViewOptionsMenu::setMiniMapSizeAction(QCanvasViewWidgetMiniMapSize size) {
    QCanvasViewWidget* view = currentView();
    if (!view || !view->activeGLWidget())
        return;
    // The size is stored before the refresh, so whatever the refresh lays out can read the new
    // value.
    view->setMiniMapSize(size);
    checkOne(m_sizeActions, int(size));
    g_customApplication->updateUI_canvasChanged();
}

// This slot and the eight below record the event first, so a choice is counted even when there is
// no view to change.
void QCanvasViewOptionsMenu::setViewMoreMiniMapHiddenAction() {
    recordOptionsMenuEvent("MiniMapMode", "Hidden");
    setMiniMapModeAction(QCanvasViewMiniMapHidden);
}

void QCanvasViewOptionsMenu::setViewMoreMiniMapLeftAction() {
    recordOptionsMenuEvent("MiniMapMode", "Left");
    setMiniMapModeAction(QCanvasViewMiniMapLeft);
}

void QCanvasViewOptionsMenu::setViewMoreMiniMapRightAction() {
    recordOptionsMenuEvent("MiniMapMode", "Right");
    setMiniMapModeAction(QCanvasViewMiniMapRight);
}

void QCanvasViewOptionsMenu::setViewMoreMiniMapSmallAction() {
    recordOptionsMenuEvent("MiniMapSize", "Small");
    setMiniMapSizeAction(QCanvasViewMiniMapSmall);
}

void QCanvasViewOptionsMenu::setViewMoreMiniMapMediumAction() {
    recordOptionsMenuEvent("MiniMapSize", "Medium");
    setMiniMapSizeAction(QCanvasViewMiniMapMedium);
}

void QCanvasViewOptionsMenu::setViewMoreMiniMapLargeAction() {
    recordOptionsMenuEvent("MiniMapSize", "Large");
    setMiniMapSizeAction(QCanvasViewMiniMapLarge);
}

void QCanvasViewOptionsMenu::setViewMoreSplitMode2x2Action() {
    recordOptionsMenuEvent("SplitMode", "2x2");
    setSplitModeAction(CanvasGLWidgetLayoutSplit2x2);
}

void QCanvasViewOptionsMenu::setViewMoreSplitMode3x3Action() {
    recordOptionsMenuEvent("SplitMode", "3x3");
    setSplitModeAction(CanvasGLWidgetLayoutSplit3x3);
}

void QCanvasViewOptionsMenu::setViewMoreSplitMode4x4Action() {
    recordOptionsMenuEvent("SplitMode", "4x4");
    setSplitModeAction(CanvasGLWidgetLayoutSplit4x4);
}
