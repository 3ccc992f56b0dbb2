#pragma once
// The argument table of one stage draw: compile-time macros (which pick the
// shader variant), uniforms, textures and vertex attributes, each by the name
// the shader uses.

#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Base/GL/StageVertexBuffer.h"
#include "Base/Matrix4.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Base/Vector4.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace G3D {

class Texture;

class Args {
public:
    // A macro's text is what follows "#define NAME " in the shader source.
    void setMacro(const std::string& name, int value) { m_macros[name] = std::to_string(value); }

    void setUniform(const std::string& name, int value) { m_uniforms[name] = value; }
    void setUniform(const std::string& name, float value) { m_uniforms[name] = value; }
    void setUniform(const std::string& name, const Vector2& value) { m_uniforms[name] = value; }
    void setUniform(const std::string& name, const Vector3& value) { m_uniforms[name] = value; }
    void setUniform(const std::string& name, const Vector4& value) { m_uniforms[name] = value; }
    void setUniform(const std::string& name, const Color3& value) {
        m_uniforms[name] = Vector3(value.r, value.g, value.b);
    }
    void setUniform(const std::string& name, const Color4& value) {
        m_uniforms[name] = Vector4(value.r, value.g, value.b, value.a);
    }
    void setUniform(const std::string& name, const Matrix4& value);
    void setUniform(const std::string& name, const std::shared_ptr<Texture>& texture) { m_textures[name] = texture; }

    void setAttributeArray(const std::string& name, const AttributeArray& array) { m_attributes[name] = array; }

    // The rectangle that RenderDevice::apply covers, at a depth.
    void setRect(const Rect2D& rect, float depth = -1.0f) {
        m_rect = rect;
        m_rectDepth = depth;
        m_hasRect = true;
    }
    bool hasRect() const { return m_hasRect; }
    const Rect2D& rect() const { return m_rect; }
    float rectDepth() const { return m_rectDepth; }
    // Text put before the macros' "#define" lines of the variant (the
    // G-buffer's write declarations).
    std::string& preambleText() { return m_preambleText; }

    // The "#define" lines of every macro, in name order: the key of a variant.
    std::string preamble() const;

    // Matrices are held column by column, as GL takes them.
    using UniformValue = std::variant<int, float, Vector2, Vector3, Vector4, std::array<float, 16>>;

    const std::map<std::string, std::string>& macros() const { return m_macros; }
    const std::map<std::string, UniformValue>& uniforms() const { return m_uniforms; }
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return m_textures; }
    const std::map<std::string, AttributeArray>& attributes() const { return m_attributes; }

private:
    std::map<std::string, std::string> m_macros;
    std::map<std::string, UniformValue> m_uniforms;
    std::map<std::string, std::shared_ptr<Texture>> m_textures;
    std::map<std::string, AttributeArray> m_attributes;
    Rect2D m_rect;
    float m_rectDepth = -1.0f;
    bool m_hasRect = false;
    std::string m_preambleText;
};

} // namespace G3D
