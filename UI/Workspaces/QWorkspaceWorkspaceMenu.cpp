/*
 * Offers the workspace layouts as menu entries and turns a choice into a layout switch.
 * updateMenuShow rebuilds the entries from the application's list of ids, storing the id in the
 * action's data, and the slots read it back and pass it to switchTo. The fixed entries are created
 * once, before the first rebuild, so the layouts end up below them.
 */
#include "UI/Workspaces/QWorkspaceWorkspaceMenu.h"

#include "Commands-Qt/SetWorkspaceUICommand.h"
#include "UI/Dialogs/QWorkspaceManagerDialog.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>

#include <algorithm>

QWorkspaceWidget* QWorkspaceWorkspaceMenu::currentWorkspaceWidget() const {
    QWorkspaceWidget* current = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return current ? current : workspace();
}

QWorkspaceWorkspaceMenu::QWorkspaceWorkspaceMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("Work&space"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceWorkspaceMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceWorkspaceMenu::updateMenuHide);
    m_previous = addAction(tr("Previous Workspace"));
    setOwnShortcut(m_previous, nativeKeys(tr("Ctrl+`")));
    connect(m_previous, &QAction::triggered, this, &QWorkspaceWorkspaceMenu::setPreviousWorkspaceMenuAction);
    addSeparator();
    m_manager = addAction(tr("Workspace Manager..."));
    connect(m_manager, &QAction::triggered, this, &QWorkspaceWorkspaceMenu::setWorkspaceManagerMenuAction);
    addSeparator();
    updateMenuShow();
}

// Looks for an exact match in the application's current list, so an empty or removed id gives
// false unless the list contains it.
bool QWorkspaceWorkspaceMenu::listed(const std::string& id) {
    if (!g_customApplication)
        return false;
    const auto& ids = g_customApplication->workspaceUIs();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void QWorkspaceWorkspaceMenu::updateMenuShow() {
    bool enabled = usable();
    if (enabled && (!g_customApplication || !g_customApplication->project()))
        enabled = false;
    setEnabled(enabled);

    // deleteLater keeps an old action alive until control is back in the event loop, so a rebuild
    // reached from its own triggered signal does not destroy the sender while it is still
    // emitting.
    for (QAction* action : m_workspaceActions) {
        removeAction(action);
        action->deleteLater();
    }
    m_workspaceActions.clear();
    if (!g_customApplication)
        return;
    // A previous workspace the manager removed cannot be gone back to.
    m_previous->setEnabled(listed(g_customApplication->previousWorkspaceUI()));
    const auto& labels = g_customApplication->workspaceUILabels();
    for (const std::string& id : g_customApplication->workspaceUIs()) {
        const auto label = labels.find(id);
        // A layout without a label appears under its id.
        const std::string& text = label == labels.end() ? id : label->second;
        QAction* action = addAction(QString::fromStdString(text));
        action->setCheckable(true);
        // The slot switches by this id and not by the text, which may be a label.
        action->setData(QString::fromStdString(id));
        action->setChecked(id == g_customApplication->currentWorkspaceUI());
        // triggered does not fire on setChecked, so marking the current layout needs no signal
        // blocking.
        connect(action, &QAction::triggered, this, &QWorkspaceWorkspaceMenu::setWorkspaceMenuAction);
        m_workspaceActions.push_back(action);
    }
}

// The docks are made visible and redrawn before the command runs. That preference change is made
// outside the command.
void QWorkspaceWorkspaceMenu::switchTo(const std::string& id) {
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    if (!ws)
        return;
    if (QApplicationPreferences* prefs = QWorkspaceWidget::interfacePreferences())
        prefs->setPaletteDocksVisible(true);
    ws->updateViewportUI();
    ws->execAndAddUndoPoint(new SetWorkspaceUICommand(id), "");
}

void QWorkspaceWorkspaceMenu::setPreviousWorkspaceMenuAction() {
    recordUsage("MenuWorkspace", "Workspace", "Previous");
    if (!g_customApplication)
        return;
    const std::string previous = g_customApplication->previousWorkspaceUI();
    // Tested again because the list may have changed since the entry was last enabled.
    if (!listed(previous))
        return;
    switchTo(previous);
}

void QWorkspaceWorkspaceMenu::setWorkspaceManagerMenuAction() {
    recordUsage("MenuWorkspace", "Workspace", "Manager");
    QWorkspaceManagerDialog dialog(nullptr);
    runDialog(dialog);
}

void QWorkspaceWorkspaceMenu::setWorkspaceMenuAction() {
    recordUsage("MenuWorkspace", "Workspace", "Set");
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    switchTo(action->data().toString().toStdString());
}
