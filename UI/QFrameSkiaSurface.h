#pragma once
// The base of every widget that draws itself in software into an off-screen
// raster surface: a 32-bit premultiplied image at the widget's pixel ratio,
// made on first draw and kept while the contents size stays the same.

#include <QFrame>
#include <QImage>

#include <memory>

class QFrameSkiaSurface : public QFrame {
    Q_OBJECT
public:
    explicit QFrameSkiaSurface(QWidget* parent);
    ~QFrameSkiaSurface() override;

    // Called by subclasses before they draw: none for an empty contents
    // rectangle, else one of the contents size times the pixel ratio.
    void createSkiaSurface();
    QImage* surface() const { return m_surface.get(); }

    // The surface size for a contents size at a pixel ratio, truncated.
    static QSize surfaceSize(const QSize& contents, float ratio);

private:
    std::unique_ptr<QImage> m_surface;
};
