#include "Commands/Canvas/LayerTreeCommands.h"

#include "Commands/Canvas/LayerPlace.h"

#include <algorithm>
#include <set>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Commands/Canvas/CanvasCommandSteps.h"

using namespace CanvasCommandSteps;

namespace {

bool hasAncestorIn(const Layer& layer, const std::set<std::string>& uuids) {
    for (std::shared_ptr<Layer> p = layer.parent().lock(); p; p = p->parent().lock())
        if (uuids.count(p->uuid())) return true;
    return false;
}

} // namespace

// --- Delete ---

DeleteLayersCommand::DeleteLayersCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                                         bool includeLocked)
    : PanelCommand(panelUuid), layerUuids_(layerUuids), includeLocked_(includeLocked) {}

void DeleteLayersCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();
    renderAll(*canvas);
    previous_.capture(*canvas);
    deletedLayers_.clear();
    deletedLayerPlaces_.clear();

    const std::set<std::string> doomed(layerUuids_.begin(), layerUuids_.end());
    std::vector<std::string> candidates;
    std::deque<std::shared_ptr<Layer>> groups;
    if (std::shared_ptr<Layer> root = canvas->getRootLayerGroup()) groups.push_back(root);
    while (!groups.empty()) {
        std::shared_ptr<Layer> group = groups.front();
        groups.pop_front();
        LayerList& children = group->children();
        std::vector<size_t> removed;
        std::string examinedAbove;
        for (size_t i = 0; i < children.size(); ++i) {
            const std::shared_ptr<Layer>& child = children[i];
            if (!child || !(includeLocked_ || child->worldEditable())) continue;
            if (doomed.count(child->uuid())) {
                deletedLayers_.push_back(child);
                LayerPlace place;
                if (i == 0) {
                    place.referenceUuid = group->uuid();
                    place.intoGroup = true;
                } else {
                    place.referenceUuid = children[i - 1] ? children[i - 1]->uuid() : std::string();
                    place.intoGroup = false;
                }
                deletedLayerPlaces_.push_back(place);
                removed.push_back(i);
                candidates.push_back(examinedAbove.empty() ? group->uuid() : examinedAbove);
            } else if (child->type() == LayerType::Group) {
                groups.push_back(child);
            }
            examinedAbove = child->uuid();
        }
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(*it));
        if (!removed.empty() && children.empty()) candidates.push_back(group->uuid());
    }
    canvas->updateLayersOrderFromHierarchy();

    SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    selection.clear();
    bool found = false;
    for (const std::string& uuid : candidates) {
        if (!canvas->hasLayer(uuid)) continue;
        selection[uuid] = true;
        canvas->setCurrentLayer(uuid, false);
        found = true;
        break;
    }
    if (!found && canvas->layerCount() > 0) canvas->setCurrentLayer(canvas->getLayer(0), true);

    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void DeleteLayersCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    for (size_t i = 0; i < deletedLayers_.size(); ++i)
        restoreLayerPlace(*canvas, deletedLayers_[i], deletedLayerPlaces_[i]);
    previous_.restore(*canvas);
    deletedLayers_.clear();
    deletedLayerPlaces_.clear();
    previous_.clear();
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    renderAll(*canvas);
    generatePanelPreview();
    notifyPanelChanged();
}

void DeleteLayersCommand::redo() { redoByExec(); }

void DeleteLayersCommand::label(std::string& out) { out = "Delete Layers"; }

DeleteHiddenLayersCommand::DeleteHiddenLayersCommand(const std::string& panelUuid)
    : DeleteLayersCommand(panelUuid, {}, false) {
    if (Canvas* c = canvas(true))
        for (const std::shared_ptr<Layer>& layer : c->getLayers())
            if (layer && !layer->worldVisible()) layerUuids_.push_back(layer->uuid());
}

void DeleteHiddenLayersCommand::label(std::string& out) { out = "Delete Hidden Layers"; }

// --- Reorder ---

ReorderLayersCommand::ReorderLayersCommand(const std::string& panelUuid, const std::string& targetLayerUuid,
                                           bool intoGroup, bool below, const std::vector<std::string>& layerUuids)
    : PanelCommand(panelUuid), targetLayerUuid_(targetLayerUuid), intoGroup_(intoGroup), below_(below),
      layerUuids_(layerUuids) {}

void ReorderLayersCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    std::shared_ptr<Layer> target = canvas->getLayer(targetLayerUuid_);
    if (!target) return;

    const std::set<std::string> moving(layerUuids_.begin(), layerUuids_.end());
    std::vector<std::shared_ptr<Layer>> collected;
    for (const std::string& uuid : layerUuids_) {
        std::shared_ptr<Layer> layer = canvas->getLayer(uuid);
        if (!layer || hasAncestorIn(*layer, moving)) continue;
        collected.push_back(layer);
    }

    movedLayerUuids_.clear();
    movedLayerPlaces_.clear();
    std::vector<std::shared_ptr<Layer>> moved;
    for (const std::shared_ptr<Layer>& layer : collected) {
        // A group never moves next to or into something inside itself.
        if (layer == target || layer->parent().expired() || layer->isChild(target, true)) continue;
        movedLayerUuids_.push_back(layer->uuid());
        movedLayerPlaces_.push_back(layerPlaceOf(*layer));
        moved.push_back(layer);
    }

    for (const std::shared_ptr<Layer>& layer : moved) {
        if (std::shared_ptr<Layer> parent = layer->parent().lock()) parent->removeChild(layer);
        if (below_)
            canvas->addLayer(layer, targetLayerUuid_, true, false);
        else
            canvas->addLayer(layer, targetLayerUuid_, false, intoGroup_);
    }
    canvas->updateLayersOrderFromHierarchy();

    renderAll(*canvas);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void ReorderLayersCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    renderAll(*canvas);
    std::reverse(movedLayerUuids_.begin(), movedLayerUuids_.end());
    std::reverse(movedLayerPlaces_.begin(), movedLayerPlaces_.end());
    std::vector<std::shared_ptr<Layer>> found(movedLayerUuids_.size());
    for (size_t i = 0; i < movedLayerUuids_.size(); ++i) found[i] = canvas->getLayer(movedLayerUuids_[i]);
    for (const std::shared_ptr<Layer>& layer : found)
        if (layer) canvas->removeLayer(layer->uuid());
    for (size_t i = 0; i < found.size(); ++i)
        if (found[i]) restoreLayerPlace(*canvas, found[i], movedLayerPlaces_[i]);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void ReorderLayersCommand::redo() { redoByExec(); }

void ReorderLayersCommand::label(std::string& out) { out = "Reorder Layers"; }

// --- Ungroup ---

UngroupLayers::UngroupLayers(const std::string& panelUuid, const std::string& groupUuid)
    : PanelCommand(panelUuid), groupUuid_(groupUuid) {}

void UngroupLayers::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();
    previous_.capture(*canvas);
    std::shared_ptr<Layer> group = canvas->getLayer(groupUuid_);
    if (!group || group->parent().expired()) return;

    groupPlace_ = layerPlaceOf(*group);
    const LayerList children = group->children();
    canvas->removeLayer(groupUuid_);
    SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    selection.clear();
    childUuids_.clear();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const std::shared_ptr<Layer>& child = *it;
        if (!child) continue;
        childUuids_.push_back(child->uuid());
        restoreLayerPlace(*canvas, child, groupPlace_);
        canvas->currentSelectedtLayerUuids()[child->uuid()] = true;
    }
    if (childUuids_.empty())
        canvas->setCurrentLayer(groupPlace_.referenceUuid, true);
    else
        canvas->setCurrentLayer(childUuids_.front(), false);

    group->children().clear();
    group_ = group;
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    notifyPanelChanged();
}

void UngroupLayers::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    completeTool();
    if (!group_) return;
    std::vector<std::shared_ptr<Layer>> kept;
    for (const std::string& uuid : childUuids_) {
        std::shared_ptr<Layer> child = canvas->getLayer(uuid);
        if (!child) continue;
        kept.push_back(child);
        canvas->removeLayer(uuid);
    }
    restoreLayerPlace(*canvas, group_, groupPlace_);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        group_->children().push_back(*it);
        (*it)->setParent(group_);
    }
    canvas->updateLayersOrderFromHierarchy();
    group_.reset();
    groupPlace_.referenceUuid.clear();
    childUuids_.clear();
    previous_.restore(*canvas);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    notifyPanelChanged();
}

void UngroupLayers::redo() { redoByExec(); }

void UngroupLayers::label(std::string& out) { out = "Ungroup Layers"; }
