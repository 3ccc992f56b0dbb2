/*
 * Builds one new layer out of several and can put the tree back as it was. Both commands run the
 * same path: beginExec clears the undo records, recordPlaces notes where layers sit, mergeLayer
 * composites them from the bottom up and removes or hides them, emptied groups follow, and
 * finishExec makes the new layer current. Layer places are recorded while the tree is intact,
 * group places after the layers have left, so undo works backwards: new layer out, groups in,
 * layers in, then visibility and selection. created_ tells undo whether there is a result to take
 * back.
 */
#include "Commands/Canvas/MergeLayersCommands.h"

#include "Commands/Canvas/LayerPlace.h"

#include <algorithm>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Core/Guid.h"

namespace {

constexpr const char* kMergedLabel = "Merged Layers";

} // namespace

// --- Shared ---

MergeCommandBase::MergeCommandBase(const std::string& panelUuid) : PanelCommand(panelUuid) {
    // Because the uuid doesn't change between executions, whatever refers to the merged layer by
    // uuid still finds it after an undo and redo.
    Guid::create(newLayerUuid_, true);
}

// The tool is completed before the selection is captured and any place recorded, so the records
// describe the tree the merge really starts from. They are emptied ahead of the layer count check:
// an execution that stops there or later leaves created_ false, and undo then does nothing.
Canvas* MergeCommandBase::beginExec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas || !canvas->getCurrentLayer()) return nullptr;
    if (Workspace* workspace = CurrentWorkspace()) workspace->completeTool(true);
    previous_.capture(*canvas);
    created_ = false;
    removedLayers_.clear();
    layerPlaces_.clear();
    hiddenLockedLayers_.clear();
    groupPlaces_.clear();
    clearGroups();
    if (canvas->layerCount() < 2) return nullptr;
    return canvas;
}

// Layers still in the tree get their entry in places overwritten; entries of layers that have left
// stay. After repeated calls with one map, a removed layer therefore keeps the place it had at the
// last call before its removal.
std::vector<std::shared_ptr<Layer>> MergeCommandBase::recordPlaces(Canvas& canvas,
                                                                   std::map<std::string, LayerPlace>& places,
                                                                   std::vector<std::shared_ptr<Layer>>* groups) {
    std::vector<std::shared_ptr<Layer>> layers;
    for (const std::shared_ptr<Layer>& layer : layersInTreeOrder(canvas)) {
        places[layer->uuid()] = layerPlaceOf(*layer);
        if (layer->type() == LayerType::Group) {
            if (groups) groups->push_back(layer);
        } else {
            layers.push_back(layer);
        }
    }
    return layers;
}

// Compositing comes first because world visibility and opacity depend on the groups above, which
// the layer loses when it leaves the tree. A layer that is not world-visible adds no pixels but is
// still hidden or removed like the others. Being locked wins over remove.
void MergeCommandBase::mergeLayer(Canvas& canvas, const std::shared_ptr<Layer>& layer,
                                  const std::shared_ptr<Layer>& merged, bool remove) {
    // Group blend modes are not applied: each layer composites with its own
    // mode at its opacity times that of every group above it.
    if (layer->worldVisible()) merged->compositeLayer(layer, false, layer->worldOpacity(), layer->blendType());
    if (!layer->worldEditable()) {
        // The layer's own flag is kept, not its world visibility, so undo leaves a layer that was
        // already hidden as it was.
        hiddenLockedLayers_[layer->uuid()] = layer->visible();
        layer->setVisible(false);
    } else if (remove) {
        removedLayers_.push_back(layer);
        canvas.removeLayer(layer->uuid());
    }
}

// Expects merged to be in the tree already, since the canvas looks it up by uuid to make it
// current. Without a workspace or application the steps that need them are skipped.
void MergeCommandBase::finishExec(Canvas& canvas, std::shared_ptr<Layer>& merged) {
    created_ = true;
    canvas.setCurrentLayer(merged->uuid(), true);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    if (Workspace* workspace = CurrentWorkspace()) {
        workspace->generateLayerPreview(merged);
        workspace->canvasRendererAddToQueue(&canvas, merged);
    }
    generatePanelPreview();
    if (Application* app = Application::current()) app->updateUI_panelChanged();
}

// The groups go back before the layers, because a layer's recorded place may lie inside a removed
// group. Emptying the records at the end lets go of the kept layers, and clearing created_ makes a
// second undo without a new execution do nothing.
void MergeCommandBase::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas || !created_) return;
    canvas->removeLayer(newLayerUuid_);
    for (const std::shared_ptr<Layer>& group : groupsToRestore()) {
        auto place = groupPlaces_.find(group->uuid());
        restoreLayerPlace(*canvas, group, place != groupPlaces_.end() ? place->second : LayerPlace());
    }
    Workspace* workspace = CurrentWorkspace();
    // removedLayers_ is lowest first, so walking it backwards puts the topmost layer back first
    // and each layer finds those above it already there.
    for (auto it = removedLayers_.rbegin(); it != removedLayers_.rend(); ++it) {
        std::shared_ptr<Layer> layer = *it;
        auto place = layerPlaces_.find(layer->uuid());
        restoreLayerPlace(*canvas, layer, place != layerPlaces_.end() ? place->second : LayerPlace());
        if (workspace) {
            workspace->generateLayerPreview(layer);
            workspace->canvasRendererAddToQueue(canvas, layer);
        }
    }
    for (const std::shared_ptr<Layer>& layer : canvas->getLayers()) {
        auto hidden = hiddenLockedLayers_.find(layer->uuid());
        if (hidden != hiddenLockedLayers_.end()) layer->setVisible(hidden->second);
    }
    generatePanelPreview();
    previous_.restore(*canvas);
    created_ = false;
    removedLayers_.clear();
    layerPlaces_.clear();
    hiddenLockedLayers_.clear();
    groupPlaces_.clear();
    clearGroups();
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    if (Application* app = Application::current()) app->updateUI_panelChanged();
}

void MergeCommandBase::redo() { redoByExec(); }

// --- Merge Selected and Merge Down ---

MergeLayersCommand::MergeLayersCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                                       const std::string& destinationLayerUuid)
    : MergeCommandBase(panelUuid), layerUuids_(layerUuids), destinationLayerUuid_(destinationLayerUuid) {}

// Siblings are listed from the top, so the next index is the layer directly below. With siblings
// A, B, C and layer B, i = 1 gives B and C. For C the loop ends before reaching it, layerUuids_
// stays empty and exec does nothing.
MergeLayersCommand::MergeLayersCommand(const std::string& panelUuid, const std::string& layerUuid)
    : MergeCommandBase(panelUuid), destinationLayerUuid_(layerUuid) {
    Canvas* c = canvas(true);
    if (!c) return;
    std::shared_ptr<Layer> layer = c->getLayer(layerUuid);
    if (!layer) return;
    std::shared_ptr<Layer> parent = layer->parent().lock();
    if (!parent) return;
    const LayerList& siblings = parent->children();
    // Written as i + 1 < size, not i < size - 1, because the unsigned subtraction would wrap
    // around on an empty list.
    for (size_t i = 0; i + 1 < siblings.size(); ++i) {
        if (siblings[i] == layer && siblings[i + 1]) {
            layerUuids_ = {layerUuid, siblings[i + 1]->uuid()};
            return;
        }
    }
}

void MergeLayersCommand::extractChildLayers(const std::shared_ptr<Layer>& group) {
    if (!group) return;
    for (const std::shared_ptr<Layer>& child : group->children()) {
        if (!child) continue;
        if (child->type() == LayerType::Group) {
            mergeGroupUuids_.insert(child->uuid());
            extractChildLayers(child);
        } else {
            mergeLayerUuids_.insert(child->uuid());
        }
    }
}

void MergeLayersCommand::exec() {
    Canvas* canvas = beginExec();
    if (!canvas) return;
    // Groups are expanded to the layers inside them. The sets absorb duplicates, such as a layer
    // given both by itself and through its group, and a repeated execution that inserts the same
    // uuids again.
    for (const std::string& uuid : layerUuids_) {
        std::shared_ptr<Layer> layer = canvas->getLayer(uuid);
        if (!layer) continue;
        if (layer->type() == LayerType::Group) {
            mergeGroupUuids_.insert(uuid);
            extractChildLayers(layer);
        } else {
            mergeLayerUuids_.insert(uuid);
        }
    }
    // Counts layers, not groups: one group holding two layers is enough, while a group holding a
    // single layer is not.
    if (mergeLayerUuids_.size() < 2) return;

    const std::vector<std::shared_ptr<Layer>> layers = recordPlaces(*canvas, layerPlaces_, nullptr);

    // The destination's surroundings are noted now, because the destination itself usually leaves
    // the tree during the merge. parentUuid stays empty for a parent that is the root, and
    // upperSiblingUuid stays empty for the topmost sibling.
    std::string upperSiblingUuid;
    std::string parentUuid;
    std::string name = kMergedLabel;
    if (std::shared_ptr<Layer> destination = canvas->getLayer(destinationLayerUuid_)) {
        name = destination->label();
        if (std::shared_ptr<Layer> parent = destination->parent().lock()) {
            if (parent != canvas->getRootLayerGroup()) parentUuid = parent->uuid();
            const LayerList& siblings = parent->children();
            for (size_t i = 1; i < siblings.size(); ++i)
                if (siblings[i] == destination && siblings[i - 1]) upperSiblingUuid = siblings[i - 1]->uuid();
        }
    }

    auto merged = std::make_shared<Layer>();
    merged->setUuid(newLayerUuid_);
    // layers runs from the top down, so it is walked backwards: each layer has to be composited
    // over those beneath it.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (mergeLayerUuids_.count((*it)->uuid())) mergeLayer(*canvas, *it, merged, true);

    if (!mergeGroupUuids_.empty()) {
        std::vector<std::shared_ptr<Layer>> groups;
        recordPlaces(*canvas, groupPlaces_, &groups);
        // Walking backwards reaches inner groups before the group around them, so a group holding
        // just emptied groups has no children left when its turn comes. A group that still holds a
        // locked or unmerged layer stays.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            const std::shared_ptr<Layer>& group = *it;
            if (!mergeGroupUuids_.count(group->uuid()) || group->countChildren(false) != 0) continue;
            removedGroups_.push_back(group);
            canvas->removeLayer(group->uuid());
        }
    }

    // Made unique after the merged layers left, so the merged layer can keep
    // the destination's own label.
    canvas->vaildateNewLayerName(name, false);
    merged->setLabel(name);

    // Both uuids are checked again, since the sibling may have been merged and the parent removed
    // as an emptied group. For Merge Down the sibling above is not part of the merge, so it still
    // marks the spot.
    if (!upperSiblingUuid.empty() && canvas->hasLayer(upperSiblingUuid))
        canvas->addLayer(merged, upperSiblingUuid, true, false);
    else if (!parentUuid.empty() && canvas->hasLayer(parentUuid))
        canvas->addLayer(merged, parentUuid, false, true);
    else
        canvas->addLayer(merged, "", false, true);
    finishExec(*canvas, merged);
}

// Reversing the removal order brings an outer group back before the groups inside it.
std::vector<std::shared_ptr<Layer>> MergeLayersCommand::groupsToRestore() const {
    return std::vector<std::shared_ptr<Layer>>(removedGroups_.rbegin(), removedGroups_.rend());
}

void MergeLayersCommand::label(std::string& out) { out = "Merge Layers"; }

// --- Flatten Image and Merge Visible Layers ---

FlattenImageCommand::FlattenImageCommand(const std::string& panelUuid, bool flatten)
    : MergeCommandBase(panelUuid), flatten_(flatten) {}

void FlattenImageCommand::exec() {
    Canvas* canvas = beginExec();
    if (!canvas) return;
    const std::vector<std::shared_ptr<Layer>> layers = recordPlaces(*canvas, layerPlaces_, nullptr);
    if (layers.empty()) return;

    // Made unique before any layer leaves: an old "Flattened Layer" still
    // counts.
    std::string name = flatten_ ? Canvas::kFlattenedLabel : kMergedLabel;
    canvas->vaildateNewLayerName(name, false);
    auto merged = std::make_shared<Layer>(name, LayerType::Bitmap);
    merged->setUuid(newLayerUuid_);

    // Flattening removes hidden layers too, although they add no pixels; Merge Visible passes
    // remove as false for them, so they stay where they are.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        mergeLayer(*canvas, *it, merged, flatten_ || (*it)->worldVisible());

    // Groups left without children go in passes, so a group holding only
    // emptied groups goes in the pass after them.
    for (int pass = 0;; ++pass) {
        std::vector<std::shared_ptr<Layer>> groups;
        // Recorded anew for each pass, so a group's place describes the tree at the start of the
        // pass that removed it. Undo rebuilds that same tree before putting the group back.
        recordPlaces(*canvas, groupPlaces_, &groups);
        std::vector<std::shared_ptr<Layer>> empty;
        for (const std::shared_ptr<Layer>& group : groups)
            if (group->children().empty()) empty.push_back(group);
        if (empty.empty()) break;
        for (const std::shared_ptr<Layer>& group : empty) {
            // If group A holds just group B, and B's layers were all merged, pass 0 removes B,
            // pass 1 removes A and pass 2 finds nothing and ends the loop. Undo then restores A
            // before B.
            removedGroups_.emplace_back(group, pass);
            canvas->removeLayer(group->uuid());
        }
    }

    canvas->addLayer(merged, "", false, true);
    finishExec(*canvas, merged);
}

std::vector<std::shared_ptr<Layer>> FlattenImageCommand::groupsToRestore() const {
    // The last pass first, each pass in tree order: a group is back before
    // the groups it held.
    std::vector<std::pair<std::shared_ptr<Layer>, int>> ordered(removedGroups_);
    // The sort must be stable: groups of the same pass compare equal, and their tree order has to
    // survive.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::shared_ptr<Layer>> out;
    for (const auto& entry : ordered) out.push_back(entry.first);
    return out;
}

void FlattenImageCommand::label(std::string& out) { out = flatten_ ? "Flatten Image" : "Merge Visible Layers"; }
