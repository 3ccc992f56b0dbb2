/*
 * Carries the steps shared by the tile effects: choosing tiles, creating targets, clipping to a
 * region and applying the mask. In process(), the subclass's init() is expected to call
 * initTargetTiles(), which refreshes the bounding box that effectRegion() later returns and
 * creates the tiles that the parallel processTile() calls look up. Those calls then use
 * pixelTiles() and applyMask().
 */
#include "Core/Effect.h"

#include "Base/Dispatch.h"
#include "Core/Layer.h"
#include "Core/Tile.h"
#include "Core/TileUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Region corners beyond this are treated as this, so that converting them to
// integers stays defined; tile coordinates end far inside it.
constexpr float kCoordinateLimit = 536870912.0f;

// The limit is 2^29, so an origin plus a size is at most 2^30 and still fits an int. A NaN comes
// out as the upper limit, because fmin returns its other argument.
int floorToInt(float v) {
    return static_cast<int>(std::floor(std::fmax(-kCoordinateLimit, std::fmin(kCoordinateLimit, v))));
}

} // namespace

Effect::Effect(std::shared_ptr<Layer> source, std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask)
    : m_source(std::move(source)), m_target(std::move(target)), m_mask(std::move(mask)) {}

Effect::~Effect() = default;

void Effect::layerTiles(std::unordered_set<int>& keys, std::shared_ptr<Layer> const& layer, int radius) {
    if (!layer)
        return;
    for (const auto& entry : layer->tiles()) {
        const std::shared_ptr<Tile>& tile = entry.second;
        if (tile && tile->pixels && !tile->empty)
            keys.insert(entry.first);
    }
    if (radius < 1)
        return;
    // 0.0078125 is 1/128, rounded up: a radius of 1 or 128 needs one ring, 129 needs two.
    const int rings = static_cast<int>(std::ceil(float(radius) * 0.0078125f));
    for (int ring = 0; ring < rings; ++ring) {
        // Works from a copy because inserting may rehash the set being walked, and new keys must
        // wait for the next ring. Keys the caller had already put in the set are widened too.
        const std::vector<int> current(keys.begin(), keys.end());
        for (int key : current) {
            const int x = Tile::keyX(key);
            const int y = Tile::keyY(key);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    keys.insert(Tile::key(x + dx, y + dy));
        }
    }
}

void Effect::setLayers(std::shared_ptr<Layer> source, std::shared_ptr<Layer> target) {
    m_source = std::move(source);
    m_target = std::move(target);
}

void Effect::setMaskLayer(std::shared_ptr<Layer> mask) { m_mask = std::move(mask); }

bool Effect::pixelTiles(int x, int y, const G3D::Rect2D& region, std::shared_ptr<Tile>& target,
                        std::shared_ptr<Tile>& source, TileArea& area) const {
    if (!m_target || !m_source)
        return false;
    target = m_target->getTile(x, y);
    source = m_source->getTile(x, y);
    if (!target || !target->pixels || !source || !source->pixels)
        return false;
    return tileArea(region, x, y, area);
}

void Effect::process() {
    init();
    processTiles();
    cleanup();
}

void Effect::processTiles() {
    std::unordered_set<int> keySet;
    adjustedTiles(keySet);
    // The set removes duplicates, so no two parallel calls get the same tile; the vector gives
    // Dispatch an index to work with.
    const std::vector<int> keys(keySet.begin(), keySet.end());
    Dispatch::apply(keys.size(), [this, &keys](size_t i) { processTile(Tile::keyX(keys[i]), Tile::keyY(keys[i])); });
}

void Effect::initTargetTiles(bool recomputeRegion) {
    if (recomputeRegion) {
        const std::shared_ptr<Layer>& regionLayer = m_mask ? m_mask : m_source;
        if (regionLayer)
            regionLayer->generateBoundingBox();
    }
    if (!m_target)
        return;
    std::unordered_set<int> keys;
    adjustedTiles(keys);
    for (int key : keys) {
        std::shared_ptr<Tile> tile = m_target->getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key));
        tile->empty = false;
    }
}

const G3D::Rect2D& Effect::effectRegion() const {
    static const G3D::Rect2D none;
    if (m_mask)
        return m_mask->boundingBox();
    return m_source ? m_source->boundingBox() : none;
}

bool Effect::tileArea(const G3D::Rect2D& region, int x, int y, TileArea& area) {
    if (region.isEmpty())
        return false;
    const int x0 = floorToInt(region.x0());
    const int y0 = floorToInt(region.y0());
    const int x1 = x0 + floorToInt(region.width());
    const int y1 = y0 + floorToInt(region.height());
    const int tx0 = x * Tile::kSize;
    const int ty0 = y * Tile::kSize;
    // A tile that merely touches the region's edge passes this test and gets an empty area: the
    // pixel loops then do nothing, but the caller still goes on to its mask step.
    if (tx0 > x1 || ty0 > y1 || tx0 + Tile::kSize < x0 || ty0 + Tile::kSize < y0)
        return false;
    // Example with 128-pixel tiles: a region from X = 100 to 150 gives tile 1, which starts at
    // 128, the columns 128 to 149.
    area.x0 = std::max(tx0, x0);
    area.x1 = std::min(x1, tx0 + Tile::kSize);
    area.y0 = std::max(ty0, y0);
    area.y1 = std::min(y1, ty0 + Tile::kSize);
    return true;
}

void Effect::applyMask(int x, int y) {
    if (!m_mask || !m_target)
        return;
    std::shared_ptr<Tile> tile = m_target->getTile(x, y);
    if (!tile)
        return;
    // No mask tile means nothing is selected there, so the whole target tile is cleared.
    std::shared_ptr<Tile> maskTile = m_mask->getTile(x, y);
    if (maskTile)
        TileUtils::clear(tile, maskTile, true);
    else
        tile->clear();
}
