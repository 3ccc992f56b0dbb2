/*
 * Shows a colour disc for choosing hue, saturation and value, and reports changes through
 * colorHSVChange. DrawSkiaColorDiscPicker does both the drawing and the conversion of mouse
 * positions, while this widget holds the colour and the state of the drag. Mouse input and
 * setColorHSV both change m_hsv, emit the signal and schedule a repaint. paintEvent draws the disc
 * enlarged into m_surface and scales it down for smooth edges.
 */
#include "UI/Palettes/QColorDiscPickerWidget.h"

#include "App/Drawing/DrawSkiaColorDiscPicker.h"
#include "UI/QCustomApplication.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>

QColorDiscPickerWidget::QColorDiscPickerWidget(QWidget* parent)
    : QFrameSkiaSurface(parent), m_drawer(std::make_shared<DrawSkiaColorDiscPicker>()) {}

QColorDiscPickerWidget::~QColorDiscPickerWidget() = default;

void QColorDiscPickerWidget::setColorHSV(const G3D::Vector3& hsv) {
    // An unchanged colour emits nothing, which ends the loop when a listener hands the same colour
    // back.
    if (hsv == m_hsv)
        return;
    // Hue goes through the range check in hueChanged and has its own signal. If saturation or
    // value differs too, a second signal follows with the complete colour.
    if (hsv.x != m_hsv.x)
        hueChanged(hsv.x);
    if (hsv.y != m_hsv.y || hsv.z != m_hsv.z) {
        m_hsv.y = hsv.y;
        m_hsv.z = hsv.z;
        emit colorHSVChange(m_hsv);
        update();
    }
}

void QColorDiscPickerWidget::hueChanged(const float& hue) {
    if (hue < 0.0f || hue > 1.0f)
        return;
    m_hsv.x = hue;
    emit colorHSVChange(m_hsv);
    update();
}

void QColorDiscPickerWidget::svChanged(const float& saturation, const float& value) {
    m_hsv.y = saturation;
    m_hsv.z = value;
    emit colorHSVChange(m_hsv);
    update();
}

void QColorDiscPickerWidget::mousePressEvent(QMouseEvent* event) {
    if (!isVisible())
        return;
    const QPoint p = event->position().toPoint();
    float hue = 0.0f;
    // The wheel is tested first and the disc only if that fails; a press on neither goes to the
    // base class.
    if (m_drawer->hueFromWheelPos(p.x(), p.y(), width(), height(), hue, false)) {
        hueChanged(hue);
        // Set after hueChanged, yet the repaint sees it, because update() only schedules painting.
        m_hueDragging = true;
        return;
    }
    float saturation = 0.0f, value = 0.0f;
    if (m_drawer->satValFromDiscPos(p.x(), p.y(), width(), height(), saturation, value, false)) {
        svChanged(saturation, value);
        m_svDragging = true;
        return;
    }
    QFrameSkiaSurface::mousePressEvent(event);
}

void QColorDiscPickerWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The flag from the press decides what is edited, so a drag begun on the wheel never changes
    // saturation or value. A position the drawer rejects keeps the last colour.
    if (m_hueDragging) {
        float hue = 0.0f;
        if (m_drawer->hueFromWheelPos(p.x(), p.y(), width(), height(), hue, true))
            hueChanged(hue);
    } else if (m_svDragging) {
        float saturation = 0.0f, value = 0.0f;
        if (m_drawer->satValFromDiscPos(p.x(), p.y(), width(), height(), saturation, value, true))
            svChanged(saturation, value);
    } else {
        QFrameSkiaSurface::mouseMoveEvent(event);
    }
}

void QColorDiscPickerWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the base class handles the release; both flags are also passed to the drawer
    // when painting.
    m_hueDragging = false;
    m_svDragging = false;
    update();
    QFrameSkiaSurface::mouseReleaseEvent(event);
}

void QColorDiscPickerWidget::resizeEvent(QResizeEvent* event) {
    // Square: a new height limits the width to it, so the disc is never
    // drawn squashed when its frame is lowered.
    if (event->size().height() != event->oldSize().height())
        setMaximumWidth(event->size().height());
    update();
    QFrameSkiaSurface::resizeEvent(event);
}

void QColorDiscPickerWidget::paintEvent(QPaintEvent*) {
    const QRect contents = contentsRect();
    if (!isVisible() || contents.width() <= 0 || contents.height() <= 0 || width() <= 60 || height() <= 60)
        return;
    const float ratio = QCustomApplication::devicePixelRatio(this);
    // Twice the screen's resolution: 200 units at a ratio of 1.5 are drawn 600 pixels wide, then
    // reduced to 300.
    const float k = 2.0f * ratio;
    const QSize wanted(int(k * float(contents.width())), int(k * float(contents.height())));
    if (m_surface.size() != wanted)
        m_surface = QImage(wanted, QImage::Format_RGBA8888_Premultiplied);
    {
        QPainter canvas(&m_surface);
        // Source mode overwrites whatever the reused or newly allocated image holds, alpha
        // included, instead of blending with it.
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.fillRect(m_surface.rect(), QColor(52, 52, 52));
        canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Lets the drawer work in widget units with the same width and height as the mouse
        // handlers, so what is drawn and what is hit agree.
        canvas.scale(k, k);
        m_drawer->draw(&canvas, width(), height(), m_hsv.x, m_hsv.y, m_hsv.z, m_svDragging, m_hueDragging);
    }
    QImage shown = m_surface.scaledToWidth(int(float(contents.width()) * ratio), Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The source rectangle counts image pixels, not widget units, hence the multiplication by the
    // ratio.
    if (ratio > 1.0f)
        painter.drawImage(contents, shown,
                          QRect(contents.x(), contents.y(), int(float(width()) * ratio), int(float(height()) * ratio)));
    else
        painter.drawImage(contents, shown);
}
