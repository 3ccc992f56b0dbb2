#pragma once
// Averages point samples along zoom and rotation paths about the centre of
// the effect region (moved by the centre offset). Samples are weighted by
// their alpha, as in the other blurs, so a uniform area stays as it was and
// transparent neighbours add no dark fringe.

#include "Core/Effect.h"
#include "Core/LayerPixelGrid.h"

class EffectRadialBlur : public Effect {
public:
    // The longest sample path handled; longer reaches are cut to it.
    static constexpr float kMaxReach = 16384.0f;

    EffectRadialBlur(float zoom, float rotation, float offsetX, float offsetY, std::shared_ptr<Layer> source,
                     std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask);

    // How far samples reach from a pixel, for a region of width w and height
    // h: 2 x zoom plus half the arc the rotation sweeps at the corner
    // distance (0 for an empty region).
    static float reach(float zoom, float rotation, float w, float h);

    void init() override;
    void cleanup() override;
    void processTile(int x, int y) override;
    bool supportTiled() override { return true; }
    void adjustedTiles(std::unordered_set<int>& keys) override;

private:
    float m_zoom;
    float m_rotation;
    float m_offsetX;
    float m_offsetY;
    // The source over the effect region, made by init and released by
    // cleanup; only read while processTile calls run.
    LayerPixelGrid m_grid;
};
