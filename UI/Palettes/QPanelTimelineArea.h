#pragma once
// The Panel Timeline palette's timeline: a ruler along the top, the track
// names down the left, one row of panel cells as long as their durations and
// one row per audio track with its clips, with two scroll bars. The drawer
// paints the tracks; the view decides what it is given (sizes, scroll, zoom)
// and paints the drop boxes, the marker line and the playhead itself. It
// follows the current panel and, during playback, the playhead; Control with
// the wheel zooms. The mouse object reads and writes the view's members.
// Main thread only.

#include "UI/QFrameSkiaSurface.h"

#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DrawSkiaTimeline;
class QDrag;
class QPanelTimelineAreaDragAndDrop;
class QPanelTimelineAreaMouse;
class QPanelTimelinePaletteWidget;
class QScrollBar;

class QPanelTimelineArea : public QFrameSkiaSurface {
    Q_OBJECT
public:
    // The times a clip had when a clip retime began, in microseconds.
    struct AdjustedClipInfo {
        long long timelineIn = 0;
        long long timelineOut = 0;
        long long clipIn = 0;
    };

    explicit QPanelTimelineArea(QPanelTimelinePaletteWidget* palette);
    ~QPanelTimelineArea() override;

    // Pixels per frame of the timeline zoom.
    static constexpr float kMinZoom = 0.03f;
    static constexpr float kMaxZoom = 16.0f;
    static constexpr int kScrollBarSize = 15;
    static constexpr int kInertialStepMs = 10;
    static constexpr int kDelayedRefreshMs = 200;

    // x of frame f: trunc(sideBar + (scrollX + f × w)) in float.
    static int frameX(int sideBar, int scrollX, long long frame, float pixelsPerFrame);
    // The horizontal scroll range R for an end frame and a visible width.
    static int horizontalRange(long long endFrame, float pixelsPerFrame, int visibleWidth);
    // scrollX kept so that 10 - scrollX lies within 0..R.
    static int clampScrollX(int scrollX, int range);
    // The zoom after a Control-wheel step (or pixel delta) d at zoom z.
    static float wheelZoom(float z, float delta);
    // The playhead's colour.
    static QColor playheadColor() { return QColor(255, 50, 50); }

    // Runs a drag that the view starts; QDrag::exec unless replaced.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    Qt::DropAction runDrag(QDrag& drag);
    // Pixels per frame at the palette's zoom.
    float pixelsPerFrame() const;

    QPanelTimelinePaletteWidget* palette = nullptr;
    std::shared_ptr<QPanelTimelineAreaDragAndDrop> dragAndDrop;
    std::shared_ptr<QPanelTimelineAreaMouse> mouse;
    std::shared_ptr<DrawSkiaTimeline> drawTimeline;
    int cursorType = 0;
    std::vector<QRect> dropIndicators;
    int markerLineX = -1;
    QRect trackDropMarker;
    QScrollBar* horizontalScrollBar = nullptr;
    QScrollBar* verticalScrollBar = nullptr;
    bool resumePlaybackAfterScrub = false;
    bool scrubbing = false;
    bool sideBarResizeCursorShown = false;
    bool panelTrackResizeCursorShown = false;
    bool audioTrackResizeCursorShown = false;
    bool resizingSideBar = false;
    bool resizingPanelTrack = false;
    bool resizingAudioTracks = false;
    std::string pressedTrackUuid;
    int trackDropIndex = -1;
    std::string pressedPanelUuid;
    int panelDropIndex = -1;
    std::string retimeLeftPanelUuid;
    std::string retimeRightPanelUuid;
    int retimeEdgeX = -1;
    int retimeLeftDuration = 0;
    int retimeRightDuration = 0;
    std::string pressedClipUuid;
    std::string pressedClipTrackUuid;
    std::string draggedClipUuid;
    int pressedClipLeftX = -1;
    bool pressedClipWasSelected = false;
    int clipEditMode = 0;
    std::string clipEditLeftUuid;
    std::string clipEditRightUuid;
    std::string clipEditTrackUuid;
    int clipEditEdgeX = -1;
    long long clipEditLeftTimelineOut = 0;
    long long clipEditRightTimelineIn = 0;
    long long clipEditLeftClipIn = 0;
    long long clipEditRightClipIn = 0;
    std::map<std::string, AdjustedClipInfo> adjustedClips;
    float lastZoom = 1.0f;
    std::string lastCurrentPanelUuid;
    int sideBarWidth = 100;
    int headerHeight = 25;
    int panelTrackHeight = 70;
    int audioTrackHeight = 45;
    bool mouseJustPressed = false;
    bool mouseHeld = false;
    bool mouseJustReleased = false;
    bool mouseDoubleClicked = false;
    int mouseX = 0;
    int mouseY = 0;
    int previousMouseX = 0;
    int previousMouseY = 0;
    int pressX = 0;
    int pressY = 0;
    float basePixelsPerFrame = 1.0f;
    int scrollX = 10;
    int scrollY = 10;
    float inertialPosition = 0.0f;
    float inertialVelocity = 0.0f;

    // Whether the last paint's draw asked for another paint.
    bool previewsPending() const { return m_previewsPending; }
    // The view width and height without the scroll bars.
    int viewWidth() const;
    int viewHeight() const;
    // The top of audio track row k, scrolled.
    int trackRowTop(size_t k) const;

public slots:
    void setHorizontalScrollBar(int value);
    void setVerticalScrollBar(int value);
    void inertialScroll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_previewsPending = false;
    DragRunner m_dragRunner;
};
