#include "Viewport/DrawGLFastRect2D.h"

#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Sampler.h"
#include "Base/GL/Shader.h"
#include "Core/Log.h"
#include "Viewport/DrawGLFastLine.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

namespace {

const char* const kRectUnlitShader = "unlit.*";

// (0, 0) lands on x0y0 and (1, 1) on x1y1.
const G3D::Vector2 kRectTexCoords[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};

} // namespace

DrawGLFastRect2D::DrawGLFastRect2D() = default;

DrawGLFastRect2D::~DrawGLFastRect2D() = default;

void DrawGLFastRect2D::initGL() {
    if (m_initialised)
        return;
    m_positionBuffer =
        G3D::Core::VertexBuffer::create(sizeof(m_positionData), G3D::Core::VertexBuffer::WRITE_EVERY_FRAME);
    m_positions = G3D::Core::AttributeArray(m_positionData, 6, m_positionBuffer);
    m_texCoordBuffer = G3D::Core::VertexBuffer::create(sizeof(kRectTexCoords), G3D::Core::VertexBuffer::WRITE_ONCE);
    m_texCoords = G3D::Core::AttributeArray(kRectTexCoords, 6, m_texCoordBuffer);
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kRectUnlitShader, &errors);
    if (!errors.empty())
        logStream() << errors;
    m_line = std::make_unique<DrawGLFastLine>();
    m_line->initGL();
    m_outlineSegments.assign(8, G3D::Vector2::zero());
    m_outlineLoop.assign(4, G3D::Vector2::zero());
    m_initialised = true;
}

void DrawGLFastRect2D::deleteGL() {
    if (!m_initialised)
        return;
    m_positions = G3D::Core::AttributeArray();
    m_texCoords = G3D::Core::AttributeArray();
    m_positionBuffer.reset();
    m_texCoordBuffer.reset();
    m_shader.reset();
    if (m_line)
        m_line->deleteGL();
    m_initialised = false;
}

G3D::Vector2 DrawGLFastRect2D::rotateAboutCentre(const G3D::Vector2& v, const G3D::Vector2& c, float angle) {
    if (angle == 0.0f)
        return v;
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    const G3D::Vector2 d = v - c;
    return c + G3D::Vector2(cs * d.x + sn * d.y, -sn * d.x + cs * d.y);
}

void DrawGLFastRect2D::fillPositions(const G3D::Rect2D& rect, float angle, G3D::Vector2 out[6]) {
    const G3D::Vector2 c = rect.center();
    const G3D::Vector2 x0y0(rect.x0(), rect.y0()), x1y0(rect.x1(), rect.y0());
    const G3D::Vector2 x1y1(rect.x1(), rect.y1()), x0y1(rect.x0(), rect.y1());
    const G3D::Vector2 corners[6] = {x0y0, x1y0, x1y1, x0y0, x1y1, x0y1};
    for (int i = 0; i < 6; ++i)
        out[i] = rotateAboutCentre(corners[i], c, angle);
}

void DrawGLFastRect2D::outlineLoop(const G3D::Rect2D& rect, float angle, G3D::Vector2 out[4]) {
    const G3D::Vector2 c = rect.center();
    const G3D::Vector2 corners[4] = {
        {rect.x0(), rect.y0()}, {rect.x1(), rect.y0()}, {rect.x1(), rect.y1()}, {rect.x0(), rect.y1()}};
    for (int i = 0; i < 4; ++i)
        out[i] = rotateAboutCentre(corners[i], c, angle);
}

void DrawGLFastRect2D::outlineSegments(const G3D::Rect2D& rect, float angle, float width, G3D::Vector2 out[8]) {
    const G3D::Vector2 c = rect.center();
    const G3D::Vector2 x0y0(rect.x0(), rect.y0()), x1y0(rect.x1(), rect.y0());
    const G3D::Vector2 x1y1(rect.x1(), rect.y1()), x0y1(rect.x0(), rect.y1());
    const G3D::Vector2 w(width, 0.0f);
    const G3D::Vector2 points[8] = {x0y0, x1y0 + w, x0y1, x1y1 + w, x0y0, x0y1, x1y0, x1y1};
    for (int i = 0; i < 8; ++i)
        out[i] = rotateAboutCentre(points[i], c, angle);
}

void DrawGLFastRect2D::drawFill(G3D::Core::RenderDevice* device, const G3D::Rect2D& rect, const float& angle,
                                const G3D::Color4& colour, std::shared_ptr<G3D::Core::Texture> texture) {
    initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl || !m_shader || !device)
        return;
    G3D::Core::Args args;
    if (texture) {
        args.setMacro("HAS_TEXTURE", 1);
        args.setUniform("textureMap", texture, G3D::Core::Sampler::video());
        args.setAttributeArray("texCoords", m_texCoords);
    } else {
        args.setMacro("HAS_TEXTURE", 0);
    }
    fillPositions(rect, angle, m_positionData);
    m_positions.update(m_positionData, 6);
    args.setAttributeArray("positions", m_positions);
    args.setUniform("color", colour);

    std::string errors;
    m_shader->drawArrays(device, args, GL_TRIANGLES, 0, 6, &errors);
    if (!errors.empty())
        logStream() << errors;
}

void DrawGLFastRect2D::drawPoly(G3D::Core::RenderDevice* device, const G3D::Rect2D& rect, const float& angle,
                                const G3D::Color4& colour, float width, bool closed) {
    initGL();
    if (closed) {
        outlineLoop(rect, angle, m_outlineLoop.data());
        m_line->draw(device, m_outlineLoop, DrawGLFastLine::ClosedLoop, colour, width);
    } else {
        outlineSegments(rect, angle, width, m_outlineSegments.data());
        m_line->draw(device, m_outlineSegments, DrawGLFastLine::Segments, colour, width);
    }
}
