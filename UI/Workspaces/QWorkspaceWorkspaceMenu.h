#pragma once
// The "Work&space" menu of the workspace menu bar: back to the previous
// workspace layout, the workspace manager, and one entry per layout, a list
// rebuilt each time the menu opens so that it shows what the manager added,
// renamed or removed. Every switch shows the palette docks first and is one
// undo step. Disabled while no project is open.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <deque>
#include <string>

class QAction;

class QWorkspaceWorkspaceMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceWorkspaceMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceWorkspaceMenu() override = default;

    QAction* previousWorkspaceAction() const { return m_previous; }
    QAction* workspaceManagerAction() const { return m_manager; }
    // The list entries of the last opening, in list order.
    const std::deque<QAction*>& workspaceActions() const { return m_workspaceActions; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override {}

    void setPreviousWorkspaceMenuAction();
    void setWorkspaceManagerMenuAction();
    void setWorkspaceMenuAction();

private:
    QWorkspaceWidget* currentWorkspaceWidget() const;
    // Shows the docks, then switches to id as one undo step.
    void switchTo(const std::string& id);
    static bool listed(const std::string& id);

    QAction* m_previous = nullptr;
    QAction* m_manager = nullptr;
    std::deque<QAction*> m_workspaceActions;
};
