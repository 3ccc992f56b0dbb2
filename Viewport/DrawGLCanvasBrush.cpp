#include "Viewport/DrawGLCanvasBrush.h"

#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Sampler.h"
#include "Base/GL/Shader.h"
#include "Base/GL/Texture.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "Viewport/DrawGLFastLine.h"
#include "Viewport/DrawGLFastRect2D.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

namespace {

const char* const kTexturedBrushShader = "Canvas/texturedBrush.*";
const G3D::Vector2 kTexCoords[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
constexpr float kOutlineWidth = 1.1f;
constexpr float kRingMinimumRadius = 5.0f;
// A radius beyond any view keeps the outline's point count bounded.
constexpr double kMaximumRadius = 1.0e5;

} // namespace

DrawGLCanvasBrush::DrawGLCanvasBrush() = default;

DrawGLCanvasBrush::~DrawGLCanvasBrush() = default;

void DrawGLCanvasBrush::initGL() {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (m_initialised || !gl)
        return;
    m_positionBuffer =
        G3D::Core::VertexBuffer::create(sizeof(m_positionData), G3D::Core::VertexBuffer::WRITE_EVERY_FRAME);
    m_positions = G3D::Core::AttributeArray(m_positionData, 6, m_positionBuffer);
    m_texCoordBuffer = G3D::Core::VertexBuffer::create(sizeof(kTexCoords), G3D::Core::VertexBuffer::WRITE_ONCE);
    m_texCoords = G3D::Core::AttributeArray(kTexCoords, 6, m_texCoordBuffer);
    gl->glGenTextures(1, &m_tipTexture);
    m_tipTextureWrapper = G3D::Core::Texture::fromGLTexture(
        "textureMap", m_tipTexture, G3D::Core::Texture::Dimension::DIM_2D, G3D::Core::Texture::Format::R8);
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kTexturedBrushShader, &errors);
    if (!errors.empty())
        logStream() << errors;
    m_line = std::make_unique<DrawGLFastLine>();
    m_line->initGL();
    m_initialised = true;
}

void DrawGLCanvasBrush::deleteGL() {
    if (!m_initialised)
        return;
    m_lastTip.reset();
    m_positions = G3D::Core::AttributeArray();
    m_texCoords = G3D::Core::AttributeArray();
    m_positionBuffer.reset();
    m_texCoordBuffer.reset();
    m_shader.reset();
    if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions())
        gl->glDeleteTextures(1, &m_tipTexture);
    m_tipTexture = 0;
    m_tipTextureWrapper.reset();
    m_line->deleteGL();
    m_line.reset();
    m_initialised = false;
}

G3D::Rect2D DrawGLCanvasBrush::paddedQuad(const G3D::Rect2D& rect, int tipWidth, int tipHeight, int side) {
    const float fx = float(side) / float(tipWidth);
    const float fy = float(side) / float(tipHeight);
    return G3D::Rect2D::xywh(rect.x0(), rect.y0(), rect.width() * fx, rect.height() * fy);
}

void DrawGLCanvasBrush::unitCirclePoints(float radius, G3D::Array<G3D::Vector2>& points) {
    points.clear();
    points.reserve(40);
    // A radius that is not positive would never advance t.
    if (!(radius > 0.0f))
        return;
    const double r = std::fmin(double(radius), kMaximumRadius);
    const double step = 1.0 / (r * M_PI);
    for (double t = -1.0; t < 1.0; t += step)
        points.append(G3D::Vector2(float(std::sin(t * M_PI)), float(std::cos(t * M_PI))));
}

void DrawGLCanvasBrush::ringPoints(const G3D::Array<G3D::Vector2>& unit, const G3D::Vector2& centre, float rx, float ry,
                                   float angle, G3D::Array<G3D::Vector2>& out) {
    out.resize(unit.size());
    for (int i = 0; i < unit.size(); ++i)
        out[i] =
            DrawGLFastRect2D::rotateAboutCentre(centre + G3D::Vector2(rx * unit[i].x, ry * unit[i].y), centre, angle);
}

G3D::Array<DrawGLCanvasBrush::Ring> DrawGLCanvasBrush::rings(float r, float f, float a) {
    G3D::Array<Ring> out;
    const G3D::Color4 white(1, 1, 1, 1);
    if (r >= kRingMinimumRadius) {
        const float s = r * (1.0f - f);
        out.append({s - 0.5f, s * a - 1.0f, G3D::Color4(1, 1, 1, 0.6f)});
        out.append({s + 0.5f, s * a + 1.0f, G3D::Color4(1, 1, 1, 0.6f)});
        out.append({s, s * a, G3D::Color4(0, 0, 0, 0.6f)});
    }
    out.append({r - 0.5f, r * a - 1.0f, G3D::Color4(1, 1, 1, 0.7f)});
    out.append({r, r * a, G3D::Color4(0, 0, 0, 0.7f)});
    return out;
}

void DrawGLCanvasBrush::drawTexture(G3D::Core::RenderDevice* device, const G3D::Rect2D& rect, const float& angle,
                                    const float&, const std::shared_ptr<SimpleImage>& tip) {
    initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl || !m_shader || !device || !tip || tip->width <= 0 || tip->height <= 0 || tip->channels() != 1)
        return;
    if (m_lastTip.expired() || m_lastTip.lock() != tip) {
        std::shared_ptr<SimpleImage> padded = tip->pow2Size();
        if (!padded || !padded->data || padded->width != padded->height ||
            padded->size < G3D::uint64(padded->width) * G3D::uint64(padded->height))
            return;
        m_paddedTip = padded;
        gl->glBindTexture(GL_TEXTURE_2D, m_tipTexture);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, padded->width, padded->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                         padded->data);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        m_lastTip = tip;
        ++m_uploads;
    }
    if (!m_paddedTip)
        return;
    const G3D::Rect2D quad = paddedQuad(rect, tip->width, tip->height, m_paddedTip->width);
    G3D::Core::Args args;
    args.setUniform("textureMap", m_tipTextureWrapper, G3D::Core::Sampler::video());
    args.setAttributeArray("texCoords", m_texCoords);
    args.setUniform("pixelSize", G3D::Vector2(quad.width(), quad.height()));
    const G3D::Vector2 corners[6] = {{quad.x0(), quad.y0()}, {quad.x1(), quad.y0()}, {quad.x1(), quad.y1()},
                                     {quad.x0(), quad.y0()}, {quad.x1(), quad.y1()}, {quad.x0(), quad.y1()}};
    for (int i = 0; i < 6; ++i) {
        const G3D::Vector2 p = DrawGLFastRect2D::rotateAboutCentre(corners[i], rect.center(), angle);
        m_positionData[i] = G3D::Vector3(p.x, p.y, 0.0f);
    }
    m_positions.update(m_positionData, 6);
    args.setAttributeArray("positions", m_positions);
    std::string errors;
    m_shader->drawArrays(device, args, GL_TRIANGLES, 0, 6, &errors);
    if (!errors.empty())
        logStream() << errors;
}

void DrawGLCanvasBrush::drawOval(G3D::Core::RenderDevice* device, const G3D::Vector2& centre, const float& radius,
                                 const float& fallOff, const float& shape, const float& angle) {
    initGL();
    if (!m_initialised)
        return;
    G3D::Array<G3D::Vector2> unit;
    unitCirclePoints(radius, unit);
    G3D::Array<G3D::Vector2> ring;
    for (const Ring& r : rings(radius, fallOff, shape)) {
        ringPoints(unit, centre, r.rx, r.ry, angle, ring);
        m_line->draw(device, ring, DrawGLFastLine::ClosedLoop, r.colour, kOutlineWidth);
    }
}
