#include "Base/GL/VertexBuffer.h"

#include "Base/GL/GLFunctions.h"

#include <QOpenGLFunctions_3_3_Core>

namespace G3D {
namespace Core {

std::shared_ptr<VertexBuffer> VertexBuffer::create(size_t bytes, UsageHint hint) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return nullptr;
    std::shared_ptr<VertexBuffer> vb(new VertexBuffer());
    vb->m_hint = hint;
    vb->m_storage.create(gl, bytes, int(hint));
    return vb;
}

VertexBuffer::~VertexBuffer() { m_storage.release(&glFunctions); }

bool VertexBuffer::write(size_t offset, const void* data, size_t bytes) {
    return m_storage.write(glFunctions(), offset, data, bytes);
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
