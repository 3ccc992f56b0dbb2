#pragma once
// Commands that take layers out of a panel's canvas tree or move them inside
// it: delete, delete hidden, reorder and ungroup. Each execution records
// where every layer it touched was, and undo puts the layers back there.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"

// Deletes the given layers (a group with everything in it), passing over
// locked ones unless includeLocked is set.
class DeleteLayersCommand : public PanelCommand {
public:
    DeleteLayersCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                        bool includeLocked);
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    const std::vector<std::string>& layerUuids() const { return layerUuids_; }

protected:
    std::vector<std::string> layerUuids_;
    bool includeLocked_;

private:
    std::deque<std::shared_ptr<Layer>> deletedLayers_;
    std::deque<LayerPlace> deletedLayerPlaces_;
    LayerSelectionState previous_;
};

// Deletes every layer that was hidden when the command was built; redo
// deletes the same layers by uuid.
class DeleteHiddenLayersCommand : public DeleteLayersCommand {
public:
    explicit DeleteHiddenLayersCommand(const std::string& panelUuid);
    void label(std::string& out) override;
};

// Moves layers above or below a target, or to the top of a target group.
// The layers palette lists the dragged layers from the bottom of the canvas up.
class ReorderLayersCommand : public PanelCommand {
public:
    ReorderLayersCommand(const std::string& panelUuid, const std::string& targetLayerUuid, bool intoGroup,
                         bool below, const std::vector<std::string>& layerUuids);
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::string targetLayerUuid_;
    bool intoGroup_;
    bool below_;
    std::vector<std::string> layerUuids_;
    std::vector<std::string> movedLayerUuids_;
    std::vector<LayerPlace> movedLayerPlaces_;
};

// Dissolves a group: its children take its place in their own order.
class UngroupLayers : public PanelCommand {
public:
    UngroupLayers(const std::string& panelUuid, const std::string& groupUuid);
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::string groupUuid_;
    std::shared_ptr<Layer> group_;
    LayerPlace groupPlace_;
    // Lowest first.
    std::vector<std::string> childUuids_;
    LayerSelectionState previous_;
};
