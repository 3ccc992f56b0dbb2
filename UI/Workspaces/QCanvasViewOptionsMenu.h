#pragma once
// The small menu of canvas view options: where the split grid's mini map
// sits and how wide it is, and how many panels the split grid shows. It acts
// on the current workspace's canvas view and copies that view's state into
// its check marks each time it opens; each choice records a usage event.
// Main thread only.

#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"

#include <QMenu>

class QAction;

class QCanvasViewOptionsMenu : public QMenu {
    Q_OBJECT
public:
    explicit QCanvasViewOptionsMenu(QWidget* parent);
    QCanvasViewOptionsMenu(const QString& title, QWidget* parent);

    void setSplitModeAction(CanvasGLWidgetLayoutMode mode);
    void setMiniMapModeAction(QCanvasViewWidgetMiniMapMode mode);
    void setMiniMapSizeAction(QCanvasViewWidgetMiniMapSize size);

    QMenu* miniMapMenu() const { return m_miniMapMenu; }
    QMenu* splitMenu() const { return m_splitMenu; }
    // Indexed by the mini map mode, the mini map size, and the layout mode
    // minus the 2 x 2 layout.
    QAction* miniMapModeAction(int mode) const { return m_modeActions[mode]; }
    QAction* miniMapSizeAction(int size) const { return m_sizeActions[size]; }
    QAction* splitAction(int index) const { return m_splitActions[index]; }

public slots:
    void menuShow();
    void setViewMoreMiniMapHiddenAction();
    void setViewMoreMiniMapLeftAction();
    void setViewMoreMiniMapRightAction();
    void setViewMoreMiniMapSmallAction();
    void setViewMoreMiniMapMediumAction();
    void setViewMoreMiniMapLargeAction();
    void setViewMoreSplitMode2x2Action();
    void setViewMoreSplitMode3x3Action();
    void setViewMoreSplitMode4x4Action();

private:
    void checkOne(QAction* const (&actions)[3], int index);

    QMenu* m_miniMapMenu = nullptr;
    QAction* m_modeActions[3] = {};
    QAction* m_sizeActions[3] = {};
    QMenu* m_splitMenu = nullptr;
    QAction* m_splitActions[3] = {};
};
