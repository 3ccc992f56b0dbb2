#pragma once
// The undoable flood fill: from a seed pixel, the region of similar colour
// in a source layer is painted into a bitmap layer (the paint bucket) or
// turned into a selection in the quick-mask layer (the magic wand: new,
// add, subtract). Undo keeps only the target tiles the fill touched, or the
// whole quick mask for a new selection, which clears it. Redo fills again on
// the state undo restored.

#include <memory>
#include <string>

#include "Base/Color3.h"
#include "Base/Rect2D.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/PanelCommand.h"

namespace LayerUtils {
class FloodFill;
}

enum FillToolCommandType : int32_t {
    FillToolCommandTypePaintBucket = 0,
    FillToolCommandTypePaintBucketBehind = 1,
    FillToolCommandTypeMagicWandNew = 2,
    FillToolCommandTypeMagicWandAdd = 3,
    FillToolCommandTypeMagicWandSubtract = 4,
};

class FillToolCommand : public PanelCommand {
public:
    // A uuid equal to the quick-mask layer's addresses the quick-mask layer.
    // The selection mask (may be null) is copied, so later changes of the
    // selection do not reach the command.
    FillToolCommand(const std::string& panelUuid, const std::string& sourceLayerUuid,
                    const std::string& targetLayerUuid, std::shared_ptr<Layer> selectionMask,
                    const G3D::Rect2D& bounds, float tolerance, const G3D::Color3& colour, int seedX, int seedY,
                    FillToolCommandType type);
    ~FillToolCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    // The bounding box of the region the first execution filled.
    void filledBounds(G3D::Rect2D& out) const { out = filledBounds_; }

private:
    std::shared_ptr<Layer> resolve(const Canvas& canvas, const std::string& uuid) const;
    bool isSelectionType() const;
    bool seedInBounds() const;
    // The canvas with the source and target resolved; null when the seed is
    // outside the bounds or anything is missing.
    Canvas* begin(Operation operation, std::shared_ptr<Layer>& source, std::shared_ptr<Layer>& target);
    // The marks, previews and notification every operation ends with.
    void finish(Canvas& canvas, const std::shared_ptr<Layer>& target, bool renderTarget);
    // Runs the flood fill into a new layer.
    std::shared_ptr<Layer> fillLayer(const std::shared_ptr<Layer>& source);
    void applyFill(Canvas& canvas, const std::shared_ptr<Layer>& target, const std::shared_ptr<Layer>& fill);

    FillToolCommandType type_;
    std::string sourceLayerUuid_;
    std::string targetLayerUuid_;
    std::shared_ptr<Layer> selectionMask_;
    G3D::Rect2D bounds_;
    G3D::Rect2D filledBounds_;
    int seedX_;
    int seedY_;
    float tolerance_;
    G3D::Color3 colour_;
    std::shared_ptr<Layer> wholeLayerCopy_;
    CanvasCommandSteps::TileSnapshot savedTiles_;
    std::shared_ptr<LayerUtils::FloodFill> floodFiller_;
};
