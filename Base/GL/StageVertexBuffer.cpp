#include "Base/GL/StageVertexBuffer.h"

#include "Base/GL/StageRenderDevice.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>

namespace G3D {

namespace {

GLenum glUsage(int hint) {
    switch (hint) {
    case VertexBuffer::WRITE_EVERY_FRAME: return GL_STREAM_DRAW;
    case VertexBuffer::WRITE_EVERY_FEW_FRAMES: return GL_DYNAMIC_DRAW;
    default: return GL_STATIC_DRAW;
    }
}

} // namespace

std::shared_ptr<VertexBuffer> VertexBuffer::create(size_t bytes, int usageHint) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl)
        return nullptr;
    std::shared_ptr<VertexBuffer> vb(new VertexBuffer());
    vb->m_size = bytes;
    vb->m_context = QOpenGLContext::currentContext();
    gl->glGenBuffers(1, &vb->m_glName);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vb->m_glName);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, glUsage(usageHint));
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return vb;
}

VertexBuffer::~VertexBuffer() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (m_glName == 0 || !current || !m_context || !QOpenGLContext::areSharing(current, m_context))
        return;
    if (QOpenGLFunctions_2_1* gl = gl2Functions())
        gl->glDeleteBuffers(1, &m_glName);
}

bool VertexBuffer::write(size_t offset, const void* data, size_t bytes) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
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
    if (!buffer->write(0, data, size_t(count) * size_t(floatsPerElement) * sizeof(float)))
        return;
    m_buffer = buffer;
    m_count = count;
    m_floatsPerElement = floatsPerElement;
}

bool AttributeArray::update(const void* data, int count, int floatsPerElement, int stride) {
    const int packed = floatsPerElement * int(sizeof(float));
    const int ours = m_stride == 0 ? m_floatsPerElement * int(sizeof(float)) : m_stride;
    if (!m_buffer || floatsPerElement != m_floatsPerElement || (stride != 0 && stride != packed) || packed != ours ||
        count < 0 || count > m_count)
        return false;
    return m_buffer->write(m_offset, data, size_t(count) * size_t(packed));
}

IndexStream::IndexStream(const unsigned* data, int count, const std::shared_ptr<VertexBuffer>& buffer) {
    if (!buffer || count <= 0 || !buffer->write(0, data, size_t(count) * sizeof(unsigned)))
        return;
    m_buffer = buffer;
    m_count = count;
}

} // namespace G3D
