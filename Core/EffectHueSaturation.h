#pragma once
// Saturation, hue rotation and lightness of every pixel, each step skipped
// when its parameter is neutral (saturation 100, hue 0, lightness 0). The
// hue step goes through an integer HSV form, so it quantises colours.

#include "Core/Effect.h"

class EffectHueSaturation : public Effect {
public:
    // hue in degrees; saturation and lightness in percent (100 and 0 neutral).
    EffectHueSaturation(float hue, float saturation, float lightness, std::shared_ptr<Layer> source,
                        std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask);

    // Integer hue 0..359, saturation 0..100 and value 0..100 of a colour.
    static void toHsv(int r, int g, int b, int& h, int& s, int& v);
    // The colour of an integer hue (degrees), saturation and value (0..100).
    static void toRgb(int h, int s, int v, int& r, int& g, int& b);

    void init() override;
    void processTile(int x, int y) override;
    bool supportTiled() override { return true; }
    void adjustedTiles(std::unordered_set<int>& keys) override;

private:
    float m_hue;
    float m_saturation;
    float m_lightness;
};
