#pragma once
// The strip of favourite brush presets (the application's quick presets,
// the children of their root folder in order), drawn into a raster surface.
// A click gives a copy of a preset to the paint or eraser tool, a
// double-click renames its abbreviated label, dragging a cell onto another
// swaps the two, dragging it elsewhere carries the preset out, and a drop of
// a library preset or of the current brush replaces a cell with a copy that
// has a uuid of its own.
//
// Main thread only.

#include "UI/QFrameSkiaSurface.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <string>

class BrushFolder;
class BrushPreset;
class DrawSkiaBrushPresets;
class QDrag;
class QMimeData;

class QBrushQuickPresetsFrame : public QFrameSkiaSurface {
    Q_OBJECT
public:
    static constexpr int kCellSpacing = 2;
    // The pointer must move farther than this from the press to drag.
    static constexpr int kDragDistance = 8;

    QBrushQuickPresetsFrame(QWidget* parent, int cellWidth, int cellHeight);
    ~QBrushQuickPresetsFrame() override;

    void setPresetWidth(int width);
    void setPresetHeight(int height);
    int presetWidth() const { return m_cellWidth; }
    int presetHeight() const { return m_cellHeight; }
    virtual void initTooltips();

    // Cell i's rectangle, and the smaller one a drag over it highlights.
    static QRect cellRect(int index, int cellWidth, int cellHeight);
    static QRect highlightRect(int index, int cellWidth, int cellHeight);
    // The index of the preset (not folder) child of root whose cell holds p
    // (the highlight rectangle when forDrop), -1 for none.
    static int presetAt(const BrushFolder* root, const QPoint& p, int cellWidth, int cellHeight, bool forDrop);

    // The drag gestures, given the drag's source so that only drags from
    // this application count (Qt's synthetic drop events carry none).
    bool dragEnterWith(const QMimeData* data, const QObject* source);
    bool dragMoveAt(const QMimeData* data, const QObject* source, const QPoint& position);
    void dragLeave();
    void dropWith(const QMimeData* data, const QObject* source);

    int dropCell() const { return m_dropCell; }
    int pressedCell() const { return m_pressedCell; }
    QWidget* dropHighlight() const;

    // Runs a started drag of a cell and returns its action; an empty
    // function restores QDrag::exec (tests install one that drops the data).
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static void setDragRunner(DragRunner runner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Overlay;

    void startDrag(const std::shared_ptr<BrushPreset>& preset);
    // Asks for an abbreviated label, prefilled with text; false when
    // cancelled or left empty.
    bool askAbbreviatedName(std::string& text);

    std::shared_ptr<DrawSkiaBrushPresets> m_drawer;
    Overlay* m_dropHighlight = nullptr;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QPoint m_pressOffset;
    int m_pressedCell = -1;
    int m_dropCell = -1;
};
