/*
 * Blurs a layer tile by tile with weighted sums, first down the columns and then across the rows.
 * init builds the weight row that processTile reads, so it must run before the tiles; cleanup
 * frees it. processTile gathers the tile's area plus a margin of reach() pixels into a grid, sums
 * each grid column for one output row, then combines those sums per pixel. The same reach() sets
 * the weight count, the margin and the tile list, so the three must stay in step.
 */
#include "Core/EffectGaussianBlur.h"

#include "Base/System.h"
#include "Core/Layer.h"
#include "Core/LayerPixelGrid.h"
#include "Core/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

EffectGaussianBlur::EffectGaussianBlur(float radius, std::shared_ptr<Layer> source, std::shared_ptr<Layer> target,
                                       std::shared_ptr<Layer> mask)
    : Effect(std::move(source), std::move(target), std::move(mask)), m_radius(radius) {}

EffectGaussianBlur::~EffectGaussianBlur() { cleanup(); }

int* EffectGaussianBlur::CreateGaussianBlurRowWeights(int c) {
    if (c < 0)
        return nullptr;
    const size_t count = static_cast<size_t>(2 * c + 1);
    int* weights = static_cast<int*>(G3D::System::malloc(count * sizeof(int)));
    if (!weights)
        return nullptr;
    // Fills from both ends towards the middle, which is written twice with the same value. For c =
    // 2 the row is 16, 32, 48, 32, 16.
    for (int i = 0; i <= c; ++i) {
        weights[i] = 16 * (i + 1);
        weights[2 * c - i] = 16 * (i + 1);
    }
    return weights;
}

int EffectGaussianBlur::reach() const {
    // The negated test also sends a NaN radius to 0, before the cast to int.
    if (!(m_radius > 0.0f))
        return 0;
    return static_cast<int>(std::ceil(std::fmin(m_radius, float(kMaxReach))));
}

void EffectGaussianBlur::init() {
    // Frees the row of an earlier run, which would leak once m_weights is overwritten.
    cleanup();
    m_weights = CreateGaussianBlurRowWeights(reach());
    initTargetTiles();
}

void EffectGaussianBlur::cleanup() {
    G3D::System::free(m_weights);
    // The destructor runs this again after an ordinary cleanup, so the pointer is cleared to keep
    // the row from being freed twice.
    m_weights = nullptr;
}

void EffectGaussianBlur::adjustedTiles(std::unordered_set<int>& keys) { layerTiles(keys, m_source, reach()); }

void EffectGaussianBlur::processTile(int x, int y) {
    if (!(m_radius > 0.0f) || !m_weights || !m_source || !m_target)
        return;
    const int c = reach();
    TileArea area;
    if (!tileArea(effectRegion().expand(float(c)), x, y, area))
        return;
    std::shared_ptr<Tile> tile = m_target->getTile(x, y);
    if (!tile || !tile->pixels)
        return;

    // An empty area skips the blur but still goes on to applyMask.
    if (!area.isEmpty()) {
        const int window = 2 * c + 1;
        const int areaWidth = area.x1 - area.x0;
        const int gridWidth = areaWidth + 2 * c;
        const int gridHeight = (area.y1 - area.y0) + 2 * c;
        // The grid starts c pixels left of and above the area, so the window of output column i
        // spans grid columns i to i + 2c, centred on i + c.
        LayerPixelGrid grid;
        if (grid.build(*m_source, area.x0 - c, area.y0 - c, gridWidth, gridHeight)) {
            const int* w = m_weights;
            // At c = 1000 the weights sum to 16,032,016. That squared, times 256 x 255 for alpha
            // and colour, is about 1.68e19, just under the 64-bit limit of about 1.84e19.
            uint64_t weightSum = 0;
            for (int i = 0; i < window; ++i)
                weightSum += uint64_t(w[i]);
            // Every window position counts, missing pixels as transparent.
            const uint64_t totalWeight = weightSum * weightSum;

            // Per grid column, the vertical window sums of the current output
            // row: alpha weight, alpha and alpha-weighted colour.
            struct ColumnSums {
                uint64_t alphaWeight = 0;
                uint64_t alpha = 0;
                uint64_t colour[3] = {0, 0, 0};
            };
            std::vector<ColumnSums> columns(static_cast<size_t>(gridWidth));

            for (int Y = area.y0; Y < area.y1; ++Y) {
                const int gy0 = Y - area.y0; // grid row of the window's top
                for (int gx = 0; gx < gridWidth; ++gx) {
                    ColumnSums sums;
                    for (int dy = 0; dy < window; ++dy) {
                        const uint8_t* p = grid.at(gx, gy0 + dy);
                        if (!p || p[3] == 0)
                            continue;
                        // 0..256, so an opaque pixel weighs exactly 256.
                        const uint64_t a = p[3];
                        const uint64_t weight = uint64_t(w[dy]) * (a + (a >> 7));
                        sums.alphaWeight += weight;
                        sums.alpha += uint64_t(w[dy]) * a;
                        for (int k = 0; k < 3; ++k)
                            sums.colour[k] += weight * p[k];
                    }
                    columns[static_cast<size_t>(gx)] = sums;
                }
                uint8_t* out = tile->pixels + Tile::pixelOffset(area.x0, Y);
                for (int i = 0; i < areaWidth; ++i, out += 4) {
                    uint64_t alphaWeight = 0;
                    uint64_t alpha = 0;
                    uint64_t colour[3] = {0, 0, 0};
                    for (int dx = 0; dx < window; ++dx) {
                        const ColumnSums& column = columns[static_cast<size_t>(i + dx)];
                        const uint64_t wx = uint64_t(w[dx]);
                        alphaWeight += wx * column.alphaWeight;
                        alpha += wx * column.alpha;
                        for (int k = 0; k < 3; ++k)
                            colour[k] += wx * column.colour[k];
                    }
                    // No pixel in the window has any alpha, so there is no colour to average and
                    // the division below would be by zero.
                    if (alphaWeight == 0) {
                        out[0] = out[1] = out[2] = out[3] = 0;
                        continue;
                    }
                    for (int k = 0; k < 3; ++k)
                        out[k] = static_cast<uint8_t>(std::min<uint64_t>(colour[k] / alphaWeight, 255));
                    // Divides by the full window weight, so edges fade out. For c = 1, an opaque
                    // area whose left window column is missing gives 255 x 48 / 64 = 191.
                    out[3] = static_cast<uint8_t>(std::min<uint64_t>(alpha / totalWeight, 255));
                }
            }
        }
    }
    applyMask(x, y);
}
