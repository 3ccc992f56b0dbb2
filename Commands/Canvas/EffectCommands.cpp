/*
 * Runs an image effect over a list of layers and swaps whole layer copies for undo and redo. exec
 * copies each layer into before_, calls the subclass's apply, and asks for a new thumbnail and
 * render. Each apply passes runEffect a factory for its effect; runEffect writes into a scratch
 * layer and then brings the result into the real one. undo and redo share swapInCopies and do not
 * run the effect, so exec must have filled before_ first, and undo must have filled after_ before
 * a redo.
 */
#include "Commands/Canvas/EffectCommands.h"

#include "App/App/Application.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Core/Canvas.h"
#include "Core/EffectBrightnessContrast.h"
#include "Core/EffectGaussianBlur.h"
#include "Core/EffectHueSaturation.h"
#include "Core/EffectInvert.h"
#include "Core/EffectMotionBlur.h"
#include "Core/EffectRadialBlur.h"
#include "Core/Log.h"

using namespace CanvasCommandSteps;

// Both lists get one null slot per uuid, so index i means the same layer in all three; a slot
// still null marks a layer that was not saved.
EffectCommand::EffectCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids)
    : PanelCommand(panelUuid), layerUuids_(layerUuids), before_(layerUuids.size()), after_(layerUuids.size()) {}

EffectCommand::~EffectCommand() = default;

namespace {

// An effect can move or spread pixels, so the bounding box is computed anew before the thumbnail
// and render are requested.
void finishLayer(const Canvas& canvas, const std::shared_ptr<Layer>& layer) {
    layer->generateBoundingBox();
    thumbnail(layer);
    render(canvas, layer);
}

} // namespace

void EffectCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas || !CurrentWorkspace()) return;
    for (size_t i = 0; i < layerUuids_.size(); ++i) {
        std::shared_ptr<Layer> layer = canvas->getLayer(layerUuids_[i]);
        // A missing layer leaves before_[i] null, which makes undo skip it as well; the other
        // layers still get the effect.
        if (!layer) {
            logStream() << "FAIL: no layer\n";
            continue;
        }
        // Must come before apply, which changes this same layer object in place.
        before_[i] = copyLayer(*layer);
        apply(layerUuids_[i]);
        finishLayer(*canvas, layer);
    }
    endCanvasEdit(*this);
}

void EffectCommand::undo() { swapInCopies(Operation::Undo); }

void EffectCommand::redo() { swapInCopies(Operation::Redo); }

void EffectCommand::swapInCopies(Operation operation) {
    Canvas* canvas = canvasFor(operation);
    if (!canvas || !CurrentWorkspace()) return;
    const bool undoing = operation == Operation::Undo;
    std::vector<std::shared_ptr<Layer>>& saved = undoing ? before_ : after_;
    for (size_t i = 0; i < layerUuids_.size(); ++i) {
        std::shared_ptr<Layer> layer = canvas->getLayer(layerUuids_[i]);
        // saved[i] is null where exec found no layer, or on redo where no undo took the after
        // copy.
        if (!layer || !saved[i]) {
            logStream() << "FAIL: no layer\n";
            continue;
        }
        // The outgoing layer is queued too, because it may cover tiles that the restored one does
        // not.
        render(*canvas, layer);
        // The state after the effect is taken at the first undo only.
        if (undoing && !after_[i]) after_[i] = copyLayer(*layer);
        // A copy of the copy goes into the canvas, so later edits there cannot alter the saved
        // state, and undo and redo can repeat.
        std::shared_ptr<Layer> restored = copyLayer(*saved[i]);
        canvas->replaceLayer(layerUuids_[i], restored);
        finishLayer(*canvas, restored);
    }
    endCanvasEdit(*this);
}

void EffectCommand::label(std::string& out) { out = "Effect"; }

// skip ends the call before any layer work and leaves the pixels as they were; exec has by then
// saved its before copy, so undo works as usual.
void EffectCommand::runEffect(const std::string& layerUuid, bool skip, const MakeEffect& make) {
    Canvas* canvas = this->canvas(true);
    if (!canvas || skip) return;
    std::shared_ptr<Layer> layer = canvas->getLayer(layerUuid);
    if (!layer) return;
    // The effect writes to a layer of its own, so it can read source pixels around a point without
    // meeting ones already changed.
    auto result = std::make_shared<Layer>();
    std::shared_ptr<Layer> mask =
        canvas->selectionMode() == CanvasSelectionMode::QuickMask ? canvas->getQuickMaskLayer() : nullptr;
    // result is read on the next lines, so process has to have finished all its tiles when it
    // returns.
    make(layer, result, mask)->process();
    // Outside quick mask mode mask is null and the result replaces the layer's content; otherwise
    // blendLayer mixes it in through the mask.
    if (mask)
        layer->blendLayer(result, mask);
    else
        layer->copyLayer(result);
}

// --- The effects ---

EffectGaussianBlurCommand::EffectGaussianBlurCommand(const std::string& panelUuid,
                                                     const std::vector<std::string>& layerUuids, float radius)
    : EffectCommand(panelUuid, layerUuids), radius_(radius) {}
EffectGaussianBlurCommand::~EffectGaussianBlurCommand() = default;
void EffectGaussianBlurCommand::apply(const std::string& layerUuid) {
    // A radius of 0 or less means no blur, so the layer is left unchanged.
    runEffect(layerUuid, radius_ <= 0, [this](auto source, auto target, auto mask) {
        return std::make_unique<EffectGaussianBlur>(radius_, source, target, mask);
    });
}
void EffectGaussianBlurCommand::label(std::string& out) { out = "Effect: Gaussian Blur"; }

EffectMotionBlurCommand::EffectMotionBlurCommand(const std::string& panelUuid,
                                                 const std::vector<std::string>& layerUuids, float radius,
                                                 float angle)
    : EffectCommand(panelUuid, layerUuids), radius_(radius), angle_(angle) {}
EffectMotionBlurCommand::~EffectMotionBlurCommand() = default;
void EffectMotionBlurCommand::apply(const std::string& layerUuid) {
    runEffect(layerUuid, radius_ <= 0, [this](auto source, auto target, auto mask) {
        return std::make_unique<EffectMotionBlur>(radius_, angle_, source, target, mask);
    });
}
void EffectMotionBlurCommand::label(std::string& out) { out = "Effect: Motion Blur"; }

EffectRadialBlurCommand::EffectRadialBlurCommand(const std::string& panelUuid,
                                                 const std::vector<std::string>& layerUuids, float zoom,
                                                 float rotation, float offsetX, float offsetY)
    : EffectCommand(panelUuid, layerUuids), zoom_(zoom), rotation_(rotation), offsetX_(offsetX), offsetY_(offsetY) {}
EffectRadialBlurCommand::~EffectRadialBlurCommand() = default;
void EffectRadialBlurCommand::apply(const std::string& layerUuid) {
    // Skipped only when neither part acts: zoom 0 with rotation 5 still runs, and so does zoom -1
    // with rotation 5.
    runEffect(layerUuid, zoom_ <= 0 && rotation_ == 0, [this](auto source, auto target, auto mask) {
        return std::make_unique<EffectRadialBlur>(zoom_, rotation_, offsetX_, offsetY_, source, target, mask);
    });
}
void EffectRadialBlurCommand::label(std::string& out) { out = "Effect: Radial Blur"; }

EffectInvertCommand::EffectInvertCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids)
    : EffectCommand(panelUuid, layerUuids) {}
EffectInvertCommand::~EffectInvertCommand() = default;
void EffectInvertCommand::apply(const std::string& layerUuid) {
    runEffect(layerUuid, false, [](auto source, auto target, auto mask) {
        return std::make_unique<EffectInvert>(source, target, mask, G3D::Rect2D(), false);
    });
}
void EffectInvertCommand::label(std::string& out) { out = "Effect: Invert"; }

EffectBrightnessContrastCommand::EffectBrightnessContrastCommand(const std::string& panelUuid,
                                                                 const std::vector<std::string>& layerUuids,
                                                                 float brightness, float contrast)
    : EffectCommand(panelUuid, layerUuids), brightness_(brightness), contrast_(contrast) {}
EffectBrightnessContrastCommand::~EffectBrightnessContrastCommand() = default;
void EffectBrightnessContrastCommand::apply(const std::string& layerUuid) {
    // Not skipped for neutral values: 0 for both still runs the effect and copies or blends its
    // result.
    runEffect(layerUuid, false, [this](auto source, auto target, auto mask) {
        return std::make_unique<EffectBrightnessContrast>(brightness_, contrast_, source, target, mask);
    });
}
void EffectBrightnessContrastCommand::label(std::string& out) { out = "Effect: Brightness & Contrast"; }

EffectHueSaturationCommand::EffectHueSaturationCommand(const std::string& panelUuid,
                                                       const std::vector<std::string>& layerUuids, float hue,
                                                       float saturation, float lightness)
    : EffectCommand(panelUuid, layerUuids), hue_(hue), saturation_(saturation), lightness_(lightness) {}
EffectHueSaturationCommand::~EffectHueSaturationCommand() = default;
void EffectHueSaturationCommand::apply(const std::string& layerUuid) {
    runEffect(layerUuid, false, [this](auto source, auto target, auto mask) {
        return std::make_unique<EffectHueSaturation>(hue_, saturation_, lightness_, source, target, mask);
    });
}
void EffectHueSaturationCommand::label(std::string& out) { out = "Effect: Hue & Saturation"; }
