#include "Base/GL/Texture.h"

#include "Base/GL/GLFunctions.h"

#include <QOpenGLFunctions_3_3_Core>

namespace G3D {
namespace Core {

namespace {

GLint glWrap(Sampler::WrapMode mode) {
    switch (mode) {
    case Sampler::CLAMP: return GL_CLAMP_TO_EDGE;
    case Sampler::ZERO: return GL_CLAMP_TO_BORDER;
    case Sampler::TILE: break;
    }
    return GL_REPEAT;
}

bool isNearest(Sampler::InterpolateMode mode) {
    return mode == Sampler::NEAREST_MIPMAP || mode == Sampler::NEAREST_NO_MIPMAP;
}

} // namespace

std::shared_ptr<Texture> Texture::fromGLTexture(const std::string& name, unsigned glName, Dimension dimension,
                                                Format format) {
    return std::shared_ptr<Texture>(new Texture(name, glName, dimension, format));
}

unsigned Texture::openGLTextureTarget() const {
    return m_dimension == Dimension::DIM_2D_ARRAY ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

void Texture::bindWithSampler(const Sampler& sampler) const {
    QOpenGLFunctions_3_3_Core* gl = glFunctions();
    if (!gl)
        return;
    const GLenum target = openGLTextureTarget();
    gl->glBindTexture(target, m_glName);
    if (m_glName == 0)
        return;
    // The wrapped textures have one level; mipmapped modes read that level.
    const bool nearest = isIntegerFormat() || isNearest(sampler.interpolateMode);
    gl->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    gl->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    gl->glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap(sampler.xWrapMode));
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap(sampler.yWrapMode));
    if (sampler.xWrapMode == Sampler::ZERO || sampler.yWrapMode == Sampler::ZERO) {
        const GLfloat border[4] = {0, 0, 0, 0};
        gl->glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
    }
    if (m_format == Format::DEPTH) {
        if (sampler.depthReadMode == Sampler::DEPTH_NORMAL) {
            gl->glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        } else {
            gl->glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl->glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC,
                                sampler.depthReadMode == Sampler::DEPTH_LEQUAL ? GL_LEQUAL : GL_GEQUAL);
        }
    }
}

} // namespace Core
} // namespace G3D
