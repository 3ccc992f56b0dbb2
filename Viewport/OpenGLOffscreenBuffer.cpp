#include "Viewport/OpenGLOffscreenBuffer.h"

#include "Base/GL/GLFunctions.h"
#include "Core/Log.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>

namespace {

struct FormatInfo {
    GLenum storage;
    GLenum format;
};

FormatInfo formatInfo(OpenGLOffscreenBuffer::ColorFormat colour) {
    switch (colour) {
    case OpenGLOffscreenBuffer::RGBA32F:
        // No data is passed, so the transfer type only has to be valid.
        return {GL_RGBA32F, GL_RGBA};
    case OpenGLOffscreenBuffer::R8: return {GL_R8, GL_RED};
    case OpenGLOffscreenBuffer::RGBA8: break;
    }
    return {GL_RGBA8, GL_RGBA};
}

// The texture buffers serve the canvas's 3.3 core context and the stage's
// 2.1 compatibility context alike: they only use entry points that both
// have.
QOpenGLFunctions* anyContextFunctions() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->functions() : nullptr;
}

GLenum target(OpenGLOffscreenBuffer::BufferMode mode) {
    return mode == OpenGLOffscreenBuffer::DrawOnly ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
}

} // namespace

void OpenGLOffscreenRenderBuffer::create(int width, int height, ColorFormat colour) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl)
        return;
    if (!m_empty)
        remove();
    logStream() << "OpenGLOffscreenRenderBuffer::create" << std::endl;
    m_width = width;
    m_height = height;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl->glGenRenderbuffers(1, &m_colorBuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, formatInfo(colour).storage, width, height);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    gl->glGenRenderbuffers(1, &m_depthBuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    unbind();
    m_empty = false;
}

void OpenGLOffscreenRenderBuffer::remove() {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl)
        return;
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (m_depthBuffer)
        gl->glDeleteRenderbuffers(1, &m_depthBuffer);
    if (m_colorBuffer)
        gl->glDeleteRenderbuffers(1, &m_colorBuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_framebuffer)
        gl->glDeleteFramebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    m_previousFramebuffer = 0;
    m_colorBuffer = 0;
    m_depthBuffer = 0;
    m_empty = true;
}

void OpenGLOffscreenRenderBuffer::bind(BufferMode mode) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl)
        return;
    const GLenum t = target(mode);
    gl->glBindFramebuffer(t, m_framebuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    gl->glFramebufferRenderbuffer(t, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
    gl->glFramebufferRenderbuffer(t, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
}

void OpenGLOffscreenRenderBuffer::unbind() {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl)
        return;
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
}

void OpenGLOffscreenTextureBuffer::create(int width, int height, PixelFormat pixels, ColorFormat colour, bool depth) {
    (void)pixels; // the objects made do not depend on it
    QOpenGLFunctions* gl = anyContextFunctions();
    if (!gl)
        return;
    if (!m_empty)
        remove();
    logStream() << "OpenGLOffscreenTextureBuffer::create" << std::endl;
    m_width = width;
    m_height = height;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    const FormatInfo info = formatInfo(colour);
    gl->glGenTextures(1, &m_colorTexture);
    gl->glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.storage), width, height, 0, info.format, GL_UNSIGNED_BYTE, nullptr);
    gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    if (depth) {
        gl->glGenTextures(1, &m_depthTexture);
        gl->glBindTexture(GL_TEXTURE_2D, m_depthTexture);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture, 0);
    }
    logStream() << " FB " << m_framebuffer << " CT " << m_colorTexture << " DT " << m_depthTexture << std::endl;
    unbind();
    m_empty = false;
}

void OpenGLOffscreenTextureBuffer::createExistingTextures(int width, int height, unsigned colourTexture,
                                                          unsigned depthTexture) {
    QOpenGLFunctions* gl = anyContextFunctions();
    if (!gl)
        return;
    if (!m_empty)
        remove();
    logStream() << "OpenGLOffscreenTextureBuffer::createExistingTextures" << std::endl;
    m_width = width;
    m_height = height;
    m_colorTexture = colourTexture;
    m_depthTexture = depthTexture;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    gl->glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    if (m_depthTexture) {
        gl->glBindTexture(GL_TEXTURE_2D, m_depthTexture);
        gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture, 0);
    }
    unbind();
    m_empty = false;
}

void OpenGLOffscreenTextureBuffer::remove() { remove(true); }

void OpenGLOffscreenTextureBuffer::remove(bool deleteTextures) {
    QOpenGLFunctions* gl = anyContextFunctions();
    if (!gl)
        return;
    if (deleteTextures) {
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        if (m_colorTexture)
            gl->glDeleteTextures(1, &m_colorTexture);
        if (m_depthTexture)
            gl->glDeleteTextures(1, &m_depthTexture);
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_framebuffer)
        gl->glDeleteFramebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    m_colorTexture = 0;
    m_depthTexture = 0;
    m_empty = true;
}

void OpenGLOffscreenTextureBuffer::bind(BufferMode mode) {
    QOpenGLFunctions* gl = anyContextFunctions();
    if (!gl)
        return;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    gl->glBindFramebuffer(target(mode), m_framebuffer);
    bindColor(mode);
    if (m_depthTexture)
        bindDepth(mode);
}

void OpenGLOffscreenTextureBuffer::bindColor(BufferMode mode) {
    QOpenGLFunctions* gl = anyContextFunctions();
    if (!gl)
        return;
    gl->glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    gl->glFramebufferTexture2D(target(mode), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
}

void OpenGLOffscreenTextureBuffer::bindDepth(BufferMode mode) {
    QOpenGLFunctions* gl = anyContextFunctions();
    if (!gl)
        return;
    gl->glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    gl->glFramebufferTexture2D(target(mode), GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture, 0);
}

void OpenGLOffscreenTextureBuffer::unbind() {
    QOpenGLFunctions* gl = anyContextFunctions();
    if (!gl)
        return;
    logStream() << "OpenGLOffscreenTextureBuffer::unbind " << m_previousFramebuffer << std::endl;
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
}
