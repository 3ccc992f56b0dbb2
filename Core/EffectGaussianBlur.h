#pragma once
// A separable blur with triangle weights 16, 32, ..., 16 (c + 1), ..., 16
// over a window of 2c + 1 pixels each way, c = ceil(radius). Alpha is the
// weighted average of the window's alphas (missing pixels count as
// transparent); colour is averaged with each pixel weighted by its alpha, so
// a uniform area keeps its colour and alpha exactly.

#include "Core/Effect.h"

class EffectGaussianBlur : public Effect {
public:
    // The largest window half-width: beyond it the 64-bit sums could overflow.
    static constexpr int kMaxReach = 1000;

    EffectGaussianBlur(float radius, std::shared_ptr<Layer> source, std::shared_ptr<Layer> target,
                       std::shared_ptr<Layer> mask);
    ~EffectGaussianBlur() override;

    // The weight row of half-width c: 2c + 1 integers, w[i] = w[2c - i] =
    // 16 (i + 1), allocated with G3D::System::malloc (null when it cannot be
    // had); the caller frees it with G3D::System::free.
    static int* CreateGaussianBlurRowWeights(int c);

    void init() override;
    void cleanup() override;
    void processTile(int x, int y) override;
    bool supportTiled() override { return true; }
    void adjustedTiles(std::unordered_set<int>& keys) override;

private:
    // ceil(radius), clamped to 0 .. kMaxReach.
    int reach() const;

    float m_radius;
    // The weight row of the current run, made by init and freed by cleanup;
    // only read while processTile calls run.
    int* m_weights = nullptr;
};
