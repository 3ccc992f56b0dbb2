#pragma once
// The box colour picker: a saturation/value rectangle left of a vertical
// hue bar, painted with Qt from cached images. It knows nothing of the tool
// colour. GUI thread only.

#include "UI/Palettes/QColorHSVPickerBase.h"

#include <QImage>
#include <QRegion>

class QColorCubePickerWidget : public QColorHSVPickerBase {
    Q_OBJECT
public:
    explicit QColorCubePickerWidget(QWidget* parent);
    ~QColorCubePickerWidget() override;

    const QRegion& hueBarRegion() const { return m_hueRegion; }
    const QRegion& squareRegion() const { return m_squareRegion; }

    QSize minimumSizeHint() const override { return QSize(100, 100); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawSquareForHue(int hue) override;
    void composePicker() override;

private:
    G3D::Vector3 posColor(const QPoint& p) const;
    void drawHueImage(const QSize& size);
    void drawSquareImage(const QSize& size, const int& hue);
    void drawHueIndicator(const int& hue);
    void drawSquareIndicator(const G3D::Vector3& hsv);

    QImage m_hueImage;
    QImage m_squareImage;
    int m_margin = 5;
    int m_spacing = 15;
    int m_hueBarWidth = 20;
    int m_squareWidth = 125;
    QRegion m_hueRegion;
    QRegion m_squareRegion;
};
