/*
 * Fills layers or the selection mask with colour and clears masked areas, as three undoable
 * commands. Each exec keeps the state it is about to replace, changes the canvas, then requests
 * renders, thumbnails and a panel preview. Undo removes an added layer or hands the saved layers
 * themselves back to the canvas and drops its own references, so a saved layer serves one undo and
 * the next exec must save a new one. The opacity fill has two routes, a flood from a point and a
 * pass over tiles, and both can write to the layer or to the quick mask.
 */
#include "Commands/Canvas/FillLayerCommands.h"

#include <algorithm>

#include "App/App/Application.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Core/Canvas.h"
#include "Core/Guid.h"
#include "Core/SimpleImage.h"

using namespace CanvasCommandSteps;

// Channels are scaled by 255, truncated and held in 0 to 255: 0.5 gives 127, 1.2 gives 255, and a
// negative or NaN channel gives 0 because v > 0 is false.
void fillColourBytes(const G3D::Color3& colour, uint8_t bytes[3]) {
    const float channels[3] = {colour.r, colour.g, colour.b};
    for (int i = 0; i < 3; ++i) {
        const float v = channels[i] * 255.0f;
        bytes[i] = v > 0 ? static_cast<uint8_t>(std::min(255.0f, v)) : 0;
    }
}

namespace {

constexpr const char* kFillLabel = "Fill";

} // namespace

// --- Fill ---

FillLayerCommand::FillLayerCommand(const std::string& panelUuid, const std::string& layerUuid,
                                   const G3D::Color3& colour, bool behind, bool newLayer)
    : PanelCommand(panelUuid), layerUuid_(layerUuid), colour_(colour), behind_(behind), newLayer_(newLayer) {
    // Made once here and not in exec, so that the added layer has the same uuid each time exec
    // runs and undo can find it.
    if (newLayer_) Guid::create(newLayerUuid_, true);
}

FillLayerCommand::~FillLayerCommand() = default;

void FillLayerCommand::exec() {
    if (!CurrentWorkspace()) return;
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> target = canvas->getLayer(layerUuid_);
    if (!target) return;
    savedLayer_ = copyLayer(*target);

    uint8_t rgb[3];
    fillColourBytes(colour_, rgb);
    const int W = canvas->width();
    const int H = canvas->height();
    const bool selection = canvas->selectionMode() == CanvasSelectionMode::QuickMask;
    std::shared_ptr<Layer> fill;
    // A plain fill can overwrite target. A fill that is masked, goes behind, or becomes its own
    // layer is first painted on a separate layer.
    if (selection || behind_ || newLayer_) {
        fill = std::make_shared<Layer>(kFillLabel, LayerType::Bitmap);
        fill->fillColorLayer(0, 0, W, H, rgb[0], rgb[1], rgb[2], 255);
        // The fill covers the whole canvas at first; the quick mask then limits it to the
        // selection, also when it becomes a new layer.
        if (selection) fill->maskLayer(canvas->getQuickMaskLayer());
        if (!newLayer_) target->compositeLayer(fill, behind_, 1.0f, LayerBlendType::Normal);
    } else {
        target->fillColorLayer(0, 0, W, H, rgb[0], rgb[1], rgb[2], 255);
    }

    if (newLayer_) {
        fill->setUuid(newLayerUuid_);
        // Captured before addLayer and setCurrentLayer, so that undo restores the state from
        // before both.
        previous_.capture(*canvas);
        std::string name = kFillLabel;
        canvas->vaildateNewLayerName(name, false);
        fill->setLabel(name);
        fill->generateBoundingBox();
        canvas->addLayer(fill, layerUuid_, true, true);
        canvas->setCurrentLayer(fill, true);
        render(*canvas, fill);
        thumbnail(fill);
    } else {
        target->generateBoundingBox();
        render(*canvas, target);
        thumbnail(target);
    }
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyCanvasChanged();
}

void FillLayerCommand::undo() {
    if (!CurrentWorkspace()) return;
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    if (!newLayer_) {
        if (savedLayer_ && canvas->hasLayer(savedLayer_->uuid())) {
            // Queued for the filled layer and again for the saved one, since the two may cover
            // different tiles.
            render(*canvas, canvas->getLayer(savedLayer_->uuid()));
            canvas->replaceLayer(savedLayer_->uuid(), savedLayer_);
            render(*canvas, savedLayer_);
        }
        savedLayer_.reset();
    } else if (std::shared_ptr<Layer> added = canvas->getLayer(newLayerUuid_)) {
        // The render request takes the layer while the canvas still has it; removal follows, and
        // only then is the earlier state restored.
        render(*canvas, added);
        canvas->removeLayer(newLayerUuid_);
        previous_.restore(*canvas);
    }
    endCanvasEdit(*this);
}

void FillLayerCommand::redo() { redoByExec(); }

void FillLayerCommand::label(std::string& out) { out = "Fill"; }

// --- Opacity fill ---

OpacityFillLayerCommand::OpacityFillLayerCommand(const std::string& panelUuid,
                                                 const std::vector<std::string>& layerUuids)
    : PanelCommand(panelUuid), layerUuids_(layerUuids), colour_(1, 0, 0),
      target_(OpacityFillLayerCommandTargetNewSelection) {}

OpacityFillLayerCommand::OpacityFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid,
                                                 const G3D::Color3& colour, OpacityFillLayerCommandTarget target)
    : PanelCommand(panelUuid), layerUuid_(layerUuid), colour_(colour), target_(target) {}

OpacityFillLayerCommand::OpacityFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid,
                                                 const G3D::Color3& colour, OpacityFillLayerCommandTarget target,
                                                 const G3D::Vector2& point)
    : PanelCommand(panelUuid), layerUuid_(layerUuid), colour_(colour), target_(target), hasPoint_(true),
      point_(point) {}

OpacityFillLayerCommand::~OpacityFillLayerCommand() = default;

void OpacityFillLayerCommand::exec() {
    if (!CurrentWorkspace()) return;
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> layer = canvas->getLayer(layerUuid_);
    // A command built from a list has no single layer, so a missing one ends the call only when
    // the list is empty too.
    if (!layer && layerUuids_.empty()) return;
    // Selection masks are painted red and carry their meaning in alpha; colour_ counts only when
    // the layer itself is the target.
    uint8_t bytes[3] = {255, 0, 0};
    if (target_ == OpacityFillLayerCommandTargetLayer) fillColourBytes(colour_, bytes);

    if (hasPoint_) {
        if (!layer) return;
        fillAtPoint(*canvas, layer, bytes);
    } else {
        fillWithoutPoint(*canvas, layer, bytes);
    }

    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    if (layer) render(*canvas, layer);
    // Looked up again, because fillAtPoint may have put a new layer under this uuid.
    if (std::shared_ptr<Layer> now = canvas->getLayer(layerUuid_)) thumbnail(now);
    generatePanelPreview();
    notifyPanelChanged();
}

void OpacityFillLayerCommand::fillWithoutPoint(Canvas& canvas, const std::shared_ptr<Layer>& layer,
                                               const uint8_t bytes[3]) {
    if (target_ == OpacityFillLayerCommandTargetLayer) {
        if (!layer) return;
        savedLayer_ = copyLayer(*layer);
        for (auto& [key, tile] : layer->tiles()) {
            if (!tile || tile->empty || !tile->pixels) continue;
            uint8_t* p = tile->pixels;
            // Four bytes per pixel; the fourth, alpha, is left alone, so the shape and soft edges
            // stay while the colour becomes uniform.
            for (int i = 0; i < Tile::kSize * Tile::kSize; ++i, p += 4) {
                p[0] = bytes[0];
                p[1] = bytes[1];
                p[2] = bytes[2];
            }
            layer->updateTile(tile);
        }
        return;
    }

    std::shared_ptr<Layer> oldMask = canvas.getQuickMaskLayer();
    if (!oldMask) return;
    // The old mask itself is kept, without a copy, because the code below changes only other
    // layers.
    savedLayer_ = oldMask;
    savedSelectionMode_ = canvas.selectionMode();
    // The opacity of the layers, alphas added up to 255.
    auto opacity = std::make_shared<Layer>(oldMask->label());
    opacity->setUuid(oldMask->uuid());
    // Adding starts from a copy of the old mask, so new alpha is summed onto it; the other targets
    // start blank.
    if (target_ == OpacityFillLayerCommandTargetAddSelection) opacity = copyLayer(*oldMask);
    G3D::Rect2D box;
    for (const std::shared_ptr<Layer>& source : canvas.getLayers()) {
        if (!source->worldVisible()) continue;
        const bool listed = source->uuid() == layerUuid_ ||
                            std::find(layerUuids_.begin(), layerUuids_.end(), source->uuid()) != layerUuids_.end();
        if (!listed) continue;
        box.merge(source->boundingBox());
        for (const auto& [key, tile] : source->tiles()) {
            if (!tile || tile->empty || !tile->pixels) continue;
            std::shared_ptr<Tile> maskTile = opacity->getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key));
            if (!maskTile || !maskTile->pixels) continue;
            const uint8_t* s = tile->pixels;
            uint8_t* m = maskTile->pixels;
            // Every pixel becomes red with the alphas added and capped: 40 and 60 give 100, 200
            // and 100 give 255.
            for (int i = 0; i < Tile::kSize * Tile::kSize; ++i, s += 4, m += 4) {
                m[0] = 255;
                m[1] = 0;
                m[2] = 0;
                m[3] = static_cast<uint8_t>(std::min(255, s[3] + m[3]));
            }
            // The flag is cleared because loops like this one pass over empty tiles, whatever
            // their pixels hold.
            maskTile->empty = false;
            opacity->updateTile(maskTile);
        }
    }
    std::shared_ptr<Layer> newMask = opacity;
    if (target_ == OpacityFillLayerCommandTargetAddSelection) {
        // The selection kept from before stays inside the box.
        box.merge(oldMask->boundingBox());
    } else if (target_ == OpacityFillLayerCommandTargetSubtractSelection) {
        // Here opacity is what to take away: it is subtracted from a copy, and the box is
        // recomputed because the selection can shrink.
        newMask = copyLayer(*oldMask);
        newMask->subtractMaskLayer(opacity);
        newMask->generateBoundingBox();
    }
    if (target_ != OpacityFillLayerCommandTargetSubtractSelection) newMask->setBoundingBox(box);
    canvas.setQuickMaskLayer(newMask);
    canvas.setSelectionMode(CanvasSelectionMode::QuickMask);
}

void OpacityFillLayerCommand::fillAtPoint(Canvas& canvas, const std::shared_ptr<Layer>& layer,
                                          const uint8_t bytes[3]) {
    const G3D::Rect2D box = layer->boundingBox();
    std::shared_ptr<Layer> result;
    if (box.isFinite()) {
        SimpleImage image;
        layer->copyToImage(box, &image);
        SimpleImage binary(image);
        // The flood looks at alpha alone, channel 3, so borders between colours do not stop it;
        // only the binary alpha does.
        binary.rgbaToGrey(3);
        binary.greyToBinary(1);
        SimpleImage region(binary.width, binary.height, 1);
        region.clear();
        // The image starts at the box's corner, so the point is shifted: (130, 70) in a box from
        // (100, 50) becomes (30, 20).
        const float sx = point_.x - box.x0();
        const float sy = point_.y - box.y0();
        // A point far outside the box floods nothing, like any point outside.
        if (sx > -1 && sy > -1 && sx < binary.width && sy < binary.height)
            binary.binaryFill(region, static_cast<int>(sx), static_cast<int>(sy), false);
        image.rgbaColorizeWithMask(region, false, target_ != OpacityFillLayerCommandTargetLayer, bytes[0],
                                   bytes[1], bytes[2]);
        result = std::make_shared<Layer>(image, layer->label());
        result->translate(box.x0y0(), false);
    } else {
        result = std::make_shared<Layer>(layer->label(), LayerType::Bitmap);
    }
    result->setBlendType(layer->blendType());
    result->setOpacity(layer->opacity());
    result->generateBoundingBox();

    if (target_ == OpacityFillLayerCommandTargetLayer) {
        // With the same uuid the result is found wherever the layer was; the untouched original is
        // kept for undo.
        result->setUuid(layer->uuid());
        savedLayer_ = layer;
        canvas.replaceLayer(layerUuid_, result);
        return;
    }
    std::shared_ptr<Layer> oldMask = canvas.getQuickMaskLayer();
    if (!oldMask) return;
    savedLayer_ = oldMask;
    savedSelectionMode_ = canvas.selectionMode();
    canvas.setSelectionMode(CanvasSelectionMode::QuickMask);
    std::shared_ptr<Layer> newMask = result;
    if (target_ == OpacityFillLayerCommandTargetAddSelection) {
        result->addMaskLayer(oldMask);
    } else if (target_ == OpacityFillLayerCommandTargetSubtractSelection) {
        // Subtraction changes the mask it is called on, so it works on a copy and oldMask stays
        // intact for undo.
        newMask = std::make_shared<Layer>(*oldMask, false, false);
        newMask->subtractMaskLayer(result);
    }
    // The mask keeps its uuid, by which the magic wand addresses it.
    newMask->setUuid(oldMask->uuid());
    canvas.setQuickMaskLayer(newMask);
}

void OpacityFillLayerCommand::undo() {
    if (!CurrentWorkspace()) return;
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    // Nothing was saved when exec stopped early, for example for lack of a quick mask; then the
    // layer is only drawn again.
    if (!savedLayer_) {
        if (std::shared_ptr<Layer> layer = canvas->getLayer(layerUuid_)) render(*canvas, layer);
    } else {
        if (target_ == OpacityFillLayerCommandTargetLayer) {
            canvas->replaceLayer(layerUuid_, savedLayer_);
        } else {
            canvas->setSelectionMode(savedSelectionMode_);
            canvas->setQuickMaskLayer(savedLayer_);
        }
        render(*canvas, savedLayer_);
        savedLayer_.reset();
    }
    endCanvasEdit(*this);
}

void OpacityFillLayerCommand::redo() { redoByExec(); }

void OpacityFillLayerCommand::label(std::string& out) { out = "Opacity Fill"; }

// --- Clear masked area ---

ClearLayerMaskedAreaCommand::ClearLayerMaskedAreaCommand(const std::string& panelUuid, const std::string& layerUuid,
                                                         std::shared_ptr<Layer> mask, bool outside)
    : PanelCommand(panelUuid), layerUuids_{layerUuid}, mask_(std::move(mask)), outside_(outside) {}

ClearLayerMaskedAreaCommand::ClearLayerMaskedAreaCommand(const std::string& panelUuid,
                                                         const std::vector<std::string>& layerUuids,
                                                         std::shared_ptr<Layer> mask, bool outside)
    : PanelCommand(panelUuid), layerUuids_(layerUuids), mask_(std::move(mask)), outside_(outside) {}

ClearLayerMaskedAreaCommand::~ClearLayerMaskedAreaCommand() = default;

void ClearLayerMaskedAreaCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas || canvas->selectionMode() != CanvasSelectionMode::QuickMask) return;
    // Comes before the copies, so anything it changes in the layers is part of what undo restores.
    completeTool();
    savedLayers_.clear();
    std::shared_ptr<Layer> mask = mask_ ? mask_ : canvas->getQuickMaskLayer();
    previous_.capture(*canvas);
    for (const std::string& uuid : layerUuids_) {
        std::shared_ptr<Layer> layer = canvas->getLayer(uuid);
        // Skipped layers get no entry, so savedLayers_ can be shorter than layerUuids_, and undo
        // goes by the saved layer's uuid, not by index.
        if (!layer || !layer->worldEditable()) continue;
        savedLayers_.push_back(copyLayer(*layer));
        layer->clearLayer(mask, outside_, true);
        // When clearing inside the mask, only tiles the mask covers can change, so the mask stands
        // in as the list of tiles to draw.
        render(*canvas, mask);
        // Clearing outside the mask changes tiles the mask does not cover;
        // the layer's former tiles cover every tile that changed.
        if (outside_) render(*canvas, savedLayers_.back());
        thumbnail(layer);
    }
    endCanvasEdit(*this);
}

void ClearLayerMaskedAreaCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    // The saved layers go into the canvas uncopied and the list is then emptied, so a second undo
    // without exec replaces nothing.
    for (const std::shared_ptr<Layer>& saved : savedLayers_) canvas->replaceLayer(saved->uuid(), saved);
    savedLayers_.clear();
    renderAll(*canvas);
    previous_.restore(*canvas);
    endCanvasEdit(*this);
}

void ClearLayerMaskedAreaCommand::redo() { redoByExec(); }

void ClearLayerMaskedAreaCommand::label(std::string& out) { out = "Clear Layer Masked Area"; }
