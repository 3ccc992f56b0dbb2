/*
 * A frame runs in two stages: the tile compositor first brings its textures up to date from a
 * freshly built layer list, then the repaint area is worked out and drawn under a scissor. The
 * areas the compositor reports as changed are added to the DrawGLCanvas, which merges them with
 * the caller's dirty area and turns them back into viewport pixels. Compositing must come first,
 * or its changes would miss this frame's repaint area. Drawing goes from back to front: exterior,
 * background, tiles, guides and overlays, then the quick mask.
 */
#include "App/Viewport/CanvasGL.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/ProjectPanelManagerUtils.h"
#include "Base/CoordinateFrame.h"
#include "Base/GL/RenderDevice.h"
#include "Base/Matrix4.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/DrawGLCanvasGrids.h"
#include "Viewport/DrawGLCanvasGuides.h"
#include "Viewport/DrawGLCanvasOverlays.h"
#include "Viewport/DrawGLFastRect2D.h"
#include "Viewport/DrawGLLayer.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>

namespace {

// The view can be a part of a larger framebuffer, so its rectangle starts at the view offset and
// not at zero.
G3D::Rect2D viewRectangle(const CanvasGLSettings& settings) {
    return G3D::Rect2D::xywh(float(settings.viewOffsetX()), float(settings.viewOffsetY()), float(settings.width()),
                             float(settings.height()));
}

// The height of the framebuffer the view draws into, for GL's bottom-up rows.
int framebufferHeight(const CanvasGLSettings& settings) {
    // Takes the larger of the two so that the view always fits: a view size of 600 with offset 20
    // and height 560 gives 600, while a view size of 0 gives 580.
    return std::max(settings.viewSizeY(), settings.viewOffsetY() + settings.height());
}

// True when the rectangle covers at least one whole framebuffer pixel.
bool hasPixels(const G3D::Rect2D& rect) {
    // The casts drop fractions, so a strip 0.9 pixels wide counts as nothing to draw.
    return !rect.isEmpty() && int(rect.width()) > 0 && int(rect.height()) > 0;
}

// Whether an onion-skin neighbour passes its side's filter: 0 all panels,
// 1 the same episode, scene and shot, 2 the same episode and scene.
bool passesFilter(int filter, const PanelNameNumbers& shown, const PanelNameNumbers& other) {
    // A filter value outside 0 to 2 lets no neighbour through.
    switch (filter) {
    case 0:
        return true;
    case 1:
        return other.episode == shown.episode && other.scene == shown.scene && other.shot == shown.shot;
    case 2:
        return other.episode == shown.episode && other.scene == shown.scene;
    default:
        return false;
    }
}

} // namespace

// The list is filled in steps, and each early return leaves what was added so far. Without a
// project or panel it stays untouched; without onion skins, canvas preferences or a place in the
// project, it still holds the panel's own layers, the stroke layer and the replacement layers.
void CanvasGL::defaultLayersSettings(CanvasGLLayersSettings& layers, const CanvasGLSettings& settings, bool,
                                     const std::string& currentLayerUuid, const ApplicationPreferences* preferences,
                                     const Project* project, const std::shared_ptr<Panel>& panel) {
    if (!project || !panel)
        return;
    const CanvasGLLayersSettings::LightBoxType lightBox =
        settings.showLightBox() ? CanvasGLLayersSettings::LightBoxType(settings.lightBoxSettings().type)
                                : CanvasGLLayersSettings::LightBoxOff;
    layers.setCanvas(panel->canvas(true), lightBox, settings.lightBoxSettings().excludeStage, currentLayerUuid);
    layers.setDrawLayer(project->getDrawOverlayLayer(panel->uuid()));
    layers.setReplaceLayers(project->getTempReplaceLayers(panel->uuid()));

    if (!settings.showOnionPrev() && !settings.showOnionNext())
        return;
    const std::shared_ptr<CanvasPreferences> canvasPreferences = preferences ? preferences->canvas() : nullptr;
    if (!canvasPreferences)
        return;
    const CanvasOnionskinPreferences& prev = canvasPreferences->onionskinPrev();
    const CanvasOnionskinPreferences& next = canvasPreferences->onionskinNext();
    // A side that is switched off, or has a negative level, counts as zero neighbours, so the loop
    // below needs no further test of the settings.
    int previousCount = settings.showOnionPrev() ? std::max(prev.level, 0) : 0;
    int nextCount = settings.showOnionNext() ? std::max(next.level, 0) : 0;
    const bool prevLightBox = prev.mode == 1 || prev.mode == 11;
    const bool nextLightBox = next.mode == 1 || next.mode == 11;

    const int index = project->panelIdx(panel->uuid());
    // Neighbours are counted from the panel's index, so a panel without one gets no onion skins.
    if (index < 0)
        return;
    PanelNameNumbers shown;
    // The naming helper only reads the project's scheme.
    ProjectPanelManagerUtils naming(const_cast<Project*>(project));
    // The name is parsed only if a side filters. With both filters at 0, shown keeps its default
    // values, but the filter test in consider is then skipped and never reads it.
    if (prev.filter != 0 || next.filter != 0)
        shown = naming.getNameNumbering(panel->name());

    auto consider = [&](long neighbourIndex, int offset, const CanvasOnionskinPreferences& side, bool sideLightBox) {
        // The index is signed so that running off the front shows as a negative number: index 1
        // with three previous panels starts at -2. That test must come before the cast to size_t,
        // which would turn it into a huge value.
        if (neighbourIndex < 0 || size_t(neighbourIndex) >= project->panelCount())
            return;
        const std::shared_ptr<const Panel> neighbour = project->panel(size_t(neighbourIndex));
        // Onion skins never load a panel.
        if (!neighbour || !neighbour->canvasLoaded())
            return;
        if (side.filter != 0 && !passesFilter(side.filter, shown, naming.getNameNumbering(neighbour->name())))
            return;
        layers.addOnionCanvas(neighbour->canvas(), offset, CanvasGLLayersSettings::OnionskinType(side.type),
                              sideLightBox, side.excludeStage);
    };
    // From the farthest panels inwards, alternating sides.
    while (previousCount > 0 || nextCount > 0) {
        const bool nextThisPass = nextCount > 0;
        if (previousCount > 0) {
            consider(long(index) - previousCount, -previousCount, prev, prevLightBox);
            --previousCount;
        }
        if (nextThisPass) {
            consider(long(index) + nextCount, nextCount, next, nextLightBox);
            --nextCount;
        }
    }
}

// The device, canvas drawer and tile textures are required, and the frame stops before compositing
// without them. The guides, overlays, grids, layer drawer and rectangle drawer may each be null,
// which leaves out just their part.
G3D::Rect2D CanvasGL::paintGL(G3D::Core::RenderDevice* device, std::shared_ptr<DrawGLCanvas>& canvasDrawer,
                              std::shared_ptr<GenerateGLCanvasTileTextures>& tileTextures,
                              DrawGLCanvasGuides* guides, DrawGLCanvasOverlays* overlays, DrawGLCanvasGrids* grids,
                              DrawGLLayer* layerDrawer, DrawGLFastRect2D* rectDrawer,
                              const CanvasGLSettings& settings, bool includeStageLayer,
                              const std::string& currentLayerUuid, const G3D::Rect2D& dirtyArea,
                              const G3D::Rect2D& previousFrameArea,
                              const std::shared_ptr<CanvasToolsSettings>& toolsSettings,
                              const ApplicationPreferences* preferences, const Project* project,
                              const std::shared_ptr<Panel>& panel) {
    if (!panel) {
        logStream() << "NO panel\n";
        return G3D::Rect2D();
    }
    if (!project || !panel->canvasLoaded()) {
        logStream() << "NO project/canvas\n";
        return G3D::Rect2D();
    }
    Canvas* canvas = panel->canvas(false);
    if (!canvas || !device || !canvasDrawer || !tileTextures) {
        logStream() << "NO project/canvas\n";
        return G3D::Rect2D();
    }
    const int canvasWidth = canvas->width();
    const int canvasHeight = canvas->height();
    // The drawers take the settings by shared pointer to non-const; they only read them.
    const std::shared_ptr<ProjectSettings> projectSettings =
        std::const_pointer_cast<ProjectSettings>(project->settings());
    // Without settings or preferences the frame falls back to a white background and an opaque
    // black exterior.
    const G3D::Color3 background = projectSettings ? projectSettings->canvasBackgroundColor() : G3D::Color3(1, 1, 1);
    const std::shared_ptr<CanvasPreferences> canvasPreferences = preferences ? preferences->canvas() : nullptr;
    const G3D::Color3 exteriorColour = canvasPreferences ? canvasPreferences->exteriorColor() : G3D::Color3(0, 0, 0);
    const float exteriorOpacity = canvasPreferences ? canvasPreferences->exteriorOpacity() : 1.0f;

    G3D::Rect2D result;
    {
        CanvasGLLayersSettings layers(includeStageLayer);
        defaultLayersSettings(layers, settings, true, currentLayerUuid, preferences, project, panel);

        // The queue and the colours are set before the textures are generated, since generation
        // works from them. This stage runs even when the frame then finds nothing to repaint.
        tileTextures->updateDrawQueue(layers, settings);
        tileTextures->setBackgroundColors(background, G3D::Color4(exteriorColour, exteriorOpacity));
        G3D::Rect2D changedCanvasArea;
        if (tileTextures->generateDrawTextures(layers, settings, changedCanvasArea, device))
            canvasDrawer->expandUpdateCanvasArea(changedCanvasArea);
    }

    const G3D::Rect2D view = viewRectangle(settings);
    G3D::Rect2D repaint;
    if (canvasDrawer->needCanvasUpdateAreaRefresh() || !dirtyArea.isEmpty()) {
        // The caller's dirty area joins the pending one before the total is read back, so both end
        // up in one rectangle clipped to the view.
        canvasDrawer->expandUpdateViewportArea(dirtyArea, settings, canvasWidth, canvasHeight);
        repaint = canvasDrawer->updateViewportArea(settings, canvasWidth, canvasHeight).intersect(view);
    }
    const bool fullRefresh = canvasDrawer->needsRefresh();
    if (fullRefresh)
        repaint = view;
    // Taken before the previous frame's area is merged in, so the caller gets back only what this
    // frame changed itself.
    result = repaint;

    if (!previousFrameArea.isEmpty()) {
        repaint.merge(previousFrameArea);
        canvasDrawer->expandUpdateViewportArea(previousFrameArea, settings, canvasWidth, canvasHeight);
    }

    // The drawer is asked again because the previous frame's area may just have been added to its
    // pending area.
    if (!fullRefresh && !canvasDrawer->needCanvasUpdateAreaRefresh() && dirtyArea.isEmpty())
        return result;
    // Pending changes wholly outside the view wait until they come into it.
    if (!hasPixels(repaint))
        return result;

    QOpenGLFunctions_3_3_Core* gl = device->gl();
    if (!gl)
        return result;
    const G3D::Rect2D area = G3D::Rect2D::xywh(std::trunc(repaint.x0()), std::trunc(repaint.y0()),
                                               std::trunc(repaint.width()), std::trunc(repaint.height()));
    const int fbHeight = framebufferHeight(settings);
    // No early return follows this push, so the single pop2D at the end balances it. Keep any new
    // exit above this line.
    device->push2D(area, fbHeight);
    // Clearing covers the whole framebuffer unless held to the repaint area.
    const GLboolean scissorWasOn = gl->glIsEnabled(GL_SCISSOR_TEST);
    gl->glEnable(GL_SCISSOR_TEST);
    // The area counts rows from the top and GL counts them from the bottom. With a framebuffer 600
    // high, an area at y 100 and 50 high gets the scissor origin 600 - 100 - 50 = 450.
    gl->glScissor(int(area.x0()), fbHeight - int(area.y0()) - int(area.height()), int(area.width()),
                  int(area.height()));
    gl->glEnable(GL_BLEND);
    gl->glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own source factor of one so that coverage adds up: 0.5 drawn over 0.5 gives
    // 0.5 + 0.25 = 0.75. Using the source alpha there too would give only 0.5.
    gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    G3D::Matrix4 canvasToView;
    settings.generateTransformMatrix(unsigned(canvasWidth), unsigned(canvasHeight), canvasToView);
    // From here on the drawers are given canvas pixels, as the background fill from 0, 0 to the
    // canvas size shows.
    device->setObjectToWorldMatrix(canvasToView);

    if (fullRefresh) {
        if (settings.transparentBackground())
            gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        else
            gl->glClearColor(exteriorColour.r, exteriorColour.g, exteriorColour.b, 0.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (rectDrawer) {
        // A copy, because the conversion rewrites the rectangle in place. It has to be in canvas
        // pixels, as the matrix set above maps it back to the view.
        G3D::Rect2D exterior = dirtyArea.isEmpty() ? repaint : dirtyArea;
        settings.viewportSpaceToCanvasSpace(unsigned(canvasWidth), unsigned(canvasHeight), exterior);
        rectDrawer->drawFill(device, exterior, 0.0f, G3D::Color4(exteriorColour, 1.0f), nullptr);
    }
    // Covers the whole canvas whatever the repaint area; the scissor holds it to the pixels being
    // redrawn. It must precede the tiles, which blend over it.
    if (rectDrawer)
        rectDrawer->drawFill(device, G3D::Rect2D::xywh(0.0f, 0.0f, float(canvasWidth), float(canvasHeight)), 0.0f,
                             G3D::Color4(background, 1.0f), nullptr);
    canvasDrawer->drawCanvasAreas(settings, canvasWidth, canvasHeight, tileTextures->glTiles(), device);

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

    if (layerDrawer && canvasPreferences && settings.showQuickMask() &&
        canvas->selectionMode() == CanvasSelectionMode::QuickMask) {
        G3D::Rect2D maskArea = repaint;
        settings.viewportSpaceToCanvasSpace(unsigned(canvasWidth), unsigned(canvasHeight), maskArea);
        const std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
        const bool showAsMask = canvasPreferences->quickMaskShowAsMask();
        const CanvasToolMode tool = toolsSettings ? toolsSettings->currentTool() : CanvasToolMode(0);
        if (tool == CanvasToolPaint || tool == CanvasToolEraser) {
            // The stroke in progress shows in the mask as it is painted.
            const std::shared_ptr<Layer> stroke = project->getDrawOverlayLayer(panel->uuid());
            if (stroke) {
                // True for painting when the layer is shown as a mask and for erasing when it
                // isn't. The other two pairs, painting when not shown as a mask and erasing when
                // shown as one, pass false.
                const bool erase = (tool == CanvasToolPaint && showAsMask) || (tool == CanvasToolEraser && !showAsMask);
                layerDrawer->drawLayerAsMask(device, mask, stroke, showAsMask, canvasPreferences->quickMaskColor(),
                                             canvasPreferences->quickMaskOpacity(), erase, maskArea, false);
            }
        } else {
            // With other tools the mask is drawn by itself, with no stroke layer to combine.
            layerDrawer->drawLayerAsMask(device, mask, nullptr, showAsMask, canvasPreferences->quickMaskColor(),
                                         canvasPreferences->quickMaskOpacity(), false, maskArea, false);
        }
    }

    // Turned off only if it was off on entry, so a caller that had scissoring enabled keeps it.
    if (!scissorWasOn)
        gl->glDisable(GL_SCISSOR_TEST);
    device->pop2D();
    return result;
}
