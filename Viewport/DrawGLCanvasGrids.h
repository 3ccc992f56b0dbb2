#pragma once
// Draws the view's grids over the canvas with the line primitive, in canvas
// pixels (the canvas-to-viewport transform loaded on the device), about 1.1
// view pixels wide at every zoom.

#include "Viewport/DrawGLGridsBase.h"

#include <memory>

class DrawGLFastLine;

namespace G3D {
namespace Core {
class RenderDevice;
} // namespace Core
} // namespace G3D

class DrawGLCanvasGrids : public DrawGLGridsBase {
public:
    DrawGLCanvasGrids();
    ~DrawGLCanvasGrids() override;
    DrawGLCanvasGrids(const DrawGLCanvasGrids&) = delete;
    DrawGLCanvasGrids& operator=(const DrawGLCanvasGrids&) = delete;

    void initGL();
    void deleteGL();
    bool initialised() const { return m_initialised; }

    // Nothing when the view hides its grids.
    void drawGrids(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                   const std::shared_ptr<Panel>& panel);
    void drawSubdivisionGrid(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                             const std::shared_ptr<Panel>& panel);
    void drawMeasuredGrid(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                          const std::shared_ptr<Panel>& panel);
    using DrawGLGridsBase::drawMeasuredGrid;
    using DrawGLGridsBase::drawSubdivisionGrid;

    // The line width in canvas pixels at a zoom.
    static float lineWidth(float zoom) { return 1.1f / zoom; }

private:
    bool m_initialised = false;
    std::unique_ptr<DrawGLFastLine> m_line;
};
