#pragma once
// The smallest OpenGL surface of the interface: a Qt window bound to a
// context it is given (and does not own), with the four hooks the canvas and
// stage views fill in and the buffer-swap interval of its context. The
// context is made current through its own rule, so the context current
// before is current again afterwards.

#include "UI/QGLContextPlus.h"

#include <QSurfaceFormat>
#include <QWindow>

#include <string>

class QOpenGLContext;

enum QGLWindowSwapInterval {
    NoVerticalSyncronization = 0,
    VerticalSyncronization = 1,
    AdaptiveVerticalSyncronization = -1
};

class QGLWindow : public QWindow {
    Q_OBJECT
public:
    QGLWindow(QGLContextPlus* context, QWindow* parent);
    ~QGLWindow() override = default;

    QGLContextPlus* context() const { return m_context; }
    QSurfaceFormat format() const override;

    virtual void initializeGL() {}
    virtual void deleteGL() {}
    virtual void paintGL();
    virtual void resizeGL(int width, int height);

    QGLWindowSwapInterval swapInterval() const { return m_swapInterval; }
    void setSwapInterval(QGLWindowSwapInterval interval);
    static std::string swapIntervalToString(QGLWindowSwapInterval interval);
    // The interval that follows the given one when cycling: 1, -1, 0, 1.
    static QGLWindowSwapInterval nextSwapInterval(QGLWindowSwapInterval interval);

public slots:
    void toggleSwapInterval();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    // Exposed and not hidden: the only state in which a frame can reach the
    // screen.
    bool canPaint() const;

private:
    QGLContextPlus* m_context = nullptr; // owned by the workspace GL hub
    QGLWindowSwapInterval m_swapInterval = VerticalSyncronization;
};

// Applies a swap interval to the context current on the calling thread
// through the platform's entry point (GLX or EGL, looked up through the
// context). False when the platform has none or refuses the value.
bool applyCurrentContextSwapInterval(QOpenGLContext* context, int interval);
