/*
 * Adjusts brightness and contrast through a lookup table built from the two parameters. Each
 * pixel's intensity selects a shift that is added to its three colour channels, or, at contrast
 * 100, decides between black and white. processTile() clips to the effect region, maps the pixels
 * and finishes with the mask.
 */
#include "Core/EffectBrightnessContrast.h"

#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Tile.h"

#include <algorithm>
#include <cmath>

namespace {

// Contrast at which the curve becomes a threshold.
constexpr int kThresholdContrast = 100;
constexpr size_t kTableSize = 65536;

// The negated test also sends NaN to 0.
uint8_t clampByte(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

} // namespace

EffectBrightnessContrast::EffectBrightnessContrast(float brightness, float contrast, std::shared_ptr<Layer> source,
                                                   std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask)
    : Effect(std::move(source), std::move(target), std::move(mask)), m_brightness(brightness), m_contrast(contrast) {}

std::vector<uint8_t> EffectBrightnessContrast::buildTable(float brightness, float contrast) {
    const int b = truncatedParameter(brightness);
    const int c = truncatedParameter(contrast);
    std::vector<uint8_t> table(kTableSize, 0);
    // Only the first 256 entries are used in this mode, indexed by intensity alone. With
    // brightness 0, intensity 127 gives 0 and 128 gives 255.
    if (c == kThresholdContrast) {
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = b + i > 127 ? 255 : 0;
        return table;
    }
    for (int i = 0; i < 256; ++i) {
        float shift;
        if (c < 0) {
            // Negative contrast pulls intensities toward 127: at contrast -50 and brightness 0,
            // intensity 227 gets a shift of -50.
            const float m = float(c + 100);
            shift = std::trunc(float(i - 127) * m / 100.0f + 127.0f - float(i) + float(b));
        } else if (c == 0) {
            shift = float(b);
        } else {
            // Contrast 100 returned earlier, so d is not zero. At contrast 50 and brightness 0,
            // intensity 177 gets a shift of +50.
            const float d = float(100 - c);
            shift = std::trunc(float(i - 127 + b) * 100.0f / d + 127.0f - float(i));
        }
        // Row i holds the results for intensity i, one per channel value j.
        for (int j = 0; j < 256; ++j)
            table[size_t(i) * 256 + size_t(j)] = clampByte(float(j) + shift);
    }
    return table;
}

void EffectBrightnessContrast::init() {
    logStream() << "EffectBrightnessContrast::init" << std::endl;
    initTargetTiles();
}

void EffectBrightnessContrast::adjustedTiles(std::unordered_set<int>& keys) { layerTiles(keys, m_source, 0); }

void EffectBrightnessContrast::processTile(int x, int y) {
    std::shared_ptr<Tile> tile;
    std::shared_ptr<Tile> sourceTile;
    TileArea area;
    if (!pixelTiles(x, y, effectRegion(), tile, sourceTile, area))
        return;

    // Must truncate as buildTable() does, since the two table layouts are indexed differently;
    // 100.9 counts as 100 in both.
    const bool threshold = truncatedParameter(m_contrast) == kThresholdContrast;
    // Local to the call, so concurrent tiles share no table.
    const std::vector<uint8_t> table = buildTable(m_brightness, m_contrast);
    for (int Y = area.y0; Y < area.y1; ++Y) {
        uint8_t* out = tile->pixels + Tile::pixelOffset(area.x0, Y);
        const uint8_t* in = sourceTile->pixels + Tile::pixelOffset(area.x0, Y);
        for (int X = area.x0; X < area.x1; ++X, out += 4, in += 4) {
            // Fully transparent source pixels leave the target pixel untouched.
            if (in[3] == 0)
                continue;
            const size_t intensity = getIntensityByte(in[0], in[1], in[2]);
            if (threshold) {
                out[0] = out[1] = out[2] = table[intensity];
            } else {
                for (int k = 0; k < 3; ++k)
                    out[k] = table[intensity * 256 + in[k]];
            }
            out[3] = in[3];
        }
    }
    applyMask(x, y);
}
