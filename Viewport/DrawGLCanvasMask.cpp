#include "Viewport/DrawGLCanvasMask.h"

#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Sampler.h"
#include "Base/GL/Shader.h"
#include "Base/GL/Texture.h"
#include "Base/Rect2D.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Matrix2D.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/DrawGLLayer.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QOpenGLFunctions_3_3_Core>

namespace {

const char* const kAntsShader = "Canvas/selectionAnts.*";
// The view's (0, 0) samples (0, 1): the texture's last row, the top of the rendered view.
const G3D::Vector2 kMaskTexCoords[6] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {0, 0}, {1, 0}};

} // namespace

DrawGLCanvasMask::DrawGLCanvasMask() = default;

DrawGLCanvasMask::~DrawGLCanvasMask() = default;

void DrawGLCanvasMask::initGL() {
    if (m_initialised || !G3D::Core::glFunctions())
        return;
    m_positionBuffer =
        G3D::Core::VertexBuffer::create(sizeof(m_positionData), G3D::Core::VertexBuffer::WRITE_EVERY_FRAME);
    m_positions = G3D::Core::AttributeArray(m_positionData, 6, m_positionBuffer);
    m_texCoordBuffer = G3D::Core::VertexBuffer::create(sizeof(kMaskTexCoords), G3D::Core::VertexBuffer::WRITE_ONCE);
    m_texCoords = G3D::Core::AttributeArray(kMaskTexCoords, 6, m_texCoordBuffer);
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kAntsShader, &errors);
    if (!errors.empty())
        logStream() << errors;
    m_buffer = std::make_unique<OpenGLOffscreenTextureBuffer>();
    m_layerDrawer = std::make_unique<DrawGLLayer>();
    m_layerDrawer->initGL();
    m_initialised = true;
}

void DrawGLCanvasMask::deleteGL() {
    if (!m_initialised)
        return;
    m_buffer->remove();
    m_buffer.reset();
    m_layerDrawer->deleteGL();
    m_layerDrawer.reset();
    m_positions = G3D::Core::AttributeArray();
    m_texCoords = G3D::Core::AttributeArray();
    m_positionBuffer.reset();
    m_texCoordBuffer.reset();
    m_shader.reset();
    m_initialised = false;
}

unsigned DrawGLCanvasMask::maskTexture() const { return m_buffer ? m_buffer->colorTexture() : 0; }

G3D::Matrix4 DrawGLCanvasMask::layerMatrix(const CanvasGLSettings& view) {
    G3D::Matrix4 m = G3D::Matrix4::identity();
    if (view.maskLayerTranslationActive())
        m = G3D::Matrix4::translation(view.maskLayerTranslation().x, view.maskLayerTranslation().y, 0.0f);
    if (view.currentLayerTranslationActive())
        m = G3D::Matrix4::translation(view.currentLayerTranslation().x, view.currentLayerTranslation().y, 0.0f);
    if (view.currentLayerTransformActive()) {
        const G3D::Matrix2D& t = view.currentLayerTransform();
        m = G3D::Matrix4(t(0, 0), t(0, 1), 0, t(0, 2), t(1, 0), t(1, 1), 0, t(1, 2), 0, 0, 1, 0, t(2, 0), t(2, 1), 0,
                         t(2, 2));
    }
    return m;
}

void DrawGLCanvasMask::rebuild(G3D::Core::RenderDevice* device, CanvasGLSettings& view, Canvas* canvas,
                               std::shared_ptr<Layer> maskLayer, bool force) {
    if (!canvas || !maskLayer || !device || !(m_needsRebuild || force))
        return;
    const G3D::Vector2& move = view.maskLayerTranslation();
    logStream() << "DrawGLCanvasMask::rebuild " << m_needsRebuild << " " << force << " " << canvas << " "
                << maskLayer.get() << " " << move.x << "," << move.y << "\n";
    initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!m_initialised || !gl)
        return;
    const int w = view.width();
    const int h = view.height();
    logStream() << "   width: " << w << " height " << h << "\n";
    if (w <= 0 || h <= 0)
        return;
    if (m_buffer->width() != w || m_buffer->height() != h || m_buffer->colorTexture() == 0)
        m_buffer->create(w, h, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::R8, false);

    m_buffer->bind(OpenGLOffscreenBuffer::ReadDraw);
    device->push2D(G3D::Rect2D::xywh(0, 0, float(w), float(h)), h);
    const G3D::Matrix4 savedObjectToWorld = device->objectToWorldMatrix();
    G3D::Matrix4 canvasToView;
    view.generateTransformMatrix(unsigned(canvas->width()), unsigned(canvas->height()), canvasToView);
    device->setObjectToWorldMatrix(canvasToView);
    const G3D::Matrix4 layer = layerMatrix(view).transpose();

    gl->glClearColor(1, 1, 1, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    G3D::Rect2D visible = G3D::Rect2D::xywh(0, 0, float(w), float(h));
    view.viewportSpaceToCanvasSpace(unsigned(canvas->width()), unsigned(canvas->height()), visible);
    // The mask is laid over the cleared texture as the canvas view blends it.
    const bool blend = gl->glIsEnabled(GL_BLEND);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_layerDrawer->drawLayer(device, maskLayer, layer, visible, true, true);
    if (!blend)
        gl->glDisable(GL_BLEND);

    device->setObjectToWorldMatrix(savedObjectToWorld);
    device->pop2D();
    m_buffer->unbind();
    m_needsRebuild = false;
    ++m_renders;
}

void DrawGLCanvasMask::drawMarchingAnts(G3D::Core::RenderDevice* device, const CanvasGLSettings& view, float antsOffset,
                                        bool doublePixel) {
    initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!m_initialised || !gl || !device || !m_shader || m_buffer->colorTexture() == 0)
        return;
    G3D::Core::Args args;
    args.setMacro("HAS_DOUBLE_PIXEL", doublePixel);
    args.setUniform("antsOffset", antsOffset);
    const float w = float(view.width());
    const float h = float(view.height());
    const G3D::Vector3 corners[6] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, 0, 0}, {0, h, 0}, {w, h, 0}};
    for (int i = 0; i < 6; ++i)
        m_positionData[i] = corners[i];
    m_positions.update(m_positionData, 6);
    args.setAttributeArray("positions", m_positions);
    args.setAttributeArray("texCoords", m_texCoords);
    auto wrapper = G3D::Core::Texture::fromGLTexture(
        "textureMap", m_buffer->colorTexture(), G3D::Core::Texture::Dimension::DIM_2D, G3D::Core::Texture::Format::R8);
    args.setUniform("textureMap", wrapper, G3D::Core::Sampler::buffer());
    std::string errors;
    m_shader->drawArrays(device, args, GL_TRIANGLES, 0, 6, &errors);
    if (!errors.empty())
        logStream() << errors;
}
