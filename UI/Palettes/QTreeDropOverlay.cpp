/*
 * Paints the translucent drop marker in the application's highlight colour, as four bars in frame
 * mode and otherwise as one rounded rectangle filling the widget.
 */
#include "UI/Palettes/QTreeDropOverlay.h"

#include "UI/QCustomApplication.h"

#include <QPainter>

namespace {
constexpr int kMarkerAlpha = 170;
constexpr qreal kCornerRadius = 4.0;
// Without an application object (tools, some tests) the marker still shows.
const QColor kFallbackHighlight(40, 120, 220);
} // namespace

QTreeDropOverlay::QTreeDropOverlay(QWidget* viewport) : QWidget(viewport)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The bars share no pixel, so the translucent colour is not laid twice at the corners. For 100 x
// 50 the top bar covers columns 3 to 96 and rows 0 to 2, the bottom one rows 46 to 48, and the
// sides columns 0 to 2 and 97 to 99 at full height.
std::array<QRect, 4> QTreeDropOverlay::frameRects(int width, int height)
{
    // Corners as first and last column and row, both included.
    return {QRect(QPoint(3, 0), QPoint(width - 4, 2)),
            QRect(QPoint(3, height - 4), QPoint(width - 4, height - 2)),
            QRect(QPoint(0, 0), QPoint(2, height - 1)),
            QRect(QPoint(width - 3, 0), QPoint(width - 1, height - 1))};
}

QColor QTreeDropOverlay::markerColor()
{
    QColor colour = g_customApplication ? g_customApplication->highlightColor() : kFallbackHighlight;
    colour.setAlpha(kMarkerAlpha);
    return colour;
}

void QTreeDropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = markerColor();
    if (frameMode) {
        for (const QRect& bar : frameRects(width(), height()))
            painter.fillRect(bar, colour);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), kCornerRadius, kCornerRadius, Qt::AbsoluteSize);
}
