#pragma once
// The box colour picker: a saturation/value rectangle left of a vertical
// hue bar, painted with Qt from cached images. The hue is kept in whole
// degrees (n / 360). It holds one HSV triple and reports every change with
// colorHSVChange; it knows nothing of the tool colour. GUI thread only.

#include "Base/Vector3.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

class QColorCubePickerWidget : public QWidget {
    Q_OBJECT
public:
    explicit QColorCubePickerWidget(QWidget* parent);
    ~QColorCubePickerWidget() override;

    const G3D::Vector3& colorHSV() const { return m_hsv; }
    const QRegion& hueBarRegion() const { return m_hueRegion; }
    const QRegion& squareRegion() const { return m_squareRegion; }
    bool pressed() const { return m_pressed; }
    int squareImageHue() const { return m_squareHue; }

    QSize sizeHint() const override { return QSize(height(), height()); }
    QSize minimumSizeHint() const override { return QSize(100, 100); }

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
    void drawHueImage(const QSize& size);
    void drawSquareImage(const QSize& size, const int& hue);
    void composePicker();
    void drawHueIndicator(const int& hue);
    void drawSquareIndicator(const G3D::Vector3& hsv);

    QImage m_hueImage;
    QImage m_squareImage;
    QPixmap m_pixmap;
    bool m_pressed = false;
    QPoint m_lastPosition;
    int m_margin = 5;
    int m_spacing = 15;
    int m_hueBarWidth = 20;
    int m_squareWidth = 125;
    QRegion m_hueRegion;
    QRegion m_squareRegion;
    G3D::Vector3 m_hsv{0.0f, 1.0f, 1.0f};
    bool m_inHue = false;
    bool m_inSquare = false;
    int m_squareHue = -1;
};
