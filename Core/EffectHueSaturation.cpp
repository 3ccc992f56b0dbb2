/*
 * Adjusts the colours of a layer pixel by pixel, in a fixed order: saturation, then hue, then
 * lightness. processTile turns the parameters into integer factors once per tile, then works on a
 * local copy of each pixel's colour and writes it out with the source's alpha. The hue step
 * converts to integer HSV with toHsv, shifts the angle and converts back with toRgb. No pixel
 * depends on its neighbours, so the tile list needs no margin.
 */
#include "Core/EffectHueSaturation.h"

#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Tile.h"

#include <algorithm>
#include <cmath>

namespace {

// Needed because raising the saturation can push a channel below 0 or above 255, where a plain
// cast to a byte would wrap.
int clampByte(int v) { return std::min(255, std::max(0, v)); }

} // namespace

EffectHueSaturation::EffectHueSaturation(float hue, float saturation, float lightness, std::shared_ptr<Layer> source,
                                         std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask)
    : Effect(std::move(source), std::move(target), std::move(mask)), m_hue(hue), m_saturation(saturation),
      m_lightness(lightness) {}

// The largest channel picks the base angle (red 0, green 120, blue 240) and the other two move it
// by up to 60 degrees either way. For (255, 128, 0) the hue is 0.502 x 60 = 30.1, so the result is
// h 30, s 100, v 100. Greys and black get hue 0 and saturation 0.
void EffectHueSaturation::toHsv(int r, int g, int b, int& h, int& s, int& v) {
    const double R = r / 255.0;
    const double G = g / 255.0;
    const double B = b / 255.0;
    const double V = std::max(R, std::max(G, B));
    const double delta = V - std::min(R, std::min(G, B));
    double hue = 0.0;
    double saturation = 0.0;
    if (V != 0.0 && delta != 0.0) {
        saturation = delta / V;
        // Exact comparison works here because V is a copy of one of the three values. On a tie red
        // wins over green, and green over blue.
        if (R == V)
            hue = (G - B) / delta;
        else if (G == V)
            hue = (B - R) / delta + 2.0;
        else
            hue = (R - G) / delta + 4.0;
    }
    hue *= 60.0;
    if (hue < 0.0)
        hue += 360.0;
    h = static_cast<int>(hue);
    s = static_cast<int>(saturation * 100.0);
    v = static_cast<int>(V * 100.0);
}

// Splits the hue into six sectors of 60 degrees, k, and the position f within one. For (30, 100,
// 100), k = 0 and f = 0.5, so t = 0.5 and the colour is (255, 127, 0): a green of 128 passed
// through toHsv comes back one lower.
void EffectHueSaturation::toRgb(int h, int s, int v, int& r, int& g, int& b) {
    const double S = s / 100.0;
    const double V = v / 100.0;
    if (S == 0.0) {
        r = g = b = static_cast<int>(V * 255.0);
        return;
    }
    // The remainder keeps the sign of h, so -30 gives k = -1 and falls to the default case, which
    // yields black. processTile therefore wraps the hue to 0..359 first.
    const double hh = (h % 360) / 60.0;
    const double k = std::floor(hh);
    const double f = hh - k;
    const double p = (1.0 - S) * V;
    const double q = (1.0 - S * f) * V;
    const double t = (1.0 - (1.0 - f) * S) * V;
    double rgb[3] = {0.0, 0.0, 0.0};
    switch (static_cast<int>(k)) {
    case 0:
        rgb[0] = V;
        rgb[1] = t;
        rgb[2] = p;
        break;
    case 1:
        rgb[0] = q;
        rgb[1] = V;
        rgb[2] = p;
        break;
    case 2:
        rgb[0] = p;
        rgb[1] = V;
        rgb[2] = t;
        break;
    case 3:
        rgb[0] = p;
        rgb[1] = q;
        rgb[2] = V;
        break;
    case 4:
        rgb[0] = t;
        rgb[1] = p;
        rgb[2] = V;
        break;
    case 5:
        rgb[0] = V;
        rgb[1] = p;
        rgb[2] = q;
        break;
    default: break; // a negative hue
    }
    r = static_cast<int>(rgb[0] * 255.0);
    g = static_cast<int>(rgb[1] * 255.0);
    b = static_cast<int>(rgb[2] * 255.0);
}

void EffectHueSaturation::init() {
    logStream() << "EffectHueSaturation::init" << std::endl;
    initTargetTiles();
}

void EffectHueSaturation::adjustedTiles(std::unordered_set<int>& keys) { layerTiles(keys, m_source, 0); }

void EffectHueSaturation::processTile(int x, int y) {
    std::shared_ptr<Tile> tile;
    std::shared_ptr<Tile> sourceTile;
    TileArea area;
    if (!pixelTiles(x, y, effectRegion(), tile, sourceTile, area))
        return;

    // Saturations above 100 are stretched so the upper half of the slider
    // reaches further; satF is the factor in 10-bit fixed point.
    const float S = m_saturation > 100.0f ? (m_saturation - 100.0f) * 3.0f + 100.0f : m_saturation;
    // 1024 stands for a factor of 1. A saturation of 150 is stretched to 250 and gives 2560, a
    // factor of 2.5.
    const int satF = truncatedParameter(S * 1024.0f / 100.0f);
    const int hueD = truncatedParameter(m_hue);
    const int L = truncatedParameter(m_lightness);
    // The size of the lightness change on a 0..255 scale, positive for both signs; blend is
    // nonzero just when brightening. With v = 100, lightness 50 gives (100 x 128 + 32385) / 256 =
    // 176, and -50 gives 12800 / 256 = 50.
    const int aL = L > 0 ? 255 * L / 100 : -255 * L / 100;
    const int blend = L > 0 ? 255 * aL : 0;
    const int invA = 255 - aL;
    const bool doSaturation = S != 100.0f;
    const bool doHue = m_hue != 0.0f;
    const bool doLightness = m_lightness != 0.0f;

    for (int Y = area.y0; Y < area.y1; ++Y) {
        uint8_t* out = tile->pixels + Tile::pixelOffset(area.x0, Y);
        const uint8_t* in = sourceTile->pixels + Tile::pixelOffset(area.x0, Y);
        for (int X = area.x0; X < area.x1; ++X, out += 4, in += 4) {
            // Fully transparent source pixels are skipped, which leaves the target's bytes as they
            // were.
            if (in[3] == 0)
                continue;
            int rgb[3] = {in[0], in[1], in[2]};
            if (doSaturation) {
                // The grey level that the channels are moved away from or towards; a factor of 0
                // makes all three equal to it. With I = 100 and factor 2.5, a channel of 200
                // becomes 350 and is clamped to 255.
                const int64_t I = getIntensityByte(in[0], in[1], in[2]);
                for (int& v : rgb)
                    v = clampByte(static_cast<int>(((int64_t(v) - I) * satF + I * 1024) >> 10));
            }
            if (doHue) {
                int h = 0, s = 0, v = 0;
                toHsv(rgb[0], rgb[1], rgb[2], h, s, v);
                int shifted = h + hueD;
                // Whole turns first, so a huge hue costs no long loop.
                shifted %= 360;
                // The remainder can be negative: hue 30 shifted by -400 gives -370, then -10, then
                // 350.
                while (shifted < 0)
                    shifted += 360;
                toRgb(shifted, s, v, rgb[0], rgb[1], rgb[2]);
            }
            if (doLightness) {
                for (int& v : rgb)
                    v = (v * invA + blend) / 256;
            }
            out[0] = static_cast<uint8_t>(clampByte(rgb[0]));
            out[1] = static_cast<uint8_t>(clampByte(rgb[1]));
            out[2] = static_cast<uint8_t>(clampByte(rgb[2]));
            out[3] = in[3];
        }
    }
    applyMask(x, y);
}
