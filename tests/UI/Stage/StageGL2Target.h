#pragma once
// For the stage renderer's GL tests: one OpenGL 2.1 compatibility context
// (depth 24, stencil 8) for the executable, and a framebuffer of RGBA8
// colour with a 24-bit depth and 8-bit stencil render buffer to draw into
// and read back top row first. Without a display or GL 2.1 compatibility
// the tests skip with the reason.

#include "Base/GL/StageRenderDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace StageGL2 {

struct State {
    bool tried = false;
    std::string reason;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

inline State& state() {
    static State* s = new State(); // lives to the end of the process
    return *s;
}

// Mesa can hang closing the X display while a context of it is alive, so
// the context goes first, as the application object is destroyed.
inline void releaseContext() {
    State& s = state();
    if (s.context)
        s.context->doneCurrent();
    s.context.reset();
    s.surface.reset();
}

inline bool makeCurrent(std::string& reason) {
    State* s = &state();
    if (!s->tried) {
        s->tried = true;
        qAddPostRoutine(releaseContext);
        if (QGuiApplication::platformName() == "offscreen") {
            s->reason = "the offscreen platform has no OpenGL";
        } else {
            QSurfaceFormat format;
            format.setVersion(2, 1);
            format.setProfile(QSurfaceFormat::CompatibilityProfile);
            format.setRenderableType(QSurfaceFormat::OpenGL);
            format.setDepthBufferSize(24);
            format.setStencilBufferSize(8);
            s->context = std::make_unique<QOpenGLContext>();
            s->context->setFormat(format);
            if (!s->context->create() || s->context->format().profile() == QSurfaceFormat::CoreProfile) {
                s->reason = "no OpenGL 2.1 compatibility context";
                s->context.reset();
            } else {
                s->surface = std::make_unique<QOffscreenSurface>();
                s->surface->setFormat(s->context->format());
                s->surface->create();
            }
        }
    }
    if (!s->context) {
        reason = s->reason;
        return false;
    }
    if (!s->context->makeCurrent(s->surface.get())) {
        reason = "the context cannot be made current";
        return false;
    }
    return true;
}

// An RGBA8 colour texture and a depth-stencil render buffer.
struct Target {
    int width;
    int height;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    std::vector<uint8_t> pixels;

    static QOpenGLFunctions* f() { return QOpenGLContext::currentContext()->functions(); }

    Target(int w, int h) : width(w), height(h) {
        QOpenGLFunctions* gl = f();
        gl->glGenTextures(1, &colour);
        gl->glBindTexture(GL_TEXTURE_2D, colour);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glGenRenderbuffers(1, &depth);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, depth);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0 /* GL_DEPTH24_STENCIL8 */, w, h);
        gl->glGenFramebuffers(1, &framebuffer);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~Target() {
        QOpenGLFunctions* gl = f();
        gl->glDeleteFramebuffers(1, &framebuffer);
        gl->glDeleteRenderbuffers(1, &depth);
        gl->glDeleteTextures(1, &colour);
    }
    void bind() { f()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }
    // Reads the bound framebuffer, top row first.
    void read() {
        std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
        pixels.assign(bottomUp.size(), 0);
        f()->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        f()->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        for (int y = 0; y < height; ++y)
            std::copy_n(&bottomUp[size_t(height - 1 - y) * width * 4], width * 4, &pixels[size_t(y) * width * 4]);
    }
    const uint8_t* at(int x, int y) const { return &pixels[size_t((y * width + x) * 4)]; }
};

} // namespace StageGL2

#define QUARVEL_REQUIRE_GL2()                                                                                          \
    do {                                                                                                               \
        std::string gl2Reason_;                                                                                        \
        if (!StageGL2::makeCurrent(gl2Reason_))                                                                        \
            GTEST_SKIP() << "OpenGL 2.1 compatibility unavailable: " << gl2Reason_;                                    \
    } while (0)
