/*
 * Blurs a layer along paths that shrink towards a centre, turn around it, or both. init gathers
 * the source over the whole effect region into m_grid once, because a path may cross many tiles;
 * processTile then reads that shared grid and writes its own target tile, and cleanup releases it.
 * processTile expresses the path as a list of transforms, one per sample, and applies each to the
 * pixel's position. geometry and reach supply the path's size to both the tile list and the
 * sampling.
 */
#include "Core/EffectRadialBlur.h"

#include "Base/Matrix2.h"
#include "Base/Vector2.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Corner distance, zoom per unit of distance and rotation in radians.
struct RadialGeometry {
    float d = 0.0f;
    float zd = 0.0f;
    float rho = 0.0f;
};

// A region of 300 x 400 has a corner distance of 250, so zoom 50 gives 0.2 per unit. A region of
// zero size gets 0 instead of a division by zero.
RadialGeometry geometry(float zoom, float rotation, float w, float h) {
    RadialGeometry g;
    g.d = std::sqrt((w * 0.5f) * (w * 0.5f) + (h * 0.5f) * (h * 0.5f));
    g.zd = g.d > 0.0f ? zoom / g.d : 0.0f;
    g.rho = rotation * 3.1415927f / 180.0f;
    return g;
}

G3D::Matrix2D translation(float x, float y) { return G3D::Matrix2D(G3D::Matrix2::identity(), G3D::Vector2(x, y)); }

} // namespace

EffectRadialBlur::EffectRadialBlur(float zoom, float rotation, float offsetX, float offsetY,
                                   std::shared_ptr<Layer> source, std::shared_ptr<Layer> target,
                                   std::shared_ptr<Layer> mask)
    : Effect(std::move(source), std::move(target), std::move(mask)), m_zoom(zoom), m_rotation(rotation),
      m_offsetX(offsetX), m_offsetY(offsetY) {}

// For a 300 x 400 region, zoom 50 and rotation 90 this is 100 + 250 x 1.571 / 2, about 296.
// Infinite or NaN results become 0, so callers can cast the value to int.
float EffectRadialBlur::reach(float zoom, float rotation, float w, float h) {
    const RadialGeometry g = geometry(zoom, rotation, w, h);
    const float value = g.d * g.zd * 2.0f + std::fabs(g.d * g.rho * 0.5f);
    return std::isfinite(value) ? std::fmin(value, kMaxReach) : 0.0f;
}

void EffectRadialBlur::init() {
    logStream() << "EffectRadialBlur::init" << std::endl;
    initTargetTiles();
    // Released before the early return below, so a region that cannot be used leaves an empty
    // grid, on which processTile stops, and not the one of an earlier run.
    m_grid.release();
    const G3D::Rect2D& region = effectRegion();
    if (region.isEmpty() || !region.isFinite())
        return;
    m_grid.build(*m_source, static_cast<int>(std::floor(region.x0())), static_cast<int>(std::floor(region.y0())),
                 static_cast<int>(std::ceil(region.width())), static_cast<int>(std::ceil(region.height())));
}

void EffectRadialBlur::cleanup() { m_grid.release(); }

void EffectRadialBlur::adjustedTiles(std::unordered_set<int>& keys) {
    const G3D::Rect2D& region = effectRegion();
    const float r = reach(m_zoom, m_rotation, region.width(), region.height());
    // The larger of the two centre shifts, capped so that its sum with the reach still fits an
    // int. processTile enlarges the region by the same sum, so change both together.
    const float offset = std::fmin(std::fmax(std::fabs(m_offsetX), std::fabs(m_offsetY)), kMaxReach);
    layerTiles(keys, m_source, static_cast<int>(offset + r));
}

void EffectRadialBlur::processTile(int x, int y) {
    // With no zoom and no rotation the path is a single point, so the tile is left alone.
    if (!(m_zoom > 0.0f) && m_rotation == 0.0f)
        return;
    if (!m_target || m_grid.isEmpty())
        return;
    std::shared_ptr<Tile> tile = m_target->getTile(x, y);
    if (!tile || !tile->pixels)
        return;

    const G3D::Rect2D& region = effectRegion();
    const float w = region.width();
    const float h = region.height();
    const RadialGeometry g = geometry(m_zoom, m_rotation, w, h);
    const float r = reach(m_zoom, m_rotation, w, h);
    const G3D::Vector2 centre(region.x0() + m_offsetX + w * 0.5f, region.y0() + m_offsetY + h * 0.5f);
    const float offset = std::fmin(std::fmax(std::fabs(m_offsetX), std::fabs(m_offsetY)), kMaxReach);
    TileArea area;
    if (!tileArea(region.expand(offset + r), x, y, area))
        return;

    // Sample i scales about the centre by 1 - zd t and turns by t rho, t = i / n;
    // sample 0 is the pixel itself.
    const int n = static_cast<int>(r);
    std::vector<G3D::Matrix2D> samples;
    // A negative zoom can make n negative, which would turn into a huge size when cast.
    samples.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        const float s = 1.0f - g.zd * t;
        // The product works from right to left: move the centre to the origin, turn, scale, move
        // back. With zd = 0.2, a corner 250 from the centre is drawn in to nearly 200 by the last
        // sample, which is the zoom of 50.
        G3D::Matrix2D m = translation(centre.x, centre.y) * G3D::Matrix2D(s, 0, 0, 0, s, 0, 0, 0, 1);
        if (g.rho != 0.0f) {
            const float phi = t * g.rho;
            m = m * G3D::Matrix2D(std::cos(phi), -std::sin(phi), 0, std::sin(phi), std::cos(phi), 0, 0, 0, 1);
        }
        samples.push_back(m * translation(-centre.x, -centre.y));
    }

    const int gridX = m_grid.x();
    const int gridY = m_grid.y();
    // Truncated sample coordinates beyond this are far outside any grid.
    const float limit = 1.0e9f;
    for (int Y = area.y0; Y < area.y1; ++Y) {
        uint8_t* out = tile->pixels + Tile::pixelOffset(area.x0, Y);
        for (int X = area.x0; X < area.x1; ++X, out += 4) {
            uint64_t hits = 0;
            uint64_t alpha = 0;
            uint64_t colour[3] = {0, 0, 0};
            for (const G3D::Matrix2D& m : samples) {
                G3D::Vector2 p{float(X), float(Y)};
                m.multiplyAffine(p);
                // Also rejects NaN. Casting a float outside the range of int is undefined, so this
                // must come before the casts below.
                if (!(std::fabs(p.x) < limit && std::fabs(p.y) < limit))
                    continue;
                const uint8_t* pixel = m_grid.at(static_cast<int>(p.x) - gridX, static_cast<int>(p.y) - gridY);
                // Places without a pixel are left out of the average altogether; they do not count
                // as transparent.
                if (!pixel)
                    continue;
                ++hits;
                alpha += pixel[3];
                for (int k = 0; k < 3; ++k)
                    colour[k] += uint64_t(pixel[3]) * pixel[k];
            }
            if (hits == 0) {
                // No sample met a pixel: keep the source pixel itself.
                if (const uint8_t* own = m_grid.at(X - gridX, Y - gridY))
                    std::copy(own, own + 4, out);
                continue;
            }
            // All samples found were fully transparent, so the colour division below would be by
            // zero.
            if (alpha == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Colour is divided by the alpha sum and alpha by the hits. Two samples, one opaque
            // with red 200 and one transparent, give red 200 and alpha 127.
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<uint8_t>(std::min<uint64_t>(colour[k] / alpha, 255));
            out[3] = static_cast<uint8_t>(std::min<uint64_t>(alpha / hits, 255));
        }
    }
    applyMask(x, y);
}
