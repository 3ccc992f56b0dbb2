#include "UI/QGLContextPlus.h"

QGLContextPlus::QGLContextPlus(const QSurfaceFormat& format) : QOpenGLContext(nullptr) {
    setFormat(format);
}

bool QGLContextPlus::makeCurrent(QSurface* surface) {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    QSurface* currentSurface = current ? current->surface() : nullptr;
    if (current == this && currentSurface == surface) {
        m_previous.push_back({current, currentSurface});
        return true;
    }
    // Drawing on another surface than the one this context is current on
    // needs the switch too, or the frame would land in the wrong window.
    if (!QOpenGLContext::makeCurrent(surface))
        return false; // nothing changed: no doneCurrent follows
    m_previous.push_back({current, currentSurface});
    return true;
}

bool QGLContextPlus::doneCurrent(QSurface* surface) {
    if (m_previous.empty()) {
        if (QOpenGLContext::currentContext() == this)
            QOpenGLContext::doneCurrent();
        return true;
    }
    const Previous previous = m_previous.back();
    m_previous.pop_back();
    QOpenGLContext* context = previous.context.data();
    if (context == this && previous.surface) {
        if (QOpenGLContext::currentContext() == this && this->surface() == previous.surface)
            return true;
        return QOpenGLContext::makeCurrent(previous.surface);
    }
    if (QOpenGLContext::currentContext() == this)
        QOpenGLContext::doneCurrent();
    if (!context || context == this)
        return true;
    QSurface* target = previous.surface ? previous.surface : surface;
    return target ? context->makeCurrent(target) : true;
}
