/*
 * Adds new layers to a panel's canvas and takes them out again on undo. An exec gets the canvas,
 * calls completeTool, captures the current layer and selection into previous_, inserts its layers
 * and reports the change; the matching undo removes them by uuid and then restores previous_.
 * Commands that make a layer do so through makeNewLayer, which gives it the uuid fixed in the
 * constructor, so undo finds it by that uuid after a redo too. The copy and cut commands share
 * beginExec and finishExec and differ in the pixel transfer between them and in how undo treats
 * the source layer.
 */
#include "Commands/Canvas/LayerCreationCommands.h"

#include "Commands/Canvas/LayerPlace.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Core/Guid.h"
#include "Core/SimpleImage.h"

#include <unordered_set>

using namespace CanvasCommandSteps;

namespace {

constexpr const char* kNewLayerLabel = "Layer";

} // namespace

// --- Shared ---

NewLayerCommandBase::NewLayerCommandBase(const std::string& panelUuid) : PanelCommand(panelUuid) {
    Guid::create(newLayerUuid_, true);
}

void NewLayerCommandBase::redo() { redoByExec(); }

// The layer is not in the canvas yet: the caller fills it and passes it to addLayer. The name is
// worked out from the canvas as it is now, so it may differ between executions, while the uuid
// does not.
std::shared_ptr<Layer> NewLayerCommandBase::makeNewLayer(const Canvas& canvas) const {
    std::string name = kNewLayerLabel;
    canvas.vaildateNewLayerName(name, true);
    auto layer = std::make_shared<Layer>(name, LayerType::Bitmap);
    layer->setUuid(newLayerUuid_);
    return layer;
}

// --- New Layer ---

NewLayerCommand::NewLayerCommand(const std::string& panelUuid) : NewLayerCommandBase(panelUuid) {}

void NewLayerCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();
    // The new layer needs a neighbour to be placed at: the current layer, or else the layer at
    // index 0. A canvas without layers offers neither, so exec stops before anything is captured
    // or added, and a later undo stops at its uuid check.
    std::shared_ptr<Layer> reference = canvas->getCurrentLayer();
    if (!reference && canvas->layerCount() != 0) reference = canvas->getLayer(0);
    if (!reference) return;
    previous_.capture(*canvas);
    std::shared_ptr<Layer> layer = makeNewLayer(*canvas);
    // This pair of flags places the layer directly above the reference.
    canvas->addLayer(layer, reference->uuid(), false, true);
    canvas->setCurrentLayer(layer, true);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    thumbnail(layer);
    notifyPanelChanged();
}

void NewLayerCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    renderAll(*canvas);
    // Without the layer in the canvas there is nothing to take back, and previous_ may never have
    // been captured, so it must not be restored.
    if (canvas->getLayerIdx(newLayerUuid_) == -1) return;
    canvas->removeLayer(newLayerUuid_);
    previous_.restore(*canvas);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    notifyPanelChanged();
}

void NewLayerCommand::label(std::string& out) { out = "New Layer"; }

// --- New Layer via Copy ---

NewLayerViaCopyCommand::NewLayerViaCopyCommand(const std::string& panelUuid, const std::string& sourceLayerUuid,
                                               std::shared_ptr<Layer> maskLayer)
    : NewLayerCommandBase(panelUuid), sourceLayerUuid_(sourceLayerUuid), maskLayer_(std::move(maskLayer)) {}

// Runs the checks and setup that copy and cut share. Both refusals, a selection mode other than
// quick mask and no source layer, come before completeTool and the capture, so a refused command
// leaves the canvas as it was. The mask may still come back null; the callers then skip the
// transfer and add a layer without pixels.
std::shared_ptr<Layer> NewLayerViaCopyCommand::beginExec(Canvas& canvas, std::shared_ptr<Layer>& mask) {
    if (canvas.selectionMode() != CanvasSelectionMode::QuickMask) return nullptr;
    std::shared_ptr<Layer> source = canvas.getLayer(sourceLayerUuid_);
    // The layer named in the constructor may no longer be in the canvas; the current layer then
    // takes its part.
    if (!source) source = canvas.getCurrentLayer();
    if (!source) return nullptr;
    completeTool();
    previous_.capture(canvas);
    mask = maskLayer_ ? maskLayer_ : canvas.getQuickMaskLayer();
    return source;
}

// Must run after the pixel transfer, since it makes the thumbnails and renders from the layers as
// they are now. The source is refreshed as well as the new layer, because a cut has changed its
// pixels.
void NewLayerViaCopyCommand::finishExec(Canvas& canvas, const std::shared_ptr<Layer>& source,
                                        std::shared_ptr<Layer>& newLayer) {
    canvas.addLayer(newLayer, source->uuid(), false, true);
    canvas.setCurrentLayer(newLayer, true);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    thumbnail(newLayer);
    thumbnail(source);
    render(canvas, newLayer);
    render(canvas, source);
    generatePanelPreview();
    notifyPanelChanged();
}

void NewLayerViaCopyCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> mask;
    std::shared_ptr<Layer> source = beginExec(*canvas, mask);
    if (!source) return;
    std::shared_ptr<Layer> newLayer = makeNewLayer(*canvas);
    // The moved pixels keep the look they had in the source, so the new layer takes over its
    // opacity and blend type.
    newLayer->setOpacity(source->opacity());
    newLayer->setBlendType(source->blendType());
    if (mask) source->copyToLayerWithMask(newLayer, mask);
    finishExec(*canvas, source, newLayer);
}

void NewLayerViaCopyCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    std::shared_ptr<Layer> newLayer = canvas->getLayer(newLayerUuid_);
    if (!newLayer) return;
    render(*canvas, newLayer);
    canvas->removeLayer(newLayerUuid_);
    previous_.restore(*canvas);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void NewLayerViaCopyCommand::label(std::string& out) { out = "New Layer via Copy"; }

// --- New Layer via Cut ---

NewLayerViaCutCommand::NewLayerViaCutCommand(const std::string& panelUuid, const std::string& sourceLayerUuid,
                                             std::shared_ptr<Layer> maskLayer)
    : NewLayerViaCopyCommand(panelUuid, sourceLayerUuid, std::move(maskLayer)) {}

void NewLayerViaCutCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> mask;
    std::shared_ptr<Layer> source = beginExec(*canvas, mask);
    if (!source) return;
    // Taken before the cut, while the source still has all its pixels. Undo names the layer to
    // replace by the backup's own uuid, so the copy has to carry the uuid of the source.
    sourceBackup_ = std::make_shared<Layer>(*source, true, false);
    std::shared_ptr<Layer> newLayer = makeNewLayer(*canvas);
    newLayer->setOpacity(source->opacity());
    newLayer->setBlendType(source->blendType());
    if (mask) source->cutToLayerWithMask(newLayer, mask);
    finishExec(*canvas, source, newLayer);
}

void NewLayerViaCutCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    // The backup also serves as the sign that a cut was made: it is null after a refused exec and
    // after an undo, and then there is nothing to put back.
    if (!canvas || !sourceBackup_) return;
    // The backup itself goes back into the tree; the next exec cuts from it
    // and keeps a fresh backup.
    canvas->replaceLayer(sourceBackup_->uuid(), sourceBackup_);
    canvas->removeLayer(newLayerUuid_);
    renderAll(*canvas);
    previous_.restore(*canvas);
    // The canvas now uses this layer object as the live source, so the command must not go on
    // holding it as a backup.
    sourceBackup_.reset();
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void NewLayerViaCutCommand::label(std::string& out) { out = "New Layer via Cut"; }

// --- Paste Image ---

PasteImageAsLayerCommand::PasteImageAsLayerCommand(const std::string& panelUuid,
                                                   std::shared_ptr<SimpleImage> image, int x, int y)
    : NewLayerCommandBase(panelUuid), image_(std::move(image)), x_(x), y_(y) {}

void PasteImageAsLayerCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();
    previous_.capture(*canvas);
    std::shared_ptr<Layer> layer = makeNewLayer(*canvas);

    // The image may come from the clipboard: only rows its buffer really
    // holds are read.
    if (image_ && image_->data && image_->width > 0 && image_->height > 0) {
        // Computed in 64 bits because width * 4 can pass the range of int: a width of 600,000,000
        // gives 2,400,000,000 bytes a row.
        const uint64_t rowBytes = static_cast<uint64_t>(image_->width) * 4;
        // The division drops an incomplete last row. For a 100 x 50 image with a buffer of 10,000
        // bytes, a row takes 400 bytes, so 25 rows are read instead of 50.
        const uint64_t rows = std::min<uint64_t>(static_cast<uint64_t>(image_->height), image_->size / rowBytes);
        for (uint64_t j = 0; j < rows; ++j) {
            const unsigned char* row = image_->data + j * rowBytes;
            for (int i = 0; i < image_->width; ++i) {
                const unsigned char* src = row + static_cast<size_t>(i) * 4;
                // Fully transparent pixels are never written, so any colour stored under a zero
                // alpha is lost in the paste.
                if (src[3] == 0) continue;
                uint8_t* dst = layer->getPixel(x_ + i, y_ + static_cast<int>(j), true, true);
                if (!dst) continue;
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = src[3];
            }
        }
    }
    // The pixels were written straight through pointers, so the box is worked out once here,
    // before the layer is inserted and rendered.
    layer->generateBoundingBox();
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();

    // Unlike NewLayerCommand, a paste goes on without a current layer; addLayer then gets no
    // reference uuid.
    if (std::shared_ptr<Layer> current = canvas->getCurrentLayer())
        canvas->addLayer(layer, current->uuid(), false, true);
    else
        canvas->addLayer(layer, "", false, true);
    canvas->setCurrentLayer(layer, true);
    render(*canvas, layer);
    generatePanelPreview();
    thumbnail(layer);
    notifyPanelChanged();
}

void PasteImageAsLayerCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    if (canvas->getLayerIdx(newLayerUuid_) == -1) return;
    canvas->removeLayer(newLayerUuid_);
    renderAll(*canvas);
    previous_.restore(*canvas);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void PasteImageAsLayerCommand::label(std::string& out) { out = "Paste Image"; }

// --- Add Layers ---

AddLayersCommand::AddLayersCommand(const std::string& panelUuid, const std::vector<std::shared_ptr<Layer>>& layers,
                                   const std::vector<std::string>& referenceUuids,
                                   const std::vector<bool>& intoGroupFlags)
    : PanelCommand(panelUuid), layers_(layers), referenceUuids_(referenceUuids), intoGroupFlags_(intoGroupFlags) {}

// Inserts the layers in rounds, putting off those whose reference is still to be added. Example: A
// refers to G, and G refers to X, which is already in the canvas. Round one puts A off and adds G,
// round two adds A, and addedLayerUuids_ becomes G, A, the order that undo walks backwards.
void AddLayersCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();
    previous_.capture(*canvas);
    SelectedLayerMap newSelection;
    // A redo fills this list again; without the clearing it would hold the uuids of both
    // executions.
    addedLayerUuids_.clear();
    // A layer placed at a layer that this command also adds (a pasted group
    // comes after its own layers) goes in once that layer is in the canvas;
    // the others go in their order.
    std::unordered_set<std::string> notAdded;
    // Holds indexes rather than layers, so each layer stays paired with its reference and flag
    // when it is put off. Null layers never get in.
    std::vector<size_t> waiting;
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i]) {
            notAdded.insert(layers_[i]->uuid());
            waiting.push_back(i);
        }
    // The reference and flag lists may be shorter than the layer list: a missing reference counts
    // as an empty one, a missing flag as false.
    const auto add = [&](size_t i) {
        const std::shared_ptr<Layer>& layer = layers_[i];
        const std::string reference = i < referenceUuids_.size() ? referenceUuids_[i] : std::string();
        const bool intoGroup = i < intoGroupFlags_.size() && intoGroupFlags_[i];
        canvas->addLayer(layer, reference, true, intoGroup);
        // Taken out at once, so that a layer later in the same round that refers to this one need
        // not wait for another round.
        notAdded.erase(layer->uuid());
        newSelection[layer->uuid()] = true;
        addedLayerUuids_.push_back(layer->uuid());
        thumbnail(layer);
    };
    while (!waiting.empty()) {
        std::vector<size_t> later;
        for (size_t i : waiting) {
            const std::string reference = i < referenceUuids_.size() ? referenceUuids_[i] : std::string();
            // A layer that refers to itself is added straight away, as waiting for itself could
            // never end.
            if (reference != layers_[i]->uuid() && notAdded.count(reference))
                later.push_back(i);
            else
                add(i);
        }
        // References that name each other in a ring: the rest in their order.
        if (later.size() == waiting.size()) {
            for (size_t i : later)
                add(i);
            later.clear();
        }
        waiting = std::move(later);
    }
    if (!newSelection.empty()) {
        // The current layer becomes whichever uuid the map gives first, not necessarily the first
        // one added. The selection is assigned afterwards, so it ends up as exactly the added
        // layers whatever setCurrentLayer did to it.
        canvas->setCurrentLayer(newSelection.begin()->first, true);
        canvas->currentSelectedtLayerUuids() = newSelection;
    }
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void AddLayersCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    // The last added first: a layer inside a group added with it leaves the
    // group, which a redo then adds again without it.
    for (auto uuid = addedLayerUuids_.rbegin(); uuid != addedLayerUuids_.rend(); ++uuid)
        if (canvas->hasLayer(*uuid)) canvas->removeLayer(*uuid);
    previous_.restore(*canvas);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void AddLayersCommand::redo() { redoByExec(); }

void AddLayersCommand::label(std::string& out) { out = "Add Layers"; }
