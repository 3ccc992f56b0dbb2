/*
 * Changes the selection by editing the quick-mask layer and the canvas's selection mode together.
 * The rectangle and deselect commands save what they are about to overwrite in exec and share
 * doSelection between exec and redo; inversion swaps in a new mask layer, and translation saves
 * nothing because the opposite move undoes it. Where the mode is set to None the mask is cleared
 * as well, so undo to a mode other than QuickMask needs no saved pixels.
 */
#include "Commands/Canvas/SelectionMaskCommands.h"

#include <cmath>

#include "Commands/Canvas/LayerPlace.h"
#include "Core/EffectInvert.h"

using CanvasCommandSteps::copyLayer;

namespace {

constexpr float kTileScale = 1.0f / Tile::kSize;

} // namespace

// --- Rectangle ---

RectangleSelectionCommand::RectangleSelectionCommand(const std::string& panelUuid, const G3D::Vector2& a,
                                                     const G3D::Vector2& b, SelectionMode mode)
    : PanelCommand(panelUuid), mode_(mode) {
    // Corners may come in either order. (10.6, 4.2) and (3.3, 9.5) give x 3 to 11 and y 4 to 10.
    // Corners (10, 10) and (11, 11) are about 1.41 apart and deselect; the coordinates then stay 0
    // and are not used.
    if ((a - b).length() < 2.0f) {
        deselects_ = true;
        return;
    }
    x0_ = static_cast<int>(std::floor(std::min(a.x, b.x)));
    x1_ = static_cast<int>(std::ceil(std::max(a.x, b.x)));
    y0_ = static_cast<int>(std::floor(std::min(a.y, b.y)));
    y1_ = static_cast<int>(std::ceil(std::max(a.y, b.y)));
}

RectangleSelectionCommand::~RectangleSelectionCommand() = default;

void RectangleSelectionCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    if (!mask) return;
    previousSelectionMode_ = canvas->selectionMode();
    savedMask_.reset();
    savedTiles_.clear();
    // In another mode nothing is saved, since undo then just clears the mask. Dropping the old
    // records first matters because undo picks its method by whether savedMask_ is set.
    if (previousSelectionMode_ == CanvasSelectionMode::QuickMask) {
        if (mode_ == Replace || deselects_) {
            savedMask_ = copyLayer(*mask);
        } else {
            // Pixel bounds become tile bounds, rounded outward so partly covered tiles are saved
            // too. If tiles were 64 pixels wide, x from 70 to 130 would give floor(1.09) = 1 and
            // ceil(2.03) = 3.
            CanvasCommandSteps::TileRange range;
            range.column0 = static_cast<int>(std::floor(x0_ * kTileScale));
            range.column1 = static_cast<int>(std::ceil(x1_ * kTileScale));
            range.row0 = static_cast<int>(std::floor(y0_ * kTileScale));
            range.row1 = static_cast<int>(std::ceil(y1_ * kTileScale));
            savedTiles_.record(*mask, range);
        }
    }
    doSelection(*canvas);
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

void RectangleSelectionCommand::doSelection(Canvas& canvas) {
    std::shared_ptr<Layer> mask = canvas.getQuickMaskLayer();
    if (!mask) return;
    if (deselects_) {
        mask->clearLayer();
        canvas.setSelectionMode(CanvasSelectionMode::None);
    } else {
        if (mode_ == Replace) mask->clearLayer();
        // One value serves as both red and alpha: adding or replacing writes (255, 0, 0, 255),
        // subtracting writes (0, 0, 0, 0), which is an unselected pixel.
        const uint8_t v = mode_ == Subtract ? 0 : 255;
        mask->fillColorLayer(x0_, y0_, x1_, y1_, v, 0, 0, v);
        canvas.setSelectionMode(CanvasSelectionMode::QuickMask);
    }
    mask->generateBoundingBox();
}

void RectangleSelectionCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    if (!mask) return;
    canvas->setSelectionMode(previousSelectionMode_);
    if (previousSelectionMode_ != CanvasSelectionMode::QuickMask) {
        mask->clearLayer();
    } else if (savedMask_) {
        // The canvas gets a copy, so later edits of the live mask can't alter the saved one and
        // undo works again after a redo.
        canvas->setQuickMaskLayer(copyLayer(*savedMask_));
    } else {
        savedTiles_.restore(*mask);
        mask->generateBoundingBox();
    }
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

// Saves nothing: undo has brought back the state exec started from, so the records of exec still
// fit.
void RectangleSelectionCommand::redo() {
    Canvas* canvas = canvasFor(Operation::Redo);
    if (!canvas || !canvas->getQuickMaskLayer()) return;
    doSelection(*canvas);
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

void RectangleSelectionCommand::label(std::string& out) { out = "Rectangle Selection"; }

// --- Inverse ---

InverseSelectionCommand::InverseSelectionCommand(const std::string& panelUuid, const G3D::Rect2D& rect)
    : PanelCommand(panelUuid), rect_(rect) {}

InverseSelectionCommand::~InverseSelectionCommand() = default;

void InverseSelectionCommand::exec() {
    if (rect_.isEmpty()) return;
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    if (mask) {
        previousSelectionMode_ = canvas->selectionMode();
        // With no selection the inverse is the whole rectangle. The casts drop fractions, so an
        // edge at 10.7 becomes 10.
        if (previousSelectionMode_ == CanvasSelectionMode::None) {
            mask->fillColorLayer(static_cast<int>(rect_.x0()), static_cast<int>(rect_.y0()),
                                 static_cast<int>(rect_.x1()), static_cast<int>(rect_.y1()), 255, 0, 0, 255);
            mask->generateBoundingBox();
            canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
        } else if (previousSelectionMode_ == CanvasSelectionMode::QuickMask) {
            // The old mask can be kept without a copy because the inverted pixels go into a
            // separate layer, which takes over its label and uuid and then its place in the
            // canvas.
            savedMask_ = mask;
            auto inverted = std::make_shared<Layer>(mask->label());
            inverted->setUuid(mask->uuid());
            EffectInvert(mask, inverted, nullptr, rect_, true).process();
            inverted->generateBoundingBox();
            canvas->setQuickMaskLayer(inverted);
        }
    }
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

void InverseSelectionCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    canvas->setSelectionMode(previousSelectionMode_);
    if (previousSelectionMode_ != CanvasSelectionMode::QuickMask) {
        if (std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer()) mask->clearLayer();
    } else if (savedMask_) {
        // This makes the saved object the live mask again.
        canvas->setQuickMaskLayer(savedMask_);
    }
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

void InverseSelectionCommand::redo() { redoByExec(); }

void InverseSelectionCommand::label(std::string& out) { out = "Inverse Selection"; }

// --- Translate ---

TranslateSelectionMaskCommand::TranslateSelectionMaskCommand(const std::string& panelUuid,
                                                             const G3D::Vector2& offset)
    : PanelCommand(panelUuid), offset_(std::floor(offset.x), std::floor(offset.y)) {}

TranslateSelectionMaskCommand::~TranslateSelectionMaskCommand() = default;

// Moves the mask in whatever selection mode the canvas is in and leaves that mode alone.
void TranslateSelectionMaskCommand::move(const G3D::Vector2& offset) {
    Canvas* canvas = this->canvas(true);
    if (!canvas) return;
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    if (!mask) return;
    mask->translate(offset, false);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    notifyPanelChanged();
}

void TranslateSelectionMaskCommand::exec() { move(offset_); }

// Negating the offset after it was rounded is what makes this exact. An offset of (3.7, -1.2) is
// stored as (3, -2) and undone by (-3, 2); rounding the negated original would give (-4, 1).
void TranslateSelectionMaskCommand::undo() { move(-offset_); }

void TranslateSelectionMaskCommand::redo() { move(offset_); }

void TranslateSelectionMaskCommand::label(std::string& out) { out = "Translate Selection Mask"; }

// --- Deselect ---

DeselectSelectionCommand::DeselectSelectionCommand(const std::string& panelUuid) : PanelCommand(panelUuid) {}

DeselectSelectionCommand::~DeselectSelectionCommand() = default;

void DeselectSelectionCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    if (!mask) return;
    previousSelectionMode_ = canvas->selectionMode();
    // A copy is needed because doSelection clears this same layer in place.
    savedMask_ = previousSelectionMode_ == CanvasSelectionMode::QuickMask ? copyLayer(*mask) : nullptr;
    doSelection(*canvas);
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

void DeselectSelectionCommand::doSelection(Canvas& canvas) {
    if (std::shared_ptr<Layer> mask = canvas.getQuickMaskLayer()) mask->clearLayer();
    canvas.setSelectionMode(CanvasSelectionMode::None);
}

void DeselectSelectionCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    if (!mask) return;
    canvas->setSelectionMode(previousSelectionMode_);
    if (previousSelectionMode_ != CanvasSelectionMode::QuickMask)
        mask->clearLayer();
    else if (savedMask_)
        canvas->setQuickMaskLayer(copyLayer(*savedMask_));
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

// Relies on the mode and mask saved by exec and does not capture them again.
void DeselectSelectionCommand::redo() {
    Canvas* canvas = this->canvas(false);
    if (!canvas || !canvas->getQuickMaskLayer()) return;
    doSelection(*canvas);
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

void DeselectSelectionCommand::label(std::string& out) { out = "Deselect Selection"; }
