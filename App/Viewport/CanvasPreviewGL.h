#pragma once
// One frame of a canvas view that shows the panel's preview image instead of
// its layers, with the same guides, overlays, tag colour, border and grids as
// the interactive view. No clearing, no compositing, no state. Main thread
// only, with the view's context current.

#include <memory>

class CanvasGLSettings;
class DrawGLCanvasGrids;
class DrawGLCanvasGuides;
class DrawGLCanvasOverlays;
class DrawGLCanvasPreview;
class Panel;
class Project;

namespace G3D {
namespace Core {
class RenderDevice;
}
} // namespace G3D

class CanvasPreviewGL {
public:
    static void paintGL(G3D::Core::RenderDevice* device, DrawGLCanvasPreview* preview, DrawGLCanvasGuides* guides,
                        DrawGLCanvasOverlays* overlays, DrawGLCanvasGrids* grids, const CanvasGLSettings& settings,
                        const Project* project, const std::shared_ptr<Panel>& panel);
};
