#include "Viewport/DrawGLCanvas.h"

#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Shader.h"
#include "Core/Log.h"
#include "Core/Tile.h"
#include "Viewport/CanvasGLSettings.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

namespace {

const char* const kDrawAreaShader = "Canvas/drawArea.*";

// The corners of rect mapped by map; all four when the view is rotated.
template <typename Map>
G3D::Rect2D mappedBox(const G3D::Rect2D& rect, bool rotated, Map map) {
    G3D::Rect2D box;
    box.add(map(rect.x0y0()));
    box.add(map(rect.x1y1()));
    if (rotated) {
        box.add(map(rect.x1y0()));
        box.add(map(rect.x0y1()));
    }
    return box;
}

} // namespace

void DrawGLCanvas::initGL() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_initialised || !G3D::Core::glFunctions())
        return;
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kDrawAreaShader, &errors);
    if (!errors.empty())
        logStream() << errors;
    m_tileTexture = G3D::Core::Texture::fromGLTexture("textureMap", 0, G3D::Core::Texture::Dimension::DIM_2D,
                                                      G3D::Core::Texture::Format::RGBA8);
    const float s = float(m_tileSize);
    const G3D::Vector2 positions[6] = {G3D::Vector2(0, 0), G3D::Vector2(s, 0), G3D::Vector2(s, s),
                                       G3D::Vector2(0, 0), G3D::Vector2(s, s), G3D::Vector2(0, s)};
    const G3D::Vector2 texCoords[6] = {G3D::Vector2(0, 0), G3D::Vector2(1, 0), G3D::Vector2(1, 1),
                                       G3D::Vector2(0, 0), G3D::Vector2(1, 1), G3D::Vector2(0, 1)};
    m_positionsBuffer = G3D::Core::VertexBuffer::create(sizeof(positions), G3D::Core::VertexBuffer::WRITE_EVERY_FRAME);
    m_positions = G3D::Core::AttributeArray(positions, 6, m_positionsBuffer);
    m_texCoordsBuffer = G3D::Core::VertexBuffer::create(sizeof(texCoords), G3D::Core::VertexBuffer::WRITE_ONCE);
    m_texCoords = G3D::Core::AttributeArray(texCoords, 6, m_texCoordsBuffer);
    m_initialised = true;
}

void DrawGLCanvas::deleteGL() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_needsRefresh = true;
    m_canvasAreaRefresh = true;
    m_pendingArea = G3D::Rect2D();
    if (!m_initialised)
        return;
    m_shader.reset();
    m_tileTexture.reset();
    m_positions = G3D::Core::AttributeArray();
    m_texCoords = G3D::Core::AttributeArray();
    m_positionsBuffer.reset();
    m_texCoordsBuffer.reset();
    m_initialised = false;
}

void DrawGLCanvas::setNeedsRefresh() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_needsRefresh = true;
}

void DrawGLCanvas::expandUpdateCanvasArea(const G3D::Rect2D& canvasRect) {
    if (canvasRect.isEmpty())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_pendingArea.merge(canvasRect);
    m_canvasAreaRefresh = true;
}

void DrawGLCanvas::expandUpdateViewportArea(const G3D::Rect2D& viewportRect, const CanvasGLSettings& settings,
                                            int canvasWidth, int canvasHeight) {
    if (viewportRect.isEmpty())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    const G3D::Rect2D box = mappedBox(viewportRect, settings.rotation() != 0.0f, [&](G3D::Vector2 p) {
        settings.viewportSpaceToCanvasSpace(unsigned(canvasWidth), unsigned(canvasHeight), p);
        return p;
    });
    m_pendingArea.merge(box);
    m_canvasAreaRefresh = true;
}

G3D::Rect2D DrawGLCanvas::updateViewportArea(const CanvasGLSettings& settings, int canvasWidth,
                                             int canvasHeight) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return pendingViewportArea(settings, canvasWidth, canvasHeight);
}

G3D::Rect2D DrawGLCanvas::pendingViewportArea(const CanvasGLSettings& settings, int canvasWidth,
                                              int canvasHeight) const {
    if (m_pendingArea.isEmpty())
        return G3D::Rect2D();
    const G3D::Rect2D box = mappedBox(m_pendingArea, settings.rotation() != 0.0f, [&](G3D::Vector2 p) {
        settings.canvasSpaceToViewportSpace(unsigned(canvasWidth), unsigned(canvasHeight), p);
        return p;
    });
    return G3D::Rect2D::xyxy(std::floor(box.x0()), std::floor(box.y0()), std::ceil(box.x1()), std::ceil(box.y1()));
}

void DrawGLCanvas::drawCanvasAreas(const CanvasGLSettings& settings, int canvasWidth, int canvasHeight,
                                   const std::unordered_map<int, unsigned>& tiles, G3D::Core::RenderDevice* device) {
    bool initialised = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_needsRefresh && !m_canvasAreaRefresh)
            return;
        initialised = m_initialised;
    }
    if (!initialised)
        initGL();
    std::lock_guard<std::mutex> guard(m_lock);
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl || !m_initialised)
        return;
    // The whole view is its area from the view offset, so split layouts
    // (several areas in one framebuffer) redraw their own part.
    const G3D::Rect2D viewportArea =
        m_needsRefresh ? G3D::Rect2D::xywh(float(settings.viewOffsetX()), float(settings.viewOffsetY()),
                                           float(settings.width()), float(settings.height()))
                       : pendingViewportArea(settings, canvasWidth, canvasHeight);
    G3D::Rect2D canvasArea = viewportArea;
    settings.viewportSpaceToCanvasSpace(unsigned(canvasWidth), unsigned(canvasHeight), canvasArea);

    const G3D::Core::Sampler sampler(G3D::Core::Sampler::CLAMP, G3D::Core::Sampler::CLAMP,
                                     G3D::Core::Sampler::BILINEAR_NO_MIPMAP, G3D::Core::Sampler::DEPTH_NORMAL, 1.0f);
    G3D::Core::Args args;
    args.setMacro("NEAREST_NEIGHBOUR", settings.zoom() >= m_nearestNeighbourThreshold ? 1 : 0);
    std::string errors;
    const auto program = m_shader ? m_shader->compileAndBind(args, &errors) : nullptr;
    if (!errors.empty())
        logStream() << errors;
    if (program) {
        int textureUnit = -1;
        program->bindStandardArgs(device, textureUnit);
        args.setAttributeArray("texCoords", m_texCoords);
        args.setAttributeArray("positions", m_positions);
        args.setUniform("pageSize", G3D::Vector2(float(canvasWidth), float(canvasHeight)));
        for (const auto& [key, texture] : tiles) {
            if (texture == 0)
                continue;
            const int x = Tile::keyX(key);
            const int y = Tile::keyY(key);
            const G3D::Rect2D rect =
                G3D::Rect2D::xywh(float(x * m_tileSize), float(y * m_tileSize), float(m_tileSize), float(m_tileSize));
            if (!rect.intersects(canvasArea, true))
                continue;
            m_tileTexture->setGLTextureID(texture);
            args.setUniform("textureMap", m_tileTexture, sampler);
            args.setUniform("offset", G3D::Vector2(float(x * m_tileSize), float(y * m_tileSize)));
            program->drawArrays(args, textureUnit, GL_TRIANGLES, 0, 6);
        }
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glUseProgram(0);
    }
    m_pendingArea = G3D::Rect2D();
    m_needsRefresh = false;
    m_canvasAreaRefresh = false;
}
