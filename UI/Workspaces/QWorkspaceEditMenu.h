#pragma once
// The "&Edit" menu: undo and redo through the workspace's queues, showing the
// label of the step they would take. The clipboard entries, find and replace
// and the preferences are present and stay disabled until their operations
// exist in this program.

#include "UI/Workspaces/QWorkspaceMenu.h"

class QAction;

class QWorkspaceEditMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceEditMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceEditMenu() override = default;

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

    void setUndoMenuAction();
    void setRedoMenuAction();

private:
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
};
