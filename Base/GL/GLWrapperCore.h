#pragma once
// What the canvas (3.3 core) and stage (2.1 compatibility) wrappers do alike,
// written once over the function table of either context: a vertex buffer's
// GL name and writes, and the upload of one uniform value. Each wrapper
// passes the table of its own context, so neither calls the other's GL.

#include "Base/Vector2.h"
#include "Base/Vector2int.h"
#include "Base/Vector3.h"
#include "Base/Vector4.h"

#include <QOpenGLContext>

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <variant>

namespace G3D {
namespace GLWrapperCore {

// The GL usage of a buffer written once (0), every few frames (1) or every
// frame (2); anything else is written once.
inline GLenum bufferUsage(int hint) {
    switch (hint) {
    case 2: return GL_STREAM_DRAW;
    case 1: return GL_DYNAMIC_DRAW;
    default: return GL_STATIC_DRAW;
    }
}

// One GL buffer of a fixed size in the context that made it.
class BufferStorage {
public:
    // Makes the buffer in the current context; gl is that context's table.
    template <class GL>
    void create(GL* gl, size_t bytes, int usageHint) {
        m_size = bytes;
        m_context = QOpenGLContext::currentContext();
        gl->glGenBuffers(1, &m_glName);
        gl->glBindBuffer(GL_ARRAY_BUFFER, m_glName);
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, bufferUsage(usageHint));
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // Deletes the name when the current context is the creating one or shares
    // with it; otherwise the name is left to the context's own destruction.
    // functions gives the current context's table (null when it has none).
    template <class GL>
    void release(GL* (*functions)()) {
        QOpenGLContext* current = QOpenGLContext::currentContext();
        if (m_glName == 0 || !current || !m_context || !QOpenGLContext::areSharing(current, m_context))
            return;
        if (GL* gl = functions())
            gl->glDeleteBuffers(1, &m_glName);
    }

    // Writes bytes at offset; refused (false) without a table or when they do
    // not fit.
    template <class GL>
    bool write(GL* gl, size_t offset, const void* data, size_t bytes) const {
        if (!gl || offset > m_size || bytes > m_size - offset)
            return false;
        gl->glBindBuffer(GL_ARRAY_BUFFER, m_glName);
        gl->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), data);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return true;
    }

    unsigned glName() const { return m_glName; }
    size_t size() const { return m_size; }

private:
    unsigned m_glName = 0;
    size_t m_size = 0;
    // The context the name belongs to; not owned.
    QOpenGLContext* m_context = nullptr;
};

// count elements of floatsPerElement floats at offset bytes into a vertex
// buffer of either wrapper (Buffer), stride bytes apart (0: tightly packed).
template <class Buffer>
class AttributeView {
public:
    bool valid() const { return m_buffer != nullptr && m_count > 0; }
    const std::shared_ptr<Buffer>& buffer() const { return m_buffer; }
    int size() const { return m_count; }
    int floatsPerElement() const { return m_floatsPerElement; }
    size_t offset() const { return m_offset; }
    int stride() const { return m_stride; }

protected:
    AttributeView() = default;
    // Uploads the elements at the start of the buffer and views them; the
    // view stays invalid when they do not fit.
    AttributeView(const void* data, int count, int floatsPerElement, const std::shared_ptr<Buffer>& buffer) {
        if (!buffer || count <= 0 || floatsPerElement <= 0)
            return;
        if (!buffer->write(0, data, size_t(count) * size_t(floatsPerElement) * sizeof(float)))
            return;
        m_buffer = buffer;
        m_count = count;
        m_floatsPerElement = floatsPerElement;
    }

    std::shared_ptr<Buffer> m_buffer;
    int m_count = 0;
    int m_floatsPerElement = 0;
    size_t m_offset = 0;
    int m_stride = 0;
};

// Uploads one uniform of an argument table to the bound program: whichever of
// int, float, Vector2/3/4, Vector2int32 and a column-major 4 x 4 matrix the
// table's value type holds.
template <class GL, class Value>
void sendUniform(GL* gl, int location, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
                gl->glUniform1i(location, v);
            else if constexpr (std::is_same_v<T, float>)
                gl->glUniform1f(location, v);
            else if constexpr (std::is_same_v<T, Vector2>)
                gl->glUniform2f(location, v.x, v.y);
            else if constexpr (std::is_same_v<T, Vector3>)
                gl->glUniform3f(location, v.x, v.y, v.z);
            else if constexpr (std::is_same_v<T, Vector4>)
                gl->glUniform4f(location, v.x, v.y, v.z, v.w);
            else if constexpr (std::is_same_v<T, Vector2int32>)
                gl->glUniform2i(location, v.x, v.y);
            else if constexpr (std::is_same_v<T, std::array<float, 16>>)
                gl->glUniformMatrix4fv(location, 1, GL_FALSE, v.data());
            else
                static_assert(!sizeof(T), "a uniform type with no GL upload");
        },
        value);
}

// Points each vertex attribute of an argument table that the bound program
// takes (location: the program's input location of a name, below 0 for
// none) at its array, and leaves no buffer bound.
template <class GL, class Attributes, class Location>
void sendAttributes(GL* gl, const Attributes& attributes, Location location) {
    for (const auto& [name, array] : attributes) {
        const int at = location(name);
        if (at < 0 || !array.valid())
            continue;
        gl->glBindBuffer(GL_ARRAY_BUFFER, array.buffer()->openGLName());
        gl->glEnableVertexAttribArray(GLuint(at));
        gl->glVertexAttribPointer(GLuint(at), array.floatsPerElement(), GL_FLOAT, GL_FALSE, array.stride(),
                                  reinterpret_cast<const void*>(array.offset()));
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Turns the table's attribute inputs off again.
template <class GL, class Attributes, class Location>
void releaseAttributes(GL* gl, const Attributes& attributes, Location location) {
    for (const auto& [name, array] : attributes) {
        const int at = location(name);
        if (at >= 0)
            gl->glDisableVertexAttribArray(GLuint(at));
    }
}

} // namespace GLWrapperCore
} // namespace G3D
