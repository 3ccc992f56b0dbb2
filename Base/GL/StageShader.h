#pragma once
// A stage shader found by a file-name pattern under the resource folder's
// "Shaders/" folder ("unlit2.*" finds unlit2.vert and unlit2.frag), compiled
// once per macro set of an argument table for the OpenGL 2.1 context.
//
// Sources carry no "#version" line: each variant is compiled as
// "#version 120", then the table's "#define" lines, then the source.
// Programs are deleted with the shader when their context is current; drop
// shaders in deleteGL.

#include "Base/GL/StageArgs.h"

#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class QOpenGLContext;

namespace G3D {

class RenderDevice;

class Shader {
public:
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Null (and a line in the log when logErrors) when no vertex and
    // fragment file match.
    static std::shared_ptr<Shader> getShaderFromPattern(const std::string& pattern, bool logErrors);

    const std::string& pattern() const { return m_pattern; }

    // Compiles the variant for the table's macros on first use and makes it
    // current. False when it does not compile or link (the GL log goes to the
    // log stream when logErrors).
    bool compileAndBindProgram(const Args& args, bool logErrors);
    // The current variant's GL name; 0 when none compiled.
    unsigned boundProgram() const { return m_bound ? m_bound->name : 0; }

    // Of the current variant: the device's matrices g3d_ObjectToWorldMatrix,
    // g3d_ProjectionMatrix, g3d_ObjectToScreenMatrix, g3d_CameraToWorldMatrix
    // and g3d_WorldToCameraMatrix.
    void bindStandardArgs(const RenderDevice* device);
    // Every uniform and texture of the table (textures on units 0, 1, ...);
    // names the program does not use are skipped.
    void bindUniformArgs(const Args& args);
    void bindStreamArgs(const Args& args);
    void unbindStreamArgs(const Args& args);
    // One draw call: compiles and binds the variant for args, binds the
    // device's matrices, the table's uniforms and streams, draws count
    // vertices from first in the GL primitive mode, unbinds the streams and
    // leaves no program current. False (nothing drawn) when the variant
    // does not compile or there is no current context.
    bool drawArrays(const RenderDevice* device, const Args& args, unsigned mode, int first, int count);

private:
    struct Program {
        unsigned name = 0;
        std::unordered_map<std::string, int> uniforms;
        std::unordered_map<std::string, int> attributes;
    };

    Shader() = default;
    int uniformLocation(const std::string& name);
    int attributeLocation(const std::string& name);

    std::string m_pattern;
    std::string m_vertexSource;
    std::string m_fragmentSource;
    // The variants by their macro preamble; a failed one is kept as null so
    // it is not retried every frame.
    std::map<std::string, std::shared_ptr<Program>> m_programs;
    std::shared_ptr<Program> m_bound;
    // The context the programs were made in; null once it is destroyed.
    QPointer<QOpenGLContext> m_context;
};

} // namespace G3D
