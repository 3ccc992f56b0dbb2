#include "Base/GL/StageVertexBuffer.h"

#include "Base/GL/StageRenderDevice.h"

#include <QOpenGLFunctions_2_1>

namespace G3D {

std::shared_ptr<VertexBuffer> VertexBuffer::create(size_t bytes, int usageHint) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl)
        return nullptr;
    std::shared_ptr<VertexBuffer> vb(new VertexBuffer());
    vb->m_storage.create(gl, bytes, usageHint);
    return vb;
}

VertexBuffer::~VertexBuffer() { m_storage.release(&gl2Functions); }

bool VertexBuffer::write(size_t offset, const void* data, size_t bytes) {
    return m_storage.write(gl2Functions(), offset, data, bytes);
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
