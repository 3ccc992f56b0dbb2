#pragma once
// The "&View" menu shown while the workspace has no view (the welcome page):
// one greyed entry saying so.

#include "UI/Workspaces/QWorkspaceMenu.h"

class QWorkspaceViewportNoneMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceViewportNoneMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceViewportNoneMenu() override = default;

public slots:
    // Nothing to refresh: the single entry stays disabled.
    void updateMenuShow() override {}
    void updateMenuHide() override {}
};
