/*
 * Finds a region around a seed pixel, holds it in a scratch layer and merges that into the target.
 * exec and redo both run begin, fillLayer, applyFill and finish; exec also saves the target's old
 * pixels between filling and applying, the last moment they are intact. undo puts those pixels
 * back and leaves the saved data in place, so it can run again after a redo.
 */
#include "Commands/Canvas/FillToolCommand.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Core/Canvas.h"
#include "Core/LayerUtils.h"

using namespace CanvasCommandSteps;

FillToolCommand::FillToolCommand(const std::string& panelUuid, const std::string& sourceLayerUuid,
                                 const std::string& targetLayerUuid, std::shared_ptr<Layer> selectionMask,
                                 const G3D::Rect2D& bounds, float tolerance, const G3D::Color3& colour, int seedX,
                                 int seedY, FillToolCommandType type)
    : PanelCommand(panelUuid), type_(type), sourceLayerUuid_(sourceLayerUuid), targetLayerUuid_(targetLayerUuid),
      selectionMask_(selectionMask ? std::make_shared<Layer>(*selectionMask, true, false) : nullptr),
      bounds_(bounds), seedX_(seedX), seedY_(seedY), tolerance_(tolerance), colour_(colour),
      floodFiller_(std::make_shared<LayerUtils::FloodFill>()) {}

FillToolCommand::~FillToolCommand() = default;

bool FillToolCommand::seedInBounds() const {
    // The fill covers x0 <= x < x1 and y0 <= y < y1 only: a seed on the far
    // edges must fill nothing, a new selection included, which would
    // otherwise clear the mask.
    const float x = static_cast<float>(seedX_);
    const float y = static_cast<float>(seedY_);
    // With x1 = 100 a seed at x = 99 passes and one at x = 100 is refused.
    return bounds_.contains(G3D::Vector2(x, y)) && x < bounds_.x1() && y < bounds_.y1();
}

bool FillToolCommand::isSelectionType() const {
    return type_ == FillToolCommandTypeMagicWandNew || type_ == FillToolCommandTypeMagicWandAdd ||
           type_ == FillToolCommandTypeMagicWandSubtract;
}

// The layer is looked up anew for each operation because an undo elsewhere may put a different
// Layer object under the same uuid, as GradientFillCommand's does; a kept pointer would then edit
// a layer no longer on the canvas.
std::shared_ptr<Layer> FillToolCommand::resolve(const Canvas& canvas, const std::string& uuid) const {
    std::shared_ptr<Layer> mask = canvas.getQuickMaskLayer();
    if (mask && mask->uuid() == uuid) return mask;
    return canvas.getLayer(uuid);
}

std::shared_ptr<Layer> FillToolCommand::fillLayer(const std::shared_ptr<Layer>& source) {
    auto fill = std::make_shared<Layer>();
    floodFiller_->floodFill(source, selectionMask_, fill, bounds_, tolerance_, colour_, seedX_, seedY_);
    // Compositing grows the target's box by this one.
    fill->generateBoundingBox();
    return fill;
}

void FillToolCommand::applyFill(Canvas& canvas, const std::shared_ptr<Layer>& target,
                                const std::shared_ptr<Layer>& fill) {
    // The fill is complete before the target changes, so the target may be the source layer too. A
    // new selection is an add onto a cleared mask, hence the fall through.
    switch (type_) {
    case FillToolCommandTypeMagicWandNew:
        target->clearLayer();
        [[fallthrough]];
    case FillToolCommandTypePaintBucket:
    case FillToolCommandTypeMagicWandAdd:
        target->compositeLayer(fill, false, 1.0f, LayerBlendType::Normal);
        break;
    case FillToolCommandTypePaintBucketBehind:
        target->compositeLayer(fill, true, 1.0f, LayerBlendType::Normal);
        break;
    case FillToolCommandTypeMagicWandSubtract:
        target->removeLayer(fill);
        // Subtraction can shrink the area, and the box must be current because the selection mode
        // below is read from it.
        target->generateBoundingBox();
        break;
    default:
        break;
    }
    if (isSelectionType())
        canvas.setSelectionMode(target->boundingBox().isEmpty() ? CanvasSelectionMode::None
                                                                : CanvasSelectionMode::QuickMask);
}

Canvas* FillToolCommand::begin(Operation operation, std::shared_ptr<Layer>& source, std::shared_ptr<Layer>& target) {
    if (!seedInBounds()) return nullptr;
    Canvas* canvas = canvasFor(operation);
    if (!canvas) return nullptr;
    source = resolve(*canvas, sourceLayerUuid_);
    target = resolve(*canvas, targetLayerUuid_);
    return source && target ? canvas : nullptr;
}

// undo and redo pass renderTarget as false because they call render themselves, before they change
// the pixels.
void FillToolCommand::finish(Canvas& canvas, const std::shared_ptr<Layer>& target, bool renderTarget) {
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    // The selection's own outline shows a wand's result; a painted layer
    // needs its thumbnail and the panel preview.
    if (!isSelectionType() && CurrentWorkspace()) {
        thumbnail(target);
        if (renderTarget) render(canvas, target);
        generatePanelPreview();
    }
    notifyPanelChanged();
}

void FillToolCommand::exec() {
    std::shared_ptr<Layer> source, target;
    Canvas* canvas = begin(Operation::Exec, source, target);
    if (!canvas) return;

    std::shared_ptr<Layer> fill = fillLayer(source);
    filledBounds_ = fill->boundingBox();

    // A new selection clears tiles the fill never reaches, so the whole target is kept, and it
    // goes on even with an empty fill, which leaves nothing selected. The other types return on an
    // empty fill before finish marks or notifies anything.
    if (type_ == FillToolCommandTypeMagicWandNew) {
        wholeLayerCopy_ = copyLayer(*target);
    } else {
        if (filledBounds_.isEmpty()) return;
        savedTiles_.clear();
        // The range is a rectangle around the fill, so the loop passes over tiles an irregular
        // region never touched; those are skipped and undo leaves them alone.
        const TileRange range = TileRange::of(filledBounds_);
        for (int column = range.column0; column <= range.column1; ++column) {
            for (int row = range.row0; row <= range.row1; ++row) {
                std::shared_ptr<Tile> tile = fill->getTile(column, row);
                if (tile && !tile->empty) savedTiles_.recordKey(*target, column, row);
            }
        }
    }
    applyFill(*canvas, target, fill);
    finish(*canvas, target, true);
}

void FillToolCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    std::shared_ptr<Layer> target = resolve(*canvas, targetLayerUuid_);
    if (!target) return;
    render(*canvas, target);
    // Only exec for a new selection sets wholeLayerCopy_, so its presence chooses the way back
    // without a look at type_.
    if (wholeLayerCopy_) {
        // Tile copies give the saved pixels back exactly, partial alpha too.
        target->clearLayer();
        target->copyLayer(wholeLayerCopy_);
        target->generateBoundingBox();
    } else {
        savedTiles_.restore(*target);
        target->generateBoundingBox();
    }
    // exec does not save the mode; it is derived again from the restored mask, where an empty box
    // means no selection.
    if (isSelectionType())
        canvas->setSelectionMode(target->boundingBox().isEmpty() ? CanvasSelectionMode::None
                                                                 : CanvasSelectionMode::QuickMask);
    finish(*canvas, target, false);
}

void FillToolCommand::redo() {
    std::shared_ptr<Layer> source, target;
    Canvas* canvas = begin(Operation::Redo, source, target);
    if (!canvas) return;
    render(*canvas, source);
    render(*canvas, target);
    // Nothing is saved again here: undo has returned the target to the state exec saw, so the
    // tiles or the copy from the first run still fit.
    std::shared_ptr<Layer> fill = fillLayer(source);
    applyFill(*canvas, target, fill);
    finish(*canvas, target, false);
}

void FillToolCommand::label(std::string& out) {
    if (type_ == FillToolCommandTypePaintBucket || type_ == FillToolCommandTypePaintBucketBehind)
        out = "Paint Bucket Tool";
    else if (isSelectionType())
        out = "Magic Wand Tool";
    else
        out = "Fill Tool";
}
