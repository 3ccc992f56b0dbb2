/*
 * Lets the user pick a hue on a vertical bar and saturation and value in a rectangle beside it. A
 * resize rebuilds both cached images and the regions used for hit tests; composePicker then lays
 * images, frames and markers onto m_pixmap. A mouse press decides which of the two areas is being
 * edited, and moves keep editing that area even when the pointer leaves it. Positions become
 * colours in posColor, whose results go to hueChanged or svChanged.
 */
#include "UI/Palettes/QColorCubePickerWidget.h"

#include "UI/QCustomApplication.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QColorCubePickerWidget::QColorCubePickerWidget(QWidget* parent) : QColorHSVPickerBase(parent) {
    // 10 + 125 + 15 + 20 = 170 pixels, used as both minimum and maximum, so only the height can
    // vary and only it has to be read when images are rebuilt.
    const int width = 2 * m_margin + m_squareWidth + m_spacing + m_hueBarWidth;
    setMinimumWidth(width);
    setMaximumWidth(width);
    setCursor(Qt::CrossCursor);
}

QColorCubePickerWidget::~QColorCubePickerWidget() = default;

void QColorCubePickerWidget::drawSquareForHue(int hue) {
    drawSquareImage(QSize(m_squareWidth, height() - 2 * m_margin), hue);
}

// The m_inHue and m_inSquare flags choose the area, not the point itself, so they must be set
// before the call. Clamping holds a drag outside the area at its edge. In a bar 200 high, a point
// 50 below the top gives hue 0.75; in the square, 25 of 125 pixels across gives saturation 0.2.
// The components not being edited come from m_hsv.
G3D::Vector3 QColorCubePickerWidget::posColor(const QPoint& p) const {
    if (m_inHue) {
        const QRect bar = m_hueRegion.boundingRect();
        const float e = float(p.y() - bar.top()) / float(bar.height());
        return G3D::Vector3(1.0f - std::clamp(e, 0.0f, 1.0f), m_hsv.y, m_hsv.z);
    }
    if (m_inSquare) {
        const QRect square = m_squareRegion.boundingRect();
        const float saturation = std::clamp(float(p.x() - square.left()) / float(square.width()), 0.0f, 1.0f);
        const float value = 1.0f - std::clamp(float(p.y() - square.top()) / float(square.height()), 0.0f, 1.0f);
        return G3D::Vector3(m_hsv.x, saturation, value);
    }
    return G3D::Vector3(0.0f, 0.0f, 0.0f);
}

void QColorCubePickerWidget::mousePressEvent(QMouseEvent* event) {
    if (!isVisible())
        return;
    const QPoint p = event->position().toPoint();
    m_lastPosition = p;
    if (m_hueRegion.contains(p)) {
        m_inHue = true;
        m_inSquare = false;
        // posColor gives the hue as a fraction of a turn, while hueChanged is passed whole degrees
        // here: 0.75 becomes 270.
        hueChanged(int(posColor(p).x * 360.0f));
    } else if (m_squareRegion.contains(p)) {
        m_inSquare = true;
        m_inHue = false;
        svChanged(posColor(p));
    }
    m_pressed = true;
}

void QColorCubePickerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    m_lastPosition = p;
    if (m_inHue)
        hueChanged(int(posColor(p).x * 360.0f));
    else if (m_inSquare)
        svChanged(posColor(p));
}

void QColorCubePickerWidget::resizeEvent(QResizeEvent* event) {
    resetPixmap();
    // For a height of 210 both areas are 200 high; the square covers x from 5 and the bar x from
    // 145, each starting at y 5.
    const int inside = height() - 2 * m_margin;
    drawHueImage(QSize(m_hueBarWidth, inside));
    m_hueRegion = QRegion(m_margin + m_squareWidth + m_spacing, m_margin, m_hueBarWidth, inside);
    drawSquareImage(QSize(m_squareWidth, inside), int(m_hsv.x * 360.0f));
    m_squareRegion = QRegion(m_margin, m_margin, m_squareWidth, inside);
    update();
    QWidget::resizeEvent(event);
}

void QColorCubePickerWidget::drawHueImage(const QSize& size) {
    const float ratio = QCustomApplication::devicePixelRatio(this);
    m_hueImage = QImage(QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))),
                        QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that it works in logical units: at a ratio of 1.5 the
    // 20-unit bar fills 30 pixels.
    m_hueImage.setDevicePixelRatio(ratio);
    m_hueImage.fill(windowColour(this));
    QPainter painter(&m_hueImage);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // Red at the bottom, through magenta, to red at the top.
    QLinearGradient bar(QPointF(0, size.height()), QPointF(0, 0));
    setHueStops(bar);
    painter.setBrush(bar);
    painter.drawRect(QRect(QPoint(0, 0), size));
}

void QColorCubePickerWidget::drawSquareImage(const QSize& size, const int& hue) {
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const double spanX = size.width() * ratio;
    const double spanY = size.height() * ratio;
    m_squareImage = saturationValueImage(int(spanX), int(spanY), spanX, spanY, hue, ratio);
    // Remembered so that composePicker can tell when the cached square belongs to another hue.
    m_squareHue = hue;
}

void QColorCubePickerWidget::composePicker() {
    if (m_pixmap.isNull())
        return;
    // A hue set while hidden is shown with its own square.
    const int hue = int(m_hsv.x * 360.0f);
    if (hue != m_squareHue && hue >= 0 && hue <= 359)
        drawSquareImage(QSize(m_squareWidth, height() - 2 * m_margin), hue);
    m_pixmap.fill(Qt::transparent);
    {
        // The inner block ends this painter before the indicator methods open their own, as a
        // pixmap can have only one active painter.
        QPainter painter(&m_pixmap);
        painter.setPen(QPen(QColor(30, 30, 30), 1));
        for (const QRegion* region : {&m_hueRegion, &m_squareRegion}) {
            const QRect r = region->boundingRect();
            // The frame lies just outside the image. For a square from x 5 to 129 the outline
            // falls on 4 and 130, because drawRect with a one-pixel pen reaches one pixel past the
            // rectangle's width.
            painter.drawRect(QRect(r.topLeft() - QPoint(1, 1), r.bottomRight()));
        }
        painter.drawImage(m_hueRegion.boundingRect().topLeft(), m_hueImage);
        painter.drawImage(m_squareRegion.boundingRect().topLeft(), m_squareImage);
    }
    drawHueIndicator(hue);
    drawSquareIndicator(m_hsv);
}

void QColorCubePickerWidget::drawHueIndicator(const int& hue) {
    const QRect bar = m_hueRegion.boundingRect();
    // Reverses posColor's mapping: hue 90 on a bar 200 high with its top at 5 gives 155. Both
    // outlines are centred on that height.
    const double y = bar.top() + bar.height() * (1.0 - hue / 360.0);
    QPainter painter(&m_pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRoundedRect(QRectF(bar.left() - 1, int(y - 2), bar.width() + 2, 4), 2, 2);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRoundedRect(QRectF(bar.left() - 2, int(y - 4), bar.width() + 4, 8), 4, 4);
}

void QColorCubePickerWidget::drawSquareIndicator(const G3D::Vector3& hsv) {
    // Measured from the widget's corner, not the square's: with the 12-pixel
    // ring the marker's centre lands one pixel right of and below the point.
    const QRect square = m_squareRegion.boundingRect();
    // Saturation 0.2 gives x 25, so the 12-pixel ring is centred on 31, while the point itself
    // lies at 5 + 25 = 30.
    const double x = hsv.y * square.width();
    const double y = (1.0 - hsv.z) * square.height();
    QPainter painter(&m_pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRect(int(x + 2), int(y + 2), 8, 8));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QRect(int(x), int(y), 12, 12));
}
