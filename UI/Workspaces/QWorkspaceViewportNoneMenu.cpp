/*
 * Fills the View menu with one disabled entry and connects the menu's show and hide signals to
 * slots that have empty bodies.
 */
#include "UI/Workspaces/QWorkspaceViewportNoneMenu.h"

#include <QAction>

QWorkspaceViewportNoneMenu::QWorkspaceViewportNoneMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&View"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceViewportNoneMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceViewportNoneMenu::updateMenuHide);
    QAction* none = addAction(tr("No Active View"));
    none->setEnabled(false);
}
