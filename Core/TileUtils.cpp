#include "Core/TileUtils.h"

#include "Core/Tile.h"

#include <algorithm>
#include <cstdint>

namespace TileUtils {

namespace {

size_t pixelCount(const Tile& tile) {
    return tile.size > 0 ? static_cast<size_t>(tile.size) * static_cast<size_t>(tile.size) : 0;
}

uint8_t capped(unsigned int value) { return static_cast<uint8_t>(std::min(value, 255u)); }

} // namespace

void clear(std::shared_ptr<Tile> tile, std::shared_ptr<Tile> mask, bool invert) {
    if (!tile || !tile->pixels || !mask || !mask->pixels || mask->size != tile->size)
        return;
    uint8_t* pixels = tile->pixels;
    const uint8_t* maskPixels = mask->pixels;
    const size_t count = pixelCount(*tile);
    bool allEmpty = true;
    for (size_t i = 0; i < count; ++i) {
        uint8_t& alpha = pixels[i * 4 + 3];
        if (alpha == 0)
            continue;
        const unsigned int m = maskPixels[i * 4 + 3];
        const unsigned int keep = invert ? m : 255u - m;
        if (keep == 255u) {
            allEmpty = false;
        } else if (keep == 0) {
            alpha = 0;
        } else {
            alpha = static_cast<uint8_t>((keep * alpha) >> 8);
            allEmpty = false;
        }
    }
    tile->empty = allEmpty;
}

void blend(std::shared_ptr<Tile> dst, std::shared_ptr<Tile> src, std::shared_ptr<Tile> mask) {
    if (!dst || !dst->pixels || !mask || !mask->pixels || mask->size != dst->size)
        return;
    const bool sourceEmpty = !src || !src->pixels || src->empty;
    if (!sourceEmpty && src->size != dst->size)
        return;
    uint8_t* d = dst->pixels;
    const uint8_t* m = mask->pixels;
    const size_t count = pixelCount(*dst);
    if (sourceEmpty) {
        for (size_t i = 0; i < count; ++i) {
            const unsigned int strength = m[i * 4 + 3];
            if (strength == 0)
                continue;
            d[i * 4 + 3] = capped(((255u - strength) * d[i * 4 + 3]) >> 8);
        }
    } else {
        const uint8_t* s = src->pixels;
        for (size_t i = 0; i < count; ++i) {
            const unsigned int strength = m[i * 4 + 3];
            uint8_t* dp = d + i * 4;
            const uint8_t* sp = s + i * 4;
            if (strength == 0)
                continue;
            if (sp[3] != 0) {
                if (strength == 255u) {
                    dp[0] = sp[0];
                    dp[1] = sp[1];
                    dp[2] = sp[2];
                    dp[3] = sp[3];
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    dp[c] = capped(((dp[c] * (255u - strength)) >> 8) + ((sp[c] * strength) >> 8));
            } else {
                // A transparent source pulls the colour towards white as the
                // alpha falls.
                for (int c = 0; c < 3; ++c)
                    dp[c] = capped(((dp[c] * (255u - strength)) >> 8) + strength);
                dp[3] = capped(((255u - strength) * dp[3]) >> 8);
            }
        }
    }
    dst->empty = false;
}

} // namespace TileUtils
