/*
 * Applies one matrix per panel to a list of layers, with exec, undo and redo all running through
 * runPanel(). The per-panel vectors share one index. With a quick mask active, bitmap layers have
 * only their selected pixels moved, and undo puts back the tiles recorded before; other layers are
 * transformed whole and undone from a full copy, and groups are left as they are. Exec must come
 * first, because it records the selection mode, tiles and copies that the other steps use; redo
 * applies the matrix again to the restored state.
 */
#include "Commands/Canvas/TransformLayersCommand.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"

using namespace CanvasCommandSteps;

namespace {

// Only the uuid is filled in; exec records the rest.
std::vector<TransformLayersCommand::LayerData> transformRecordsFor(const std::vector<std::string>& layerUuids) {
    std::vector<TransformLayersCommand::LayerData> records(layerUuids.size());
    for (size_t i = 0; i < layerUuids.size(); ++i) records[i].layerUuid = layerUuids[i];
    return records;
}

} // namespace

TransformLayersCommand::TransformLayersCommand(const std::string& panelUuid,
                                               const std::vector<std::string>& layerUuids,
                                               const G3D::Matrix2D& matrix)
    : transforms_{matrix}, panelUuids_{panelUuid}, layerData_{transformRecordsFor(layerUuids)}, savedMaskLayers_(1),
      selectionModes_(1, CanvasSelectionMode::None) {}

TransformLayersCommand::TransformLayersCommand(const std::vector<std::string>& panelUuids,
                                               const std::vector<std::vector<std::string>>& layerUuidsPerPanel,
                                               const std::vector<G3D::Matrix2D>& matrices)
    : transforms_(matrices), panelUuids_(panelUuids), savedMaskLayers_(panelUuids.size()),
      selectionModes_(panelUuids.size(), CanvasSelectionMode::None) {
    layerData_.resize(panelUuids.size());
    // Panels without a list keep an empty one and surplus lists are ignored: three panels with two
    // lists leave the third with no layers to transform.
    for (size_t i = 0; i < panelUuids.size() && i < layerUuidsPerPanel.size(); ++i)
        layerData_[i] = transformRecordsFor(layerUuidsPerPanel[i]);
}

TransformLayersCommand::~TransformLayersCommand() = default;

// One matrix per panel, in panel order. They have to be set before exec, which records the
// destination tiles for the matrix in force.
void TransformLayersCommand::setTransform(const std::vector<G3D::Matrix2D>& matrices) { transforms_ = matrices; }

void TransformLayersCommand::exec() {
    for (size_t i = 0; i < panelUuids_.size(); ++i) exec(i);
}

void TransformLayersCommand::undo() {
    for (size_t i = 0; i < panelUuids_.size(); ++i) undo(i);
}

void TransformLayersCommand::redo() {
    for (size_t i = 0; i < panelUuids_.size(); ++i) redo(i);
}

void TransformLayersCommand::label(std::string& out) { out = "Transform Layers"; }

// Nothing to capture here: runPanel() records the undo state while it executes.
void TransformLayersCommand::captureUndo(QWorkspaceWidget*) {}

void TransformLayersCommand::captureRedo() {}

void TransformLayersCommand::exec(size_t index) { runPanel(index, Step::Exec); }

void TransformLayersCommand::undo(size_t index) { runPanel(index, Step::Undo); }

void TransformLayersCommand::redo(size_t index) { runPanel(index, Step::Redo); }

// All four corners are needed, since a rotation can make any of them the extreme one. A quarter
// turn that maps (x, y) to (-y, x) takes a rectangle of 10 x 4 at the origin to x from -4 to 0 and
// y from 0 to 10. An empty rectangle gives empty bounds.
G3D::Rect2D TransformLayersCommand::transformedBounds(const G3D::Rect2D& rect, const G3D::Matrix2D& matrix) {
    G3D::Rect2D bounds;
    if (rect.isEmpty()) return bounds;
    bounds.add(matrix * rect.x0y0());
    bounds.add(matrix * rect.x1y0());
    bounds.add(matrix * rect.x0y1());
    bounds.add(matrix * rect.x1y1());
    return bounds;
}

void TransformLayersCommand::runPanel(size_t index, Step step) {
    Application* app = Application::current();
    Workspace* workspace = app ? app->currentWorkspace() : nullptr;
    Project* project = app ? app->project() : nullptr;
    // A panel without its matrix is left alone rather than guessed at.
    if (!workspace || !project || index >= panelUuids_.size() || index >= transforms_.size()) return;
    std::shared_ptr<Panel> panel = project->panel(panelUuids_[index]);
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    if (!canvas) return;
    // Undo and redo go by the mode recorded here, even if the user has changed it since, so they
    // take the same branches as exec did.
    if (step == Step::Exec) selectionModes_[index] = canvas->selectionMode();
    std::shared_ptr<Layer> mask =
        selectionModes_[index] == CanvasSelectionMode::QuickMask ? canvas->getQuickMaskLayer() : nullptr;
    const G3D::Matrix2D& matrix = transforms_[index];

    // Saved before the mask itself is transformed at the end.
    if (step == Step::Exec && mask) savedMaskLayers_[index] = copyLayer(*mask);
    for (LayerData& record : layerData_[index]) {
        std::shared_ptr<Layer> layer = canvas->getLayer(record.layerUuid);
        if (!layer) {
            logStream() << "FAIL: no layer\n";
            continue;
        }
        // Draws the old extent; the call at the end of the loop body draws the new one.
        render(*canvas, layer);
        const bool maskedBitmap = mask && layer->type() == LayerType::Bitmap;
        if (step == Step::Undo) {
            if (maskedBitmap) {
                // Both sets were recorded before the transform, so where they overlap they hold
                // the same pixels and the order does not matter.
                record.source.restore(*layer);
                record.destination.restore(*layer);
                layer->generateBoundingBox();
            } else if (record.savedLayer) {
                // The record keeps its own copy for another undo. A group has none and stays as it
                // is.
                std::shared_ptr<Layer> restored = copyLayer(*record.savedLayer);
                canvas->replaceLayer(record.layerUuid, restored);
                layer = restored;
            }
        } else if (maskedBitmap) {
            if (step == Step::Exec) {
                const G3D::Rect2D sourceRect = mask->boundingBox();
                const G3D::Rect2D layerRect = layer->boundingBox();
                const TileRange sourceWide = TileRange::of(sourceRect);
                // Only tiles that both the mask and the layer touch can lose pixels: mask tiles 0
                // to 5 and layer tiles 3 to 9 leave 3 to 5.
                const TileRange sourceRange = sourceWide.clippedTo(TileRange::of(layerRect));
                logStream() << "prevS " << sourceWide.text() << "\n" << "postS " << sourceRange.text() << "\n";
                record.source.record(*layer, sourceRange);
                const TileRange destinationWide = TileRange::of(transformedBounds(sourceRect, matrix));
                const TileRange destinationRange =
                    destinationWide.clippedTo(TileRange::of(transformedBounds(layerRect, matrix)));
                logStream() << "prevD " << destinationWide.text() << "\n"
                            << "postD " << destinationRange.text() << "\n";
                // The tiles where the moved pixels land, recorded before the transform writes over
                // them.
                record.destination.record(*layer, destinationRange);
            }
            // The mask still has its old place here. It is moved once, after the loop, so that
            // every layer is cut by the same selection.
            layer->transform(mask, matrix);
        } else if (layer->type() != LayerType::Group) {
            // Not saved again on redo, which starts from the state that undo put back.
            if (step == Step::Exec) record.savedLayer = copyLayer(*layer);
            // For a text layer this maps its placement matrix; the text is
            // then drawn afresh at its new placement instead of resampled.
            layer->transform(matrix);
            if (layer->type() == LayerType::Text && layer->layerText()) {
                DrawSkiaCanvasLayerText drawer;
                if (auto paragraphs = drawer.generateParagraphs(layer->layerText(), -1, -1))
                    drawer.rasterizeToLayer(layer->layerText(), paragraphs, layer);
            }
        }
        render(*canvas, layer);
        thumbnail(layer);
    }
    if (mask) {
        if (step == Step::Undo) {
            // A copy goes back, so the saved mask survives further rounds; a redo then fetches
            // this restored mask and moves it again.
            if (savedMaskLayers_[index]) canvas->setQuickMaskLayer(copyLayer(*savedMaskLayers_[index]));
        } else {
            mask->transform(matrix);
        }
    }
    panel->setChangedSinceSave(true);
    panel->setCanvasPreviewChanged(true);
    workspace->generatePanelPreview(panel, false);
    notifyPanelChanged();
}
