#pragma once
// The narrow column beside the split grid showing every panel of the project
// as a thumbnail, with the panels the grid shows marked as the view window.
// Pressing a panel centres the grid on it, dragging the view window scrolls
// the grid, holding the pointer beyond the window scrolls it on a timer, and
// the wheel steps it one panel. The map drawer draws and answers the hit
// tests. Main thread only.

#include "UI/QFrameSkiaSurface.h"

#include <memory>

class DrawSkiaThumbnailsMap;
class QCanvasGLWidget;
class QCanvasViewWidget;
class QTimer;
class Project;

class QCanvasViewMiniMapWidget : public QFrameSkiaSurface {
    Q_OBJECT
public:
    explicit QCanvasViewMiniMapWidget(QCanvasViewWidget* view);
    ~QCanvasViewMiniMapWidget() override;

    // The offset a press on a panel gives: the grid centred on it, never
    // below 0.
    static int pressOffset(int panelIndex, int shownPanels);
    // The signed speed of automatic scrolling for a pointer at y in a map of
    // height h whose view window is v high: twice the depth into the edge
    // zone in twentieths of (h - v); 0 in the middle band, and 0 when
    // (h - v) / 20 is 0, where there is no step to count in.
    static int autoScrollSpeed(int y, int h, int v);
    // The timer interval of a scroll speed.
    static int autoScrollInterval(int speed);

    int scrollSpeed() const { return m_scrollSpeed; }
    bool dragging() const { return m_dragging; }
    bool autoScrolling() const { return m_scrollTimer != nullptr; }

public slots:
    void delayedUpdateUI();
    void panelScroll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCanvasGLWidget* glWindow() const;
    // Sets the split offset with previews on and lays the view out again;
    // full also repaints the GL window and the map.
    void applyOffset(int offset, bool full);
    void stopScrollTimer();
    void startScrollTimer(int interval);
    // The workspace's current panel again, previews off: loads the panels
    // now in the grid.
    void reapplyCurrentPanel();

    std::shared_ptr<DrawSkiaThumbnailsMap> m_drawer;
    QCanvasViewWidget* m_view = nullptr;
    bool m_dragging = false;
    // The drag anchor; 0 means none.
    int m_pressY = 0;
    int m_pressOffset = 0;
    QTimer* m_scrollTimer = nullptr;
    int m_scrollSpeed = 0;
};
