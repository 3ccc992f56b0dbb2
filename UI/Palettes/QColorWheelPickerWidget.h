#pragma once
// The classic wheel colour picker: a hue ring with a saturation/value
// square inside it, painted with Qt from cached images. The hue is kept in
// whole degrees (n / 360). It holds one HSV triple and reports every change
// with colorHSVChange; it knows nothing of the tool colour. GUI thread only.

#include "Base/Vector3.h"

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

class QColorWheelPickerWidget : public QWidget {
    Q_OBJECT
public:
    explicit QColorWheelPickerWidget(QWidget* parent);
    ~QColorWheelPickerWidget() override;

    const G3D::Vector3& colorHSV() const { return m_hsv; }
    const QRegion& ringRegion() const { return m_ringRegion; }
    const QRegion& squareRegion() const { return m_squareRegion; }
    // The hue the square image was last made for, in degrees; -1 before.
    int squareImageHue() const { return m_squareHue; }

    QSize sizeHint() const override { return QSize(height(), height()); }
    QSize minimumSizeHint() const override { return QSize(175, 175); }

    // Shared with the box picker: the hue stops of ring and bar (red,
    // yellow, green, cyan, blue, magenta, red), the widget's window colour,
    // and the saturation/value square of a hue, width x height pixels over
    // a span of spanX x spanY device pixels, saturation to the right and
    // value upwards.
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    G3D::Vector3 posColor(const QPoint& p) const;
    void drawWheelImage(const QSize& size);
    void drawSquareImage(const int& hue);
    void composeWheel();
    void drawIndicator(const int& hue);
    void drawPicker(const G3D::Vector3& hsv);
    int side() const { return std::min(width(), height()); }

    QImage m_wheelImage;
    QImage m_squareImage;
    QPixmap m_pixmap;
    bool m_pressed = false;
    QPoint m_lastPosition;
    int m_margin = 6;
    int m_ringWidth = 18;
    QRegion m_ringRegion;
    QRegion m_squareRegion;
    G3D::Vector3 m_hsv{0.0f, 1.0f, 1.0f};
    bool m_inRing = false;
    bool m_inSquare = false;
    int m_squareHue = -1;
};
