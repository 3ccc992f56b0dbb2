/*
 * Builds the gradient as a layer of its own, then either composites it into the target or adds it
 * to the canvas as it is. What the pixels depend on besides the canvas size, from the mask copy to
 * the noise tables, is fixed in the constructor, so running exec again gives the same gradient.
 * undo follows the same split: it swaps in a copy of the saved target, or removes the added layer
 * and restores the earlier layer selection.
 */
#include "Commands/Canvas/GradientFillCommand.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_set>
#include <vector>

#include "Base/Dispatch.h"
#include "App/App/Application.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Core/Canvas.h"
#include "Core/Guid.h"

using namespace CanvasCommandSteps;

namespace {

constexpr const char* kGradientLabel = "Gradient Fill";
constexpr uint32_t kTableSeed = 0x51A7E5u;

// A value of the range of the C library's rand(): 0 to 2^31 - 1.
uint32_t randValue(std::mt19937& generator) { return generator() & 0x7FFFFFFFu; }

// value must lie in 0 to 1. The high byte of the 16-bit value is the base, and the low byte with
// the noise decides whether it goes up by one. For 0.5, v is 32767, so the high byte is 127 and
// the low byte 255: with offset 0 a weight of 128 gives 32640, below 0x8000, and the result stays
// 127, while a weight of 129 gives 32895 and the result 128. The cap keeps 256 from wrapping to 0.
uint8_t dithered(float value, uint32_t weight, uint32_t offset) {
    const unsigned v = static_cast<unsigned>(value * 65535.0f);
    unsigned result = v >> 8;
    if ((v & 255u) * weight + offset >= 0x8000u) ++result;
    return static_cast<uint8_t>(result > 254 ? 255 : result);
}

} // namespace

GradientFillCommand::GradientFillCommand(const std::string& panelUuid, const std::string& layerUuid,
                                         const std::shared_ptr<Layer>& selectionMask, const G3D::Color3& colourA,
                                         const G3D::Color3& colourB, const float& opacityA, const float& opacityB,
                                         const G3D::Vector2& start, const G3D::Vector2& end, bool behind,
                                         bool newLayer)
    : PanelCommand(panelUuid), layerUuid_(layerUuid),
      selectionMask_(selectionMask ? std::make_shared<Layer>(*selectionMask, false, false) : nullptr),
      start_(start), end_(end), colourA_(colourA), colourB_(colourB), opacityA_(opacityA), opacityB_(opacityB),
      behind_(behind), newLayer_(newLayer) {
    if (newLayer_) Guid::create(newLayerUuid_, true);
    std::mt19937 generator(kTableSeed);
    for (size_t i = 0; i < kDitherSize; ++i) {
        // The quotient runs from 0 to 256, so an offset is at most 256 x 256 x 10 / 15 = 43690.
        // The three draws must keep their order, or the tables change and with them the noise.
        ditherWeights_[i] = randValue(generator) / 8388607u;
        const uint32_t second = randValue(generator) / 8388607u;
        const uint32_t third = randValue(generator) / 8388607u;
        ditherOffsets_[i] = third * second * 10u / 15u;
    }
}

GradientFillCommand::~GradientFillCommand() = default;

std::shared_ptr<Layer> GradientFillCommand::makeGradientLayer(int width, int height) const {
    auto gradient = std::make_shared<Layer>();
    std::unordered_set<int> keySet;
    if (selectionMask_) {
        selectionMask_->getTiles(keySet);
    } else {
        // A width of 300 gives columns 0, 1 and 2, the last one reaching past the canvas edge.
        for (int column = 0; column * Tile::kSize < width; ++column)
            for (int row = 0; row * Tile::kSize < height; ++row) keySet.insert(Tile::key(column, row));
    }
    // Every tile exists before the tasks start, so they only write pixels.
    std::vector<int> keys(keySet.begin(), keySet.end());
    std::vector<std::shared_ptr<Tile>> tiles;
    for (int key : keys) tiles.push_back(gradient->getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key)));

    const float dx = end_.x - start_.x;
    const float dy = end_.y - start_.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A click without a drag makes these not numbers; t is then 0.
    const float ux = dx / length;
    const float uy = dy / length;
    const float inverseLength = 1.0f / length;
    const float a[4] = {colourA_.r, colourA_.g, colourA_.b, opacityA_};
    const float b[4] = {colourB_.r, colourB_.g, colourB_.b, opacityB_};

    Dispatch::apply(keys.size(), [&](size_t i) {
        const int key = keys[i];
        const std::shared_ptr<Tile>& tile = tiles[i];
        if (!tile || !tile->pixels) return;
        std::mt19937 generator(static_cast<uint32_t>(key) ^ kTableSeed);
        // The quotient can reach 1024, one past the last table index, which the next line turns
        // into 0.
        size_t k = randValue(generator) / 2097151u;
        if (k >= kDitherSize) k = 0;
        tile->empty = false;
        gradient->updateTile(tile);
        std::shared_ptr<Tile> maskTile = selectionMask_ ? selectionMask_->getTile(Tile::keyX(key), Tile::keyY(key))
                                                        : nullptr;
        const int column = Tile::keyX(key);
        const int row = Tile::keyY(key);
        for (int y = 0; y < Tile::kSize; ++y) {
            const int py = row * Tile::kSize + y;
            for (int x = 0; x < Tile::kSize; ++x) {
                const int px = column * Tile::kSize + x;
                // Without a mask, the pixels of edge tiles that lie past the canvas are left
                // unwritten. With a mask, its alpha sets the limit instead.
                if (!selectionMask_ && (px >= width || py >= height)) continue;
                // t is the pixel's projection on the line from start to end, as a share of its
                // length: from (0, 0) to (200, 0), a pixel at x = 50 gets 0.25, a quarter of
                // colour A and three quarters of B.
                float t = ((px - start_.x) * ux + (py - start_.y) * uy) * inverseLength;
                // The test is false for a NaN as well, so a click without a drag fills the area
                // with colour B. Pixels before the start or past the end take the plain end
                // colours.
                t = t > 0 ? std::min(t, 1.0f) : 0.0f;
                uint8_t* p = tile->pixels + Tile::pixelOffset(x, y);
                for (int c = 0; c < 4; ++c) {
                    // k moves on for every channel, so the four channels of a pixel use different
                    // table entries.
                    p[c] = dithered(t * a[c] + (1 - t) * b[c], ditherWeights_[k], ditherOffsets_[k]);
                    k = (k + 1) % kDitherSize;
                }
                if (selectionMask_) {
                    const uint8_t maskAlpha =
                        maskTile && maskTile->pixels ? maskTile->pixels[Tile::pixelOffset(x, y) + 3] : 0;
                    // Only alpha is scaled: mask alpha 128 and gradient alpha 200 give 100.
                    p[3] = static_cast<uint8_t>((maskAlpha * p[3]) >> 8);
                }
            }
        }
    });
    return gradient;
}

void GradientFillCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> target = canvas->getLayer(layerUuid_);
    if (!target) return;
    savedLayer_ = copyLayer(*target);
    std::shared_ptr<Layer> gradient = makeGradientLayer(canvas->width(), canvas->height());

    std::shared_ptr<Layer> changed = target;
    if (!newLayer_) {
        target->compositeLayer(gradient, behind_, 1.0f, LayerBlendType::Normal);
        target->generateBoundingBox();
    } else {
        gradient->setUuid(newLayerUuid_);
        // Captured before addLayer and setCurrentLayer change the current layer, which undo has to
        // bring back.
        previous_.capture(*canvas);
        std::string name = kGradientLabel;
        canvas->vaildateNewLayerName(name, false);
        gradient->setLabel(name);
        gradient->generateBoundingBox();
        canvas->addLayer(gradient, layerUuid_, behind_, true);
        canvas->setCurrentLayer(gradient, true);
        changed = gradient;
    }
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    if (CurrentWorkspace()) {
        thumbnail(changed);
        render(*canvas, changed);
        generatePanelPreview();
    }
    notifyPanelChanged();
}

void GradientFillCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    if (!newLayer_) {
        if (canvas->getLayerIdx(layerUuid_) == -1 || !savedLayer_) return;
        render(*canvas, canvas->getLayer(layerUuid_));
        // The canvas gets a copy, so later edits of the restored layer cannot reach savedLayer_.
        std::shared_ptr<Layer> restored = copyLayer(*savedLayer_);
        canvas->replaceLayer(layerUuid_, restored);
        setPanelChangedSinceSave();
        setPanelCanvasPreviewChanged();
        thumbnail(restored);
    } else {
        if (std::shared_ptr<Layer> added = canvas->getLayer(newLayerUuid_)) render(*canvas, added);
        canvas->removeLayer(newLayerUuid_);
        previous_.restore(*canvas);
        setPanelChangedSinceSave();
        setPanelCanvasPreviewChanged();
    }
    generatePanelPreview();
    notifyPanelChanged();
}

void GradientFillCommand::redo() { redoByExec(); }

void GradientFillCommand::label(std::string& out) { out = "Gradient Fill"; }
