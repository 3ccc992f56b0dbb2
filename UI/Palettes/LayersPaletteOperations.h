#pragma once
// The layer operations the layers palette asks of the workspace: each checks
// what it needs (a loaded canvas, the layer limit, at least one layer left),
// builds one layer command for the current panel and runs it through the
// workspace's execAndAddUndoPoint, so each operation is one undo step. The
// boxes they raise go through the workspace's showMsgBox.

#include "Commands/PanelCommand.h"
#include "Core/Layer.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QWorkspaceWidget;

namespace LayersPaletteOperations {

// A new text layer for LayerType::Text, a bitmap layer otherwise.
void newLayer(QWorkspaceWidget& workspace, LayerType type);
// Need a selection on the canvas.
void newLayerViaCopy(QWorkspaceWidget& workspace, const std::shared_ptr<Layer>& layer);
void newLayerViaCut(QWorkspaceWidget& workspace, const std::shared_ptr<Layer>& layer);
// An empty list makes an empty group.
void newLayerGroup(QWorkspaceWidget& workspace, const std::vector<std::string>& layerUuids);
// On the given panel, the current one when empty; asks before copying the
// stage layer.
void duplicateLayer(QWorkspaceWidget& workspace, const std::vector<std::string>& layerUuids,
                    std::shared_ptr<Panel> panel);
// False, changing nothing, for the layer's own label, an empty one or one
// that another layer of the canvas bears. With notify the panel-changed
// notification follows.
bool renameLayer(QWorkspaceWidget& workspace, const std::shared_ptr<Layer>& layer, const QString& name,
                 bool notify);
// Refused with a box when it would delete every layer of the canvas.
void deleteLayers(QWorkspaceWidget& workspace, const std::vector<std::string>& layerUuids);
void deleteHiddenLayers(QWorkspaceWidget& workspace);

// False, after the limit box, when the canvas holds the most layers allowed.
bool belowLayerLimit(QWorkspaceWidget& workspace, const Canvas& canvas);

} // namespace LayersPaletteOperations

// A layer's new label as an undo step. It is bound to its panel by uuid, so
// its undo renames the layer of that panel whichever panel is current then.
class RenameLayerCommand : public PanelCommand {
public:
    RenameLayerCommand(const std::string& panelUuid, const std::string& layerUuid, const std::string& newLabel,
                       bool notify);
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    void apply(Operation operation, const std::string& text, bool notify);

    std::string layerUuid_;
    std::string newLabel_;
    std::string oldLabel_;
    bool notify_;
    bool captured_ = false;
};
