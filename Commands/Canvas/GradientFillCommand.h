#pragma once
// A linear two-colour gradient, each colour with its own opacity, over the
// canvas (or over the selection), composited into a layer over or behind its
// pixels or added as a new layer. The start point takes colour B with
// opacity B, the end point colour A with opacity A. Each channel's 16-bit
// value is reduced to 8 bits with a table-driven noise dither, one 128 x 128
// tile per parallel task.
//
// The dither is deterministic: the tables come from a generator with a fixed
// seed and each tile's start index from a generator seeded by its tile key,
// so no task shares a generator and a gradient is the same on every run.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Base/Color3.h"
#include "Base/Vector2.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"

class GradientFillCommand : public PanelCommand {
public:
    static constexpr size_t kDitherSize = 1024;

    // The selection mask (may be null) is copied with a new uuid.
    GradientFillCommand(const std::string& panelUuid, const std::string& layerUuid,
                        const std::shared_ptr<Layer>& selectionMask, const G3D::Color3& colourA,
                        const G3D::Color3& colourB, const float& opacityA, const float& opacityB,
                        const G3D::Vector2& start, const G3D::Vector2& end, bool behind, bool newLayer);
    ~GradientFillCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    // The gradient of a canvas of width x height as a new layer (not on any
    // canvas): every tile of the mask's non-empty tiles, or of the canvas
    // without a mask.
    std::shared_ptr<Layer> makeGradientLayer(int width, int height) const;
    // Made once, so that every redo recreates the same layer.
    const std::string& newLayerUuid() const { return newLayerUuid_; }

private:
    std::string layerUuid_;
    std::shared_ptr<Layer> selectionMask_;
    G3D::Vector2 start_;
    G3D::Vector2 end_;
    G3D::Color3 colourA_;
    G3D::Color3 colourB_;
    float opacityA_;
    float opacityB_;
    bool behind_;
    bool newLayer_;
    std::shared_ptr<Layer> savedLayer_;
    std::string newLayerUuid_;
    LayerSelectionState previous_;
    std::array<uint32_t, kDitherSize> ditherWeights_{};
    std::array<uint32_t, kDitherSize> ditherOffsets_{};
};
