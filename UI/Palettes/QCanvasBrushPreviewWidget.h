#pragma once
// The label that shows a brush's stroke preview, with a busy overlay (a
// refresh icon and "Updating Preview...") while the preview is rendered, and a
// move symbol: the label is a drag source that carries the current tool's
// brush ("CURRENT" in the brushes drag payload) to the favourites strip or the
// brush library. The owner renders the preview and sets it as the pixmap.

#include <QLabel>
#include <QPoint>

#include <functional>

class QDrag;

class QCanvasBrushPreviewWidget : public QLabel {
    Q_OBJECT
public:
    explicit QCanvasBrushPreviewWidget(QWidget* parent);

    // Shows the busy overlay when busy, hides it otherwise, and places the
    // overlay's labels and the move symbol over the preview.
    void updateUI(bool busy);
    bool busy() const;

    // Runs a drag the label starts; null restores QDrag::exec (tests install
    // one that drops the data).
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static void setDragRunner(DragRunner runner);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag();

    QLabel* m_busyIcon = nullptr;
    QLabel* m_busyText = nullptr;
    QLabel* m_moveSymbol = nullptr;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPosition;
};
