/*
 * Turns the strokes of a line-art layer into a flat matte and puts it under the strokes, in a
 * layer of its own or in the quick mask. exec() copies the strokes into a work picture covering R,
 * their bounding box plus a margin, and from then on counts in picture coordinates, which are
 * canvas coordinates minus R's corner. There it builds a barrier, floods up to it and moves the
 * result back to the canvas. undo() goes by what exec() left in newLayerUuid_ and savedLayer_ and
 * empties both, so that exec() can run again from the same start.
 */
#include "Commands/Canvas/SmartFillLayerCommand.h"

#include <algorithm>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Core/Guid.h"
#include "Core/SimpleImage.h"

using namespace CanvasCommandSteps;

namespace {

constexpr int kLineThreshold = 25;
constexpr int kMinimumBranchLength = 5;

// A one-channel image of the same size, all 0.
SimpleImage clearedLike(const SimpleImage& image) {
    SimpleImage out(image.width, image.height, 1);
    out.clear();
    return out;
}

// Truncates instead of rounding: 1.0 gives 255 and 0.5 gives 127.
uint8_t lowByte(float c) { return static_cast<uint8_t>(static_cast<int>(c * 255.0f) & 255); }

} // namespace

// Leaves layerUuid_ empty; exec() merges layers whenever layerUuids_ has an entry.
SmartFillLayerCommand::SmartFillLayerCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                                             int expandAmount, const G3D::Color3& colour,
                                             SmartFillLayerCommandTarget target, bool useCanvasBoundary,
                                             CanvasToolFillSmartMode mode)
    : PanelCommand(panelUuid), layerUuids_(layerUuids), mode_(mode), expandAmount_(expandAmount), colour_(colour),
      target_(target), useCanvasBoundary_(useCanvasBoundary) {
    if (target_ == SmartFillLayerCommandTargetNewLayer) Guid::create(fillLayerUuid_, true);
}

SmartFillLayerCommand::SmartFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid,
                                             int expandAmount, const G3D::Color3& colour,
                                             SmartFillLayerCommandTarget target, bool useCanvasBoundary,
                                             CanvasToolFillSmartMode mode)
    : PanelCommand(panelUuid), layerUuid_(layerUuid), mode_(mode), expandAmount_(expandAmount), colour_(colour),
      target_(target), useCanvasBoundary_(useCanvasBoundary) {
    if (target_ == SmartFillLayerCommandTargetNewLayer) Guid::create(fillLayerUuid_, true);
}

SmartFillLayerCommand::SmartFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid,
                                             int expandAmount, const G3D::Color3& colour,
                                             SmartFillLayerCommandTarget target, bool useCanvasBoundary,
                                             CanvasToolFillSmartMode mode, const G3D::Vector2& point)
    : SmartFillLayerCommand(panelUuid, layerUuid, expandAmount, colour, target, useCanvasBoundary, mode) {
    // Set in the body, because a constructor that delegates cannot initialise members in its list
    // as well.
    hasPoint_ = true;
    point_ = point;
}

SmartFillLayerCommand::~SmartFillLayerCommand() = default;

bool SmartFillLayerCommand::checkEnclosed(int width, int height, const G3D::Rect2D& rect, bool showMessage) {
    // The comparisons are strict: on a 100 x 100 canvas a rectangle from -1 to 101 both ways is
    // enclosed, while one whose x0 is 0 still leaves its left side for a flood to start from.
    const bool enclosed = rect.x0() < 0 && rect.x1() > width && rect.y0() < 0 && rect.y1() > height;
    if (enclosed && showMessage) {
        if (Workspace* workspace = CurrentWorkspace())
            workspace->showMsgBox(WorkspaceMsgBoxWarning, "Quick Matte Fill:",
                                  "Unable to fill using 'Use Canvas Boundary' Option.\nLayer overlaps all Canvas "
                                  "Boundaries Edges.");
    }
    return enclosed;
}

bool SmartFillLayerCommand::checkEnclosed(const Canvas* canvas, const std::vector<std::string>& layerUuids,
                                          bool showMessage) {
    if (!canvas) return false;
    G3D::Rect2D box;
    for (const std::shared_ptr<Layer>& layer : canvas->getLayers())
        if (std::find(layerUuids.begin(), layerUuids.end(), layer->uuid()) != layerUuids.end())
            box.merge(layer->boundingBox());
    if (box.isEmpty()) return false;
    return checkEnclosed(canvas->width(), canvas->height(), box, showMessage);
}

void SmartFillLayerCommand::exec() {
    if (!CurrentWorkspace()) return;
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;

    // 1. The line art.
    std::shared_ptr<Layer> lineArt;
    if (!layerUuids_.empty()) {
        // The merge goes into a temporary layer, in list order, so the listed layers themselves
        // keep their pixels.
        lineArt = std::make_shared<Layer>("Quick Matte", LayerType::Bitmap);
        for (const std::string& uuid : layerUuids_)
            if (std::shared_ptr<Layer> layer = canvas->getLayer(uuid))
                lineArt->compositeLayer(layer, false, 1.0f, LayerBlendType::Normal);
    } else {
        lineArt = canvas->getLayer(layerUuid_);
    }
    // The size of the work picture comes from this box, so it has to be finite.
    if (!lineArt || !lineArt->boundingBox().isFinite()) return;

    // 2. The work rectangle and the seed, in its own coordinates.
    const G3D::Rect2D R = lineArt->boundingBox().expand(static_cast<float>(expandAmount_ + 2));
    const float x0 = R.x0(), y0 = R.y0(), x1 = R.x1(), y1 = R.y1();
    const float w = R.width(), h = R.height();
    const float W = static_cast<float>(canvas->width());
    const float H = static_cast<float>(canvas->height());
    float seedX = 0;
    float seedY = 0;
    if (hasPoint_) {
        // With x0 = 5, a click at canvas x = 20 becomes picture column 15.
        seedX = point_.x - x0;
        seedY = point_.y - y0;
    } else if (useCanvasBoundary_) {
        // The flood has to start on the canvas side of the edge lines drawn below, so a corner of
        // R that lies on the canvas is looked for. With a canvas 100 wide and R from x = -5 to 60
        // and y = 10 to 80, the left corners are off the canvas and the top right one is taken:
        // seed (63, 0). The - 2 keeps the seed inside the picture.
        if (x0 >= 0 && y0 >= 0) {
            seedX = 0, seedY = 0;
        } else if (x1 <= W && y0 >= 0) {
            seedX = w - 2, seedY = 0;
        } else if (x0 >= 0 && y1 <= H) {
            seedX = 0, seedY = h - 2;
        } else if (x1 <= W && y1 <= H) {
            seedX = w - 2, seedY = h - 2;
        } else if (x0 >= 0) {
            // From here on each side of R has at least one corner off the canvas, so the middle of
            // a side that is still within the canvas is taken.
            seedX = 0, seedY = h * 0.5f;
        } else if (x1 <= W) {
            seedX = w - 2, seedY = h * 0.5f;
        } else if (y0 >= 0) {
            seedX = w * 0.5f, seedY = 0;
        } else if (y1 <= H) {
            seedX = w * 0.5f, seedY = h - 2;
        } else {
            return;
        }
    }
    // With a negative amount the pass loop below would not run once and the barrier would stay
    // empty. The canvas's layers are still unchanged at this point.
    if (mode_ == kGrowAndThinMode && expandAmount_ < 0) return;

    // 3. The strokes as a binary picture, closed along the canvas edges.
    SimpleImage lines;
    lineArt->copyToImage(R, &lines);
    lines.rgbaToGrey(3);
    lines.greyToBinary(kLineThreshold);
    if (useCanvasBoundary_) {
        const int X0 = static_cast<int>(x0);
        const int Y0 = static_cast<int>(y0);
        const int iW = canvas->width();
        const int iH = canvas->height();
        // Only edges that R passes get a line; it stops the flood from leaving the canvas and
        // coming back in behind strokes that run off it. With a canvas 100 wide and R from -5 to
        // 108, the lines stand in columns 5 and 105: the left one covers the first canvas column,
        // the right one lies just beyond the last.
        if (y0 < 0) lines.binaryDrawLine(-X0, -Y0, iW - X0, -Y0);
        if (y1 > H) lines.binaryDrawLine(-X0, iH - Y0, iW - X0, iH - Y0);
        if (x0 < 0) lines.binaryDrawLine(-X0, -Y0, -X0, iH - Y0);
        if (x1 > W) lines.binaryDrawLine(iW - X0, -Y0, iW - X0, iH - Y0);
    }
    // Done in both modes, so a gap of up to two pixels closes even when expandAmount_ is 0.
    lines.fastBinaryDilateFilter(1);

    // 4. The barrier the flood stops at.
    SimpleImage barrier;
    if (mode_ == kGrowAndThinMode) {
        // The strokes keep growing from pass to pass, and a gap closes once the growth from both
        // its sides meets: with expandAmount_ 3 the last pass has grown them by 4, enough for a
        // gap of 8 pixels. The earlier skeletons are kept by the OR, so the barrier still follows
        // the strokes where they were thin. Each pass thins a copy, since the next one needs the
        // full strokes.
        for (int pass = 0; pass <= expandAmount_; ++pass) {
            if (pass > 0) lines.fastBinaryDilateFilter(1);
            SimpleImage skeleton(lines);
            skeleton.binaryKMMThinning();
            if (pass == 0)
                barrier = skeleton;
            else
                barrier.binaryOr(skeleton);
        }
    } else {
        barrier = lines;
        barrier.binaryKMMThinning();
        SimpleImage::Skeleton traced;
        barrier.binaryTraceSkeleton(traced);
        // Every kept branch is listed twice: a lone outline with a gap is a
        // single branch, and only its own copy can bridge that gap.
        SimpleImage::Skeleton kept;
        barrier.prunedSkeleton(traced, kept, kMinimumBranchLength, true);
        barrier.prunedSkeleton(traced, kept, kMinimumBranchLength, true);
        // The bridges exist only in the branch list until they are drawn into the barrier, which
        // is what the flood reads.
        barrier.closeGapsSkeleton(kept, expandAmount_);
        barrier.binaryDrawSkeleton(kept);
    }

    // 5. The flood, then the soft matte.
    SimpleImage region = clearedLike(barrier);
    barrier.binaryFill(region, static_cast<int>(seedX), static_cast<int>(seedY), false);
    if (!hasPoint_ && useCanvasBoundary_) {
        const bool pastTopAndBottom = y0 < 0 && y1 > H && !(x0 < 0) && !(x1 > W);
        const bool pastSides = x0 < 0 && x1 > W && !(y0 < 0) && !(y1 > H);
        // Strokes that cross the canvas from edge to edge can split the outside in two, and the
        // first seed reaches only the left or the upper part. The second flood starts on the
        // opposite side; without it that part would count as enclosed once the region is inverted.
        if (pastTopAndBottom || pastSides) {
            SimpleImage second = clearedLike(barrier);
            if (pastTopAndBottom)
                barrier.binaryFill(second, static_cast<int>(w - 2), static_cast<int>(h * 0.5f), false);
            else
                barrier.binaryFill(second, static_cast<int>(w * 0.5f), static_cast<int>(h - 2), false);
            region.binaryOr(second);
        }
    }
    // Has to come before the inversion. An outside region grows over the thin barrier, so the
    // matte ends at its inner side; a region around a click grows onto the barrier instead.
    region.fastBinaryDilateFilter(1);
    region.binaryToGrey();
    // Without a point the flood marked the outside, so the matte is everything it did not reach.
    if (!hasPoint_) region.fastGreyInvert();
    region.fastGreyAntiAliasFilter();
    region.greyToRgba(lowByte(colour_.r), lowByte(colour_.g), lowByte(colour_.b));

    // 6. The fill layer.
    std::string name = lineArt->label() + " Fill";
    canvas->vaildateNewLayerName(name, false);
    auto fill = std::make_shared<Layer>(region, name);
    fill->translate(G3D::Vector2(x0, y0), false);
    fill->generateBoundingBox();
    // The flood never got past the edge lines, so the inversion has also filled the strips of R
    // beyond the canvas; they are cut off here.
    if (useCanvasBoundary_) fill->cropLayer(0, 0, canvas->width(), canvas->height());

    // 7. Where it goes.
    switch (target_) {
    case SmartFillLayerCommandTargetBehind:
        // Copied first, because the fill is then composited into the line-art layer itself.
        savedLayer_ = copyLayer(*lineArt);
        lineArt->compositeLayer(fill, true, 1.0f, LayerBlendType::Normal);
        render(*canvas, lineArt);
        thumbnail(lineArt);
        break;
    case SmartFillLayerCommandTargetNewLayer:
        fill->setUuid(fillLayerUuid_);
        canvas->addLayer(fill, layerUuid_, true, true);
        newLayerUuid_ = fill->uuid();
        render(*canvas, fill);
        thumbnail(fill);
        break;
    default: {
        std::shared_ptr<Layer> oldMask = canvas->getQuickMaskLayer();
        // Kept without a copy, which holds only as long as the old mask is not written to: adding
        // merges it into the fill, and subtracting works on a duplicate.
        savedLayer_ = oldMask;
        savedSelectionMode_ = canvas->selectionMode();
        canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
        std::shared_ptr<Layer> newMask = fill;
        if (target_ == SmartFillLayerCommandTargetAddSelection && oldMask) {
            fill->addMaskLayer(oldMask);
        } else if (target_ == SmartFillLayerCommandTargetSubtractSelection && oldMask) {
            newMask = std::make_shared<Layer>(*oldMask, false, false);
            newMask->subtractMaskLayer(fill);
        }
        // The mask keeps its uuid, by which the magic wand addresses it.
        if (oldMask) newMask->setUuid(oldMask->uuid());
        canvas->setQuickMaskLayer(newMask);
        render(*canvas, newMask);
        break;
    }
    }
    endCanvasEdit(*this);
}

void SmartFillLayerCommand::undo() {
    if (!CurrentWorkspace()) return;
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    if (!newLayerUuid_.empty()) {
        // Drawn while the layer can still be looked up, since its area has to be refreshed once it
        // is gone.
        if (std::shared_ptr<Layer> added = canvas->getLayer(newLayerUuid_)) render(*canvas, added);
        canvas->removeLayer(newLayerUuid_);
        newLayerUuid_.clear();
    }
    if (!savedLayer_) {
        if (std::shared_ptr<Layer> layer = canvas->getLayer(layerUuid_)) {
            render(*canvas, layer);
            thumbnail(layer);
        }
    } else {
        if (target_ == SmartFillLayerCommandTargetBehind) {
            // The layer to replace is found by the saved copy's uuid, so the copy must carry that
            // of the line art.
            canvas->replaceLayer(savedLayer_->uuid(), savedLayer_);
        } else {
            canvas->setQuickMaskLayer(savedLayer_);
            canvas->setSelectionMode(savedSelectionMode_);
        }
        render(*canvas, savedLayer_);
        thumbnail(savedLayer_);
        // The canvas now holds this very layer, so it is let go here and the next exec() saves a
        // new state.
        savedLayer_.reset();
    }
    endCanvasEdit(*this);
}

void SmartFillLayerCommand::redo() { redoByExec(); }

void SmartFillLayerCommand::label(std::string& out) { out = "Quick Matte Fill"; }
