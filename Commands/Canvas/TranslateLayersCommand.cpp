/*
 * Moves the layers of one or more panels by a whole-pixel offset and can put them back. exec, undo
 * and redo visit the panels in list order and all go through runPanel, which looks up the panel
 * and canvas by uuid, hands the layer records to execLayer or undoLayer, then shifts the quick
 * mask and refreshes the preview. Moves that can overwrite bitmap pixels store the touched tiles
 * in the layer record first, and undo restores them; other moves are undone by the opposite
 * offset. exec must come first, because it saves the selection mode that undo and redo follow.
 */
#include "Commands/Canvas/TranslateLayersCommand.h"

#include <cmath>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"

using namespace CanvasCommandSteps;

namespace {

std::vector<TranslateLayersCommand::LayerData> translateRecordsFor(const std::vector<std::string>& layerUuids) {
    std::vector<TranslateLayersCommand::LayerData> records(layerUuids.size());
    for (size_t i = 0; i < layerUuids.size(); ++i) records[i].layerUuid = layerUuids[i];
    return records;
}

// Floors rather than truncates, so (2.7, -2.3) becomes (2, -3). With a whole offset, a move by
// offset_ followed by one by -offset_ ends on the same pixel.
G3D::Vector2 floored(const G3D::Vector2& v) { return G3D::Vector2(std::floor(v.x), std::floor(v.y)); }

} // namespace

TranslateLayersCommand::TranslateLayersCommand(const std::string& panelUuid,
                                               const std::vector<std::string>& layerUuids,
                                               const G3D::Vector2& offset, bool clone)
    : offset_(floored(offset)), clone_(clone), panelUuids_{panelUuid}, layerData_{translateRecordsFor(layerUuids)},
      selectionModes_(1, CanvasSelectionMode::None) {}

TranslateLayersCommand::TranslateLayersCommand(const std::vector<std::string>& panelUuids,
                                               const std::vector<std::vector<std::string>>& layerUuidsPerPanel,
                                               const G3D::Vector2& offset, bool clone)
    : offset_(floored(offset)), clone_(clone), panelUuids_(panelUuids),
      selectionModes_(panelUuids.size(), CanvasSelectionMode::None) {
    // Sized by the panels, not by the layer lists, so runPanel can index it with any valid panel
    // index. A panel without a list keeps an empty record list, and surplus lists are ignored.
    layerData_.resize(panelUuids.size());
    for (size_t i = 0; i < panelUuids.size() && i < layerUuidsPerPanel.size(); ++i)
        layerData_[i] = translateRecordsFor(layerUuidsPerPanel[i]);
}

TranslateLayersCommand::~TranslateLayersCommand() = default;

void TranslateLayersCommand::setOffset(const G3D::Vector2& offset) { offset_ = floored(offset); }

void TranslateLayersCommand::exec() {
    logStream() << "TranslateLayersCommand::exec " << offset_.toString() << "\n";
    for (size_t i = 0; i < panelUuids_.size(); ++i) execPanel(i);
}

void TranslateLayersCommand::undo() {
    logStream() << "TranslateLayersCommand::undo " << offset_.toString() << "\n";
    for (size_t i = 0; i < panelUuids_.size(); ++i) undoPanel(i);
}

void TranslateLayersCommand::redo() {
    logStream() << "TranslateLayersCommand::redo " << offset_.toString() << "\n";
    for (size_t i = 0; i < panelUuids_.size(); ++i) redoPanel(i);
}

void TranslateLayersCommand::label(std::string& out) { out = kLabel; }

void TranslateLayersCommand::captureUndo(QWorkspaceWidget*) {}

void TranslateLayersCommand::captureRedo() {}

void TranslateLayersCommand::execPanel(size_t index) { runPanel(index, Step::Exec); }

void TranslateLayersCommand::undoPanel(size_t index) { runPanel(index, Step::Undo); }

void TranslateLayersCommand::redoPanel(size_t index) { runPanel(index, Step::Redo); }

void TranslateLayersCommand::runPanel(size_t index, Step step) {
    Application* app = Application::current();
    Workspace* workspace = app ? app->currentWorkspace() : nullptr;
    Project* project = app ? app->project() : nullptr;
    if (!workspace || !project || index >= panelUuids_.size()) return;
    std::shared_ptr<Panel> panel = project->panel(panelUuids_[index]);
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    if (!canvas) return;
    // Only exec samples the selection mode. Undo and redo reuse the stored one, so a selection
    // made or dropped in between does not switch them to the other way of moving.
    if (step == Step::Exec) selectionModes_[index] = canvas->selectionMode();
    const bool masked = selectionModes_[index] == CanvasSelectionMode::QuickMask;

    for (LayerData& record : layerData_[index]) {
        if (step == Step::Undo) {
            undoLayer(*canvas, record, masked);
        } else {
            // Redo runs execLayer again, which records the tiles afresh, so the snapshots of the
            // earlier run are dropped first.
            if (step == Step::Redo) {
                record.source.clear();
                record.destination.clear();
            }
            execLayer(*canvas, record, masked);
        }
    }
    // The mask moves only after the layers, since execLayer reads its bounding box and passes it
    // to translate as the selection. Moved any earlier, it would make the next layer use a
    // selection already shifted by offset_.
    if (masked) {
        if (std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer())
            mask->translate(step == Step::Undo ? -offset_ : offset_, false);
    }
    panel->setChangedSinceSave(true);
    panel->setCanvasPreviewChanged(true);
    workspace->generatePanelPreview(panel, false);
    notifyPanelChanged();
}

void TranslateLayersCommand::execLayer(Canvas& canvas, LayerData& record, bool masked) {
    std::shared_ptr<Layer> layer = canvas.getLayer(record.layerUuid);
    if (!layer) {
        logStream() << "FAIL: no layer '" << record.layerUuid << "'\n";
        return;
    }
    render(canvas, layer);
    std::shared_ptr<Layer> mask = masked ? canvas.getQuickMaskLayer() : nullptr;
    if (layer->type() == LayerType::Bitmap && ((masked && mask) || clone_)) {
        // With a mask only pixels inside both the mask's box and the layer's box can leave their
        // place, so the mask's tile range is clipped to the layer's: mask columns 1 to 4 and layer
        // columns 3 to 8 leave 3 to 4. A clone without a mask uses the layer's box for both.
        const G3D::Rect2D sourceRect = mask ? mask->boundingBox() : layer->boundingBox();
        const G3D::Rect2D layerRect = layer->boundingBox();
        const TileRange sourceWide = TileRange::of(sourceRect);
        const TileRange sourceRange = sourceWide.clippedTo(TileRange::of(layerRect));
        logStream() << "prevS " << sourceWide.text() << "\n" << "postS " << sourceRange.text() << "\n";
        record.source.record(*layer, sourceRange);
        // The same two boxes shifted by the offset bound where pixels can land. Both snapshots are
        // taken before translate, so where source and destination overlap they hold the same old
        // tiles and undo may restore them in either order.
        const TileRange destinationWide = TileRange::of(sourceRect + offset_);
        const TileRange destinationRange = destinationWide.clippedTo(TileRange::of(layerRect + offset_));
        logStream() << "prevD " << destinationWide.text() << "\n" << "postD " << destinationRange.text() << "\n";
        record.destination.record(*layer, destinationRange);
        if (mask)
            layer->translate(mask, offset_, clone_);
        else
            layer->translate(offset_, clone_);
    } else {
        // Nothing is recorded here, as -offset_ reverses the move. A layer that is not a bitmap
        // comes this way even with clone_ set, and is then moved without leaving a copy.
        layer->translate(offset_, false);
    }
    render(canvas, layer);
    thumbnail(layer);
}

void TranslateLayersCommand::undoLayer(Canvas& canvas, LayerData& record, bool masked) {
    std::shared_ptr<Layer> layer = canvas.getLayer(record.layerUuid);
    if (!layer) {
        logStream() << "FAIL: no layer '" << record.layerUuid << "'\n";
        return;
    }
    render(canvas, layer);
    // This test has to match the one in execLayer: tiles are restored only where tiles were
    // recorded, and any other layer is moved back.
    if (layer->type() == LayerType::Bitmap && ((masked && canvas.getQuickMaskLayer()) || clone_)) {
        record.source.restore(*layer);
        record.destination.restore(*layer);
        // The tiles were written back without a translate, so the bounding box is worked out again
        // before the layer is rendered.
        layer->generateBoundingBox();
    } else {
        layer->translate(-offset_, false);
    }
    render(canvas, layer);
    thumbnail(layer);
}
