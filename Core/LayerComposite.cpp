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
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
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
                             const LayerKernels::TileSpan& span, bool fromMemory),
                            (mode, dst, src, opacity16, span, fromMemory))
QUARVEL_VECTOR_WIDTHS_APART(void, compositeNormalStack, LayerKernels::compositeNormalStackAvx512,
                            LayerKernels::compositeNormalStackAvx2, LayerKernels::compositeNormalStackAt,
                            (uint8_t * dst, const uint32_t* under, const LayerKernels::NormalLayer* layers, int count,
                             const LayerKernels::TileSpan& span),
                            (dst, under, layers, count, span))

// 256 tiles: 16 MiB of destination and as much source, more than a
// processor's last-level cache.
constexpr size_t kFromMemoryTiles = 256;

bool sameSpan(const LayerKernels::TileSpan& a, const LayerKernels::TileSpan& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

} // namespace

void Layer::compositeLayer(std::shared_ptr<Layer> source, bool behind, float opacity, LayerBlendType blend) {
    compositeLayer(std::move(source), G3D::Rect2D::inf(), behind, opacity, blend);
}

void Layer::compositeLayer(std::shared_ptr<Layer> source, const G3D::Rect2D& rect, bool behind, float opacity,
                           LayerBlendType blend) {
    const CompositeStep step{std::move(source), opacity, blend};
    compositeSteps(&step, 1, rect, behind, nullptr);
}

void Layer::compositeLayers(const std::vector<CompositeStep>& steps, const G3D::Rect2D& rect) {
    compositeSteps(steps.data(), steps.size(), rect, false, nullptr);
}

void Layer::compositeLayers(const std::vector<CompositeStep>& steps, const G3D::Rect2D& rect, const ColourFill& under) {
    compositeSteps(steps.data(), steps.size(), rect, false, &under);
}

void Layer::compositeSteps(const CompositeStep* steps, size_t count, const G3D::Rect2D& rect, bool behind,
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
    // A step that takes part, as the tasks that find its tiles themselves
    // read it.
    struct StepSource {
        const Layer* layer;
        G3D::Rect2D box;
        float opacity;
        unsigned int opacity16;
        uint32_t mode;
    };
    // The plan of one call. Kept on the thread for the next call, so that a
    // composite of a few tiles (a stroke's dab) asks the heap for nothing; a
    // call made while it is in use has one of its own.
    struct Plan {
        std::vector<DestinationWork> work;
        std::unordered_map<int32_t, size_t> workOf;
        FillPlan fill;
        std::vector<StepSource> sources;
        // Without a grid: tile i's steps are ordered[firstStep[i]] up to
        // ordered[firstStep[i + 1]], or ordered[i] alone for a single step.
        std::vector<std::pair<size_t, StepOnTile>> stepsOnTiles;
        std::vector<size_t> firstStep;
        std::vector<size_t> next;
        std::vector<StepOnTile> ordered;
        bool busy = false;

        void clear() {
            work.clear();
            workOf.clear();
            fill.parts.clear();
            sources.clear();
            stepsOnTiles.clear();
            firstStep.clear();
            next.clear();
            ordered.clear();
        }
        // A plan of a whole large layer is not held on to.
        void release() {
            constexpr size_t kKeptTiles = 1024;
            if (work.capacity() > kKeptTiles || ordered.capacity() > kKeptTiles ||
                stepsOnTiles.capacity() > kKeptTiles || fill.parts.capacity() > kKeptTiles ||
                workOf.bucket_count() > kKeptTiles)
                *this = Plan();
        }
    };
    static thread_local Plan reused;
    std::unique_ptr<Plan> own;
    Plan& plan = reused.busy ? *(own = std::make_unique<Plan>()) : reused;
    plan.clear();
    plan.busy = true;
    struct Hold {
        Plan& plan;
        ~Hold() {
            plan.busy = false;
            plan.release();
        }
    } hold{plan};
    std::vector<DestinationWork>& work = plan.work;

    {
        // The workers wake while this thread plans: both take about as long.
        // A clipped call (a stroke's dab) meets no more tiles than its
        // rectangle's, and wakes no more workers than those.
        size_t reach = SIZE_MAX;
        if (clipped && !rect.isEmpty()) {
            const double size = Tile::kSize;
            const double columns = std::ceil(double(rect.x1()) / size) - std::floor(double(rect.x0()) / size);
            const double rows = std::ceil(double(rect.y1()) / size) - std::floor(double(rect.y0()) / size);
            const double tiles = columns * rows;
            reach = tiles >= 1.0 ? size_t(std::min(tiles, 1e9)) : 1;
        }
        size_t expected = 0;
        for (const CompositeStep& step : std::span(steps, count))
            expected += step.source ? std::min(step.source->tileCount(), reach) : 0;
        // A fill is taken to need more than one tile.
        Dispatch::prepare(expected + (under ? 2 : 0));
    }
    if (under) {
        planFill(*under, plan.fill);
        for (const FillPart& part : plan.fill.parts)
            work.push_back({part.slot, &part});
    }
    G3D::Rect2D box = boundingBox();
    for (const CompositeStep& step : std::span(steps, count)) {
        // NaN counts as no opacity.
        if (!step.source || !(step.opacity > 0.0f))
            continue;
        const float opacity = std::min(step.opacity, 1.0f);
        const G3D::Rect2D sourceBox = step.source->boundingBox();
        box.merge(clipped ? sourceBox.intersect(rect) : sourceBox);
        plan.sources.push_back({step.source.get(), sourceBox, opacity, static_cast<unsigned int>(65535.0f * opacity),
                                static_cast<uint32_t>(step.blend)});
    }

    // When the fill's tiles hold every tile that meets rect, each task finds
    // its own tile's steps, and this thread walks no source's tiles: the
    // walk, with a cache miss or two a tile, would leave the others waiting.
    // A source that is this layer sees the fill's tiles, so it is walked.
    const auto fillHoldsRect = [&] {
        if (!under || !clipped || plan.fill.parts.empty() || rect.isEmpty())
            return false;
        for (const StepSource& source : plan.sources) {
            if (source.layer == this)
                return false;
        }
        const FillPart& first = plan.fill.parts.front();
        const FillPart& last = plan.fill.parts.back();
        // The tile columns and rows whose squares meet rect without touching
        // it only at an edge.
        const double size = Tile::kSize;
        return std::floor(double(rect.x0()) / size) >= first.x && std::ceil(double(rect.x1()) / size) - 1 <= last.x &&
               std::floor(double(rect.y0()) / size) >= first.y && std::ceil(double(rect.y1()) / size) - 1 <= last.y;
    };
    const bool grid = fillHoldsRect();
    const bool single = plan.sources.size() == 1 && !under;
    if (!grid) {
        if (single) {
            work.reserve(plan.sources.front().layer->tileCount());
            plan.ordered.reserve(plan.sources.front().layer->tileCount());
        } else {
            for (size_t i = 0; i < work.size(); ++i)
                plan.workOf.emplace(Tile::key(work[i].fill->x, work[i].fill->y), i);
        }
        for (const StepSource& source : plan.sources) {
            // Every destination tile is made here, before any task runs, so
            // the tasks never change the tile map.
            for (const auto& [key, tile] : source.layer->tiles()) {
                if (!Tile::hasPixels(tile))
                    continue;
                if (clipped && !tileSquare(key).intersects(rect, false))
                    continue;
                // One step alone meets each tile once and needs no index.
                size_t at = work.size();
                if (single)
                    work.push_back({&d->tiles[key], nullptr});
                else if (const auto [found, added] = plan.workOf.try_emplace(key, work.size()); added)
                    work.push_back({&d->tiles[key], nullptr});
                else
                    at = found->second;
                std::shared_ptr<Tile>& slot = *work[at].slot;
                if (!slot)
                    slot = std::make_shared<Tile>(Tile::kSize, Tile::keyX(key), Tile::keyY(key));
                const StepOnTile onTile{tile->pixels,      tile->size,       coveredSpan(source.box, key),
                                        source.opacity, source.opacity16, source.mode};
                if (single)
                    plan.ordered.push_back(onTile);
                else
                    plan.stepsOnTiles.push_back({at, onTile});
            }
        }
        if (!single) {
            // Counted into the order of the tiles, each tile's in the order
            // of the steps.
            plan.firstStep.assign(work.size() + 1, 0);
            for (const auto& entry : plan.stepsOnTiles)
                ++plan.firstStep[entry.first + 1];
            for (size_t i = 0; i < work.size(); ++i)
                plan.firstStep[i + 1] += plan.firstStep[i];
            plan.ordered.resize(plan.stepsOnTiles.size());
            plan.next.assign(plan.firstStep.begin(), plan.firstStep.end() - 1);
            for (const auto& entry : plan.stepsOnTiles)
                plan.ordered[plan.next[entry.first]++] = entry.second;
        }
    }

    // Layers composited onto a tile in one pass at most; more take more.
    constexpr size_t kStackDepth = 16;
    const auto wholeTile = [](const FillPart& part) {
        return part.fromX == 0 && part.toX == Tile::kSize && part.fromY == 0 && part.toY == Tile::kSize;
    };
    // Normal steps over one span, two or more or one over a fill, go through
    // the tile in one pass: its pixels are read and written once, not once
    // a step and once more for the fill.
    const auto stacked = [&](const StepOnTile* onTile, size_t onTileCount, const DestinationWork& item,
                             const Tile& destination) {
        if (behind || onTileCount == 0 || !destination.pixels || destination.size != Tile::kSize)
            return false;
        if (onTileCount == 1 && !item.fill)
            return false;
        for (size_t k = 0; k < onTileCount; ++k) {
            if (onTile[k].mode != 0 || onTile[k].size != Tile::kSize || !sameSpan(onTile[k].span, onTile[0].span))
                return false;
        }
        return true;
    };
    const FillPlan& fill = plan.fill;
    // A composite of more tiles than the caches hold finds them in memory,
    // so the tile loops fetch ahead of their loads; a smaller one, a
    // stroke's or a piece of the canvas, mostly finds them in the cache,
    // where that only costs time.
    const bool fromMemory = work.size() >= kFromMemoryTiles;
    const auto task = [&](size_t index) {
        // Each task writes its own destination tile only, its steps in order.
        const DestinationWork& item = work[index];
        Tile& destination = **item.slot;
        const StepOnTile* onTile = nullptr;
        size_t onTileCount = 0;
        if (grid) {
            // Kept on the thread, as the plan is.
            static thread_local std::vector<StepOnTile> found;
            found.clear();
            const int32_t key = Tile::key(item.fill->x, item.fill->y);
            if (tileSquare(key).intersects(rect, false)) {
                for (const StepSource& source : plan.sources) {
                    const TileMap& tiles = source.layer->tiles();
                    const auto at = tiles.find(key);
                    if (at == tiles.end() || !Tile::hasPixels(at->second))
                        continue;
                    const Tile& tile = *at->second;
                    found.push_back({tile.pixels, tile.size, coveredSpan(source.box, key), source.opacity,
                                     source.opacity16, source.mode});
                }
            }
            onTile = found.data();
            onTileCount = found.size();
        } else if (single) {
            onTile = &plan.ordered[index];
            onTileCount = 1;
        } else {
            onTile = plan.ordered.data() + plan.firstStep[index];
            onTileCount = plan.firstStep[index + 1] - plan.firstStep[index];
        }
        if (stacked(onTile, onTileCount, item, destination)) {
            const LayerKernels::TileSpan& span = onTile[0].span;
            // A colour under the whole of a whole span starts every pixel; it
            // is not written first.
            uint32_t colour = 0;
            const uint32_t* underColour = nullptr;
            if (item.fill && wholeTile(*item.fill) && sameSpan(span, LayerKernels::kWholeTile)) {
                std::memcpy(&colour, fill.row, sizeof colour);
                underColour = &colour;
            } else if (item.fill) {
                fillPart(fill, *item.fill);
            }
            std::array<LayerKernels::NormalLayer, kStackDepth> layers;
            for (size_t k = 0; k < onTileCount; k += kStackDepth) {
                const size_t depth = std::min(kStackDepth, onTileCount - k);
                for (size_t j = 0; j < depth; ++j)
                    layers[j] = {onTile[k + j].source, onTile[k + j].opacity16};
                compositeNormalStack(destination.pixels, underColour, layers.data(), int(depth), span);
                underColour = nullptr;
            }
            destination.empty = false;
            return;
        }
        if (item.fill)
            fillPart(fill, *item.fill);
        bool changed = false;
        for (size_t k = 0; k < onTileCount; ++k) {
            const StepOnTile& step = onTile[k];
            if (!destination.pixels || destination.size != step.size)
                continue;
            if (behind)
                compositeBehindTile(destination.pixels, step.source, step.opacity, step.span);
            else
                compositeTile(step.mode, destination.pixels, step.source, step.opacity16, step.span, fromMemory);
            changed = true;
        }
        if (changed)
            destination.empty = false;
    };
    // One pointer fits the loop's function without a heap block.
    Dispatch::apply(work.size(), [&task](size_t index) { task(index); });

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
