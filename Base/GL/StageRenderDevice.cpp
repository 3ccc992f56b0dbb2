#include "Base/GL/StageRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

namespace G3D {

QOpenGLFunctions_2_1* gl2Functions() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    // A core-profile context has no 2.1 compatibility functions.
    if (context->format().profile() == QSurfaceFormat::CoreProfile)
        return nullptr;
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context);
}

bool RenderDevice::initGL() {
    if (!m_gl)
        m_gl = gl2Functions();
    return m_gl != nullptr;
}

void RenderDevice::setViewport(const Rect2D& viewport) {
    m_viewport = viewport;
    if (!m_gl)
        return;
    // GL counts viewport rows from the bottom of the framebuffer. Each value
    // is truncated to whole pixels as before, but clamped to the int range and
    // the row computed in 64 bits, so extreme rectangles never overflow.
    auto toInt = [](double v) -> long long {
        if (!std::isfinite(v))
            return 0;
        return (long long)std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    };
    auto clampInt = [](long long v) {
        return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    const long long h = toInt(viewport.height());
    m_gl->glViewport(clampInt(toInt(viewport.x0())), clampInt(m_framebufferHeight - toInt(viewport.y0()) - h),
                     clampInt(toInt(viewport.width())), clampInt(h));
}

void RenderDevice::push2D(const Rect2D& viewport, bool yUp) {
    m_stack.push_back(State{m_objectToWorld, m_projection, m_viewport});
    setViewport(viewport);
    const float w = viewport.width();
    const float h = viewport.height();
    m_projection = yUp ? Matrix4::orthogonalProjection(0, w, 0, h, -1.0f, 1.0f, 1.0f)
                       : Matrix4::orthogonalProjection(0, w, h, 0, -1.0f, 1.0f, 1.0f);
    m_objectToWorld = Matrix4::identity();
}

void RenderDevice::pop2D() {
    if (m_stack.empty())
        return;
    const State s = m_stack.back();
    m_stack.pop_back();
    m_objectToWorld = s.objectToWorld;
    m_projection = s.projection;
    setViewport(s.viewport);
}

void RenderDevice::setLineWidth(float width) {
    if (m_gl)
        m_gl->glLineWidth(width);
}

Vector4 RenderDevice::project(const Vector3& point) const {
    const Vector4 clip = objectToScreenMatrix() * Vector4(point, 1.0f);
    if (clip.w <= 0.0f)
        return Vector4(0, 0, 0, clip.w);
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    const float nz = clip.z / clip.w;
    return Vector4((nx + 1.0f) * 0.5f * m_viewport.width(), (1.0f - ny) * 0.5f * m_viewport.height(),
                   (nz + 1.0f) * 0.5f, clip.w);
}

} // namespace G3D
