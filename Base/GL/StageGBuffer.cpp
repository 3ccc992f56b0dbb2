/*
 * Allocates one texture for each field that has a format in the layout and attaches them to a
 * single framebuffer. resize() makes and attaches the textures, so it has to run before prepare()
 * has anything to clear. attachmentIndex() is the one numbering behind both the attachments and
 * the "#define" lines given to shaders, which is what makes a shader's outputs land in the
 * intended textures.
 */
#include "Base/GL/StageGBuffer.h"

#include "Base/Camera.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageRenderDevice.h"

#include <QOpenGLFunctions_2_1>

namespace G3D {

// These names go into texture names, macros and sampler uniforms, so a change here has to be
// matched in the shaders that use them.
const char* GBuffer::fieldName(Field field) {
    switch (field) {
    case WS_NORMAL: return "WS_NORMAL";
    case CS_NORMAL: return "CS_NORMAL";
    case WS_POSITION: return "WS_POSITION";
    case LAMBERTIAN: return "LAMBERTIAN";
    case DEPTH_AND_STENCIL: return "DEPTH_AND_STENCIL";
    case MISC: return "MISC";
    case SPECULAR: return "SPECULAR";
    default: return "UNUSED";
    }
}

std::shared_ptr<GBuffer> GBuffer::create(const Layout& layout, const std::string& name) {
    if (!gl2Functions())
        return nullptr;
    std::shared_ptr<GBuffer> g(new GBuffer());
    g->m_name = name;
    g->m_layout = layout;
    g->m_framebuffer = Framebuffer::create(name);
    return g;
}

// Counts the present colour fields below the one asked for. With formats for 0, 4, 6 and 13,
// WS_POSITION gets 1 and LAMBERTIAN 2, while depth gives -1 because it has its own attachment
// point.
int GBuffer::attachmentIndex(Field field) const {
    int index = 0;
    for (int f = 0; f < NUM_FIELDS; ++f) {
        if (f == DEPTH_AND_STENCIL || !m_layout.encoding[size_t(f)].format)
            continue;
        if (f == field)
            return index;
        ++index;
    }
    return -1;
}

void GBuffer::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The stored size starts at 0 x 0 and a request is at least 1 x 1, so the first call always
    // goes on to allocate.
    if (width == m_width && height == m_height && m_textures[DEPTH_AND_STENCIL])
        return;
    m_width = width;
    m_height = height;
    for (int f = 0; f < NUM_FIELDS; ++f) {
        const auto& format = m_layout.encoding[size_t(f)].format;
        if (!format) {
            m_textures[size_t(f)].reset();
            continue;
        }
        if (m_textures[size_t(f)]) {
            m_textures[size_t(f)]->resize(width, height);
        } else {
            m_textures[size_t(f)] = Texture::createEmpty(m_name + "::" + fieldName(Field(f)), width, height, *format,
                                                         Texture::Dimension::DIM_2D, Texture::Settings::buffer());
        }
        if (f == DEPTH_AND_STENCIL)
            m_framebuffer->set(Framebuffer::DEPTH, m_textures[size_t(f)]);
        else if (attachmentIndex(Field(f)) >= 0)
            m_framebuffer->set(Framebuffer::AttachmentPoint(attachmentIndex(Field(f))), m_textures[size_t(f)]);
    }
}

void GBuffer::prepare(RenderDevice* rd, const std::shared_ptr<Camera>& camera, float, float, const Rect2D&,
                      const Rect2D&) {
    m_camera = camera;
    // The frame is copied, so moving the camera later does not change what cameraFrame() reports
    // for this filling.
    m_cameraFrame = camera ? camera->frame() : CoordinateFrame();
    if (!rd || !rd->gl())
        return;
    // The push selects the fields as the target and keeps what clear() does to the write masks
    // from reaching the caller.
    rd->pushState(m_framebuffer);
    const Color4 clear = rd->colorClearValue();
    rd->setColorClearValue(Color4(0, 0, 0, 0));
    rd->clear(true, true, true);
    rd->setColorClearValue(clear);
    rd->popState();
}

std::string GBuffer::writeDeclarations() const {
    std::string text;
    for (int f = 0; f < NUM_FIELDS; ++f) {
        const int index = attachmentIndex(Field(f));
        if (index >= 0)
            text += std::string("#define GBUFFER_") + fieldName(Field(f)) + "_INDEX " + std::to_string(index) + "\n";
    }
    return text;
}

void GBuffer::bindReadUniforms(Args& args) const {
    for (int f = 0; f < NUM_FIELDS; ++f) {
        // This goes by allocated textures, so depth is included here although writeDeclarations()
        // leaves it out.
        if (!m_textures[size_t(f)])
            continue;
        const std::string base = std::string("gbuffer_") + fieldName(Field(f));
        args.setUniform(base + "_buffer", m_textures[size_t(f)]);
        // With scale 2 and bias -1, a stored 0.75 reads back as 0.5.
        args.setUniform(base + "_readScale", m_layout.encoding[size_t(f)].readScale);
        args.setUniform(base + "_readBias", m_layout.encoding[size_t(f)].readBias);
    }
    args.setUniform("gbuffer_size", Vector2(float(m_width), float(m_height)));
}

void GBuffer::bindWriteUniforms(Args& args) const {
    args.setUniform("gbuffer_size", Vector2(float(m_width), float(m_height)));
}

} // namespace G3D
