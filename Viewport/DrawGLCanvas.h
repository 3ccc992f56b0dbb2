#pragma once
// Draws the composited canvas into a canvas view: one textured 128 x 128
// quad in canvas space per tile texture of the compositor that lies in the
// area to redraw (the caller has loaded the canvas-to-viewport matrix). Keeps
// the view's dirty state: a full-refresh flag and a pending update area in
// canvas pixels, so only the changed part of the view is redrawn.

#include "Base/GL/Texture.h"
#include "Base/GL/VertexBuffer.h"
#include "Base/Rect2D.h"

#include <memory>
#include <mutex>
#include <unordered_map>

class CanvasGLSettings;

namespace G3D {
namespace Core {
class RenderDevice;
class Shader;
} // namespace Core
} // namespace G3D

class DrawGLCanvas {
public:
    DrawGLCanvas() = default;
    virtual ~DrawGLCanvas() = default;
    DrawGLCanvas(const DrawGLCanvas&) = delete;
    DrawGLCanvas& operator=(const DrawGLCanvas&) = delete;

    void initGL();
    void deleteGL();
    void setNeedsRefresh();
    bool needsRefresh() const { return m_needsRefresh; }
    bool needCanvasUpdateAreaRefresh() const { return m_canvasAreaRefresh; }
    // From this zoom on, texels are drawn as sharp squares.
    static constexpr float kNearestNeighbourZoom = 2.0f;
    void setNearestNeighbourThreshold(const float& zoom) { m_nearestNeighbourThreshold = zoom; }
    const G3D::Rect2D& updateCanvasArea() const { return m_pendingArea; }

    // Merges a canvas-space rectangle into the pending area; empty changes nothing.
    void expandUpdateCanvasArea(const G3D::Rect2D& canvasRect);
    // Merges the canvas-space box of a viewport-space rectangle.
    void expandUpdateViewportArea(const G3D::Rect2D& viewportRect, const CanvasGLSettings& settings, int canvasWidth,
                                  int canvasHeight);
    // The pending area in viewport space, widened to whole pixels.
    G3D::Rect2D updateViewportArea(const CanvasGLSettings& settings, int canvasWidth, int canvasHeight) const;

    void drawCanvasAreas(const CanvasGLSettings& settings, int canvasWidth, int canvasHeight,
                         const std::unordered_map<int, unsigned>& tiles, G3D::Core::RenderDevice* device);

private:
    G3D::Rect2D pendingViewportArea(const CanvasGLSettings& settings, int canvasWidth, int canvasHeight) const;

    // Guards the pending area, the flags and the GL objects; drawing holds it
    // throughout. Never taken twice by one thread.
    mutable std::mutex m_lock;
    bool m_initialised = false;
    std::shared_ptr<G3D::Core::Shader> m_shader;
    std::shared_ptr<G3D::Core::Texture> m_tileTexture;
    std::shared_ptr<G3D::Core::VertexBuffer> m_positionsBuffer;
    G3D::Core::AttributeArray m_positions;
    std::shared_ptr<G3D::Core::VertexBuffer> m_texCoordsBuffer;
    G3D::Core::AttributeArray m_texCoords;
    G3D::Rect2D m_pendingArea;
    int m_tileSize = 128;
    float m_nearestNeighbourThreshold = kNearestNeighbourZoom;
    bool m_needsRefresh = true;
    bool m_canvasAreaRefresh = true;
};
