#pragma once
// The Panel Timeline palette's strip: every panel of the project in one
// horizontal row of cells, in project order, then the add-panel cell. It
// scrolls sideways (the wheel's vertical turn too), can snap its view to
// whole cells, and brings the current panel, or during playback the panel
// being played, into view whenever that panel changes. With the palette's
// hand tool a drag moves the row and, on release, lets it glide to a stop.
// Main thread only.

#include "UI/Palettes/QPanelScrollAreaBase.h"

class QPanelTimelinePaletteWidget;

class QPanelTimelineScrollArea : public QPanelScrollAreaBase {
    Q_OBJECT
public:
    explicit QPanelTimelineScrollArea(QPanelTimelinePaletteWidget* palette);
    ~QPanelTimelineScrollArea() override;

    // The remembered scroll value and the view offset of the last paint.
    int scrollValue() const { return m_scrollX; }
    int viewOffset() const { return m_viewOffsetX; }

    static constexpr int kGap = 10;
    static constexpr int kMargin = 4;
    static constexpr int kScrollBarHeight = 15;

    // The scroll value that shows the whole cell k of pitch p in a view m
    // wide, touching the nearer edge; g itself when the cell is in view.
    static int bringIntoView(int g, int k, int p, int m);
    // The first and last index drawn at scroll value g.
    static void visibleRange(int g, int p, int m, int count, int& first, int& last);

    // The glide after a hand drag, and whether a hand drag runs.
    float inertialPosition() const { return m_inertialPosition; }
    float inertialVelocity() const { return m_inertialVelocity; }
    bool handDragging() const { return m_handDragging; }
    // Whether the last paint showed a cell whose thumbnail is still being
    // made; the palette's delayed refresh paints again until none is.
    bool thumbnailsPending() const { return m_thumbnailsPending; }

public slots:
    // One 10-millisecond step of the glide after a hand drag.
    void inertialScroll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    int scrollAxis(const QPoint& p) const override { return p.x(); }
    int scrollLength() const override { return width(); }
    void refreshPalette() override;

private:
    QPanelTimelinePaletteWidget* m_timelinePalette;
    int m_scrollX = 0;
    int m_lastFollowed = -1;
    int m_lastThumbnailWidth = -1;
    int m_lastThumbnailHeight = -1;
    bool m_thumbnailsPending = false;
    int m_anchorIndex = 0;
    float m_anchorFraction = 0.0f;
    bool m_handDragging = false;
    QPoint m_handLastPosition;
    float m_inertialPosition = 0.0f;
    float m_inertialVelocity = 0.0f;
    // 0 default, 1 open hand, 2 closed hand.
    int m_cursorState = 0;
};
