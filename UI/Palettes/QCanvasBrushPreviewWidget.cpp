/*
 * Makes a pixmap label draggable and lays small child labels over it. A press records where the
 * mouse went down, moves are measured from that point, and once they go far enough startDrag
 * builds the payload and a half-size picture and waits for the drop to end. Whether the label is
 * busy is held in the visibility of its text child, so a resize can lay everything out again
 * without a separate flag. One drag runner is shared by all instances.
 */
#include "UI/Palettes/QCanvasBrushPreviewWidget.h"

#include "Core/Log.h"
#include "UI/Palettes/BrushesDragPayload.h"
#include "UI/QCustomApplication.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>

#include <cmath>

namespace {

// Further than this from the press, in pixels, a move starts a drag.
constexpr double kPreviewDragDistance = 8.0;

// Built on first use and empty by default, which makes startDrag fall back to QDrag::exec.
QCanvasBrushPreviewWidget::DragRunner& dragRunner() {
    static QCanvasBrushPreviewWidget::DragRunner runner;
    return runner;
}

// Any ratio above 1 takes the @2x picture. Marking it 2.0 keeps the size in logical pixels: 32
// pixels across are laid out as 16.
QPixmap iconPixmap(QWidget* owner, const QString& name) {
    QPixmap picture;
    if (QCustomApplication::devicePixelRatio(owner) > 1.0f) {
        picture.load(name + QStringLiteral("@2x"));
        picture.setDevicePixelRatio(2.0);
    } else {
        picture.load(name);
    }
    return picture;
}

} // namespace

void QCanvasBrushPreviewWidget::setDragRunner(DragRunner runner) { dragRunner() = std::move(runner); }

QCanvasBrushPreviewWidget::QCanvasBrushPreviewWidget(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("border-radius: 10px;"));
    setMinimumHeight(100);

    m_busyIcon = new QLabel(this);
    m_busyIcon->setPixmap(iconPixmap(this, QStringLiteral(":/PaletteIcons/BrushPreviewRefreshIcon")));
    m_busyIcon->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 170); "
                                             "border-top-right-radius: 0px; border-bottom-right-radius: 0px;"));
    m_busyText = new QLabel(tr("Updating Preview..."), this);
    m_busyText->setStyleSheet(QStringLiteral("font-size: 9px; color: rgb(100, 100, 100); "
                                             "background-color: rgba(255, 255, 255, 170); "
                                             "border-top-left-radius: 0px; border-bottom-left-radius: 0px;"));
    m_moveSymbol = new QLabel(this);
    m_moveSymbol->setPixmap(iconPixmap(this, QStringLiteral(":/PaletteIcons/moveSymbol")));
    m_moveSymbol->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 200); "
                                               "border-top-right-radius: 0px; border-bottom-right-radius: 0px;"));
    // The explicit hide keeps this child hidden when the parent label is shown, and busy() reads
    // exactly that state.
    m_busyText->hide();
    // The overlay never takes the mouse from the drag source.
    for (QLabel* child : {m_busyIcon, m_busyText, m_moveSymbol})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Asks isHidden rather than isVisible, because isVisible is also false while a parent is hidden,
// and a resize would then drop the busy state.
bool QCanvasBrushPreviewWidget::busy() const { return !m_busyText->isHidden(); }

void QCanvasBrushPreviewWidget::updateUI(bool busy) {
    // The children sit inside the label, so they are placed in its own
    // coordinates, the move symbol kept within the right edge.
    const int w = width();
    const int h = height();
    if (busy) {
        // A QRect built from two points includes both corners, so this is 12 by 12 pixels; with h
        // = 65 it covers rows 52 to 63.
        m_busyIcon->setGeometry(QRect(QPoint(4, h - 13), QPoint(15, h - 2)));
        // Its last row is the label's last row (h - 1): ending at h would
        // leave the lowest pixel row of the text outside the label.
        m_busyText->setGeometry(QRect(QPoint(18, h - 16), QPoint(107, h - 1)));
    }
    m_busyIcon->setVisible(busy);
    m_busyText->setVisible(busy);
    m_moveSymbol->setGeometry(QRect(QPoint(w - 17, 2), QPoint(w - 2, 17)));
}

void QCanvasBrushPreviewWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateUI(busy());
}

void QCanvasBrushPreviewWidget::mousePressEvent(QMouseEvent* event) {
    logStream() << "QCanvasBrushPreviewWidget::mousePressEvent" << std::endl;
    setFocus(Qt::OtherFocusReason);
    m_pressed = true;
    m_pressPosition = event->globalPosition().toPoint();
    QLabel::mousePressEvent(event);
}

void QCanvasBrushPreviewWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint offset = event->globalPosition().toPoint() - m_pressPosition;
    // An offset of (6, 6) is about 8.5 pixels and starts the drag; (8, 0) is exactly 8 and does
    // not.
    if (m_pressed && std::hypot(offset.x(), offset.y()) > kPreviewDragDistance) {
        startDrag();
        return;
    }
    QLabel::mouseMoveEvent(event);
}

void QCanvasBrushPreviewWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    m_dragging = false;
    update();
    QLabel::mouseReleaseEvent(event);
}

void QCanvasBrushPreviewWidget::startDrag() {
    logStream() << "Drag BrushPreviewWidget " << std::endl;
    // Cleared before the drag runs, so later moves cannot start a second one even if the release
    // is not delivered here.
    m_pressed = false;
    m_dragging = true;

    auto* data = new QMimeData();
    data->setData(QLatin1String(BrushesDragPayload::kMimeType),
                  BrushesDragPayload::write(BrushesDragPayload::kCurrentBrush));
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(data);
    const QPixmap shot = grab();
    // The lower bound of 1 keeps a very narrow label from being scaled to zero width.
    QPixmap picture = shot.scaledToWidth(std::max(1, shot.width() / 2), Qt::FastTransformation);
    picture.setDevicePixelRatio(QCustomApplication::devicePixelRatio(this));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(5, 5));

    update();
    const Qt::DropAction action = dragRunner() ? dragRunner()(*drag) : drag->exec(Qt::MoveAction, Qt::MoveAction);
    drag->deleteLater();
    // Any other result, such as a cancelled drag, leaves the UI as it is.
    if (action == Qt::MoveAction && g_customApplication)
        g_customApplication->updateUI_projectChanged();
}
