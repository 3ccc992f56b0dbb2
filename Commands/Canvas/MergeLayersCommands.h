#pragma once
// Commands that composite several layers of a panel into one new bitmap
// layer, bottom layer first: merge selected, merge down, flatten image and
// merge visible. Locked layers give their pixels but stay in the tree,
// hidden; the others leave the tree and are kept, with their places, for
// undo. The new layer's uuid is made once, by the constructor.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"

// The undo record both commands share.
class MergeCommandBase : public PanelCommand {
public:
    void undo() override;
    void redo() override;
    const std::string& newLayerUuid() const { return newLayerUuid_; }

protected:
    explicit MergeCommandBase(const std::string& panelUuid);

    // The start both executions share; null when there is nothing to do.
    Canvas* beginExec();
    // Walks the tree in tree order, recording every place into places;
    // returns the non-group layers, top of the canvas first.
    std::vector<std::shared_ptr<Layer>> recordPlaces(Canvas& canvas, std::map<std::string, LayerPlace>& places,
                                                     std::vector<std::shared_ptr<Layer>>* groups);
    // Composites a world-visible layer into the new layer, then hides it when
    // it is locked or, when remove is set, takes it out of the tree.
    void mergeLayer(Canvas& canvas, const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& merged,
                    bool remove);
    void finishExec(Canvas& canvas, std::shared_ptr<Layer>& merged);
    // The removed groups in the order undo puts them back.
    virtual std::vector<std::shared_ptr<Layer>> groupsToRestore() const = 0;
    virtual void clearGroups() = 0;

    std::string newLayerUuid_;
    // Set once the last execution made the new layer: only then is there
    // anything to undo.
    bool created_ = false;
    // Lowest first.
    std::vector<std::shared_ptr<Layer>> removedLayers_;
    std::map<std::string, LayerPlace> layerPlaces_;
    std::map<std::string, bool> hiddenLockedLayers_;
    std::map<std::string, LayerPlace> groupPlaces_;
    LayerSelectionState previous_;
};

class MergeLayersCommand : public MergeCommandBase {
public:
    // Merge Selected: the layers take the destination's place and label.
    MergeLayersCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                       const std::string& destinationLayerUuid);
    // Merge Down: the layer and its sibling directly below it.
    MergeLayersCommand(const std::string& panelUuid, const std::string& layerUuid);

    void exec() override;
    void label(std::string& out) override;

    const std::vector<std::string>& layerUuids() const { return layerUuids_; }
    // A child group goes into the merged groups and is walked in turn; any
    // other child into the merged layers.
    void extractChildLayers(const std::shared_ptr<Layer>& group);

protected:
    std::vector<std::shared_ptr<Layer>> groupsToRestore() const override;
    void clearGroups() override { removedGroups_.clear(); }

private:
    std::vector<std::string> layerUuids_;
    std::string destinationLayerUuid_;
    std::set<std::string> mergeLayerUuids_;
    std::set<std::string> mergeGroupUuids_;
    // In the order of removal: innermost and lowest first.
    std::vector<std::shared_ptr<Layer>> removedGroups_;
};

// Flatten Image (flatten true) drops hidden layers; Merge Visible Layers
// keeps them.
class FlattenImageCommand : public MergeCommandBase {
public:
    FlattenImageCommand(const std::string& panelUuid, bool flatten);

    void exec() override;
    void label(std::string& out) override;

protected:
    std::vector<std::shared_ptr<Layer>> groupsToRestore() const override;
    void clearGroups() override { removedGroups_.clear(); }

private:
    bool flatten_;
    // Each removed group with the number of the pass that removed it.
    std::vector<std::pair<std::shared_ptr<Layer>, int>> removedGroups_;
};
