#pragma once
// The layer list of the layers palette: the rows of the current panel's
// canvas drawn by the layers rows drawer, with a scroll bar in the 15-pixel
// column at the right. Presses select layers, toggle and sweep visibility
// and locks, expand groups and start drags; a double click renames in place
// or edits a text layer; drops of layers reorder them. The list also keeps
// the layer thumbnails made.
//
// The toggles change the flags in place while the button is down and the
// release turns the gesture into one command; everything else goes through
// the workspace's execAndAddUndoPoint at once. Runs on the GUI thread and
// holds the current panel's canvas IO mutex while it paints, makes missing
// thumbnails and commits a rename.

#include "App/Drawing/DrawSkiaCanvasLayers.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/QFrameSkiaSurface.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Canvas;
class Layer;
class Panel;
class QDrag;
class QLayersPaletteWidget;
class QMimeData;
class QScrollBar;
class QTextEdit;
class QTimer;

class QLayersScrollArea : public QFrameSkiaSurface {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kScrollBarWidth = 15;
    // A press moved further than this many pixels starts a drag.
    static constexpr int kDragDistance = 8;
    static constexpr int kAutoScrollIntervalMs = 100;
    static constexpr int kThumbnailIntervalMs = 250;

    explicit QLayersScrollArea(QLayersPaletteWidget* palette);
    ~QLayersScrollArea() override;

    QScrollBar* layersScrollBar() const { return m_scrollBar; }
    const std::shared_ptr<DrawSkiaCanvasLayers>& drawer() const { return m_drawer; }
    QTextEdit* nameEditor() const { return m_nameEditor; }
    QWidget* dropMarker() const { return m_overlay; }
    int autoScrollStep() const { return m_autoScrollStep; }
    // The top of the layer's row counted from the first row, and the number
    // of rows, the stage layer included.
    int layerRowTop(const Canvas& canvas, const std::string& uuid) const;
    int rowCount(const Canvas& canvas) const;

    // The auto-scroll step for a pointer at y in a list of height h: up to 7
    // pixels a tick towards the nearer edge over the 29 pixels next to it.
    static int autoScrollStepFor(int y, int h);
    // The scroll value that brings a 40-pixel row at rowTop into a view of
    // height h scrolled by value: unchanged when the row shows.
    static int scrollValueToShow(int value, int rowTop, int h);
    // A drag starts beyond kDragDistance (Euclidean, whole pixels).
    static bool dragStarts(const QPoint& press, const QPoint& now);
    // Scroll pixels of a wheel event: the vertical pixel delta when there is
    // one, else one pixel per 15 degrees of the angle delta.
    static int wheelScrollPixels(const QPoint& pixelDelta, const QPoint& angleDelta);

    // The entries of a drag of the canvas's selection: one for each selected
    // layer that is in the flat layer list, from the bottom layer up, each
    // with its flag. A key that names no layer any more is left out, so the
    // count written and the entries agree.
    static std::vector<LayersDragPayload::Entry> selectionDragEntries(const Canvas& canvas,
                                                                      const std::string& panelUuid);

    // Runs a drag the list started and answers how it ended; by default the
    // drag's own event loop. Tests replace it so that no test waits on it.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    void setDragRunner(DragRunner runner);

    // What the drag handlers do with a drag's data and its source (null for
    // a drag from outside this application, which is refused): true when
    // the drag was taken.
    bool layersDragEnter(const QMimeData* data, const QObject* source);
    bool layersDragMove(const QMimeData* data, const QObject* source, const QPoint& point);
    bool layersDrop(const QMimeData* data, const QObject* source);

public slots:
    void updateMissingLayerPreviewsTimer();
    void layerDragScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    class Overlay : public QWidget {
    public:
        explicit Overlay(QWidget* parent);

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    // The current panel and, loaded when asked, its canvas; false without a
    // workspace, project, current panel or canvas.
    bool currentCanvas(std::shared_ptr<::Panel>& panel, Canvas*& canvas, bool load) const;
    int contentWidth() const { return width() - kScrollBarWidth; }
    // The element under a point in list coordinates, with the row's layer.
    int hitTest(const Canvas& canvas, const QPoint& point, std::string& uuid) const;
    // Flips the element's flag of the layer in place and records it.
    void toggleInPlace(const ::Panel& panel, Canvas& canvas, const std::shared_ptr<Layer>& layer, int element);
    void startDrag(const QPoint& pressPoint);
    void clickLayer(Qt::KeyboardModifiers modifiers);
    void commitSweep();
    void resetGesture();
    void placeNameEditor(const std::shared_ptr<Layer>& layer, int rowTop);
    void commitRename();

    QLayersPaletteWidget* m_palette;
    QScrollBar* m_scrollBar = nullptr;
    std::shared_ptr<DrawSkiaCanvasLayers> m_drawer;
    QTimer* m_thumbnailTimer = nullptr;
    QTextEdit* m_nameEditor = nullptr;
    std::string m_nameEditorUuid;
    Overlay* m_overlay = nullptr;

    int m_pressedElement = CanvasLayerElementNone;
    std::string m_pressedUuid;
    QPoint m_pressGlobal;
    bool m_dragging = false;
    // The layers toggled so far in this gesture and their flags before.
    std::vector<std::string> m_sweepUuids;
    std::vector<bool> m_sweepOldValues;
    int m_autoScrollStep = 0;
    DragRunner m_dragRunner;
};
