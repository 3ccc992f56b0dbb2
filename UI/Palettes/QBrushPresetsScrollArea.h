#pragma once
// The brush library list of the brush presets palette: the library's tree
// as rows (folders that expand and collapse, presets), drawn into a raster
// surface. A click gives a copy of a preset to the current brush tool or
// folds a folder, a double-click renames, a drag moves presets and folders
// inside the library or onto the palette's add and remove buttons, and the
// list takes drops of favourites and of the current brush.
//
// The rows are built again from the library for every paint and every
// mouse and drag event, so the list never holds a stale picture of it.

#include "UI/QFrameSkiaSurface.h"

#include <QPoint>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class BrushFolder;
class DrawSkiaBrushPresets;
class BrushPresetBase;
class QBrushPresetsPaletteWidget;
class QMimeData;
class QScrollBar;

class QBrushPresetsScrollArea : public QFrameSkiaSurface {
    Q_OBJECT
public:
    struct Row {
        QRect rect; // in content coordinates
        std::shared_ptr<BrushPresetBase> item;
        std::shared_ptr<BrushFolder> folder; // the folder that holds the item
    };

    static constexpr int kScrollBarWidth = 12;
    static constexpr int kDragDistance = 8;
    static constexpr int kFolderIndent = 20;

    explicit QBrushPresetsScrollArea(QBrushPresetsPaletteWidget* palette);

    // Appends the rows of folder's children (and of the expanded folders
    // among them) below the rows already in rows, width wide.
    static void brushPresetsGeo(std::vector<Row>& rows, const std::shared_ptr<BrushFolder>& folder, int indent,
                                int width, int presetStyle);
    static int presetRowHeight(int presetStyle);
    static int folderRowHeight();

    QScrollBar* scrollBar() const { return m_scrollBar; }
    std::vector<Row> rows() const;

    // The drag gestures, given the drag's source so that only drags from
    // this application count. dragMoveAt returns whether a target was found.
    bool dragEnterWith(const QMimeData* data, const QObject* source);
    bool dragMoveAt(const QMimeData* data, const QObject* source, const QPoint& position);
    void dropWith(const QMimeData* data, const QObject* source);
    const std::shared_ptr<BrushFolder>& dropFolder() const { return m_dropFolder; }
    int dropIndex() const { return m_dropIndex; }
    QWidget* overlay() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Overlay;
    int rowAt(const std::vector<Row>& rows, const QPoint& position) const;
    void startDrag(const Row& row);
    // The row alone at the surface's top, as the drag image shows it.
    bool drawRow(QImage& surface, const Row& row, float ratio);

    QBrushPresetsPaletteWidget* m_palette = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    std::shared_ptr<DrawSkiaBrushPresets> m_drawer;
    Overlay* m_overlay = nullptr;
    int m_scrollOffset = 0;
    QPoint m_pressPosition;
    QPoint m_hotSpot;
    int m_pressedRow = -1;
    bool m_pressed = false;
    bool m_dragging = false;
    std::shared_ptr<BrushFolder> m_dropFolder;
    int m_dropIndex = -1;
};
