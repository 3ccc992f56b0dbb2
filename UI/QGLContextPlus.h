#pragma once
// The OpenGL context of the workspace's views. A makeCurrent/doneCurrent
// pair around drawing leaves the context that was current before current
// again, also when it was this one.

#include <QOpenGLContext>

class QGLContextPlus : public QOpenGLContext {
    Q_OBJECT
public:
    // The caller creates the native context (create()).
    explicit QGLContextPlus(const QSurfaceFormat& format);

    virtual bool makeCurrent(QSurface* surface);
    virtual bool doneCurrent(QSurface* surface);

private:
    QOpenGLContext* m_previous = nullptr;
    QSurface* m_previousSurface = nullptr;
};
