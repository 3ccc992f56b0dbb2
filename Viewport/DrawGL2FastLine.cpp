#include "Viewport/DrawGL2FastLine.h"

#include "Base/GL/StageArgs.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"

#include <QOpenGLFunctions_2_1>

#include <vector>

namespace {

const char* const kShaderPattern = "unlit2.*";
const int kBytesPerPosition = 12;
const int kUsageHint = 2;

} // namespace

DrawGL2FastLine::~DrawGL2FastLine() = default;

void DrawGL2FastLine::initGL() {
    if (m_initialised)
        return;
    m_shader = G3D::Shader::getShaderFromPattern(kShaderPattern, false);
    m_initialised = true;
}

void DrawGL2FastLine::deleteGL() {
    if (!m_initialised)
        return;
    m_vertexBuffer.reset();
    m_positions.reset();
    m_shader.reset();
    m_capacity = -1;
    m_initialised = false;
}

unsigned DrawGL2FastLine::glMode(Type type, bool& ok) {
    ok = true;
    switch (type) {
    case Segments: return GL_LINES;
    case ClosedLoop: return GL_LINE_LOOP;
    case OpenStrip: return GL_LINE_STRIP;
    default: ok = false; return 0;
    }
}

void DrawGL2FastLine::draw(G3D::RenderDevice* device, const G3D::Array<G3D::Vector3>& points, const Type& type,
                           const G3D::Color4& colour, float width, int capacity) {
    initGL();
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    const int n = points.size();
    if (!gl || !device || !m_shader || n == 0 || (capacity >= 0 && n > capacity))
        return;
    G3D::Args args;
    args.setMacro("HAS_TEXTURE", 0);

    if (capacity == -1) {
        m_vertexBuffer = G3D::VertexBuffer::create(size_t(n) * kBytesPerPosition, kUsageHint);
        m_positions = std::make_shared<G3D::AttributeArray>(points.data(), n, m_vertexBuffer);
    } else if (capacity == m_capacity && m_positions) {
        m_positions->update(points.data(), n, 3, kBytesPerPosition);
    } else {
        // The array spans the whole capacity so later draws of up to that
        // many points update it in place.
        std::vector<G3D::Vector3> padded(size_t(capacity), G3D::Vector3(0, 0, 0));
        std::copy(points.begin(), points.end(), padded.begin());
        m_vertexBuffer = G3D::VertexBuffer::create(size_t(capacity) * kBytesPerPosition, kUsageHint);
        m_positions = std::make_shared<G3D::AttributeArray>(padded.data(), capacity, m_vertexBuffer);
        m_capacity = capacity;
    }
    args.setAttributeArray("positions", *m_positions);
    args.setUniform("color", colour);

    device->setLineWidth(width);
    bool ok = false;
    const GLenum mode = glMode(type, ok);
    // A type without a GL mode binds and draws nothing.
    m_shader->drawArrays(device, args, mode, 0, ok ? n : 0);
}
