#pragma once
// GPU memory for the stage views' vertex attributes (VertexBuffer) and typed
// views into it (AttributeArray), on the OpenGL 2.1 compatibility context.
//
// A VertexBuffer owns its GL buffer; it is deleted when the last reference
// goes with the creating context (or one sharing with it) current, and
// otherwise left to the context's own destruction.

#include "Base/GL/GLWrapperCore.h"

#include <cstddef>
#include <memory>

namespace G3D {

class VertexBuffer {
public:
    // How often the contents are rewritten; chooses the GL usage.
    enum UsageHint { WRITE_ONCE = 0, WRITE_EVERY_FEW_FRAMES = 1, WRITE_EVERY_FRAME = 2 };

    // Null when no OpenGL 2.1 context is current.
    static std::shared_ptr<VertexBuffer> create(size_t bytes, int usageHint);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    unsigned openGLName() const { return m_storage.glName(); }
    size_t size() const { return m_storage.size(); }
    // Writes bytes at offset; refused (false) when they do not fit.
    bool write(size_t offset, const void* data, size_t bytes);

private:
    VertexBuffer() = default;

    GLWrapperCore::BufferStorage m_storage;
};

// count elements of floatsPerElement floats, at offset bytes into a buffer,
// stride bytes apart (0: tightly packed).
class AttributeArray : public GLWrapperCore::AttributeView<VertexBuffer> {
public:
    AttributeArray() = default;
    template <typename T>
    AttributeArray(const T* data, int count, const std::shared_ptr<VertexBuffer>& buffer)
        : AttributeArray(data, count, int(sizeof(T) / sizeof(float)), buffer) {}
    // Invalid when the elements do not fit the buffer.
    AttributeArray(const void* data, int count, int floatsPerElement, const std::shared_ptr<VertexBuffer>& buffer)
        : AttributeView(data, count, floatsPerElement, buffer) {}

    // Rewrites count elements of floatsPerElement floats, stride bytes apart
    // (it must match the array's), in place; refused beyond the array's
    // element count.
    bool update(const void* data, int count, int floatsPerElement, int stride);
};

// count 32-bit unsigned vertex indices at offset bytes into a buffer, for
// RenderDevice::sendIndices.
class IndexStream {
public:
    IndexStream() = default;
    // Invalid when the indices do not fit the buffer.
    IndexStream(const unsigned* data, int count, const std::shared_ptr<VertexBuffer>& buffer);

    bool valid() const { return m_buffer != nullptr && m_count > 0; }
    const std::shared_ptr<VertexBuffer>& buffer() const { return m_buffer; }
    int size() const { return m_count; }
    size_t offset() const { return m_offset; }

private:
    std::shared_ptr<VertexBuffer> m_buffer;
    int m_count = 0;
    size_t m_offset = 0;
};

} // namespace G3D
