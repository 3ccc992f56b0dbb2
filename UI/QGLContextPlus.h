#pragma once
// The OpenGL context of the workspace's views, and the one rule by which
// they are made current: a makeCurrent/doneCurrent pair around drawing
// leaves the context (and surface) that was current before current again,
// also when it was this one. Pairs nest: each makeCurrent remembers what it
// found and its doneCurrent puts exactly that back.
//
// Qt's own makeCurrent and doneCurrent are not virtual: callers hold the
// context as QGLContextPlus so that these are the ones that run.
//
// Main thread only, like every context of the interface.

#include <QOpenGLContext>
#include <QPointer>

#include <vector>

class QGLContextPlus : public QOpenGLContext {
    Q_OBJECT
public:
    // The caller creates the native context (create()).
    explicit QGLContextPlus(const QSurfaceFormat& format);

    virtual bool makeCurrent(QSurface* surface);
    // The surface is where an earlier context goes back when it is not
    // current on a surface of its own any more.
    virtual bool doneCurrent(QSurface* surface);

    // How many makeCurrent calls wait for their doneCurrent.
    std::size_t nesting() const { return m_previous.size(); }

private:
    struct Previous {
        // A context that goes away meanwhile is not made current again.
        QPointer<QOpenGLContext> context;
        QSurface* surface = nullptr;
    };
    std::vector<Previous> m_previous;
};
