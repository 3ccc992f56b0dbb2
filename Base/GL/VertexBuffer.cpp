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

bool AttributeArray::update(const void* data, int count, int floatsPerElement) {
    if (!m_buffer || floatsPerElement != m_floatsPerElement || count < 0 || count > m_count)
        return false;
    return m_buffer->write(m_offset, data, size_t(count) * size_t(floatsPerElement) * sizeof(float));
}

} // namespace Core
} // namespace G3D
