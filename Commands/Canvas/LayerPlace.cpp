#include "Commands/Canvas/LayerPlace.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"

LayerPlace layerPlaceOf(const Layer& layer) {
    LayerPlace place;
    std::shared_ptr<Layer> parent = layer.parent().lock();
    if (!parent) return place;
    const LayerList& siblings = parent->children();
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() != &layer) continue;
        if (i == 0) {
            place.referenceUuid = parent->uuid();
            place.intoGroup = true;
        } else {
            place.referenceUuid = siblings[i - 1]->uuid();
            place.intoGroup = false;
        }
        return place;
    }
    return place;
}

void restoreLayerPlace(Canvas& canvas, const std::shared_ptr<Layer>& layer, const LayerPlace& place) {
    canvas.addLayer(layer, place.referenceUuid, true, place.intoGroup);
}

std::vector<std::shared_ptr<Layer>> layersInTreeOrder(const Canvas& canvas) {
    std::vector<std::shared_ptr<Layer>> out;
    std::shared_ptr<Layer> root = canvas.getRootLayerGroup();
    if (!root) return out;
    std::vector<std::shared_ptr<Layer>> work(root->children().rbegin(), root->children().rend());
    while (!work.empty()) {
        std::shared_ptr<Layer> layer = work.back();
        work.pop_back();
        if (!layer) continue;
        out.push_back(layer);
        const LayerList& children = layer->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) work.push_back(*it);
    }
    return out;
}

void LayerSelectionState::capture(Canvas& canvas) {
    currentLayerUuid = canvas.getCurrentLayerUuid();
    selection = canvas.currentSelectedtLayerUuids();
    captured = true;
}

void LayerSelectionState::restore(Canvas& canvas) const {
    if (!captured) return;
    canvas.setCurrentLayer(currentLayerUuid, true);
    canvas.currentSelectedtLayerUuids() = selection;
}

void LayerSelectionState::clear() {
    currentLayerUuid.clear();
    selection.clear();
    captured = false;
}

void notifyPanelChanged() {
    if (Application* app = Application::current()) app->updateUI_panelChanged();
}

void completeTool() {
    if (Workspace* workspace = CurrentWorkspace()) workspace->completeTool(true);
}
