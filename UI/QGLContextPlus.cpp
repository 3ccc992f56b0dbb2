#include "UI/QGLContextPlus.h"

QGLContextPlus::QGLContextPlus(const QSurfaceFormat& format) : QOpenGLContext(nullptr) {
    setFormat(format);
}

bool QGLContextPlus::makeCurrent(QSurface* surface) {
    m_previous = QOpenGLContext::currentContext();
    m_previousSurface = m_previous ? m_previous->surface() : nullptr;
    if (m_previous == this)
        return true;
    return QOpenGLContext::makeCurrent(surface);
}

bool QGLContextPlus::doneCurrent(QSurface* surface) {
    if (m_previous == this) {
        m_previous = nullptr;
        return true;
    }
    QOpenGLContext::doneCurrent();
    if (!m_previous)
        return true;
    QOpenGLContext* previous = m_previous;
    m_previous = nullptr;
    // The earlier context goes back on its own surface when it had one.
    return previous->makeCurrent(m_previousSurface ? m_previousSurface : surface);
}
