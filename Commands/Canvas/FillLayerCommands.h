#pragma once
// Fills and clears of whole areas, without a flood search:
// - FillLayerCommand: one opaque colour over the canvas rectangle of a layer
//   (limited to the selection when there is one), over or behind its pixels,
//   or as a new layer below it;
// - OpacityFillLayerCommand: recolours a layer's pixels keeping their
//   opacity (all of them, or the connected area under a click), or turns the
//   opacity of layers into a selection;
// - ClearLayerMaskedAreaCommand: erases the selected area (or everything
//   outside it) from several layers.
// None reports a failure; a missing workspace, canvas or layer makes an
// operation do nothing.

#include <memory>
#include <string>
#include <vector>

#include "Base/Color3.h"
#include "Base/Vector2.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"

// Each channel (int)min(255, c x 255) when c x 255 is positive, else 0.
void fillColourBytes(const G3D::Color3& colour, uint8_t bytes[3]);

class FillLayerCommand : public PanelCommand {
public:
    FillLayerCommand(const std::string& panelUuid, const std::string& layerUuid, const G3D::Color3& colour,
                     bool behind, bool newLayer);
    ~FillLayerCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    // Made once, so that every redo recreates the same layer.
    const std::string& newLayerUuid() const { return newLayerUuid_; }

private:
    std::string layerUuid_;
    G3D::Color3 colour_;
    bool behind_;
    bool newLayer_;
    std::shared_ptr<Layer> savedLayer_;
    std::string newLayerUuid_;
    LayerSelectionState previous_;
};

enum OpacityFillLayerCommandTarget : int32_t {
    OpacityFillLayerCommandTargetLayer = 0,
    OpacityFillLayerCommandTargetNewSelection = 1,
    OpacityFillLayerCommandTargetAddSelection = 2,
    OpacityFillLayerCommandTargetSubtractSelection = 3,
};

class OpacityFillLayerCommand : public PanelCommand {
public:
    // A new selection from the opacity of several layers.
    OpacityFillLayerCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids);
    OpacityFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid, const G3D::Color3& colour,
                            OpacityFillLayerCommandTarget target);
    // Only the area 4-connected to the point (canvas pixels) through pixels
    // of the same opacity class (transparent or not).
    OpacityFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid, const G3D::Color3& colour,
                            OpacityFillLayerCommandTarget target, const G3D::Vector2& point);
    ~OpacityFillLayerCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    void fillWithoutPoint(Canvas& canvas, const std::shared_ptr<Layer>& layer, const uint8_t bytes[3]);
    void fillAtPoint(Canvas& canvas, const std::shared_ptr<Layer>& layer, const uint8_t bytes[3]);

    std::string layerUuid_;
    std::vector<std::string> layerUuids_;
    G3D::Color3 colour_;
    OpacityFillLayerCommandTarget target_;
    bool hasPoint_ = false;
    G3D::Vector2 point_;
    CanvasSelectionMode savedSelectionMode_ = CanvasSelectionMode::None;
    std::shared_ptr<Layer> savedLayer_;
};

class ClearLayerMaskedAreaCommand : public PanelCommand {
public:
    // A null mask stands for the canvas's quick-mask layer; the mask is
    // shared with the caller, not copied.
    ClearLayerMaskedAreaCommand(const std::string& panelUuid, const std::string& layerUuid,
                                std::shared_ptr<Layer> mask, bool outside);
    ClearLayerMaskedAreaCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                                std::shared_ptr<Layer> mask, bool outside);
    ~ClearLayerMaskedAreaCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::vector<std::string> layerUuids_;
    std::shared_ptr<Layer> mask_;
    bool outside_;
    std::vector<std::shared_ptr<Layer>> savedLayers_;
    LayerSelectionState previous_;
};
