#pragma once
// GPU memory for vertex attributes (VertexBuffer) and typed views into it
// (AttributeArray) that the argument tables bind as shader inputs.
//
// A VertexBuffer owns its GL buffer. It is deleted when the last reference
// goes away with the creating context (or one sharing with it) current;
// otherwise the name is left to the context's own destruction, so dropping a
// buffer without a context never calls into GL.

#include "Base/GL/GLWrapperCore.h"

#include <cstddef>
#include <memory>

namespace G3D {
namespace Core {

class VertexBuffer {
public:
    // How often the contents are rewritten; chooses the GL usage.
    enum UsageHint { WRITE_ONCE = 0, WRITE_EVERY_FEW_FRAMES = 1, WRITE_EVERY_FRAME = 2 };

    // Null when no OpenGL 3.3 context is current.
    static std::shared_ptr<VertexBuffer> create(size_t bytes, UsageHint hint);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    unsigned openGLName() const { return m_storage.glName(); }
    size_t size() const { return m_storage.size(); }
    UsageHint usageHint() const { return m_hint; }
    // Writes bytes at offset; refused (false) when they do not fit.
    bool write(size_t offset, const void* data, size_t bytes);

private:
    VertexBuffer() = default;

    GLWrapperCore::BufferStorage m_storage;
    UsageHint m_hint = WRITE_ONCE;
};

// Count elements of floatsPerElement floats each, at offset bytes into a
// vertex buffer, stride bytes apart (0: tightly packed).
class AttributeArray : public GLWrapperCore::AttributeView<VertexBuffer> {
public:
    AttributeArray() = default;

    // Uploads count elements of T (a vector of floats: Vector2, Vector3,
    // Vector4 or Color4) at the start of the buffer. Invalid when they do not fit.
    template <typename T>
    AttributeArray(const T* data, int count, const std::shared_ptr<VertexBuffer>& buffer)
        : AttributeArray(data, count, int(sizeof(T) / sizeof(float)), buffer) {}
    AttributeArray(const void* data, int count, int floatsPerElement, const std::shared_ptr<VertexBuffer>& buffer)
        : AttributeView(data, count, floatsPerElement, buffer) {}

    // Rewrites the elements in place (at most the array's element count).
    template <typename T>
    bool update(const T* data, int count) {
        return update(data, count, int(sizeof(T) / sizeof(float)));
    }
    bool update(const void* data, int count, int floatsPerElement);
};

} // namespace Core
} // namespace G3D
