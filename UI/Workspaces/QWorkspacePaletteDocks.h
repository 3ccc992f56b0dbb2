#pragma once
// The workspace's four palette docks and how they are arranged in the two
// splitters: which docks are collapsed, showing and hiding a palette in a
// floating window, and routing the drag and drop of a floating palette
// window to the docks or to the drop zones over collapsed docks.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <string>

class QPaletteWidget;
class QPaletteWindow;
class QSplitter;
class QWidget;
class QWorkspacePaletteDockBaseWidget;
class QWorkspacePaletteDockSimpleWidget;
class QWorkspacePaletteDockWidget;

class QWorkspacePaletteDocks : public QObject {
    Q_OBJECT
public:
    // The docks are made as children of workspace; the splitters and the
    // central widget are the workspace's.
    QWorkspacePaletteDocks(QWidget* workspace, QSplitter* horizontal, QSplitter* vertical, QWidget* central,
                           bool scrollableDocks);
    ~QWorkspacePaletteDocks() override;

    // The docks of the newest live workspace, null when there is none.
    static QWorkspacePaletteDocks* current();

    QWorkspacePaletteDockWidget* leftDock() const { return m_left; }
    QWorkspacePaletteDockWidget* rightDock() const { return m_right; }
    QWorkspacePaletteDockSimpleWidget* topDock() const { return m_top; }
    QWorkspacePaletteDockSimpleWidget* bottomDock() const { return m_bottom; }
    QWidget* overlay() const { return m_overlay; }

    void setPaletteDocksHorizontalProminent(bool prominent) { m_horizontalProminent = prominent; }
    bool paletteDocksHorizontalProminent() const { return m_horizontalProminent; }
    // Nests the splitters by the arrangement flag, keeping their sizes.
    void updatePaletteDocksHorizontalProminent();

    bool leftWidgetIsCollapsed() const { return m_leftCollapsed; }
    bool rightWidgetIsCollapsed() const { return m_rightCollapsed; }
    bool topWidgetIsCollapsed() const { return m_topWidgetIsCollapsed; }
    bool bottomWidgetIsCollapsed() const { return m_bottomWidgetIsCollapsed; }
    void setLeftWidgetIsCollapsed(bool c) { m_leftCollapsed = c; }
    void setRighttWidgetIsCollapsed(bool c) { m_rightCollapsed = c; }
    void setTopWidgetIsCollapsed(bool c) { m_topWidgetIsCollapsed = c; }
    void setBottomWidgetIsCollapsed(bool c) { m_bottomWidgetIsCollapsed = c; }

    // Shows the palette in a new floating window; with force also when it
    // is shown already (it then leaves its present group).
    QPaletteWindow* paletteShow(QPaletteWidget* palette, bool force);
    void paletteHide(QPaletteWidget* palette);
    void paletteDrag(const QPoint& globalPos, QPaletteWindow* window);
    void paletteDrop(const QPoint& globalPos, QPaletteWindow* window);

    // The workspace's zone over a collapsed dock, in workspace coordinates.
    QRect collapsedZone(QWorkspacePaletteDockBaseWidget* dock) const;

    void resetUISettings(const std::string& id);
    void loadUISettings(const std::string& id);
    void saveUISettings(const std::string& id);

public slots:
    void horizontalSplitterMoved(int pos, int index);
    void verticalSplitterMoved(int pos, int index);

signals:
    // The workspace's viewport refresh should run (dock limits or sizes changed).
    void viewportRefreshRequested();
    // A view update without a forced redraw should run.
    void viewportUpdateRequested();

private:
    bool dropInto(QWorkspacePaletteDockBaseWidget* dock, QSplitter* splitter, bool first, int extent,
                  const QPoint& local, QPaletteWindow* window);
    QWidget* ensureOverlay();

    QWidget* m_workspace = nullptr;
    QSplitter* m_horizontal = nullptr;
    QSplitter* m_vertical = nullptr;
    QWidget* m_central = nullptr;
    QWorkspacePaletteDockSimpleWidget* m_top = nullptr;
    QWorkspacePaletteDockSimpleWidget* m_bottom = nullptr;
    QWorkspacePaletteDockWidget* m_left = nullptr;
    QWorkspacePaletteDockWidget* m_right = nullptr;
    bool m_horizontalProminent = false;
    bool m_leftCollapsed = true;
    bool m_rightCollapsed = true;
    bool m_topWidgetIsCollapsed = true;
    bool m_bottomWidgetIsCollapsed = true;
    QWidget* m_overlay = nullptr;
};
