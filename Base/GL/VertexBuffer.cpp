#include "Base/GL/VertexBuffer.h"

#include "Base/GL/GLFunctions.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

namespace G3D {
namespace Core {

namespace {

GLenum glUsage(VertexBuffer::UsageHint hint) {
    switch (hint) {
    case VertexBuffer::WRITE_EVERY_FRAME: return GL_STREAM_DRAW;
    case VertexBuffer::WRITE_EVERY_FEW_FRAMES: return GL_DYNAMIC_DRAW;
    case VertexBuffer::WRITE_ONCE: break;
    }
    return GL_STATIC_DRAW;
}

} // namespace

std::shared_ptr<VertexBuffer> VertexBuffer::create(size_t bytes, UsageHint hint) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return nullptr;
    std::shared_ptr<VertexBuffer> vb(new VertexBuffer());
    vb->m_size = bytes;
    vb->m_hint = hint;
    vb->m_context = QOpenGLContext::currentContext();
    gl->glGenBuffers(1, &vb->m_glName);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vb->m_glName);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, glUsage(hint));
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return vb;
}

VertexBuffer::~VertexBuffer() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (m_glName == 0 || !current || !m_context || !QOpenGLContext::areSharing(current, m_context))
        return;
    if (QOpenGLFunctions_3_3_Core* gl = glFunctions())
        gl->glDeleteBuffers(1, &m_glName);
}

bool VertexBuffer::write(size_t offset, const void* data, size_t bytes) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl || offset > m_size || bytes > m_size - offset)
        return false;
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_glName);
    gl->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), data);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

AttributeArray::AttributeArray(const void* data, int count, int floatsPerElement,
                               const std::shared_ptr<VertexBuffer>& buffer) {
    if (!buffer || count <= 0 || floatsPerElement <= 0)
        return;
    const size_t bytes = size_t(count) * size_t(floatsPerElement) * sizeof(float);
    if (!buffer->write(0, data, bytes))
        return;
    m_buffer = buffer;
    m_count = count;
    m_floatsPerElement = floatsPerElement;
}

bool AttributeArray::update(const void* data, int count, int floatsPerElement) {
    if (!m_buffer || floatsPerElement != m_floatsPerElement || count < 0 || count > m_count)
        return false;
    return m_buffer->write(m_offset, data, size_t(count) * size_t(floatsPerElement) * sizeof(float));
}

} // namespace Core
} // namespace G3D
