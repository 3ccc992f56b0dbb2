/*
 * Draws the panel's preview and its decorations inside two nested 2D setups, the outer for the
 * whole framebuffer and the inner for the view's rectangle within it. The canvas-to-view matrix is
 * set inside the inner one, before any drawer runs, and the drawers follow from back to front.
 * Each push2D has its own pop2D, so an exit added between them would leave the device's stack
 * unbalanced.
 */
#include "App/Viewport/CanvasPreviewGL.h"

#include "Base/GL/RenderDevice.h"
#include "Base/Matrix4.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/DrawGLCanvasGrids.h"
#include "Viewport/DrawGLCanvasGuides.h"
#include "Viewport/DrawGLCanvasOverlays.h"
#include "Viewport/DrawGLCanvasPreview.h"

#include <algorithm>

void CanvasPreviewGL::paintGL(G3D::Core::RenderDevice* device, DrawGLCanvasPreview* preview,
                              DrawGLCanvasGuides* guides, DrawGLCanvasOverlays* overlays, DrawGLCanvasGrids* grids,
                              const CanvasGLSettings& settings, const Project* project,
                              const std::shared_ptr<Panel>& panel) {
    if (!device || !project)
        return;
    // The drawers take the settings by shared pointer to non-const; they only read them.
    const std::shared_ptr<ProjectSettings> projectSettings =
        std::const_pointer_cast<ProjectSettings>(project->settings());
    // The framebuffer is taken as at least large enough to hold the view at its offset.
    const int fbHeight = std::max(settings.viewSizeY(), settings.viewOffsetY() + settings.height());
    const int fbWidth = std::max(settings.viewSizeX(), settings.viewOffsetX() + settings.width());
    device->push2D(G3D::Rect2D::xywh(0.0f, 0.0f, float(fbWidth), float(fbHeight)), fbHeight);
    // Without a panel only the outer setup is pushed and popped, and nothing is drawn.
    if (panel) {
        device->push2D(G3D::Rect2D::xywh(float(settings.viewOffsetX()), float(settings.viewOffsetY()),
                                         float(settings.width()), float(settings.height())),
                       fbHeight);
        G3D::Matrix4 canvasToView;
        // The size comes from the panel itself, without asking for its canvas. Negative sizes are
        // raised to 0 first, since -1 cast to unsigned would become 4294967295.
        settings.generateTransformMatrix(unsigned(std::max(panel->canvasWidth(), 0)),
                                         unsigned(std::max(panel->canvasHeight(), 0)), canvasToView);
        device->setObjectToWorldMatrix(canvasToView);
        if (preview)
            preview->draw(device, settings, panel);
        if (guides && projectSettings)
            guides->drawGuides(device, settings, projectSettings->overlaysGuidesSettings(), panel);
        if (overlays && projectSettings)
            overlays->drawOverlays(device, settings, projectSettings, panel);
        if (guides && projectSettings)
            guides->drawColorTag(device, settings, projectSettings, panel);
        if (guides)
            guides->drawBorder(device, settings, panel);
        if (grids)
            grids->drawGrids(device, settings, panel);
        device->pop2D();
    }
    device->pop2D();
}
