#pragma once
// The framing aids of a panel in canvas pixels: the canvas border, the
// action-safe and title-safe regions, the origin cross and the tag-colour
// frame along the canvas edges. Drawn with the canvas-to-viewport transform
// loaded on the device.

#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"

#include <memory>

class CanvasBaseSettings;
class DrawGLFastLine;
class DrawGLFastRect2D;
class Panel;
class ProjectOverlaysGuidesSettings;
class ProjectSettings;

namespace G3D {
namespace Core {
class RenderDevice;
} // namespace Core
} // namespace G3D

class DrawGLCanvasGuides {
public:
    DrawGLCanvasGuides();
    virtual ~DrawGLCanvasGuides();
    DrawGLCanvasGuides(const DrawGLCanvasGuides&) = delete;
    DrawGLCanvasGuides& operator=(const DrawGLCanvasGuides&) = delete;

    void initGL();
    void deleteGL();
    bool initialised() const { return m_initialised; }

    // The whole canvas outlined in opaque black.
    void drawBorder(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                    const std::shared_ptr<Panel>& panel);
    // The centred rectangle of fraction of the canvas size, as four open edges.
    void drawBorder(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                    const std::shared_ptr<Panel>& panel, float fraction, const G3D::Color4& colour, const float& width);
    void drawGuides(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                    std::shared_ptr<ProjectOverlaysGuidesSettings> guides, const std::shared_ptr<Panel>& panel);
    void drawOrigin(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                    const std::shared_ptr<Panel>& panel, float size, const G3D::Color4& colour, const float& width);
    void drawColorTag(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                      std::shared_ptr<ProjectSettings> project, const std::shared_ptr<Panel>& panel);
    void drawThickBorder(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                         const std::shared_ptr<Panel>& panel, float width, const G3D::Color4& colour);

    // 1 canvas pixel at zoom 1 or more, else 1 / zoom: never below one view pixel.
    static float guideLineWidth(float zoom);
    // ((1 - f) W / 2, (1 - f) H / 2) plus (f W, f H).
    static G3D::Rect2D regionRect(float canvasWidth, float canvasHeight, float fraction);
    // The vertical arm, then the horizontal one, as two point pairs; both arms
    // are size x H long. With snap, the ends land on whole pixels.
    static void originArms(float canvasWidth, float canvasHeight, float size, bool snap, G3D::Vector2 out[4]);
    // Top, bottom, left, right: a frame from one pixel outside the canvas,
    // top and bottom H t / 2 thick, left and right W t / 2, not overlapping.
    static void thickBorderRects(float canvasWidth, float canvasHeight, float width, G3D::Rect2D out[4]);
    // The colour of a stored tag value; an unknown value gives Color3().
    static G3D::Color3 tagColor(int tag);

private:
    bool m_initialised = false;
    std::unique_ptr<DrawGLFastRect2D> m_rect;
    std::unique_ptr<DrawGLFastLine> m_line;
};
