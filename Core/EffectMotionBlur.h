#pragma once
// Averages bilinear samples taken along a line of length radius through each
// pixel, at the given angle in degrees. Samples are weighted by their alpha
// (premultiplied averaging), so a uniform area keeps its colour and alpha
// exactly and transparent neighbours add no dark fringe.

#include "Core/Effect.h"

class EffectMotionBlur : public Effect {
public:
    EffectMotionBlur(float radius, float angle, std::shared_ptr<Layer> source, std::shared_ptr<Layer> target,
                     std::shared_ptr<Layer> mask);

    // The number of samples along the line: ceil((radius + 1) x 1.5).
    static int sampleCount(float radius);

    void init() override;
    void processTile(int x, int y) override;
    bool supportTiled() override { return true; }
    void adjustedTiles(std::unordered_set<int>& keys) override;

private:
    // ceil(radius), clamped to 0 .. kMaxReach.
    int reach() const;

    float m_radius;
    float m_angle;
};
