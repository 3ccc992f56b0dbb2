/*
 * Keeps a map from attachment point to texture and copies it into a GL framebuffer object lazily.
 * Changing an attachment only edits the map and sets a dirty flag; bind() makes the object if
 * there is none and redoes every attachment when the flag is set. Textures can therefore be set
 * without a current context.
 */
#include "Base/GL/StageFramebuffer.h"

#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageTexture.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_2_1>

#include <vector>

namespace G3D {

std::shared_ptr<Framebuffer> Framebuffer::create(const std::string& name) {
    std::shared_ptr<Framebuffer> f(new Framebuffer());
    f->m_name = name;
    return f;
}

Framebuffer::~Framebuffer() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (m_glName == 0 || !current || !m_context || !QOpenGLContext::areSharing(current, m_context))
        return;
    current->functions()->glDeleteFramebuffers(1, &m_glName);
}

void Framebuffer::set(AttachmentPoint point, const std::shared_ptr<Texture>& texture) {
    if (texture)
        m_attachments[int(point)] = texture;
    else
        m_attachments.erase(int(point));
    m_dirty = true;
}

std::shared_ptr<Texture> Framebuffer::texture(AttachmentPoint point) const {
    auto it = m_attachments.find(int(point));
    return it == m_attachments.end() ? nullptr : it->second;
}

Rect2D Framebuffer::rect2DBounds() const {
    // The map is ordered by point and DEPTH is 100, so a colour texture is met before the depth
    // texture. Without attachments the result is 0 x 0.
    for (const auto& [point, texture] : m_attachments)
        if (texture)
            return Rect2D::xywh(0, 0, float(texture->width()), float(texture->height()));
    return Rect2D::xywh(0, 0, 0, 0);
}

bool Framebuffer::bind() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!context || !gl)
        return false;
    QOpenGLFunctions* f = context->functions();
    if (m_glName == 0) {
        f->glGenFramebuffers(1, &m_glName);
        m_context = context;
        m_dirty = true;
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_glName);
    if (m_dirty) {
        // Everything is detached first, since a texture erased from the map would otherwise stay
        // attached to the GL object.
        for (int i = 0; i < 8; ++i)
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, 0, 0);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        std::vector<GLenum> drawBuffers;
        for (const auto& [point, texture] : m_attachments) {
            const GLenum attachment = point == DEPTH ? GL_DEPTH_ATTACHMENT : GLenum(GL_COLOR_ATTACHMENT0 + point);
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture->openGLID(), 0);
            if (point != DEPTH)
                drawBuffers.push_back(attachment);
        }
        // A depth-only object needs both buffers set to none, because the OpenGL 2.1-era
        // completeness rules reject a draw or read buffer that names an empty attachment.
        if (drawBuffers.empty()) {
            gl->glDrawBuffer(GL_NONE);
            gl->glReadBuffer(GL_NONE);
        } else {
            // The position in this list is the gl_FragData index: with only COLOR0 and COLOR2 set,
            // gl_FragData[1] goes to COLOR2.
            gl->glDrawBuffers(GLsizei(drawBuffers.size()), drawBuffers.data());
            gl->glReadBuffer(drawBuffers.front());
        }
        m_dirty = false;
    }
    return f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace G3D
