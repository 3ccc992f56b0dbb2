#include "Viewport/DrawGLCanvasInfoOverlays.h"

#include "Base/GL/GLFunctions.h"
#include "Base/GL/Texture.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Viewport/DrawGLFastRect2D.h"

#include <QOpenGLFunctions_3_3_Core>

TextInfoOverlayInfoGL::~TextInfoOverlayInfoGL() {
    logStream() << "TextInfoOverlayInfoGL::~TextInfoOverlayInfoGL\n";
    removeGLTextures();
}

void TextInfoOverlayInfoGL::genGLTextures() {
    logStream() << "TextInfoOverlayInfoGL::genGLTextures\n";
    if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions())
        gl->glGenTextures(1, &texture);
}

void TextInfoOverlayInfoGL::removeGLTextures() {
    logStream() << "TextInfoOverlayInfoGL::removeGLTextures\n";
    if (texture != 0) {
        if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions())
            gl->glDeleteTextures(1, &texture);
        texture = 0;
    }
    dirty = true;
}

DrawGLCanvasInfoOverlays::DrawGLCanvasInfoOverlays() : m_overlay(std::make_shared<OverlayText>()) {
    m_overlay->textSize = 24.0f;
    m_overlay->textSizeUnits = 0;
    m_overlay->horizontalAlignment = 2;
    m_overlay->verticalAlignment = 0;
    m_overlay->horizontalOffset = 0.0f;
    m_overlay->verticalOffset = 0.0f;
    m_overlay->textColor = G3D::Color4(0, 0, 0, 1);
    m_overlay->backgroundColor = G3D::Color4(1, 1, 1, 1);
    m_overlay->prefix.clear();
}

DrawGLCanvasInfoOverlays::~DrawGLCanvasInfoOverlays() = default;

void DrawGLCanvasInfoOverlays::initGL() {
    if (m_initialised)
        return;
    m_rect = std::make_unique<DrawGLFastRect2D>();
    m_rect->initGL();
    m_wrapper = G3D::Core::Texture::fromGLTexture("textureMap", 0, G3D::Core::Texture::Dimension::DIM_2D,
                                                  G3D::Core::Texture::Format::RGBA8);
    m_item.genGLTextures();
    m_initialised = true;
}

void DrawGLCanvasInfoOverlays::deleteGL() {
    if (!m_initialised)
        return;
    m_rect->deleteGL();
    m_rect.reset();
    m_item.removeGLTextures();
    m_wrapper.reset();
    m_initialised = false;
}

void DrawGLCanvasInfoOverlays::drawOverlays(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                            const std::shared_ptr<Panel>& panel, const G3D::Color4& background,
                                            const G3D::Color4& textColour, int size,
                                            const G3D::Vector2int32& position) {
    initGL();
    if (m_dirty) {
        m_item.dirty = true;
        m_dirty = false;
    }
    if (!panel || panel->name().empty())
        return;
    if (m_item.dirty || panel->name() != m_item.text) {
        m_item.text = panel->name();
        m_overlay->textColor = textColour;
        m_overlay->backgroundColor = background;
        m_overlay->textSize = float(size);
        m_overlay->textSizeUnits = 0;
        generateTextTexture(m_overlay, view, panel->canvasWidth(), panel->canvasHeight(), m_item.text, m_item.texture,
                            m_item.size);
        m_item.dirty = false;
    }
    if (m_item.texture == 0 || !m_rect || !m_wrapper)
        return;
    m_item.position = position;
    m_wrapper->setGLTextureID(m_item.texture);
    m_rect->drawFill(device,
                     G3D::Rect2D::xyxy(float(position.x), float(position.y), float(position.x + m_item.size.x),
                                       float(position.y + m_item.size.y)),
                     0.0f, G3D::Color4(1, 1, 1, 1), m_wrapper);
}

bool DrawGLCanvasInfoOverlays::getOverlaySize(G3D::Rect2D& rect) const {
    if (m_item.texture == 0)
        return false;
    rect = G3D::Rect2D::xywh(float(m_item.position.x), float(m_item.position.y), float(m_item.size.x),
                             float(m_item.size.y));
    return true;
}
