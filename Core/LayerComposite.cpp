// Compositing one layer onto another (Layer::compositeLayer) and mixing one
// into another through a mask (Layer::blendLayer), tile-parallel.

#include "Core/Layer.h"

#include "Base/Dispatch.h"
#include "Base/VectorClones.h"
#include "Core/LayerKernels.h"
#include "Core/TileUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

G3D::Rect2D tileSquare(int32_t key) {
    return G3D::Rect2D::xywh(float(Tile::keyX(key) * Tile::kSize), float(Tile::keyY(key) * Tile::kSize),
                             float(Tile::kSize), float(Tile::kSize));
}

// The part of tile key that the source's bounding box covers, its corners
// widened to whole pixels. The box covers every pixel with alpha, so the
// rest of the tile is transparent and a composite there changes nothing. A
// box that is empty, or not made of finite numbers, says nothing (a layer
// that lends another's tiles may have none): the whole tile is visited.
LayerKernels::TileSpan coveredSpan(const G3D::Rect2D& box, int32_t key) {
    LayerKernels::TileSpan span = LayerKernels::kWholeTile;
    if (box.isEmpty() || !std::isfinite(box.x0()) || !std::isfinite(box.y0()) || !std::isfinite(box.x1()) ||
        !std::isfinite(box.y1()))
        return span;
    const double left = double(Tile::keyX(key)) * Tile::kSize;
    const double top = double(Tile::keyY(key)) * Tile::kSize;
    const auto inTile = [](double v) { return int(std::clamp(v, 0.0, double(Tile::kSize))); };
    span.x0 = inTile(std::floor(double(box.x0())) - left);
    span.x1 = inTile(std::ceil(double(box.x1())) - left);
    span.y0 = inTile(std::floor(double(box.y0())) - top);
    span.y1 = inTile(std::ceil(double(box.y1())) - top);
    return span;
}

// The tile loops at each vector width (Base/VectorClones.h).
static_assert(LayerKernels::kTileSide == Tile::kSize);
QUARVEL_VECTOR_WIDTHS_APART(void, compositeBehindTile, LayerKernels::compositeBehindTileAvx512,
                            LayerKernels::compositeBehindTileAvx2, LayerKernels::compositeBehindLanes,
                            (uint8_t * dst, const uint8_t* src, float opacity, const LayerKernels::TileSpan& span),
                            (dst, src, opacity, span))
QUARVEL_VECTOR_WIDTHS_APART(void, compositeTile, LayerKernels::compositeTileAvx512, LayerKernels::compositeTileAvx2,
                            LayerKernels::compositeTileAt,
                            (uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                             const LayerKernels::TileSpan& span),
                            (mode, dst, src, opacity16, span))
QUARVEL_VECTOR_WIDTHS_APART(void, compositeNormalStack, LayerKernels::compositeNormalStackAvx512,
                            LayerKernels::compositeNormalStackAvx2, LayerKernels::compositeNormalStackAt,
                            (uint8_t * dst, const uint32_t* under, const LayerKernels::NormalLayer* layers, int count,
                             const LayerKernels::TileSpan& span),
                            (dst, under, layers, count, span))

bool sameSpan(const LayerKernels::TileSpan& a, const LayerKernels::TileSpan& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

} // namespace

void Layer::compositeLayer(std::shared_ptr<Layer> source, bool behind, float opacity, LayerBlendType blend) {
    compositeLayer(std::move(source), G3D::Rect2D::inf(), behind, opacity, blend);
}

void Layer::compositeLayer(std::shared_ptr<Layer> source, const G3D::Rect2D& rect, bool behind, float opacity,
                           LayerBlendType blend) {
    compositeSteps({{std::move(source), opacity, blend}}, rect, behind, nullptr);
}

void Layer::compositeLayers(const std::vector<CompositeStep>& steps, const G3D::Rect2D& rect) {
    compositeSteps(steps, rect, false, nullptr);
}

void Layer::compositeLayers(const std::vector<CompositeStep>& steps, const G3D::Rect2D& rect, const ColourFill& under) {
    compositeSteps(steps, rect, false, &under);
}

void Layer::compositeSteps(const std::vector<CompositeStep>& steps, const G3D::Rect2D& rect, bool behind,
                           const ColourFill* under) {
    const bool clipped = rect.isFinite();
    // What one step does to one destination tile.
    struct StepOnTile {
        const uint8_t* source;
        int size;
        LayerKernels::TileSpan span;
        float opacity;
        unsigned int opacity16;
        uint32_t mode;
    };
    struct DestinationWork {
        std::shared_ptr<Tile>* slot;
        const FillPart* fill;
    };
    std::vector<DestinationWork> work;
    std::unordered_map<int32_t, size_t> workOf;
    FillPlan plan;
    if (under) {
        planFill(*under, plan);
        for (const FillPart& part : plan.parts) {
            workOf.emplace(Tile::key(part.x, part.y), work.size());
            work.push_back({part.slot, &part});
        }
    }
    // The steps on each tile, in the order of the steps; put in the order of
    // the tiles below.
    std::vector<std::pair<size_t, StepOnTile>> stepsOnTiles;
    const bool single = steps.size() == 1 && !under;
    if (single && steps.front().source) {
        work.reserve(steps.front().source->tileCount());
        stepsOnTiles.reserve(steps.front().source->tileCount());
    }
    std::vector<G3D::Rect2D> mergedBoxes;
    for (const CompositeStep& step : steps) {
        // NaN counts as no opacity.
        if (!step.source || !(step.opacity > 0.0f))
            continue;
        const float opacity = std::min(step.opacity, 1.0f);
        const auto opacity16 = static_cast<unsigned int>(65535.0f * opacity);
        const G3D::Rect2D sourceBox = step.source->boundingBox();
        mergedBoxes.push_back(clipped ? sourceBox.intersect(rect) : sourceBox);
        // Every destination tile is made here, before any task runs, so the
        // tasks never change the tile map.
        for (const auto& [key, tile] : step.source->tiles()) {
            if (!Tile::hasPixels(tile))
                continue;
            if (clipped && !tileSquare(key).intersects(rect, false))
                continue;
            // One step alone meets each tile once and needs no index.
            size_t at = work.size();
            if (single)
                work.push_back({&d->tiles[key], nullptr});
            else if (const auto [found, added] = workOf.try_emplace(key, work.size()); added)
                work.push_back({&d->tiles[key], nullptr});
            else
                at = found->second;
            std::shared_ptr<Tile>& slot = *work[at].slot;
            if (!slot)
                slot = std::make_shared<Tile>(Tile::kSize, Tile::keyX(key), Tile::keyY(key));
            stepsOnTiles.push_back({at, {tile->pixels, tile->size, coveredSpan(sourceBox, key), opacity, opacity16,
                                         static_cast<uint32_t>(step.blend)}});
        }
    }
    // Tile i's steps are ordered[firstStep[i]] up to ordered[firstStep[i + 1]],
    // each tile's in the order of the steps.
    std::vector<size_t> firstStep(work.size() + 1, 0);
    for (const auto& entry : stepsOnTiles)
        ++firstStep[entry.first + 1];
    for (size_t i = 0; i < work.size(); ++i)
        firstStep[i + 1] += firstStep[i];
    std::vector<StepOnTile> ordered(stepsOnTiles.size());
    {
        std::vector<size_t> next(firstStep.begin(), firstStep.end() - 1);
        for (const auto& entry : stepsOnTiles)
            ordered[next[entry.first]++] = entry.second;
    }

    // Layers composited onto a tile in one pass at most; more take more.
    constexpr size_t kStackDepth = 16;
    const auto wholeTile = [](const FillPart& part) {
        return part.fromX == 0 && part.toX == Tile::kSize && part.fromY == 0 && part.toY == Tile::kSize;
    };
    // Normal steps over one span, two or more or one over a fill, go through
    // the tile in one pass: its pixels are read and written once, not once
    // a step and once more for the fill.
    const auto stacked = [&](size_t first, size_t last, const DestinationWork& item, const Tile& destination) {
        if (behind || first == last || !destination.pixels || destination.size != Tile::kSize)
            return false;
        if (last - first == 1 && !item.fill)
            return false;
        for (size_t k = first; k < last; ++k) {
            const StepOnTile& step = ordered[k];
            if (step.mode != 0 || step.size != Tile::kSize || !sameSpan(step.span, ordered[first].span))
                return false;
        }
        return true;
    };

    Dispatch::apply(work.size(), [&](size_t index) {
        // Each task writes its own destination tile only, its steps in order.
        const DestinationWork& item = work[index];
        Tile& destination = **item.slot;
        const size_t first = firstStep[index];
        const size_t last = firstStep[index + 1];
        if (stacked(first, last, item, destination)) {
            const LayerKernels::TileSpan& span = ordered[first].span;
            // A colour under the whole of a whole span starts every pixel; it
            // is not written first.
            uint32_t colour = 0;
            const uint32_t* under = nullptr;
            if (item.fill && wholeTile(*item.fill) && sameSpan(span, LayerKernels::kWholeTile)) {
                std::memcpy(&colour, plan.row, sizeof colour);
                under = &colour;
            } else if (item.fill) {
                fillPart(plan, *item.fill);
            }
            std::array<LayerKernels::NormalLayer, kStackDepth> layers;
            for (size_t k = first; k < last; k += kStackDepth) {
                const size_t count = std::min(kStackDepth, last - k);
                for (size_t j = 0; j < count; ++j)
                    layers[j] = {ordered[k + j].source, ordered[k + j].opacity16};
                compositeNormalStack(destination.pixels, under, layers.data(), int(count), span);
                under = nullptr;
            }
            destination.empty = false;
            return;
        }
        if (item.fill)
            fillPart(plan, *item.fill);
        bool changed = false;
        for (size_t k = first; k < last; ++k) {
            const StepOnTile& step = ordered[k];
            if (!destination.pixels || destination.size != step.size)
                continue;
            if (behind)
                compositeBehindTile(destination.pixels, step.source, step.opacity, step.span);
            else
                compositeTile(step.mode, destination.pixels, step.source, step.opacity16, step.span);
            changed = true;
        }
        if (changed)
            destination.empty = false;
    });

    G3D::Rect2D box = boundingBox();
    for (const G3D::Rect2D& merged : mergedBoxes)
        box.merge(merged);
    setBoundingBox(box);
}

void Layer::blendLayer(std::shared_ptr<Layer> source, std::shared_ptr<Layer> mask) {
    if (!source || !mask)
        return;
    struct MaskedTile {
        int32_t key;
        std::shared_ptr<Tile> mask;
        std::shared_ptr<Tile> destination;
    };
    std::vector<MaskedTile> work;
    work.reserve(mask->tileCount());
    for (const auto& [key, tile] : mask->tiles()) {
        if (Tile::hasPixels(tile))
            work.push_back({key, tile, nullptr});
    }
    // Made on this thread before the tasks run; see compositeLayer.
    for (auto& item : work)
        item.destination = getTileCreateIfNull(Tile::keyX(item.key), Tile::keyY(item.key));
    Dispatch::apply(work.size(), [&](size_t index) {
        // Each task writes its own destination tile; the stamp comes from the
        // atomic change counter.
        const MaskedTile& item = work[index];
        TileUtils::blend(item.destination, source->getTile(Tile::keyX(item.key), Tile::keyY(item.key)), item.mask);
        item.destination->empty = false;
        updateTile(item.destination);
    });
    generateBoundingBox();
}
