#pragma once
// Stamps the dabs of a brush preset at stroke points into the 128 x 128 RGBA8
// tiles of a layer: procedural soft ellipses or resampled tip textures,
// modulated by a paper texture, scaled by flow and pressure, accumulated into
// the alpha channel and dithered to 8 bits. The colour bytes of every pixel a
// dab reaches become the paint colour (0 for the eraser).
//
// The call first works out every dab and queues it on each tile its
// rectangle touches, in stroke order; then one job per tile runs through its
// queue, the jobs in parallel, and the call waits for them. A job writes only
// its own tile, in the order the dabs came, and draws no random numbers, so
// the result depends only on the inputs and the random sequence, never on how
// the jobs were scheduled: it is the same as drawing dab after dab.

#include "Base/Color3.h"
#include "Base/ImageOps.h"
#include "Base/Vector2.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class BrushPreset;
class Layer;

// Where a dab's coverage comes from.
enum class DabTip {
    // The procedural ellipse.
    None,
    // A tip too small to resample: a block of one grey, not turned.
    Solid,
    // The tip texture, resampled where each tile job reads it.
    Resampled,
};

// One dab as every tile job of it sees it.
struct SampleInfo {
    // The dab centre after position jitter, in canvas pixels.
    G3D::Vector2 position;
    // The point's pen pressure x 65279.
    int pressure = 0;
    // Effective radius in pixels.
    float radius = 0.0f;
    // Ratio of the ellipse's minor to major axis.
    float shape = 1.0f;
    // Radians.
    float rotation = 0.0f;
    // 0 to 65279.
    int flow = 0;
    // The fraction of the squared radius that is fully covered.
    float fallOff = 0.0f;
    DabTip tip = DabTip::None;
    // The grey of a Solid tip.
    uint8_t tipGrey = 0;
    // The tip texture's warp into the dab rectangle, for a Resampled tip;
    // it reads the preset's tip image, which outlives the call.
    ImageOps::AffineLinearWarp1 tipWarp;
    // The dab rectangle in canvas pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class BrushRendering {
public:
    // The seed that leaves the running process-wide sequence going.
    static constexpr int kContinueSequence = -1;
    // The seed the process-wide sequence starts from.
    static constexpr uint32_t kProcessSeed = 4028146898u;
    // Entries of each dither table.
    static constexpr int kDitherTableSize = 1024;
    // Scale of the fixed-point fractions (0xFEFF, not 65535).
    static constexpr uint32_t kFractionScale = 65279;

    // Renders one dab per point into target and adds the key of every tile of
    // every rendered dab's rectangle to tileKeys. pressures holds one value
    // per point or is empty; tilts of another length than points switch tilt
    // rotation off. lockLayer (may be null) limits the pixels reached: by its
    // alpha when lockColor is black, otherwise to its pixels of exactly that
    // colour. seed kContinueSequence draws from the process-wide generator;
    // any other seed draws from a private generator started from it.
    static void brushRender(std::shared_ptr<Layer> target, std::unordered_set<int>& tileKeys,
                            const std::vector<G3D::Vector2>& points, const std::vector<float>& pressures,
                            const std::vector<G3D::Vector2>& tilts, const G3D::Vector2& previousPoint,
                            const G3D::Vector2& pressDirection, std::shared_ptr<Layer> lockLayer, bool eraser,
                            const G3D::Color3& paintColor, const G3D::Color3& lockColor,
                            std::shared_ptr<BrushPreset> preset, int seed);

    // The dither tables, built on first use and never changed afterwards.
    static const uint32_t* ditherLookupMult();
    static const uint32_t* ditherLookupAdd();
    // 16-bit coverage v to 8 bits with the dither entry at index: rounds up
    // when the low byte, weighed by the entry, reaches half; at most 255.
    static uint8_t ditherAlpha(uint32_t v, int index);
};
