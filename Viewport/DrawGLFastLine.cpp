#include "Viewport/DrawGLFastLine.h"

#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Shader.h"
#include "Core/Log.h"

#include <QOpenGLFunctions_3_3_Core>

namespace {

const char* const kUnlitShader = "unlit.*";

// The six vertices of the band between a-b and its copy moved by width along
// the normal of the unit direction u.
void writeQuad(G3D::Vector2* slot, const G3D::Vector2& a, const G3D::Vector2& b, const G3D::Vector2& u, float width) {
    const G3D::Vector2 offset = G3D::Vector2(u.y, -u.x) * width;
    slot[0] = a + offset;
    slot[1] = a;
    slot[2] = b;
    slot[3] = b + offset;
    slot[4] = b;
    slot[5] = a + offset;
}

} // namespace

DrawGLFastLine::~DrawGLFastLine() = default;

void DrawGLFastLine::initGL() {
    if (m_initialised)
        return;
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kUnlitShader, &errors);
    if (!errors.empty())
        logStream() << errors;
    m_vertices = std::make_unique<G3D::Array<G3D::Vector2>>();
    m_initialised = true;
}

void DrawGLFastLine::deleteGL() {
    if (!m_initialised)
        return;
    m_vertexArray = G3D::Core::AttributeArray();
    m_vertexBuffer.reset();
    m_shader.reset();
    m_initialised = false;
}

int DrawGLFastLine::vertexCount(int n, Type type) { return type == ClosedLoop ? 6 * (n + 1) : 6 * n; }

void DrawGLFastLine::buildVertices(const G3D::Array<G3D::Vector2>& points, Type type, float width,
                                   G3D::Array<G3D::Vector2>& vertices) {
    const int n = points.size();
    vertices.assign(size_t(vertexCount(n, type)), G3D::Vector2::zero());
    if (type == OpenStrip || type == ClosedLoop) {
        for (int i = 1; i < n; ++i)
            writeQuad(&vertices[size_t(6 * i)], points[i - 1], points[i], (points[i] - points[i - 1]).directionOrZero(),
                      width);
        if (type == ClosedLoop && n > 0)
            writeQuad(&vertices[size_t(6 * n)], points[n - 1], points[0], (points[0] - points[n - 1]).fastDirection(),
                      width);
    } else if (type == Segments) {
        for (int i = 1; i < n; i += 2)
            writeQuad(&vertices[size_t(6 * i)], points[i - 1], points[i], (points[i] - points[i - 1]).fastDirection(),
                      width);
    }
}

void DrawGLFastLine::draw(G3D::Core::RenderDevice* device, const G3D::Array<G3D::Vector2>& points, const Type& type,
                          const G3D::Color4& colour, float width) {
    initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl || !m_shader || !device)
        return;
    G3D::Core::Args args;
    args.setMacro("HAS_TEXTURE", 0);

    const int vertices = vertexCount(points.size(), type);
    if (vertices == 0)
        return;
    if (vertices != m_vertices->size() || !m_vertexBuffer) {
        m_vertices->resize(size_t(vertices));
        m_vertexBuffer = G3D::Core::VertexBuffer::create(size_t(vertices) * sizeof(G3D::Vector2),
                                                         G3D::Core::VertexBuffer::WRITE_EVERY_FRAME);
        m_vertexArray = G3D::Core::AttributeArray(m_vertices->data(), vertices, m_vertexBuffer);
    }
    buildVertices(points, type, width, *m_vertices);
    m_vertexArray.update(m_vertices->data(), vertices);
    args.setAttributeArray("positions", m_vertexArray);
    args.setUniform("color", colour);

    std::string errors;
    m_shader->drawArrays(device, args, GL_TRIANGLES, 0, vertices, &errors);
    if (!errors.empty())
        logStream() << errors;
}
