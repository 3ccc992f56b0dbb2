/*
 * Blurs a layer along a straight line centred on each pixel. processTile gathers the tile's area
 * plus a margin of reach() pixels into a grid, computes one list of sample offsets for the tile,
 * and applies that list to every pixel of the area. Samples fall between pixels, so each one
 * blends four neighbours in fixed-point arithmetic. The margin of the grid, the enlarged region
 * and the tile list all come from reach() and must match.
 */
#include "Core/EffectMotionBlur.h"

#include "Base/Vector2.h"
#include "Core/Layer.h"
#include "Core/LayerPixelGrid.h"
#include "Core/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The longest blur line handled; longer ones are cut to it.
constexpr int kMaxReach = 4096;

} // namespace

EffectMotionBlur::EffectMotionBlur(float radius, float angle, std::shared_ptr<Layer> source,
                                   std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask)
    : Effect(std::move(source), std::move(target), std::move(mask)), m_radius(std::fmin(radius, float(kMaxReach))),
      m_angle(angle) {}

// One and a half samples per pixel of length, rounded up: radius 10 gives 16.5, so 17 samples.
int EffectMotionBlur::sampleCount(float radius) { return static_cast<int>(std::ceil((radius + 1.0f) * 3.0f * 0.5f)); }

int EffectMotionBlur::reach() const {
    if (!(m_radius > 0.0f))
        return 0;
    // The line extends half the radius to either side of a pixel, so this margin also leaves room
    // for the extra neighbour that bilinear sampling reads.
    return static_cast<int>(std::ceil(m_radius));
}

void EffectMotionBlur::init() { initTargetTiles(); }

void EffectMotionBlur::adjustedTiles(std::unordered_set<int>& keys) { layerTiles(keys, m_source, reach()); }

void EffectMotionBlur::processTile(int x, int y) {
    // An infinite or NaN angle would make every offset NaN, so nothing is done for it.
    if (!(m_radius > 0.0f) || !m_source || !m_target || !std::isfinite(m_angle))
        return;
    const int r = reach();
    TileArea area;
    // The region grows by the reach because the blur spreads colour beyond the layer's old edges.
    if (!tileArea(effectRegion().expand(float(r)), x, y, area))
        return;
    std::shared_ptr<Tile> tile = m_target->getTile(x, y);
    if (!tile || !tile->pixels)
        return;

    if (!area.isEmpty()) {
        const int readX = area.x0 - r;
        const int readY = area.y0 - r;
        const int rw = area.x1 - area.x0 + 2 * r;
        const int rh = area.y1 - area.y0 + 2 * r;
        LayerPixelGrid grid;
        if (grid.build(*m_source, readX, readY, rw, rh)) {
            // The half turn just swaps the ends of the line, as it is centred on the pixel. For
            // angle 0 and radius 10 the direction is about (-10, 0), so the samples run from x + 5
            // to x - 5. The sine is negated so that the angle turns anticlockwise when rows are
            // numbered downwards.
            const double theta = (double(m_angle) + 180.0) * 2.0 * M_PI / 360.0;
            const G3D::Vector2 direction(float(std::cos(theta) * m_radius), float(-std::sin(theta) * m_radius));
            const G3D::Vector2 start = direction * -0.5f;
            const G3D::Vector2 end = direction * 0.5f;
            const int n = sampleCount(m_radius);
            std::vector<G3D::Vector2> offsets(static_cast<size_t>(n));
            // The first and last samples lie exactly on the ends of the line, hence n - 1; the
            // single-sample case avoids dividing by zero.
            for (int i = 0; i < n; ++i)
                offsets[size_t(i)] = n == 1 ? G3D::Vector2() : start.lerp(end, float(i) / float(n - 1));

            for (int Y = area.y0; Y < area.y1; ++Y) {
                uint8_t* out = tile->pixels + Tile::pixelOffset(area.x0, Y);
                const float i = float(Y - readY);
                for (int X = area.x0; X < area.x1; ++X, out += 4) {
                    const float j = float(X - readX);
                    // Sums over every bilinear tap of every sample: weight
                    // times alpha, and that times each colour byte.
                    uint64_t alphaWeight = 0;
                    uint64_t colour[3] = {0, 0, 0};
                    uint64_t samples = 0;
                    for (const G3D::Vector2& s : offsets) {
                        const float px = j + s.x;
                        const float py = i + s.y;
                        // Written as a negated range test so that NaN is rejected as well. Past it
                        // both coordinates are non-negative, so the casts below round down.
                        if (!(px >= 0.0f && px < float(rw) && py >= 0.0f && py < float(rh)))
                            continue;
                        // Positions with 8 fractional bits: 10.25 becomes 2624, which is pixel 10
                        // with fraction 64. Its horizontal weights are then 192 and 64 out of 256.
                        const int fx = static_cast<int>(px * 256.0f);
                        const int fy = static_cast<int>(py * 256.0f);
                        // Keeps ix + 1 and iy + 1 inside the grid. The grid is at least 2r + 1, so
                        // 3 pixels, wide and high here, and the limit cannot go negative.
                        const int ix = std::min(fx >> 8, rw - 2);
                        const int iy = std::min(fy >> 8, rh - 2);
                        const uint64_t ux = uint64_t(fx & 255);
                        const uint64_t uy = uint64_t(fy & 255);
                        // Bilinear weights on a 16-bit scale; they sum to 65536.
                        const uint64_t weights[4] = {(256 - ux) * (256 - uy), ux * (256 - uy), (256 - ux) * uy,
                                                     ux * uy};
                        const uint8_t* taps[4] = {grid.at(ix, iy), grid.at(ix + 1, iy), grid.at(ix, iy + 1),
                                                  grid.at(ix + 1, iy + 1)};
                        for (int t = 0; t < 4; ++t) {
                            if (!taps[t] || taps[t][3] == 0)
                                continue;
                            const uint64_t wa = weights[t] * taps[t][3];
                            alphaWeight += wa;
                            for (int k = 0; k < 3; ++k)
                                colour[k] += wa * taps[t][k];
                        }
                        // Counted even when some or all four taps are missing or transparent, so
                        // those dilute the alpha below instead of being ignored.
                        ++samples;
                    }
                    if (samples == 0 || alphaWeight == 0) {
                        out[0] = out[1] = out[2] = out[3] = 0;
                        continue;
                    }
                    for (int k = 0; k < 3; ++k)
                        out[k] = static_cast<uint8_t>(std::min<uint64_t>(colour[k] / alphaWeight, 255));
                    // 65536 is the full weight of one sample. If 8 of 17 samples lie on opaque
                    // pixels and the rest on transparent ones, alpha is 255 x 8 / 17 = 120.
                    out[3] = static_cast<uint8_t>(std::min<uint64_t>(alphaWeight / (samples * 65536), 255));
                }
            }
        }
    }
    applyMask(x, y);
}
