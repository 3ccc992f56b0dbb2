#pragma once
// A brightness and contrast curve, evaluated once per tile into a lookup
// table indexed by a pixel's intensity and a channel value. Contrast 100 is
// a threshold: a pixel turns white when its intensity plus the brightness
// exceeds 127, else black.

#include "Core/Effect.h"

#include <cstdint>
#include <vector>

class EffectBrightnessContrast : public Effect {
public:
    EffectBrightnessContrast(float brightness, float contrast, std::shared_ptr<Layer> source,
                             std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask);

    // The 65,536-entry table of a brightness and contrast (each truncated to
    // an integer), indexed by intensity x 256 + channel value; in threshold
    // mode only the first 256 entries, indexed by intensity, are used.
    static std::vector<uint8_t> buildTable(float brightness, float contrast);

    void init() override;
    void processTile(int x, int y) override;
    bool supportTiled() override { return true; }
    void adjustedTiles(std::unordered_set<int>& keys) override;

private:
    float m_brightness;
    float m_contrast;
};
