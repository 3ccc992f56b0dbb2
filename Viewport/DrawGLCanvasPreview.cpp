#include "Viewport/DrawGLCanvasPreview.h"

#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Sampler.h"
#include "Base/GL/Shader.h"
#include "Base/GL/Texture.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "Viewport/CanvasGLSettings.h"

#include <QOpenGLFunctions_3_3_Core>

namespace {

const char* const kPreviewShader = "Canvas/drawPreview.*";
constexpr int kRgbaChannels = 4;

} // namespace

DrawGLCanvasPreview::DrawGLCanvasPreview() = default;

DrawGLCanvasPreview::~DrawGLCanvasPreview() = default;

void DrawGLCanvasPreview::initGL() {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (m_initialised || !gl)
        return;
    DrawGLFastRect2D::initGL();
    gl->glGenTextures(1, &m_previewTexture);
    m_previewTextureWrapper = G3D::Core::Texture::fromGLTexture(
        "textureMap", m_previewTexture, G3D::Core::Texture::Dimension::DIM_2D, G3D::Core::Texture::Format::RGBA8);
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kPreviewShader, &errors);
    if (!errors.empty())
        logStream() << errors;
    m_initialised = true;
}

void DrawGLCanvasPreview::deleteGL() {
    if (!m_initialised)
        return;
    if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions())
        gl->glDeleteTextures(1, &m_previewTexture);
    m_previewTexture = 0;
    m_previewTextureWrapper.reset();
    m_uploadedUuid.clear();
    m_uploadedVersion = 0;
    DrawGLFastRect2D::deleteGL();
    m_initialised = false;
}

void DrawGLCanvasPreview::canvasPositions(int w, int h, G3D::Vector2 out[6]) {
    const float x1 = float(w), y1 = float(h);
    out[0] = {0, 0};
    out[1] = {x1, 0};
    out[2] = {x1, y1};
    out[3] = {0, 0};
    out[4] = {x1, y1};
    out[5] = {0, y1};
}

void DrawGLCanvasPreview::draw(G3D::Core::RenderDevice* device, const CanvasGLSettings& view,
                               const std::shared_ptr<Panel>& panel) {
    initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!panel || !gl || !device || !m_shader)
        return;
    const std::shared_ptr<SimpleImage> compressed = panel->previewImageCompressed();
    if (!compressed || !compressed->data || compressed->size == 0)
        return;

    logStream() << "DrawGLCanvasPreview::draw panel " << panel->uuid() << "\n";
    logStream() << "   uploaded " << m_uploadedUuid << " version " << m_uploadedVersion << "\n";
    const unsigned version = unsigned(panel->previewImageVersion());
    if (panel->uuid() != m_uploadedUuid || version != m_uploadedVersion) {
        const std::shared_ptr<SimpleImage> image = panel->previewImageDecompressed();
        // The upload reads width x height RGBA pixels: refuse an image that holds fewer.
        if (image && image->data && image->width > 0 && image->height > 0 &&
            image->size >= G3D::uint64(image->width) * G3D::uint64(image->height) * kRgbaChannels) {
            logStream() << "UPDATE PREVIEW IMAGE\n";
            gl->glBindTexture(GL_TEXTURE_2D, m_previewTexture);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             image->data);
            gl->glBindTexture(GL_TEXTURE_2D, 0);
            m_uploadedWidth = image->width;
            m_uploadedHeight = image->height;
            m_uploadedUuid = panel->uuid();
            m_uploadedVersion = version;
            ++m_uploads;
        }
    }
    // Nothing was ever uploaded into this texture: it has no storage to draw.
    if (m_uploadedUuid.empty())
        return;

    G3D::Core::Args args;
    args.setUniform("textureMap", m_previewTextureWrapper, G3D::Core::Sampler::video());
    args.setAttributeArray("texCoords", m_texCoords);
    args.setMacro("NEAREST_NEIGHBOUR", nearestNeighbour(view.zoom()));
    args.setMacro("WIDTH", m_uploadedWidth);
    args.setMacro("HEIGHT", m_uploadedHeight);
    canvasPositions(panel->canvasWidth(), panel->canvasHeight(), m_positionData);
    m_positions.update(m_positionData, 6);
    args.setAttributeArray("positions", m_positions);

    std::string errors;
    m_shader->drawArrays(device, args, GL_TRIANGLES, 0, 6, &errors);
    if (!errors.empty())
        logStream() << errors;
}
