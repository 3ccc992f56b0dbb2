#pragma once
// The list of the "Panel Waste Bin" palette. Dragging rows out carries their
// waste-bin ids, which the panel views restore at the drop position;
// dropping panels from those views moves them into the waste bin. Keys are
// consumed, so the list has no keyboard navigation.

#include "UI/Palettes/QTreeDropOverlay.h"

#include <QPoint>
#include <QTreeWidget>

#include <functional>

class QDrag;
class QWasteBinPaletteWidget;

class QWasteBinTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    using Overlay = QTreeDropOverlay;
    // Runs a started drag; the default runs it modally. Tests replace it.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;

    QWasteBinTreeWidget(QWidget* parent, QWasteBinPaletteWidget* palette);

    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    // The drop marker; null before the first accepted drag enter.
    Overlay* overlay() const { return m_overlay; }

    // What the drag handlers do, for data and its drag's source (null for a
    // drag from another program, which is refused). Enter and move answer
    // whether the data is accepted; drop answers whether panels were sent to
    // the waste bin.
    bool panelsDragEnter(const QMimeData* data, const QObject* source);
    bool panelsDragMove(const QMimeData* data, const QObject* source);
    bool panelsDrop(const QMimeData* data, const QObject* source);

    // Whole pixels the pointer must move beyond, from the press, to drag.
    static constexpr float kDragDistance = 8.0f;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
    void startDrag();

    QWasteBinPaletteWidget* m_palette = nullptr;
    Overlay* m_overlay = nullptr;
    bool m_pressed = false;
    QPoint m_pressPosition;
    DragRunner m_dragRunner;
};
