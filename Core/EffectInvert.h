#pragma once
// Inverts the colours of a layer, or, in mask mode, a selection: the red
// byte and alpha of every pixel of the rectangle are inverted, and places
// where the selection layer has no tile become fully selected.

#include "Core/Effect.h"

class EffectInvert : public Effect {
public:
    // An empty rectangle processes the source's own tiles over its bounding
    // box; otherwise every tile of the rectangle.
    EffectInvert(std::shared_ptr<Layer> source, std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask,
                 const G3D::Rect2D& rect, bool maskMode);

    void init() override;
    void processTile(int x, int y) override;
    bool supportTiled() override { return true; }
    void adjustedTiles(std::unordered_set<int>& keys) override;

private:
    G3D::Rect2D m_rect;
    bool m_maskMode;
};
