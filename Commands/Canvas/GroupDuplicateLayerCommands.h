#pragma once
// Commands that build new layers out of existing ones: a numbered group
// holding given layers, and copies of layers in the same or another panel.
// The group's and the copies' uuids are made once, by the constructor, so
// redo and the later steps of a compound command find the same layers.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"

class NewLayerGroupCommand : public PanelCommand {
public:
    explicit NewLayerGroupCommand(const std::string& panelUuid);
    // The layers in flat-list order, top first, without those inside a
    // listed group.
    NewLayerGroupCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids);
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    const std::string& newLayerUuid() const { return newLayerUuid_; }

private:
    std::vector<std::string> layerUuids_;
    std::string newLayerUuid_;
    std::vector<std::string> movedLayerUuids_;
    std::vector<LayerPlace> movedLayerPlaces_;
    LayerSelectionState previous_;
};

// Copies layers of the source panel into this command's panel: directly
// above each source when both are the same panel, else at the top of the
// target canvas; labels are made unique on the target.
class DuplicateLayerCommand : public PanelCommand {
public:
    DuplicateLayerCommand(const std::string& layerUuid, const std::string& sourcePanelUuid,
                          const std::string& targetPanelUuid);
    DuplicateLayerCommand(const std::vector<std::string>& layerUuids, const std::string& sourcePanelUuid,
                          const std::string& targetPanelUuid);
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    // Off for a step of a compound command: no preview and no notification
    // on exec.
    void setUpdateUI(bool updateUI) { updateUI_ = updateUI; }
    // The uuids the copies get, known before they exist.
    const std::vector<std::string>& dstLayerUuid() const { return duplicateLayerUuids_; }

private:
    std::string sourcePanelUuid_;
    std::vector<std::string> sourceLayerUuids_;
    std::vector<std::string> duplicateLayerUuids_;
    // The copies of a group's descendants keep the uuids of the first
    // execution too (source position and descendant uuid to copy uuid), so commands queued
    // after this one that name a copied child still find it after redo.
    std::map<std::string, std::string> descendantUuids_;
    bool updateUI_ = true;
    LayerSelectionState previous_;
};
