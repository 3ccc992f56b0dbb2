#pragma once
// What the canvas and stage shaders share: their source files and the
// compiling of one stage. Each context's shader class builds on these.

#include <qopengl.h>

#include <string>

namespace G3D {

// The source texts of one shader: the files of the resource folder's
// "Shaders" folder that match a pattern ("unlit.*"), taken by extension
// (vert/vrt, geom/geo, frag/pix). A pattern naming a ".pix" file alone is
// a stage pixel shader over a rectangle: it gets a built-in GLSL 1.20
// vertex stage passing the varying g3d_TexCoord.
struct ShaderFiles {
    std::string vertex;
    std::string geometry;
    std::string fragment;

    // False (with a line in errors) when no vertex and fragment file match;
    // a matching file that cannot be read adds a line of its own.
    bool read(const std::string& pattern, std::string& errors);
};

// Compiles one stage of a variant: versionLine, the variant's macro
// preamble, then the source counted from line 1. 0 (and the GL log as a line
// in errors) when it does not compile. GLFunctions is the context's
// versioned function object.
template <class GLFunctions>
GLuint compileShaderStage(GLFunctions* gl, GLenum stage, const char* versionLine, const std::string& preamble,
                          const std::string& source, const std::string& label, std::string& errors) {
    const GLuint shader = gl->glCreateShader(stage);
    const std::string text = versionLine + preamble + "#line 1\n" + source;
    const char* ptr = text.c_str();
    gl->glShaderSource(shader, 1, &ptr, nullptr);
    gl->glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    gl->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        gl->glGetShaderInfoLog(shader, length, nullptr, log.data());
    errors += "Shader " + label + " does not compile: " + log.c_str() + "\n";
    gl->glDeleteShader(shader);
    return 0;
}

} // namespace G3D
