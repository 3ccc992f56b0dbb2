#pragma once
// The classic wheel colour picker: a hue ring with a saturation/value
// square inside it, painted with Qt from cached images. It knows nothing of
// the tool colour. GUI thread only.

#include "UI/Palettes/QColorHSVPickerBase.h"

#include <QImage>
#include <QRegion>

#include <algorithm>

class QColorWheelPickerWidget : public QColorHSVPickerBase {
    Q_OBJECT
public:
    explicit QColorWheelPickerWidget(QWidget* parent);
    ~QColorWheelPickerWidget() override;

    const QRegion& ringRegion() const { return m_ringRegion; }
    const QRegion& squareRegion() const { return m_squareRegion; }
    QSize minimumSizeHint() const override { return QSize(175, 175); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawSquareForHue(int hue) override;
    void composePicker() override;

private:
    G3D::Vector3 posColor(const QPoint& p) const;
    void drawWheelImage(const QSize& size);
    void drawSquareImage(const int& hue);
    void drawIndicator(const int& hue);
    void drawPicker(const G3D::Vector3& hsv);
    int side() const { return std::min(width(), height()); }

    QImage m_wheelImage;
    QImage m_squareImage;
    int m_margin = 6;
    int m_ringWidth = 18;
    QRegion m_ringRegion;
    QRegion m_squareRegion;
};
