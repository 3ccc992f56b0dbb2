#include "Base/GL/RenderDevice.h"

#include "Base/GL/GLFunctions.h"

#include <QOpenGLFunctions_3_3_Core>

namespace G3D {
namespace Core {

bool RenderDevice::initGL() {
    if (m_gl)
        return true;
    m_gl = glFunctions();
    if (!m_gl)
        return false;
    // The core profile draws nothing without a bound vertex array object;
    // one serves every draw, the attribute pointers are set per draw.
    m_gl->glGenVertexArrays(1, &m_vertexArray);
    m_gl->glBindVertexArray(m_vertexArray);
    return true;
}

void RenderDevice::deleteGL() {
    if (!m_gl)
        return;
    m_gl->glBindVertexArray(0);
    m_gl->glDeleteVertexArrays(1, &m_vertexArray);
    m_vertexArray = 0;
    m_gl = nullptr;
}

void RenderDevice::push2D(const Rect2D& viewport, int framebufferHeight) {
    State saved;
    saved.objectToWorld = m_objectToWorld;
    saved.projection = m_projection;
    saved.viewport[0] = saved.viewport[1] = saved.viewport[2] = saved.viewport[3] = 0;
    if (m_gl)
        m_gl->glGetIntegerv(GL_VIEWPORT, saved.viewport);
    m_stack.push_back(saved);

    const int x = int(viewport.x0());
    const int w = int(viewport.width());
    const int h = int(viewport.height());
    // GL counts viewport rows from the bottom of the framebuffer.
    const int yFromBottom = framebufferHeight - int(viewport.y0()) - h;
    if (m_gl)
        m_gl->glViewport(x, yFromBottom, w, h);
    m_projection =
        Matrix4::orthogonalProjection(viewport.x0(), viewport.x1(), viewport.y1(), viewport.y0(), -1.0f, 1.0f, 1.0f);
    m_objectToWorld = Matrix4::identity();
}

void RenderDevice::pop2D() {
    if (m_stack.empty())
        return;
    const State saved = m_stack.back();
    m_stack.pop_back();
    m_objectToWorld = saved.objectToWorld;
    m_projection = saved.projection;
    if (m_gl)
        m_gl->glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
}

} // namespace Core
} // namespace G3D
