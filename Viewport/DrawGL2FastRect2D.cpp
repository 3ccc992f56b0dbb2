#include "Viewport/DrawGL2FastRect2D.h"

#include "Base/GL/StageArgs.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageTexture.h"

#include <QOpenGLFunctions_2_1>

#include <cmath>

namespace {

const int kVertexCount = 6;
const int kRectBytesPerPosition = 12;
const int kBytesPerTexCoord = 8;
const int kRectUsageHint = 2;

} // namespace

DrawGL2FastRect2D::DrawGL2FastRect2D(const std::string& shaderName) : m_shaderName(shaderName) {}

DrawGL2FastRect2D::~DrawGL2FastRect2D() = default;

void DrawGL2FastRect2D::initGL() {
    if (m_initialised)
        return;
    m_positionData = std::make_unique<G3D::Array<G3D::Vector3>>(size_t(kVertexCount), G3D::Vector3(0, 0, 0));
    m_positionBuffer = G3D::VertexBuffer::create(kVertexCount * kRectBytesPerPosition, kRectUsageHint);
    m_positions = std::make_shared<G3D::AttributeArray>(m_positionData->data(), kVertexCount, m_positionBuffer);
    m_texCoordData = std::make_unique<G3D::Array<G3D::Vector2>>();
    for (const G3D::Vector2& t : {G3D::Vector2(0, 0), G3D::Vector2(1, 0), G3D::Vector2(1, 1), G3D::Vector2(0, 0),
                                  G3D::Vector2(1, 1), G3D::Vector2(0, 1)})
        m_texCoordData->append(t);
    m_texCoordBuffer = G3D::VertexBuffer::create(kVertexCount * kBytesPerTexCoord, kRectUsageHint);
    m_texCoords = std::make_shared<G3D::AttributeArray>(m_texCoordData->data(), kVertexCount, m_texCoordBuffer);
    m_shader = G3D::Shader::getShaderFromPattern(m_shaderName, false);
    m_initialised = true;
}

void DrawGL2FastRect2D::deleteGL() {
    if (!m_initialised)
        return;
    m_positionData.reset();
    m_positionBuffer.reset();
    m_positions.reset();
    m_texCoordData.reset();
    m_texCoordBuffer.reset();
    m_texCoords.reset();
    m_shader.reset();
    m_initialised = false;
}

G3D::Vector3 DrawGL2FastRect2D::rotateAboutCentre(const G3D::Vector3& p, const G3D::Vector2& c, float angle) {
    if (angle == 0.0f)
        return p;
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    return G3D::Vector3(c.x + cs * dx + sn * dy, c.y - sn * dx + cs * dy, p.z);
}

void DrawGL2FastRect2D::fillPositions(const G3D::Rect2D& rect, float angle, bool flip, G3D::Vector3 out[6]) {
    const float x0 = rect.x0(), y0 = rect.y0(), x1 = rect.x1(), y1 = rect.y1();
    using V = G3D::Vector3;
    const V plain[6] = {V(x0, y0, 0), V(x1, y0, 0), V(x1, y1, 0), V(x0, y0, 0), V(x1, y1, 0), V(x0, y1, 0)};
    const V flipped[6] = {V(x0, y1, 0), V(x1, y1, 0), V(x1, y0, 0), V(x0, y1, 0), V(x1, y0, 0), V(x0, y0, 0)};
    const G3D::Vector2 c = rect.center();
    for (int i = 0; i < 6; ++i)
        out[i] = rotateAboutCentre(flip ? flipped[i] : plain[i], c, angle);
}

void DrawGL2FastRect2D::outlinePositions(const G3D::Rect2D& rect, float angle, G3D::Vector3 out[4]) {
    using V = G3D::Vector3;
    const V corners[4] = {V(rect.x0(), rect.y0(), 0), V(rect.x1(), rect.y0(), 0), V(rect.x1(), rect.y1(), 0),
                          V(rect.x0(), rect.y1(), 0)};
    const G3D::Vector2 c = rect.center();
    for (int i = 0; i < 4; ++i)
        out[i] = rotateAboutCentre(corners[i], c, angle);
}

void DrawGL2FastRect2D::drawPositions(G3D::RenderDevice* device, const G3D::Color4& colour,
                                      const std::shared_ptr<G3D::Texture>& texture, unsigned mode, int count) {
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (!gl || !device || !m_shader || !m_positions || !m_positions->valid())
        return;
    G3D::Args args;
    if (texture) {
        args.setMacro("HAS_TEXTURE", 1);
        args.setUniform("textureMap", texture);
        args.setAttributeArray("texCoords", *m_texCoords);
    } else {
        args.setMacro("HAS_TEXTURE", 0);
    }
    m_positions->update(m_positionData->data(), kVertexCount, 3, kRectBytesPerPosition);
    args.setAttributeArray("positions", *m_positions);
    args.setUniform("color", colour);
    m_shader->drawArrays(device, args, mode, 0, count);
}

void DrawGL2FastRect2D::drawFill(G3D::RenderDevice* device, const G3D::Rect2D& rect, const float& angle,
                                 const G3D::Color4& colour, std::shared_ptr<G3D::Texture> texture, bool flip) {
    if (rect.isEmpty())
        return;
    initGL();
    fillPositions(rect, angle, flip, m_positionData->data());
    drawPositions(device, colour, texture, GL_TRIANGLES, kVertexCount);
}

void DrawGL2FastRect2D::drawPoly(G3D::RenderDevice* device, const G3D::Rect2D& rect, const float& angle,
                                 const G3D::Color4& colour, float width) {
    if (rect.isEmpty())
        return;
    initGL();
    outlinePositions(rect, angle, m_positionData->data());
    if (device)
        device->setLineWidth(width);
    drawPositions(device, colour, nullptr, GL_LINE_LOOP, 4);
}
