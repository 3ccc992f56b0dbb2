#pragma once
// Applies a 2-D transform (affine or projective, one matrix per panel) to
// layers of one or several panels in one undo step, resampling bitmap
// pixels bicubically. With a selection in a canvas's quick-mask layer only
// the selected pixels of its bitmap layers are transformed, and the quick
// mask with them. Undo never inverts a matrix: the command keeps a full copy
// of every layer it transforms whole, the tiles a masked transform can
// change, and the quick mask of a masked panel.
//
// Like TranslateLayersCommand the tools may push it with identity matrices
// as a pending undo point, then set the final matrices and execute it.

#include <memory>
#include <string>
#include <vector>

#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/Matrix2D.h"

class TransformLayersCommand : public Command {
public:
    struct LayerData {
        std::string layerUuid;
        std::shared_ptr<Layer> savedLayer;
        CanvasCommandSteps::TileSnapshot source;
        CanvasCommandSteps::TileSnapshot destination;
    };

    TransformLayersCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                           const G3D::Matrix2D& matrix);
    TransformLayersCommand(const std::vector<std::string>& panelUuids,
                           const std::vector<std::vector<std::string>>& layerUuidsPerPanel,
                           const std::vector<G3D::Matrix2D>& matrices);
    ~TransformLayersCommand() override;

    void setTransform(const std::vector<G3D::Matrix2D>& matrices);
    const std::vector<G3D::Matrix2D>& transforms() const { return transforms_; }

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    void exec(size_t index);
    void undo(size_t index);
    void redo(size_t index);

    // The smallest axis-aligned rectangle holding the rectangle's four
    // corners mapped by the matrix.
    static G3D::Rect2D transformedBounds(const G3D::Rect2D& rect, const G3D::Matrix2D& matrix);

private:
    enum class Step { Exec, Undo, Redo };
    void runPanel(size_t index, Step step);

    std::vector<G3D::Matrix2D> transforms_;
    std::vector<std::string> panelUuids_;
    std::vector<std::vector<LayerData>> layerData_;
    std::vector<std::shared_ptr<Layer>> savedMaskLayers_;
    std::vector<CanvasSelectionMode> selectionModes_;
};
