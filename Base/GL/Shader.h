#pragma once
// A shader found by a file-name pattern under the resource folder's
// "Shaders/" folder ("Canvas/renderArea.*" finds Canvas/renderArea.vert and
// Canvas/renderArea.frag), compiled once per macro set of an argument table.
//
// Sources carry no "#version" line: each variant is compiled as
// "#version 330 core", then the table's "#define" lines, then the source.
// Compiled programs are owned by the shader and deleted with it when its
// context is current (as VertexBuffer does); drop shaders in deleteGL.

#include "Base/GL/Args.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class QOpenGLContext;

namespace G3D {
namespace Core {

class RenderDevice;

// One compiled and linked variant of a Shader.
class ShaderProgram {
public:
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    unsigned openGLName() const { return m_program; }
    // Makes the program current.
    void bind() const;
    // The device's matrices: g3d_ObjectToWorldMatrix, g3d_ProjectionMatrix,
    // g3d_ObjectToScreenMatrix; also binds the device's vertex array. textureUnit is the last unit in use (-1:
    // none); units the standard arguments take are counted on from it.
    void bindStandardArgs(RenderDevice* device, int& textureUnit);
    // Every uniform and texture of the table; textures take the units after
    // firstFreeUnit - 1, i.e. from textureUnit + 1 of bindStandardArgs.
    // Names the program does not use are skipped.
    void bindUniformArgs(const Args& args, int textureUnit);
    // Enables and points every attribute of the table that the program uses.
    void bindStreamArgs(const Args& args);
    void unbindStreamArgs(const Args& args);
    // One draw of the bound program after bindStandardArgs: binds the
    // table's uniforms (from textureUnit + 1) and streams, draws count
    // vertices from first in the GL primitive mode, unbinds the streams.
    void drawArrays(const Args& args, int textureUnit, unsigned mode, int first, int count);

    int uniformLocation(const std::string& name);
    int attributeLocation(const std::string& name);

private:
    friend class Shader;
    ShaderProgram() = default;

    unsigned m_program = 0;
    QOpenGLContext* m_context = nullptr; // not owned
    std::unordered_map<std::string, int> m_uniformLocations;
    std::unordered_map<std::string, int> m_attributeLocations;
};

class Shader {
public:
    // Null (and a line in errors) when no vertex and fragment file match.
    static std::shared_ptr<Shader> fromPattern(const std::string& pattern, std::string* errors = nullptr);

    const std::string& pattern() const { return m_pattern; }

    // The variant for the table's macros, compiled on first use and bound.
    // Null when it does not compile or link; the GL log goes to the log
    // stream of the caller through errors when given.
    std::shared_ptr<ShaderProgram> compileAndBind(const Args& args, std::string* errors = nullptr);
    // One draw call of the variant for args: compiles and binds it, binds
    // the device's standard arguments, the table's uniforms and streams,
    // draws count vertices from first in the GL primitive mode, and unbinds
    // the streams. False (nothing drawn) when the variant does not compile
    // or there is no current context.
    bool drawArrays(RenderDevice* device, const Args& args, unsigned mode, int first, int count,
                    std::string* errors = nullptr);

private:
    Shader() = default;

    std::string m_pattern;
    std::string m_vertexSource;
    std::string m_geometrySource;
    std::string m_fragmentSource;
    // The variants by their macro preamble.
    std::map<std::string, std::shared_ptr<ShaderProgram>> m_programs;
};

} // namespace Core
} // namespace G3D
