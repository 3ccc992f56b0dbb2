/*
 * Draws a hue ring with a saturation and value square inside it, and turns presses and drags on
 * them into HSV colours. A press selects the ring or the square through m_inHue and m_inSquare,
 * and posColor converts positions according to these flags. Ring and square are kept as images
 * together with the regions used for hit testing, and a resize renews both. composePicker copies
 * the images into m_pixmap and draws the two markers on top. Hue is stored from 0 to 1 and drawn
 * in whole degrees.
 */
#include "UI/Palettes/QColorWheelPickerWidget.h"

#include "UI/QCustomApplication.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A square inscribed in a circle of radius d has a half side of d / sqrt(2); the drawing and the
// hit testing of the square both build on this.
const double kSqrt2 = std::sqrt(2.0);

} // namespace

QColorWheelPickerWidget::QColorWheelPickerWidget(QWidget* parent) : QColorHSVPickerBase(parent) {}

QColorWheelPickerWidget::~QColorWheelPickerWidget() = default;

void QColorWheelPickerWidget::drawSquareForHue(int hue) { drawSquareImage(hue); }

// The handlers must set m_inHue or m_inSquare before calling this; with neither set the result is
// zero in all three parts. The parts not being picked are taken over from m_hsv.
G3D::Vector3 QColorWheelPickerWidget::posColor(const QPoint& p) const {
    const int m = side();
    if (m_inHue) {
        const int r = m / 2;
        const double dx = p.x() - r;
        const double dy = p.y() - r;
        // Counter-clockwise from 3 o'clock as seen on screen.
        double angle = dy < 0.0 ? 90.0 - std::atan2(dx, -dy) * 180.0 / kPi : 270.0 + std::atan2(dx, dy) * 180.0 / kPi;
        // The top of the ring gives 90, the left 180 and the bottom 270. Exactly at 3 o'clock dy
        // is 0, so the second form yields 270 + 90 = 360, which is held at 359.
        angle = std::clamp(angle, 0.0, 359.0);
        return G3D::Vector3(float(angle / 360.0), m_hsv.y, m_hsv.z);
    }
    if (m_inSquare) {
        // d is the inner radius of the ring, e the left and top edge of the square and s its side.
        // With a side of 200, a margin of 10 and a ring width of 20, d is 70, e is 50 and s is
        // about 99.
        const int d = (m / 2 - m_margin) - m_ringWidth;
        const int e = int(m / 2 - d / kSqrt2);
        const double s = 2.0 * d / kSqrt2;
        // Clamping lets a drag continue outside the square: the colour then stays on the nearest
        // edge.
        const double saturation = std::clamp((p.x() - e) / s, 0.0, 1.0);
        const double value = 1.0 - std::clamp((p.y() - e) / s, 0.0, 1.0);
        return G3D::Vector3(m_hsv.x, float(saturation), float(value));
    }
    return G3D::Vector3(0.0f, 0.0f, 0.0f);
}

void QColorWheelPickerWidget::mousePressEvent(QMouseEvent* event) {
    if (!isVisible())
        return;
    const QPoint p = event->position().toPoint();
    m_lastPosition = p;
    if (m_ringRegion.contains(p)) {
        // The flags come first, as posColor reads them in the call below.
        m_inHue = true;
        m_inSquare = false;
        m_pressed = true;
        hueChanged(int(posColor(p).x * 360.0f));
    } else if (m_squareRegion.contains(p)) {
        m_inSquare = true;
        m_inHue = false;
        m_pressed = true;
        svChanged(posColor(p));
    } else {
        QWidget::mousePressEvent(event);
    }
}

void QColorWheelPickerWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_lastPosition = p;
    if (m_ringRegion.contains(p) || m_squareRegion.contains(p))
        setCursor(Qt::CrossCursor);
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The part chosen by the press stays in control, so dragging from the ring across the square
    // still changes only the hue.
    if (m_inHue)
        hueChanged(int(posColor(p).x * 360.0f));
    else if (m_inSquare)
        svChanged(posColor(p));
}

void QColorWheelPickerWidget::resizeEvent(QResizeEvent* event) {
    // Square: a new height limits the width to it, so the ring is never
    // drawn squashed when its frame is lowered.
    if (event->size().height() != event->oldSize().height())
        setMaximumWidth(event->size().height());
    resetPixmap();
    // Both images and their regions depend on the widget's size, so they are renewed together;
    // otherwise presses would be tested against the old layout.
    drawWheelImage(size());
    drawSquareImage(int(m_hsv.x * 360.0f));
    update();
    QWidget::resizeEvent(event);
}

void QColorWheelPickerWidget::drawWheelImage(const QSize& size) {
    const float ratio = QCustomApplication::devicePixelRatio(this);
    // The image is sized in device pixels, 300 for a width of 200 at a ratio of 1.5. With the
    // ratio set on it, the painter below still works in widget coordinates.
    m_wheelImage = QImage(QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))),
                          QImage::Format_ARGB32_Premultiplied);
    m_wheelImage.setDevicePixelRatio(ratio);
    const QColor window = windowColour(this);
    m_wheelImage.fill(window);
    const int m = std::min(size.width(), size.height());
    const int r = m / 2;
    {
        QPainter painter(&m_wheelImage);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.translate(r, r);
        // The gradient starts at 3 o'clock and runs counter-clockwise, the same direction posColor
        // uses for its angles.
        QConicalGradient ring(QPointF(0, 0), 0.0);
        setHueStops(ring);
        painter.setBrush(ring);
        int a = r - m_margin;
        // QRect takes both corners as included, so -a to a - 1 is exactly 2a wide.
        painter.drawEllipse(QRect(QPoint(-a, -a), QPoint(a - 1, a - 1)));
        a = r - m_margin - m_ringWidth;
        // Painting the inner disc in the window colour turns the full disc into a ring.
        painter.setBrush(window);
        painter.drawEllipse(QRect(QPoint(-a, -a), QPoint(a - 1, a - 1)));
    }
    const int outer = m - 2 * m_margin;
    const int inner = m - 2 * (m_margin + m_ringWidth);
    // Subtracting the inner ellipse leaves the middle free for the square's own region.
    m_ringRegion = QRegion(r - outer / 2, r - outer / 2, outer, outer, QRegion::Ellipse) -
                   QRegion(r - inner / 2, r - inner / 2, inner, inner, QRegion::Ellipse);
}

void QColorWheelPickerWidget::drawSquareImage(const int& hue) {
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const double d = side() / 2.0 - m_margin - m_ringWidth;
    // For a side of about 98.99 at a ratio of 2 this is 197.99, so the image gets 197 whole
    // pixels, while the exact size is passed along as well.
    const double sideDevice = (2.0 * d / kSqrt2) * ratio;
    const int n = int(sideDevice);
    m_squareImage = saturationValueImage(n, n, sideDevice, sideDevice, hue, ratio);
    const int o = int(side() / 2.0 - d / kSqrt2);
    const int s = int(2.0 * d / kSqrt2);
    m_squareRegion = QRegion(o, o, s, s);
    // Remembered so that composePicker can tell when the square no longer matches the current hue.
    m_squareHue = hue;
}

void QColorWheelPickerWidget::composePicker() {
    if (m_pixmap.isNull())
        return;
    // A hue set while hidden is shown with its own square.
    const int hue = int(m_hsv.x * 360.0f);
    if (hue != m_squareHue)
        drawSquareImage(hue);
    QPainter painter(&m_pixmap);
    painter.drawImage(QPoint(0, 0), m_wheelImage);
    painter.drawImage(m_squareRegion.boundingRect().topLeft(), m_squareImage);
    // Ended explicitly because drawIndicator opens its own painter on the same pixmap, and only
    // one may be active at a time.
    painter.end();
    drawIndicator(hue);
    drawPicker(m_hsv);
}

void QColorWheelPickerWidget::drawIndicator(const int& hue) {
    const int m = side();
    QPainter painter(&m_pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.translate(m / 2.0, m / 2.0);
    // Positive angles turn clockwise on screen, so the negated hue matches the counter-clockwise
    // ring.
    painter.rotate(-hue);
    // c is the radius of the ring's middle line, where the marker is centred.
    const double c = m / 2.0 - m_margin - m_ringWidth / 2;
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(c - 4, -4, 8, 8));
    painter.setPen(QPen(Qt::black, 0));
    painter.drawEllipse(QRectF(c - 6, -6, 12, 12));
}

void QColorWheelPickerWidget::drawPicker(const G3D::Vector3& hsv) {
    const int m = side();
    const int d = (m / 2 - m_margin) - m_ringWidth;
    const double q = m / 2.0 - d / kSqrt2;
    const double s = 2.0 * d / kSqrt2;
    // The reverse of posColor's mapping: saturation grows to the right and value grows upwards.
    const double x = hsv.y * s;
    const double y = (1.0 - hsv.z) * s;
    QPainter painter(&m_pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Moving back by 6, half the outer circle's width, centres the marker on the colour.
    // Saturation 0 and value 1 put it right on the square's top left corner.
    painter.translate(q - 6, q - 6);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRect(int(x + 2), int(y + 2), 8, 8));
    painter.setPen(QPen(Qt::black, 0));
    painter.drawEllipse(QRect(int(x), int(y), 12, 12));
}
