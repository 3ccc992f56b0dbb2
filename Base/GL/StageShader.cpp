/*
 * Turns a pair of source texts into GL programs, one for each distinct preamble, and draws with
 * them. drawArrays shows the order the calls need: compileAndBindProgram picks the variant and
 * sets m_bound, the bind functions look names up in it and fill uniforms, texture units and vertex
 * streams, and the streams are released after the draw. The cached programs are usable only while
 * m_context shares objects with the current context.
 */
#include "Base/GL/StageShader.h"

#include "Base/GL/GLWrapperCore.h"
#include "Base/GL/ShaderFiles.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageTexture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace G3D {

namespace {

const char* const kVersionLine = "#version 120\n";

// logErrors false only silences the log text; the compile itself is the same. The caller takes a
// result of 0 as failure.
GLuint compileStage(QOpenGLFunctions_2_1* gl, GLenum stage, const std::string& preamble, const std::string& source,
                    const std::string& label, bool logErrors) {
    std::string log;
    const GLuint shader = compileShaderStage(gl, stage, kVersionLine, preamble, source, label, log);
    if (logErrors)
        std::cerr << log;
    return shader;
}

} // namespace

// Program names are plain numbers, so deleting them under a context that does not share with
// m_context could destroy programs of that context instead.
Shader::~Shader() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current || !m_context || !QOpenGLContext::areSharing(current, m_context))
        return;
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl)
        return;
    for (const auto& [key, program] : m_programs)
        if (program)
            gl->glDeleteProgram(program->name);
}

// Only reads the source text and makes no GL call, so a shader with errors in its source is still
// returned and fails at its first compileAndBindProgram.
std::shared_ptr<Shader> Shader::getShaderFromPattern(const std::string& pattern, bool logErrors) {
    ShaderFiles files;
    std::string log;
    if (!files.read(pattern, log)) {
        if (logErrors)
            std::cerr << log;
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<Shader> shader(new Shader());
    shader->m_pattern = pattern;
    shader->m_vertexSource = std::move(files.vertex);
    shader->m_fragmentSource = std::move(files.fragment);
    return shader;
}

bool Shader::drawArrays(const RenderDevice* device, const Args& args, unsigned mode, int first, int count) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl || !compileAndBindProgram(args, true))
        return false;
    bindStandardArgs(device);
    bindUniformArgs(args);
    bindStreamArgs(args);
    gl->glDrawArrays(static_cast<GLenum>(mode), first, count);
    unbindStreamArgs(args);
    gl->glUseProgram(0);
    return true;
}

bool Shader::compileAndBindProgram(const Args& args, bool logErrors) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    // Reset first, so that each failing return leaves boundProgram() at 0 and the bind functions
    // doing nothing.
    m_bound.reset();
    if (!gl)
        return false;
    // Program names belong to one share group: made for another context, or
    // for one since destroyed, they name nothing here, so compile again.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!m_programs.empty() && (!m_context || !current || !QOpenGLContext::areSharing(current, m_context))) {
        m_programs.clear();
        m_context = nullptr;
    }
    // The whole preamble text is the key: tables that yield the same text share a program, and one
    // changed macro value builds another.
    const std::string preamble = args.preamble();
    auto it = m_programs.find(preamble);
    if (it == m_programs.end()) {
        std::shared_ptr<Program> program;
        // Both stages are compiled even when the first fails, so one run logs the errors of both.
        const GLuint vs = compileStage(gl, GL_VERTEX_SHADER, preamble, m_vertexSource, m_pattern, logErrors);
        const GLuint fs = compileStage(gl, GL_FRAGMENT_SHADER, preamble, m_fragmentSource, m_pattern, logErrors);
        if (vs && fs) {
            const GLuint name = gl->glCreateProgram();
            gl->glAttachShader(name, vs);
            gl->glAttachShader(name, fs);
            gl->glLinkProgram(name);
            GLint ok = GL_FALSE;
            gl->glGetProgramiv(name, GL_LINK_STATUS, &ok);
            if (ok == GL_TRUE) {
                program = std::make_shared<Program>();
                program->name = name;
            } else {
                if (logErrors) {
                    GLint length = 0;
                    gl->glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
                    std::string log(size_t(length > 0 ? length : 0), '\0');
                    if (length > 0)
                        gl->glGetProgramInfoLog(name, length, nullptr, log.data());
                    std::cerr << "Shader " << m_pattern << " does not link: " << log.c_str() << "\n";
                }
                gl->glDeleteProgram(name);
            }
        }
        // A shader still attached to a program is only flagged here and goes away with that
        // program. When just one stage compiled, this frees it.
        for (GLuint s : {vs, fs})
            if (s)
                gl->glDeleteShader(s);
        // A failed variant is stored as null, so it is logged once and later calls return false
        // without a message.
        it = m_programs.emplace(preamble, program).first;
        m_context = current;
    }
    m_bound = it->second;
    if (!m_bound)
        return false;
    gl->glUseProgram(m_bound->name);
    return true;
}

// Asks GL once per name and variant. The -1 of a name the program does not use is cached too.
// m_bound must not be null; the bind functions check that before they come here.
int Shader::uniformLocation(const std::string& name) {
    auto it = m_bound->uniforms.find(name);
    if (it != m_bound->uniforms.end())
        return it->second;
    QOpenGLFunctions_2_1* gl = gl2Functions();
    const int location = gl ? gl->glGetUniformLocation(m_bound->name, name.c_str()) : -1;
    m_bound->uniforms.emplace(name, location);
    return location;
}

int Shader::attributeLocation(const std::string& name) {
    auto it = m_bound->attributes.find(name);
    if (it != m_bound->attributes.end())
        return it->second;
    QOpenGLFunctions_2_1* gl = gl2Functions();
    const int location = gl ? gl->glGetAttribLocation(m_bound->name, name.c_str()) : -1;
    m_bound->attributes.emplace(name, location);
    return location;
}

// Reads the device's matrices at the time of the call, so it has to be called again after one of
// them changes, as the surface passes do for each object.
void Shader::bindStandardArgs(const RenderDevice* device) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl || !m_bound || !device)
        return;
    Args standard;
    standard.setUniform("g3d_ObjectToWorldMatrix", device->objectToWorldMatrix());
    standard.setUniform("g3d_ObjectToWorldNormalMatrix", device->objectToWorldMatrix().normalMatrix());
    standard.setUniform("g3d_ProjectionMatrix", device->projectionMatrix());
    standard.setUniform("g3d_ObjectToScreenMatrix", device->objectToScreenMatrix());
    standard.setUniform("g3d_CameraToWorldMatrix", Matrix4(device->cameraToWorldMatrix()));
    standard.setUniform("g3d_WorldToCameraMatrix", Matrix4(device->cameraToWorldMatrix().inverse()));
    bindUniformArgs(standard);
}

void Shader::bindUniformArgs(const Args& args) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl || !m_bound)
        return;
    for (const auto& [name, value] : args.uniforms()) {
        const int location = uniformLocation(name);
        if (location < 0)
            continue;
        GLWrapperCore::sendUniform(gl, location, value);
    }
    // The unit advances only for a texture that is bound. If the program does not use the second
    // of three textures, the first gets unit 0 and the third unit 1.
    int unit = 0;
    for (const auto& [name, texture] : args.textures()) {
        const int location = uniformLocation(name);
        if (location < 0 || !texture)
            continue;
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl->glBindTexture(texture->openGLTextureTarget(), texture->openGLID());
        gl->glUniform1i(location, unit);
        ++unit;
    }
    // Leaves unit 0 active, so a later glBindTexture without its own glActiveTexture acts on that
    // unit.
    gl->glActiveTexture(GL_TEXTURE0);
}

void Shader::bindStreamArgs(const Args& args) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl || !m_bound)
        return;
    GLWrapperCore::sendAttributes(gl, args.attributes(),
                                  [this](const std::string& name) { return attributeLocation(name); });
}

// Looks the locations up in m_bound again, so it must run before another variant is bound, or it
// would release the wrong attributes.
void Shader::unbindStreamArgs(const Args& args) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl || !m_bound)
        return;
    GLWrapperCore::releaseAttributes(gl, args.attributes(),
                                     [this](const std::string& name) { return attributeLocation(name); });
}

} // namespace G3D
