#pragma once
// The common part of the painted HSV pickers (wheel and box): one HSV triple
// with the hue kept in whole degrees (n / 360), the slots that change it, the
// colorHSVChange report, the press state and the off-screen pixmap the
// picker composes before each paint. Subclasses redraw their
// saturation/value image for a new hue and compose the pixmap. GUI thread
// only.

#include "Base/Vector3.h"

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QColorHSVPickerBase : public QWidget {
    Q_OBJECT
public:
    explicit QColorHSVPickerBase(QWidget* parent);
    ~QColorHSVPickerBase() override;

    const G3D::Vector3& colorHSV() const { return m_hsv; }
    bool pressed() const { return m_pressed; }
    // The hue the square image was last made for, in degrees; -1 before.
    int squareImageHue() const { return m_squareHue; }

    QSize sizeHint() const override { return QSize(height(), height()); }

    // The hue stops of ring and bar (red, yellow, green, cyan, blue,
    // magenta, red), the widget's window colour, and the saturation/value
    // square of a hue, width x height pixels over a span of spanX x spanY
    // device pixels, saturation to the right and value upwards.
    static void setHueStops(QGradient& gradient);
    static QColor windowColour(const QWidget* widget);
    static QImage saturationValueImage(int width, int height, double spanX, double spanY, int hue, float ratio);

signals:
    void colorHSVChange(const G3D::Vector3& hsv);

public slots:
    void setColorHSV(const G3D::Vector3& hsv);
    // Whole degrees; outside 0 to 359 is ignored.
    void hueChanged(const int& hue);
    void svChanged(const G3D::Vector3& hsv);

protected:
    // Remakes the saturation/value image for a hue and records it.
    virtual void drawSquareForHue(int hue) = 0;
    // Paints the whole picker into m_pixmap.
    virtual void composePicker() = 0;

    // A fresh pixmap of the widget's size at its pixel ratio.
    void resetPixmap();
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    G3D::Vector3 m_hsv{0.0f, 1.0f, 1.0f};
    QPixmap m_pixmap;
    bool m_pressed = false;
    bool m_inHue = false;
    bool m_inSquare = false;
    QPoint m_lastPosition;
    int m_squareHue = -1;
};
