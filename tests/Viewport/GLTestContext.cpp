#include "GLTestContext.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cstdlib>
#include <memory>

namespace GLTest {

namespace {

struct State {
    bool tried = false;
    std::string reason;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

// Left alive to the end of the process: tearing Qt's application and GL
// context down during static destruction crashes inside the driver.
State& state() {
    static State* s = new State();
    return *s;
}

void setUp(State& s) {
    s.tried = true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        s.reason = "no X display (run the tests under xvfb-run -a)";
        return;
    }
    static int argc = 3;
    static char arg0[] = "QuarvelViewportTests";
    static char arg1[] = "-platform";
    static char arg2[] = "xcb";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    s.app = std::make_unique<QGuiApplication>(argc, argv);

    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    s.context = std::make_unique<QOpenGLContext>();
    s.context->setFormat(format);
    if (!s.context->create()) {
        s.reason = "no OpenGL context could be created";
        s.context.reset();
        return;
    }
    const QSurfaceFormat got = s.context->format();
    if (got.majorVersion() < 3 || (got.majorVersion() == 3 && got.minorVersion() < 3)) {
        s.reason =
            "the context gives OpenGL " + std::to_string(got.majorVersion()) + "." + std::to_string(got.minorVersion());
        s.context.reset();
        return;
    }
    s.surface = std::make_unique<QOffscreenSurface>();
    s.surface->setFormat(got);
    s.surface->create();
    if (!s.surface->isValid()) {
        s.reason = "no offscreen surface";
        s.context.reset();
        return;
    }
}

} // namespace

bool makeCurrent(std::string& reason) {
    State& s = state();
    if (!s.tried)
        setUp(s);
    if (!s.context) {
        reason = s.reason;
        return false;
    }
    if (!s.context->makeCurrent(s.surface.get())) {
        reason = "the context cannot be made current";
        return false;
    }
    return true;
}

} // namespace GLTest
