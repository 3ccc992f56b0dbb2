#include "Base/GL/Shader.h"

#include "Base/GL/GLFunctions.h"
#include "Base/GL/GLWrapperCore.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/ShaderFiles.h"
#include "Base/GL/Texture.h"
#include "Base/Matrix4.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <fstream>
#include <sstream>
#include <vector>

namespace G3D {
namespace Core {

namespace {

const char* const kVersionLine = "#version 330 core\n";

std::array<float, 16> columnMajor(const Matrix4& m) {
    std::array<float, 16> a{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            a[size_t(c * 4 + r)] = m.elt[r][c];
    return a;
}

GLuint compileStage(QOpenGLFunctions_3_3_Core* gl, GLenum stage, const std::string& preamble, const std::string& source,
                    const std::string& label, std::string* errors) {
    std::string log;
    const GLuint shader = compileShaderStage(gl, stage, kVersionLine, preamble, source, label, log);
    if (errors)
        *errors += log;
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (m_program == 0 || !current || !m_context || !QOpenGLContext::areSharing(current, m_context))
        return;
    if (QOpenGLFunctions_3_3_Core* gl = glFunctions())
        gl->glDeleteProgram(m_program);
}

void ShaderProgram::bind() const {
    if (QOpenGLFunctions_3_3_Core* gl = glFunctions())
        gl->glUseProgram(m_program);
}

int ShaderProgram::uniformLocation(const std::string& name) {
    auto it = m_uniformLocations.find(name);
    if (it != m_uniformLocations.end())
        return it->second;
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    const int location = gl ? gl->glGetUniformLocation(m_program, name.c_str()) : -1;
    m_uniformLocations.emplace(name, location);
    return location;
}

int ShaderProgram::attributeLocation(const std::string& name) {
    auto it = m_attributeLocations.find(name);
    if (it != m_attributeLocations.end())
        return it->second;
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    const int location = gl ? gl->glGetAttribLocation(m_program, name.c_str()) : -1;
    m_attributeLocations.emplace(name, location);
    return location;
}

void ShaderProgram::bindStandardArgs(RenderDevice* device, int& textureUnit) {
    (void)textureUnit; // the standard arguments take no texture unit
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl || !device)
        return;
    // Drawing objects may have bound another vertex array in between.
    if (device->vertexArray())
        gl->glBindVertexArray(device->vertexArray());
    const struct {
        const char* name;
        Matrix4 value;
    } matrices[] = {
        {"g3d_ObjectToWorldMatrix", device->objectToWorldMatrix()},
        {"g3d_ProjectionMatrix", device->projectionMatrix()},
        {"g3d_ObjectToScreenMatrix", device->objectToScreenMatrix()},
    };
    for (const auto& m : matrices) {
        const int location = uniformLocation(m.name);
        if (location >= 0) {
            const std::array<float, 16> a = columnMajor(m.value);
            gl->glUniformMatrix4fv(location, 1, GL_FALSE, a.data());
        }
    }
}

void ShaderProgram::bindUniformArgs(const Args& args, int textureUnit) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return;
    for (const auto& [name, value] : args.uniforms()) {
        const int location = uniformLocation(name);
        if (location < 0)
            continue;
        GLWrapperCore::sendUniform(gl, location, value);
    }
    int unit = textureUnit;
    for (const auto& [name, arg] : args.textures()) {
        const int location = uniformLocation(name);
        if (location < 0 || !arg.texture)
            continue;
        ++unit;
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        arg.texture->bindWithSampler(arg.sampler);
        gl->glUniform1i(location, unit);
    }
    gl->glActiveTexture(GL_TEXTURE0);
}

void ShaderProgram::bindStreamArgs(const Args& args) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return;
    GLWrapperCore::sendAttributes(gl, args.attributes(),
                                  [this](const std::string& name) { return attributeLocation(name); });
}

void ShaderProgram::unbindStreamArgs(const Args& args) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return;
    GLWrapperCore::releaseAttributes(gl, args.attributes(),
                                     [this](const std::string& name) { return attributeLocation(name); });
}

std::shared_ptr<Shader> Shader::fromPattern(const std::string& pattern, std::string* errors) {
    ShaderFiles files;
    std::string log;
    const bool found = files.read(pattern, log);
    if (errors)
        *errors += log;
    if (!found)
        return nullptr;
    std::shared_ptr<Shader> shader(new Shader());
    shader->m_pattern = pattern;
    shader->m_vertexSource = std::move(files.vertex);
    shader->m_geometrySource = std::move(files.geometry);
    shader->m_fragmentSource = std::move(files.fragment);
    return shader;
}

void ShaderProgram::drawArrays(const Args& args, int textureUnit, unsigned mode, int first, int count) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return;
    bindUniformArgs(args, textureUnit);
    bindStreamArgs(args);
    gl->glDrawArrays(static_cast<GLenum>(mode), first, count);
    unbindStreamArgs(args);
}

bool Shader::drawArrays(RenderDevice* device, const Args& args, unsigned mode, int first, int count,
                        std::string* errors) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return false;
    const std::shared_ptr<ShaderProgram> program = compileAndBind(args, errors);
    if (!program)
        return false;
    int textureUnit = -1;
    program->bindStandardArgs(device, textureUnit);
    program->drawArrays(args, textureUnit, mode, first, count);
    return true;
}

std::shared_ptr<ShaderProgram> Shader::compileAndBind(const Args& args, std::string* errors) {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return nullptr;
    const std::string preamble = args.preamble();
    auto it = m_programs.find(preamble);
    if (it == m_programs.end()) {
        // A variant that fails is remembered as null so it is not retried
        // every frame.
        std::shared_ptr<ShaderProgram> program;
        const GLuint vs = compileStage(gl, GL_VERTEX_SHADER, preamble, m_vertexSource, m_pattern, errors);
        const GLuint fs = compileStage(gl, GL_FRAGMENT_SHADER, preamble, m_fragmentSource, m_pattern, errors);
        const GLuint gs = m_geometrySource.empty()
                              ? 0
                              : compileStage(gl, GL_GEOMETRY_SHADER, preamble, m_geometrySource, m_pattern, errors);
        if (vs && fs && (m_geometrySource.empty() || gs)) {
            const GLuint name = gl->glCreateProgram();
            gl->glAttachShader(name, vs);
            gl->glAttachShader(name, fs);
            if (gs)
                gl->glAttachShader(name, gs);
            gl->glLinkProgram(name);
            GLint ok = GL_FALSE;
            gl->glGetProgramiv(name, GL_LINK_STATUS, &ok);
            if (ok == GL_TRUE) {
                program.reset(new ShaderProgram());
                program->m_program = name;
                program->m_context = QOpenGLContext::currentContext();
            } else {
                if (errors) {
                    GLint length = 0;
                    gl->glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
                    std::string log(size_t(length > 0 ? length : 0), '\0');
                    if (length > 0)
                        gl->glGetProgramInfoLog(name, length, nullptr, log.data());
                    *errors += "Shader " + m_pattern + " does not link: " + log.c_str() + "\n";
                }
                gl->glDeleteProgram(name);
            }
        }
        for (GLuint s : {vs, fs, gs})
            if (s)
                gl->glDeleteShader(s);
        it = m_programs.emplace(preamble, program).first;
    }
    if (it->second)
        it->second->bind();
    return it->second;
}

} // namespace Core
} // namespace G3D
