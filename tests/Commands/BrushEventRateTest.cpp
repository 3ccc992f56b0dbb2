// A stroke must not depend on how many pointer events carry it: a machine
// under load coalesces motion events, a fast tablet sends many more. The
// same path with the same pressure ramp, sent as 200 and as 20 events, must
// leave the same layer.

#include "Commands/Tools/CanvasBrushTool.h"

#include "Core/BrushPreset.h"
#include "Core/Layer.h"
#include "Core/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace BrushEventRateTestCases {

using G3D::Vector2;

namespace {

struct Sample {
    Vector2 position;
    float pressure;
};

// events + 1 samples along a polyline from its first to its last corner,
// each corner among them (events is a multiple of the corner count less
// one); the pressure ramps evenly along the length.
std::vector<Sample> samplesAlong(const std::vector<Vector2>& corners, int events, float fromPressure,
                                 float toPressure) {
    const int legs = int(corners.size()) - 1;
    const int perLeg = events / legs;
    float total = 0.0f;
    for (int i = 0; i < legs; ++i)
        total += (corners[size_t(i) + 1] - corners[size_t(i)]).length();
    std::vector<Sample> samples;
    float walked = 0.0f;
    for (int leg = 0; leg < legs; ++leg) {
        const Vector2 a = corners[size_t(leg)], b = corners[size_t(leg) + 1];
        for (int i = leg == 0 ? 0 : 1; i <= perLeg; ++i) {
            const float t = float(i) / float(perLeg);
            const float along = walked + (b - a).length() * t;
            samples.push_back({a + (b - a) * t, fromPressure + (toPressure - fromPressure) * along / total});
        }
        walked += (b - a).length();
    }
    return samples;
}

// A layer with a block of paint, then one stroke over it with the brush
// tool, applied the way the canvas view applies it on release.
std::shared_ptr<Layer> strokeOverPaint(const std::shared_ptr<BrushPreset>& preset, bool erase,
                                       const std::vector<Sample>& samples) {
    auto layer = std::make_shared<Layer>("Paint");
    layer->fillColorLayer(0, 0, 400, 200, 30, 60, 200, 255);
    auto overlay = std::make_shared<Layer>("Draw Overlay");
    CanvasBrushTool tool;
    std::unordered_set<int> changed;
    const G3D::Color3 colour(0.9f, 0.3f, 0.1f);
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& previous = samples[i == 0 ? 0 : i - 1];
        tool.brushEvaluation(overlay, nullptr, changed, preset, CanvasToolBrushFreeform, erase, colour, colour,
                             samples[i].position, previous.position, Vector2(0, 0), samples[i].pressure,
                             previous.pressure, Vector2(0, 0), Vector2(0, 0), false);
    }
    if (erase)
        layer->eraseLayer(overlay, overlay->opacity());
    else
        layer->compositeLayer(overlay, false, overlay->opacity(), LayerBlendType::Normal);
    return layer;
}

// Largest difference of alpha and of alpha-weighted colour between two
// layers, on the 0 to 255 scale, over every tile of either (a missing tile
// reads as transparent), and how many pixels differ by more than the dither
// of stacked dabs can make.
struct Difference {
    int worst = 0;
    long overDither = 0;
};

constexpr int kDitherNoise = 6;

Difference difference(const Layer& a, const Layer& b) {
    std::map<int, std::pair<const uint8_t*, const uint8_t*>> tiles;
    for (const auto& [key, tile] : a.tiles())
        tiles[key].first = tile ? tile->pixels : nullptr;
    for (const auto& [key, tile] : b.tiles())
        tiles[key].second = tile ? tile->pixels : nullptr;
    Difference d;
    const std::vector<uint8_t> clear(size_t(Tile::kSize) * Tile::kSize * 4, 0);
    for (const auto& [key, pair] : tiles) {
        const uint8_t* pa = pair.first ? pair.first : clear.data();
        const uint8_t* pb = pair.second ? pair.second : clear.data();
        for (size_t i = 0; i < clear.size(); i += 4) {
            int pixel = std::abs(int(pa[i + 3]) - int(pb[i + 3]));
            for (size_t c = 0; c < 3; ++c) {
                const int ca = (int(pa[i + c]) * int(pa[i + 3]) + 127) / 255;
                const int cb = (int(pb[i + c]) * int(pb[i + 3]) + 127) / 255;
                pixel = std::max(pixel, std::abs(ca - cb));
            }
            d.worst = std::max(d.worst, pixel);
            d.overDither += pixel > kDitherNoise;
        }
    }
    return d;
}

} // namespace

TEST(BrushEventRateTest, ManyOrFewEventsAlongOnePathLeaveTheSameLayer) {
    struct Case {
        const char* name;
        bool erase;
        bool smoothing;
        std::vector<Vector2> corners;
    };
    const std::vector<Vector2> straight = {Vector2(-30, 40), Vector2(430, 150)};
    const std::vector<Vector2> bent = {Vector2(-30, 40), Vector2(200, 170), Vector2(200, 20), Vector2(430, 100)};
    const Case cases[] = {
        {"brush", false, false, straight},
        {"eraser", true, false, straight},
        {"brush, smoothed", false, true, straight},
        {"eraser, smoothed", true, true, straight},
        {"brush around corners", false, false, bent},
        {"eraser around corners", true, false, bent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto preset = std::make_shared<BrushPreset>("Rate");
        preset->setRadius(14.0f);
        preset->setSpacing(0.1f);
        preset->setFlow(0.8f);
        preset->setFallOff(0.4f);
        preset->setOpacity(0.9f);
        preset->setSmoothing(c.smoothing);
        // Pressure drives the radius, and so the spacing, and the flow.
        preset->setRadiusDynamics(BrushDynamicsPressure);
        preset->setRadiusMin(0.2f);
        preset->setFlowDynamics(BrushDynamicsPressure);

        const std::shared_ptr<Layer> many = strokeOverPaint(preset, c.erase, samplesAlong(c.corners, 198, 0.2f, 1.0f));
        const std::shared_ptr<Layer> few = strokeOverPaint(preset, c.erase, samplesAlong(c.corners, 18, 0.2f, 1.0f));
        // The stroke changed the layer at all.
        const std::shared_ptr<Layer> untouched = strokeOverPaint(preset, c.erase, {});
        EXPECT_GT(difference(*many, *untouched).overDither, 2000);
        // Each dab's dither starts are random, so two runs of one stroke
        // already differ by a few steps where dabs overlap; nothing more.
        const Difference d = difference(*many, *few);
        EXPECT_EQ(d.overDither, 0) << "worst " << d.worst;
    }
}

} // namespace BrushEventRateTestCases
