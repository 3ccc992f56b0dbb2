/*
 * Handles the release of a fill click: it checks that the current layer can be filled, converts
 * the mouse position to canvas pixels and queues one undoable command chosen by the fill mode.
 * Quick matte and opacity fill each queue their own command and return; what remains is the paint
 * bucket, which first needs a boundary rectangle and a seed pixel inside it. An unsuitable layer
 * is reported in a message box, while the other refusals here simply return without adding an undo
 * step.
 */
#include "Commands/Tools/CanvasFillTool.h"

#include <cmath>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "App/Viewport/ViewportInputBase.h"
#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/FillToolCommand.h"
#include "Commands/Canvas/SmartFillLayerCommand.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Panel.h"
#include "Viewport/CanvasGLSettings.h"

namespace CanvasFillToolCheck {

// Visibility is required even when the fill makes a new layer; only the editable bitmap
// requirement is waived then. A caller that passes makesNewLayer can therefore get back a locked
// or non-bitmap layer and must not paint into it directly.
std::shared_ptr<Layer> fillableLayer(Workspace& workspace, const Canvas& canvas, bool makesNewLayer) {
    std::shared_ptr<Layer> layer = canvas.getCurrentLayer();
    // Written as a negated comparison so that a NaN opacity is refused along with zero.
    if (!layer || !layer->worldVisible() || !(layer->opacity() > 0)) {
        workspace.showMsgBox(WorkspaceMsgBoxCritical, kTitle, kNotVisible);
        return nullptr;
    }
    const bool fillable = layer->worldEditable() && layer->type() == LayerType::Bitmap;
    if (!fillable && !makesNewLayer) {
        workspace.showMsgBox(WorkspaceMsgBoxCritical, kTitle, kNotEditable);
        return nullptr;
    }
    return layer;
}

} // namespace CanvasFillToolCheck

CanvasFillTool::CanvasFillTool() = default;

CanvasFillTool::~CanvasFillTool() = default;

void CanvasFillTool::mouseReleaseEvent(const std::unique_ptr<ViewportInputBase>& input,
                                       const CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel) {
    Application* app = Application::current();
    Workspace* workspace = app ? app->currentWorkspace() : nullptr;
    if (!workspace || !input || !panel) return;
    Canvas* canvas = panel->canvas(true);
    const std::shared_ptr<CanvasToolsSettings>& tools = app->canvasToolsSettings();
    if (!canvas || !tools) return;

    const CanvasToolFillMode mode = tools->fillMode();
    const bool quickMatte = mode == CanvasToolFillQuickMatte;
    // The new-layer setting counts only in quick matte mode. Without the mode test, leaving it
    // switched on would let the other fills through on a layer that can't be edited.
    std::shared_ptr<Layer> layer =
        CanvasFillToolCheck::fillableLayer(*workspace, *canvas, quickMatte && tools->smartFillNewLayer());
    if (!layer) return;

    const int W = canvas->width();
    const int H = canvas->height();
    G3D::Vector2 p = input->curentMousePos();
    // Converts p in place; from here on it is in canvas pixels, as the commands and the boundary
    // below expect.
    settings.viewportSpaceToCanvasSpace(static_cast<unsigned>(W), static_cast<unsigned>(H), p);

    if (quickMatte) {
        // The enclosure test runs only when the canvas edge counts as a boundary; a true result
        // ends the click before any command is made.
        if (tools->smartFillUseCanvasBoundary() && SmartFillLayerCommand::checkEnclosed(W, H, layer->boundingBox(), true))
            return;
        workspace->execAndAddUndoPoint(
            std::make_shared<SmartFillLayerCommand>(
                panel->uuid(), layer->uuid(), tools->smartFillExpandAmount(), tools->currentToolColorRGB(),
                tools->smartFillNewLayer() ? SmartFillLayerCommandTargetNewLayer : SmartFillLayerCommandTargetBehind,
                tools->smartFillUseCanvasBoundary(), tools->smartFillQuickMode(), p),
            "");
        return;
    }
    if (mode == CanvasToolFillOpacity) {
        workspace->execAndAddUndoPoint(std::make_shared<OpacityFillLayerCommand>(
                                           panel->uuid(), layer->uuid(), tools->currentToolColorRGB(),
                                           OpacityFillLayerCommandTargetLayer, p),
                                       "");
        return;
    }

    G3D::Rect2D bounds;
    if (tools->paintBucketFillMode() == CanvasToolFillBoundaryCanvas) {
        bounds = G3D::Rect2D::xyxy(0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H));
    } else if (tools->paintBucketFillMode() == CanvasToolFillBoundaryRange) {
        const G3D::Vector2 half(tools->paintBucketFillRangeX() * 0.5f, tools->paintBucketFillRangeY() * 0.5f);
        // The range is centred on the click: 40 by 20 at (100, 60) gives (80, 50) to (120, 70). It
        // is not clipped to the canvas here, so near an edge it can reach outside.
        bounds = G3D::Rect2D::xyxy(p - half, p + half);
    }
    // A range of zero width or height ends here, as does a boundary mode that set no rectangle.
    if (bounds.isEmpty()) return;
    // Floor, not a plain cast: -0.4 must become -1, since a cast would give 0 and take a click
    // just off the canvas for its first column.
    const int seedX = static_cast<int>(std::floor(p.x));
    const int seedY = static_cast<int>(std::floor(p.y));
    std::shared_ptr<Layer> selection;
    // Outside quick mask mode selection stays null and the fill is queued without one. In that
    // mode a missing mask layer or pixel stops the fill, just as zero alpha does.
    if (canvas->selectionMode() == CanvasSelectionMode::QuickMask) {
        selection = canvas->getQuickMaskLayer();
        const uint8_t* pixel = selection ? selection->getPixel(seedX, seedY, false, false) : nullptr;
        // A click outside the selection fills nothing.
        if (!pixel || pixel[3] == 0) return;
    }
    // Tests the floored seed that the command receives, not p itself. With the canvas as boundary,
    // a seed of -1 is turned away here.
    if (!bounds.contains(G3D::Vector2(static_cast<float>(seedX), static_cast<float>(seedY)))) return;
    workspace->execAndAddUndoPoint(std::make_shared<FillToolCommand>(panel->uuid(), layer->uuid(), layer->uuid(),
                                                                     selection, bounds,
                                                                     tools->paintBucketFillTolerance(),
                                                                     tools->currentToolColorRGB(), seedX, seedY,
                                                                     FillToolCommandTypePaintBucket),
                                   "");
}
