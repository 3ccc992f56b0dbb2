#pragma once
// A layer's new label as an undo step. It holds its panel by uuid, so its
// undo renames the layer of that panel whichever panel is current then; the
// old label is taken at the first execution.

#include <string>

#include "Commands/PanelCommand.h"

class RenameLayerCommand : public PanelCommand {
public:
    // With notify the execution sends the panel-changed notification; undo
    // and redo always do.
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
