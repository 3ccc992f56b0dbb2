/*
 * Holds the hue, saturation and value behind a painted picker and reports changes to them. Setting
 * a full colour runs through the separate hue and saturation/value steps, which store first and
 * then, only while the widget is visible, repaint and report. Each paint has the subclass compose
 * the shared pixmap and then copies it to the screen.
 */
#include "UI/Palettes/QColorHSVPickerBase.h"

#include "UI/QCustomApplication.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

void QColorHSVPickerBase::setHueStops(QGradient& gradient) {
    gradient.setColorAt(0.0, Qt::red);
    gradient.setColorAt(1.0 / 6.0, Qt::yellow);
    gradient.setColorAt(2.0 / 6.0, Qt::green);
    gradient.setColorAt(0.5, Qt::cyan);
    gradient.setColorAt(4.0 / 6.0, Qt::blue);
    gradient.setColorAt(5.0 / 6.0, Qt::magenta);
    gradient.setColorAt(1.0, Qt::red);
}

QColor QColorHSVPickerBase::windowColour(const QWidget* widget) {
    QStyleOption option;
    option.initFrom(widget);
    return option.palette.color(QPalette::Window);
}

// The spans must keep x * 255 / spanX and y * 255 / spanY within 0 to 255, the range fromHsv
// takes. With both spans 100, pixel (50, 0) gets saturation 127 and value 255.
QImage QColorHSVPickerBase::saturationValueImage(int width, int height, double spanX, double spanY, int hue,
                                                 float ratio) {
    QImage image(std::max(0, width), std::max(0, height), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = QColor::fromHsv(hue, int(x * 255 / spanX), int(255 - y * 255 / spanY), 255).rgba();
    }
    return image;
}

QColorHSVPickerBase::QColorHSVPickerBase(QWidget* parent) : QWidget(parent) {}

QColorHSVPickerBase::~QColorHSVPickerBase() = default;

void QColorHSVPickerBase::setColorHSV(const G3D::Vector3& hsv) {
    if (hsv == m_hsv)
        return;
    // The hue is cut to whole degrees: 0.5003 becomes 180 and is stored as 0.5.
    if (hsv.x != m_hsv.x)
        hueChanged(int(hsv.x * 360.0f));
    if (hsv.y != m_hsv.y || hsv.z != m_hsv.z)
        svChanged(hsv);
    update();
    emit colorHSVChange(hsv);
}

void QColorHSVPickerBase::hueChanged(const int& hue) {
    if (hue < 0 || hue > 359)
        return;
    // Stored before the visibility test, so a hidden picker still keeps the new hue.
    m_hsv.x = float(hue) / 360.0f;
    if (!isVisible())
        return;
    drawSquareForHue(hue);
    update();
    emit colorHSVChange(m_hsv);
}

void QColorHSVPickerBase::svChanged(const G3D::Vector3& hsv) {
    m_hsv.y = hsv.y;
    m_hsv.z = hsv.z;
    if (!isVisible())
        return;
    update();
    emit colorHSVChange(m_hsv);
}

void QColorHSVPickerBase::resetPixmap() {
    const float ratio = QCustomApplication::devicePixelRatio(this);
    // A width of 175 at ratio 1.5 gives 263 device pixels.
    m_pixmap = QPixmap(QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio))));
    m_pixmap.setDevicePixelRatio(ratio);
    m_pixmap.fill(palette().color(QPalette::Window));
}

void QColorHSVPickerBase::mouseReleaseEvent(QMouseEvent*) {
    m_pressed = false;
    m_inHue = false;
    m_inSquare = false;
}

void QColorHSVPickerBase::paintEvent(QPaintEvent*) {
    composePicker();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
