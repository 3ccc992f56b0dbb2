/*
 * Binds a Qt window to the OpenGL context it is given, presents its buffers and passes the chosen
 * swap interval on to GLX or EGL. Show and resize events lead to paintGL, which swaps only while
 * the window is exposed and makeCurrent succeeds. setSwapInterval makes the context current first,
 * because the platform entry points act on what is current on the calling thread. The entry points
 * found are kept in one process-wide table shared by the windows.
 */
#include "UI/Workspaces/QGLWindow.h"

#include "Core/Log.h"
#include "UI/QGLContextPlus.h"

#include <QOpenGLContext>
#include <QResizeEvent>
#include <QtDebug>
#include <QtGui/qopenglcontext_platform.h>

#include <atomic>

namespace {

// Signatures of the platform entry points, as their extensions define them.
using SwapIntervalMESA = int (*)(unsigned interval);
using SwapIntervalSGI = int (*)(int interval);
using GetCurrentDisplay = void* (*)();
using GetCurrentDrawable = unsigned long (*)();
using SwapIntervalEXT = void (*)(void* display, unsigned long drawable, int interval);
using EGLSwapInterval = unsigned (*)(void* display, int interval);

// A found function stays for the process (GLX and EGL entry points do not
// depend on the context); one not found is looked up again next time.
struct SwapFunctions {
    SwapIntervalMESA mesa = nullptr;
    SwapIntervalSGI sgi = nullptr;
    SwapIntervalEXT ext = nullptr;
    GetCurrentDisplay currentDisplay = nullptr;
    GetCurrentDrawable currentDrawable = nullptr;
    EGLSwapInterval egl = nullptr;
};

SwapFunctions& swapFunctions() {
    static SwapFunctions functions;
    return functions;
}

// Looks the name up only while the pointer is still null. T comes from the table field, and the
// cast holds only if that field's signature matches the named entry point.
template <typename T> void resolve(QOpenGLContext* context, T& function, const char* name) {
    if (!function)
        function = reinterpret_cast<T>(context->getProcAddress(name));
}

// Tries EXT, then MESA, then SGI, and the first that can take the value decides the result; a
// refusal by MESA is not followed by SGI. With -1 only EXT is eligible, with 0 EXT or MESA, with 1
// all three.
bool applyGLX(QOpenGLContext* context, int interval) {
    SwapFunctions& f = swapFunctions();
    resolve(context, f.ext, "glXSwapIntervalEXT");
    resolve(context, f.currentDisplay, "glXGetCurrentDisplay");
    resolve(context, f.currentDrawable, "glXGetCurrentDrawable");
    if (f.ext && f.currentDisplay && f.currentDrawable) {
        void* display = f.currentDisplay();
        const unsigned long drawable = f.currentDrawable();
        // EXT needs a display and a drawable, which exist only while a context is current; without
        // them the other two are tried. It returns nothing, so true here means that the call was
        // made.
        if (display && drawable) {
            f.ext(display, drawable, interval);
            return true;
        }
    }
    resolve(context, f.mesa, "glXSwapIntervalMESA");
    // The sign test comes before the cast, as -1 would turn into a huge unsigned interval.
    if (f.mesa && interval >= 0)
        return f.mesa(unsigned(interval)) == 0;
    resolve(context, f.sgi, "glXSwapIntervalSGI");
    // GLX_SGI_swap_control accepts only positive intervals.
    if (f.sgi && interval > 0)
        return f.sgi(interval) == 0;
    return false;
}

bool applyEGL(QOpenGLContext* context, void* display, int interval) {
    SwapFunctions& f = swapFunctions();
    resolve(context, f.egl, "eglSwapInterval");
    // EGL_TRUE is 1; EGL has no adaptive interval.
    return f.egl && display && interval >= 0 && f.egl(display, interval) == 1;
}

} // namespace

bool applyCurrentContextSwapInterval(QOpenGLContext* context, int interval) {
    if (!context)
        return false;
#if QT_CONFIG(xcb_glx_plugin)
    // nativeInterface returns null when the context belongs to another platform, so a build with
    // both GLX and EGL picks the matching one at run time.
    if (context->nativeInterface<QNativeInterface::QGLXContext>())
        return applyGLX(context, interval);
#endif
#if QT_CONFIG(egl)
    if (auto* egl = context->nativeInterface<QNativeInterface::QEGLContext>())
        return applyEGL(context, egl->display(), interval);
#endif
    return false;
}

QGLWindow::QGLWindow(QGLContextPlus* context, QWindow* parent) : QWindow(parent), m_context(context) {
    setSurfaceType(QSurface::OpenGLSurface);
    // The format has to be set before create(), which makes the native window with the format
    // known at that time.
    if (m_context)
        setFormat(m_context->format());
    create();
}

QSurfaceFormat QGLWindow::format() const {
    return m_context ? m_context->format() : QSurfaceFormat();
}

bool QGLWindow::canPaint() const {
    return isExposed() && visibility() != QWindow::Hidden;
}

void QGLWindow::paintGL() {
    if (!m_context || !canPaint())
        return;
    if (!m_context->makeCurrent(this))
        return;
    m_context->swapBuffers(this);
    m_context->doneCurrent(this);
}

void QGLWindow::resizeGL(int width, int height) {
    logStream() << "QGLWindow::resizeGL( " << width << " " << height << " )\n";
    if (canPaint())
        paintGL();
}

void QGLWindow::showEvent(QShowEvent*) {
    paintGL();
}

void QGLWindow::resizeEvent(QResizeEvent* event) {
    const QRect g = geometry();
    logStream() << "QGLWindow::resizeEvent " << event->size().width() << " " << event->size().height() << " "
                << g.width() << " " << g.height() << " " << static_cast<const void*>(parent()) << "\n";
    // QRect::right() is left + width - 1, hence the + 1: a window at x 10 with width 800 has right
    // 809, and 809 - 10 + 1 gives 800 again.
    resizeGL(g.right() - g.left() + 1, g.bottom() - g.top() + 1);
}

bool QGLWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    return QWindow::nativeEvent(eventType, message, result);
}

std::string QGLWindow::swapIntervalToString(QGLWindowSwapInterval interval) {
    switch (interval) {
    case NoVerticalSyncronization:
        return "NoVerticalSyncronization";
    case VerticalSyncronization:
        return "VerticalSyncronization";
    case AdaptiveVerticalSyncronization:
        return "AdaptiveVerticalSyncronization";
    }
    return std::string();
}

QGLWindowSwapInterval QGLWindow::nextSwapInterval(QGLWindowSwapInterval interval) {
    switch (interval) {
    case VerticalSyncronization:
        return AdaptiveVerticalSyncronization;
    case AdaptiveVerticalSyncronization:
        return NoVerticalSyncronization;
    // Takes NoVerticalSyncronization and also a value outside the enum, so cycling comes back to a
    // known one.
    default:
        return VerticalSyncronization;
    }
}

void QGLWindow::toggleSwapInterval() {
    setSwapInterval(nextSwapInterval(m_swapInterval));
}

void QGLWindow::setSwapInterval(QGLWindowSwapInterval interval) {
    // Stored whatever the platform answers.
    m_swapInterval = interval;
    if (!m_context)
        return;
    if (!m_context->makeCurrent(this))
        return;
    const std::string name = swapIntervalToString(interval);
    if (applyCurrentContextSwapInterval(m_context, int(interval))) {
        qDebug("Setting swap interval to %s.", name.c_str());
    } else {
        // A platform without the entry point stays at its default interval;
        // saying so on every frame would flood the log.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            qWarning("Setting swap interval to %s failed.", name.c_str());
    }
    // Reached whether or not the interval was applied, so the makeCurrent above is paired in both
    // cases.
    m_context->doneCurrent(this);
}
