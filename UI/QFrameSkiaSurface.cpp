/*
 * Keeps one off-screen image matched to the widget's contents rectangle and pixel ratio, and
 * replaces it only when the pixel size changes.
 */
#include "UI/QFrameSkiaSurface.h"

#include "UI/QCustomApplication.h"

QFrameSkiaSurface::QFrameSkiaSurface(QWidget* parent) : QFrame(parent, Qt::WindowFlags()) {}

QFrameSkiaSurface::~QFrameSkiaSurface() = default;

QSize QFrameSkiaSurface::surfaceSize(const QSize& contents, float ratio) {
    // A 101 by 51 contents at ratio 1.5 gives 151 by 76.
    return QSize(int(float(contents.width()) * ratio), int(float(contents.height()) * ratio));
}

void QFrameSkiaSurface::createSkiaSurface() {
    const QRect contents = contentsRect();
    if (contents.width() <= 0 || contents.height() <= 0) {
        m_surface.reset();
        return;
    }
    const QSize wanted = surfaceSize(contents.size(), QCustomApplication::devicePixelRatio(this));
    if (m_surface && m_surface->size() == wanted)
        return;
    // A new QImage starts with undefined pixels, so the subclass must paint or clear all of it.
    m_surface = std::make_unique<QImage>(wanted, QImage::Format_ARGB32_Premultiplied);
}
