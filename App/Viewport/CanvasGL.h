#pragma once
// One frame of the interactive canvas view of a panel: builds the frame's
// layer list (the panel's layers, the stroke being painted, temporary
// replacement layers, onion skins of loaded neighbour panels, light-box
// marks), lets the view's tile compositor recomposite what changed, works out
// the part of the viewport to repaint and draws exterior, background, tiles,
// guides, overlays, tag colour, border, grids and the quick mask into it.
//
// No state: pending areas and refresh flags live in the view's DrawGLCanvas.
// Main thread only, with the view's context current. A frame with nothing
// pending makes no GL call beyond what the compositor needs for queued tiles.

#include "Base/Rect2D.h"

#include <memory>
#include <string>

class ApplicationPreferences;
class CanvasGLLayersSettings;
class CanvasGLSettings;
class CanvasToolsSettings;
class DrawGLCanvas;
class DrawGLCanvasGrids;
class DrawGLCanvasGuides;
class DrawGLCanvasOverlays;
class DrawGLFastRect2D;
class DrawGLLayer;
class GenerateGLCanvasTileTextures;
class Panel;
class Project;

namespace G3D {
namespace Core {
class RenderDevice;
}
} // namespace G3D

class CanvasGL {
public:
    // Returns the viewport-space area this frame painted for its own changes
    // (previousFrameArea is repainted too but not included), empty when
    // nothing was painted. currentLayerUuid names the light box's current
    // layer; empty means the canvas's own.
    static G3D::Rect2D paintGL(G3D::Core::RenderDevice* device, std::shared_ptr<DrawGLCanvas>& canvasDrawer,
                               std::shared_ptr<GenerateGLCanvasTileTextures>& tileTextures,
                               DrawGLCanvasGuides* guides, DrawGLCanvasOverlays* overlays, DrawGLCanvasGrids* grids,
                               DrawGLLayer* layerDrawer, DrawGLFastRect2D* rectDrawer,
                               const CanvasGLSettings& settings, bool includeStageLayer,
                               const std::string& currentLayerUuid, const G3D::Rect2D& dirtyArea,
                               const G3D::Rect2D& previousFrameArea,
                               const std::shared_ptr<CanvasToolsSettings>& toolsSettings,
                               const ApplicationPreferences* preferences, const Project* project,
                               const std::shared_ptr<Panel>& panel);

    // Fills an empty layer list for the panel as the frame composites it.
    // The bool is not read.
    static void defaultLayersSettings(CanvasGLLayersSettings& layers, const CanvasGLSettings& settings, bool,
                                      const std::string& currentLayerUuid, const ApplicationPreferences* preferences,
                                      const Project* project, const std::shared_ptr<Panel>& panel);
};
