#pragma once
// The quick matte fill: fills the areas that the strokes of a line-art
// layer enclose, the way flat colour is laid under inked lines. It works on
// a binary picture of the strokes: optionally closed along the canvas edges,
// reduced to a skeleton, small gaps bridged, the outside (or the area around
// a click) flooded, and the result turned into a soft-edged layer of one
// colour, which goes behind the line art, into a new layer or into the
// selection. Every execution computes the matte again.

#include <memory>
#include <string>
#include <vector>

#include "Base/Color3.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Commands/PanelCommand.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"

enum SmartFillLayerCommandTarget : int32_t {
    SmartFillLayerCommandTargetBehind = 0,
    SmartFillLayerCommandTargetNewLayer = 1,
    SmartFillLayerCommandTargetNewSelection = 2,
    SmartFillLayerCommandTargetAddSelection = 3,
    SmartFillLayerCommandTargetSubtractSelection = 4,
};

class SmartFillLayerCommand : public PanelCommand {
public:
    // The several-layer form merges the listed layers into a temporary one;
    // it is meant for the new-layer and new-selection targets.
    SmartFillLayerCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                          int expandAmount, const G3D::Color3& colour, SmartFillLayerCommandTarget target,
                          bool useCanvasBoundary, CanvasToolFillSmartMode mode);
    SmartFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid, int expandAmount,
                          const G3D::Color3& colour, SmartFillLayerCommandTarget target, bool useCanvasBoundary,
                          CanvasToolFillSmartMode mode);
    // Fills only the area around the point (canvas pixels).
    SmartFillLayerCommand(const std::string& panelUuid, const std::string& layerUuid, int expandAmount,
                          const G3D::Color3& colour, SmartFillLayerCommandTarget target, bool useCanvasBoundary,
                          CanvasToolFillSmartMode mode, const G3D::Vector2& point);
    ~SmartFillLayerCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    // True when the rectangle reaches past all four edges of a width x
    // height canvas, so the canvas-boundary option cannot work; with
    // showMessage the current workspace then shows the warning first.
    static bool checkEnclosed(int width, int height, const G3D::Rect2D& rect, bool showMessage);
    // The same for the merged bounding boxes of the listed layers; false
    // when they are empty.
    static bool checkEnclosed(const Canvas* canvas, const std::vector<std::string>& layerUuids, bool showMessage);

    // Mode 1 grows and thins the strokes once per pass; any other mode
    // bridges the traced skeleton's free ends.
    static constexpr int kGrowAndThinMode = 1;

private:
    std::string layerUuid_;
    std::vector<std::string> layerUuids_;
    CanvasToolFillSmartMode mode_;
    int expandAmount_;
    G3D::Color3 colour_;
    SmartFillLayerCommandTarget target_;
    bool useCanvasBoundary_;
    bool hasPoint_ = false;
    G3D::Vector2 point_;
    std::shared_ptr<Layer> savedLayer_;
    // Made once for the new-layer target, so that every redo recreates the
    // same layer; cleared while the layer is not on the canvas.
    std::string fillLayerUuid_;
    std::string newLayerUuid_;
    CanvasSelectionMode savedSelectionMode_ = CanvasSelectionMode::None;
};
