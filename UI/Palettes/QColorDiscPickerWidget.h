#pragma once
// The disc colour picker: a hue ring around a saturation/value disc, drawn
// by DrawSkiaColorDiscPicker at twice the device resolution and scaled down
// smoothly. It holds one HSV triple and reports every change with
// colorHSVChange; it knows nothing of the tool colour. GUI thread only.

#include "Base/Vector3.h"
#include "UI/QFrameSkiaSurface.h"

#include <QImage>

#include <memory>

class DrawSkiaColorDiscPicker;

class QColorDiscPickerWidget : public QFrameSkiaSurface {
    Q_OBJECT
public:
    explicit QColorDiscPickerWidget(QWidget* parent);
    ~QColorDiscPickerWidget() override;

    const G3D::Vector3& colorHSV() const { return m_hsv; }
    bool hueDragging() const { return m_hueDragging; }
    bool saturationValueDragging() const { return m_svDragging; }

    QSize sizeHint() const override { return QSize(height(), height()); }
    QSize minimumSizeHint() const override { return QSize(170, 170); }

signals:
    void colorHSVChange(const G3D::Vector3& hsv);

public slots:
    void setColorHSV(const G3D::Vector3& hsv);
    // A hue below 0 or above 1 is ignored.
    void hueChanged(const float& hue);
    void svChanged(const float& saturation, const float& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<DrawSkiaColorDiscPicker> m_drawer;
    G3D::Vector3 m_hsv{0.0f, 0.0f, 0.0f};
    bool m_hueDragging = false;
    bool m_svDragging = false;
    // RGBA premultiplied at twice the device resolution, kept while the
    // size and ratio stay the same.
    QImage m_surface;
};
