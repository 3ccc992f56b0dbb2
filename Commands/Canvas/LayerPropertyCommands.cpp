#include "Commands/Canvas/LayerPropertyCommands.h"

#include "Commands/Canvas/LayerPlace.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Commands/Canvas/CanvasCommandSteps.h"

#include <algorithm>

using namespace CanvasCommandSteps;

template <typename Value>
LayerValuesCommand<Value>::LayerValuesCommand(const std::string& panelUuid,
                                              const std::vector<std::string>& layers,
                                              const std::vector<Value>& newValues,
                                              const std::vector<Value>& oldValues)
    : PanelCommand(panelUuid), layerUuids_(layers), newValues_(newValues), oldValues_(oldValues) {}

template <typename Value>
void LayerValuesCommand<Value>::apply(Canvas& canvas, const std::vector<Value>& values, bool capture) {
    Workspace* workspace = CurrentWorkspace();
    const size_t count = std::min(layerUuids_.size(), values.size());
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Layer> layer = canvas.getLayer(layerUuids_[i]);
        if (!layer) continue;
        if (capture) oldValues_[i] = value(*layer);
        setValue(*layer, values[i]);
        if (workspace && queuesLayers()) workspace->canvasRendererAddToQueue(&canvas, layer);
    }
}

template <typename Value>
void LayerValuesCommand<Value>::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas || layerUuids_.size() != newValues_.size()) return;
    const bool capture = oldValues_.empty();
    if (capture) {
        oldValues_.resize(layerUuids_.size());
        // A layer missing now keeps its place in the list with its new value,
        // so an undo of it sets back what exec would have left.
        for (size_t i = 0; i < layerUuids_.size(); ++i) oldValues_[i] = newValues_[i];
    }
    beforeExec(CurrentWorkspace());
    apply(*canvas, newValues_, capture);
    finish(false);
}

template <typename Value>
void LayerValuesCommand<Value>::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas || oldValues_.empty()) return;
    apply(*canvas, oldValues_, false);
    finish(true);
}

template <typename Value>
void LayerValuesCommand<Value>::redo() {
    redoByExec();
}

template <typename Value>
void LayerValuesCommand<Value>::finish(bool) {
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

template <typename Value>
bool LayerValuesCommand<Value>::retarget(const std::vector<std::string>& layers, Value newValue) {
    if (layers != layerUuids_) return true;
    newValues_.assign(layerUuids_.size(), newValue);
    exec();
    return false;
}

template class LayerValuesCommand<float>;
template class LayerValuesCommand<bool>;
template class LayerValuesCommand<LayerBlendType>;

// --- Opacity ---

SetLayerOpacityCommand::SetLayerOpacityCommand(const std::string& panelUuid,
                                               const std::vector<std::string>& layers,
                                               const std::vector<float>& newValues,
                                               const std::vector<float>& oldValues)
    : LayerValuesCommand(panelUuid, layers, newValues, oldValues) {}

SetLayerOpacityCommand::SetLayerOpacityCommand(const std::string& panelUuid,
                                               const std::vector<std::string>& layers,
                                               const std::vector<float>& newValues)
    : LayerValuesCommand(panelUuid, layers, newValues, {}) {}

SetLayerOpacityCommand::SetLayerOpacityCommand(const std::string& panelUuid, const std::string& layer,
                                               float value)
    : LayerValuesCommand(panelUuid, {layer}, {value}, {}) {}

bool SetLayerOpacityCommand::updateOpacity(const std::vector<std::string>& layers, float percent) {
    return retarget(layers, percent / 100.0f);
}

void SetLayerOpacityCommand::label(std::string& out) { out = "Change Layers Opacity"; }

float SetLayerOpacityCommand::value(const Layer& layer) const { return layer.opacity(); }

void SetLayerOpacityCommand::setValue(Layer& layer, float value) const { layer.setOpacity(value); }

// --- Blend type ---

SetLayerBlendTypeCommand::SetLayerBlendTypeCommand(const std::string& panelUuid,
                                                   const std::vector<std::string>& layers,
                                                   const std::vector<LayerBlendType>& newValues)
    : LayerValuesCommand(panelUuid, layers, newValues, {}) {}

SetLayerBlendTypeCommand::SetLayerBlendTypeCommand(const std::string& panelUuid, const std::string& layer,
                                                   LayerBlendType value)
    : LayerValuesCommand(panelUuid, {layer}, {value}, {}) {}

bool SetLayerBlendTypeCommand::updateBlendType(const std::vector<std::string>& layers,
                                               LayerBlendType blendType) {
    return retarget(layers, blendType);
}

void SetLayerBlendTypeCommand::label(std::string& out) { out = "Change Layer Blend Type"; }

LayerBlendType SetLayerBlendTypeCommand::value(const Layer& layer) const { return layer.blendType(); }

void SetLayerBlendTypeCommand::setValue(Layer& layer, LayerBlendType value) const {
    layer.setBlendType(value);
}

// --- Visibility ---

SetLayerVisibilityCommand::SetLayerVisibilityCommand(const std::string& panelUuid,
                                                     const std::vector<std::string>& layers,
                                                     const std::vector<bool>& newValues,
                                                     const std::vector<bool>& oldValues)
    : LayerValuesCommand(panelUuid, layers, newValues, oldValues) {}

SetLayerVisibilityCommand::SetLayerVisibilityCommand(const std::string& panelUuid,
                                                     const std::vector<std::string>& layers,
                                                     const std::vector<bool>& newValues)
    : LayerValuesCommand(panelUuid, layers, newValues, {}) {}

SetLayerVisibilityCommand::SetLayerVisibilityCommand(const std::string& panelUuid, const std::string& layer,
                                                     bool value)
    : LayerValuesCommand(panelUuid, {layer}, {value}, {}) {}

void SetLayerVisibilityCommand::label(std::string& out) { out = "Change Layers Visibility"; }

bool SetLayerVisibilityCommand::value(const Layer& layer) const { return layer.visible(); }

void SetLayerVisibilityCommand::setValue(Layer& layer, bool value) const { layer.setVisible(value); }

void SetLayerVisibilityCommand::beforeExec(Workspace* workspace) {
    // A transform or text edit in progress is committed before its layer
    // can disappear from view.
    if (workspace) workspace->completeTool(true);
}

// --- Lock ---

SetLayerLockedCommand::SetLayerLockedCommand(const std::string& panelUuid,
                                             const std::vector<std::string>& layers,
                                             const std::vector<bool>& newValues,
                                             const std::vector<bool>& oldValues)
    : LayerValuesCommand(panelUuid, layers, newValues, oldValues) {}

SetLayerLockedCommand::SetLayerLockedCommand(const std::string& panelUuid,
                                             const std::vector<std::string>& layers,
                                             const std::vector<bool>& newValues)
    : LayerValuesCommand(panelUuid, layers, newValues, {}) {}

SetLayerLockedCommand::SetLayerLockedCommand(const std::string& panelUuid, const std::string& layer,
                                             bool value)
    : LayerValuesCommand(panelUuid, {layer}, {value}, {}) {}

void SetLayerLockedCommand::label(std::string& out) { out = "Change Layer Locked"; }

bool SetLayerLockedCommand::value(const Layer& layer) const { return layer.editable(); }

void SetLayerLockedCommand::setValue(Layer& layer, bool value) const { layer.setEditable(value); }

void SetLayerLockedCommand::finish(bool undoing) {
    // The lock shows in no preview; only the file must be written again.
    setPanelChangedSinceSave();
    if (undoing) setPanelCanvasPreviewChanged();
    notifyCanvasChanged();
}

// --- Group expansion ---

SetLayerGroupExpandCommand::SetLayerGroupExpandCommand(const std::string& panelUuid,
                                                       const std::vector<std::string>& layers,
                                                       const std::vector<bool>& newValues,
                                                       const std::vector<bool>& oldValues)
    : LayerValuesCommand(panelUuid, layers, newValues, oldValues) {}

SetLayerGroupExpandCommand::SetLayerGroupExpandCommand(const std::string& panelUuid,
                                                       const std::vector<std::string>& layers,
                                                       const std::vector<bool>& newValues)
    : LayerValuesCommand(panelUuid, layers, newValues, {}) {}

SetLayerGroupExpandCommand::SetLayerGroupExpandCommand(const std::string& panelUuid,
                                                       const std::string& layer, bool value)
    : LayerValuesCommand(panelUuid, {layer}, {value}, {}) {}

void SetLayerGroupExpandCommand::label(std::string& out) { out = "Change Group Layers Expand"; }

bool SetLayerGroupExpandCommand::value(const Layer& layer) const { return layer.groupExpand(); }

void SetLayerGroupExpandCommand::setValue(Layer& layer, bool value) const { layer.setGroupExpand(value); }

// --- Current layer and selection ---

SetCurrentLayerCommand::SetCurrentLayerCommand(const std::string& panelUuid,
                                               const std::deque<std::string>& selectedUuids,
                                               const std::string& currentUuid)
    : PanelCommand(panelUuid), newCurrentUuid_(currentUuid),
      newSelectedUuids_(selectedUuids.begin(), selectedUuids.end()) {}

SetCurrentLayerCommand::SetCurrentLayerCommand(const std::string& panelUuid, const std::string& uuid)
    : PanelCommand(panelUuid), newCurrentUuid_(uuid), newSelectedUuids_{uuid} {}

void SetCurrentLayerCommand::exec() {
    Workspace* workspace = CurrentWorkspace();
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!workspace || !canvas) return;
    workspace->completeTool(true);
    oldCurrentUuid_ = canvas->getCurrentLayerUuid();
    oldSelection_ = canvas->currentSelectedtLayerUuids();
    canvas->setCurrentLayer(newCurrentUuid_, true);
    SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    selection.clear();
    if (!newCurrentUuid_.empty()) selection[newCurrentUuid_] = true;
    for (const std::string& uuid : newSelectedUuids_) selection[uuid] = true;
    setPanelChangedSinceSave();
    notifyCanvasChanged();
    workspace->updateViewport(false);
}

void SetCurrentLayerCommand::undo() {
    Workspace* workspace = CurrentWorkspace();
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!workspace || !canvas) return;
    workspace->completeTool(true);
    canvas->setCurrentLayer(oldCurrentUuid_, true);
    canvas->currentSelectedtLayerUuids() = oldSelection_;
    setPanelChangedSinceSave();
    notifyCanvasChanged();
    workspace->updateViewport(false);
}

void SetCurrentLayerCommand::redo() { redoByExec(); }

void SetCurrentLayerCommand::label(std::string& out) { out = "Select Layers"; }
