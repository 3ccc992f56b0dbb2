#pragma once
// The Panel Organiser's grid of panel cells: fills the view's width row by
// row in project order, optionally broken into episode, scene or shot groups
// under a 25-pixel header band; scrolls vertically and, between paints, keeps
// the current panel and the selection in view and the first visible panel in
// place when the cells change size. Main thread only.

#include "UI/Palettes/QPanelScrollAreaBase.h"

#include <QPoint>

#include <memory>

class DrawSkiaThumbnailsMiniMap;
class QPanelThumbnailsPaletteWidget;

class QPanelThumbnailsScrollArea : public QPanelScrollAreaBase {
    Q_OBJECT
public:
    explicit QPanelThumbnailsScrollArea(QPanelThumbnailsPaletteWidget* palette);
    ~QPanelThumbnailsScrollArea() override;

    // Lays the cells out again from the project's panels; keeps the old
    // lists when there are none.
    void regenerateView();
    // Forgets everything of the last project.
    void resetView();
    // The scroll value the last paint used.
    int scrollValue() const { return m_viewOffsetY; }

    static constexpr int kScrollBarWidth = 15;

    // Scrolls the grid by the distance between two mini-map points.
    void mapOffset(const QPoint& from, const QPoint& to);
    bool miniMapDragging() const { return m_miniMapDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The mini map at the right edge takes its own presses and drags;
    // everything else goes to the cells.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    int grouping() const override;
    void refreshPalette() override;

private:
    // The scroll value after following the selection and keeping the anchor.
    int followSelection(int v, int contentHeight);
    // The mini map's width inside the grid's drawn width w - 10.
    int miniMapWidth() const;

    QPanelThumbnailsPaletteWidget* m_organiser;
    int m_lastGrouping = -1;
    int m_lastWidgetWidth = 0;
    int m_lastWidgetHeight = 0;
    int m_lastCurrent = -1;
    int m_lastFirstSelected = -1;
    int m_lastLastSelected = -1;
    int m_anchorIndex = -1;
    int m_anchorOffset = -1;
    int m_lastThumbnailWidth = -1;
    int m_lastThumbnailHeight = -1;
    std::shared_ptr<DrawSkiaThumbnailsMiniMap> m_miniMap;
    bool m_miniMapDragging = false;
    QPoint m_lastMiniMapPoint = QPoint(-1, -1);
};
