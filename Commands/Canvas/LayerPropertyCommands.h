#pragma once
// The layer property commands: opacity, blend mode, visibility, lock,
// group expansion, and the current layer with the selection. The five value
// commands share LayerValuesCommand: one new value per layer, the old values
// given by the caller or captured by the first execution, so undo always
// returns to the state before the first exec however often redo runs.

#include <deque>
#include <string>
#include <vector>

#include "Commands/PanelCommand.h"
#include "Core/Canvas.h"

class Workspace;

template <typename Value>
class LayerValuesCommand : public PanelCommand {
public:
    void exec() override;
    void undo() override;
    void redo() override;

    const std::vector<std::string>& layerUuids() const { return layerUuids_; }
    const std::vector<Value>& newValues() const { return newValues_; }
    const std::vector<Value>& oldValues() const { return oldValues_; }

protected:
    // Empty old values are captured by the first execution.
    LayerValuesCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                       const std::vector<Value>& newValues, const std::vector<Value>& oldValues);

    virtual Value value(const Layer& layer) const = 0;
    virtual void setValue(Layer& layer, Value value) const = 0;
    // Before the change in exec (the visibility commits the tool in progress).
    virtual void beforeExec(Workspace*) {}
    // Finish after a change: by default queue the layers for display, mark the
    // panel and its canvas preview changed, refresh the preview and tell the
    // interface the panel changed.
    virtual bool queuesLayers() const { return true; }
    virtual void finish(bool undoing);

    // Re-targets the command to the same layers with one new value for all;
    // true when the layers differ and the caller must make a new command.
    bool retarget(const std::vector<std::string>& layers, Value value);

    std::vector<std::string> layerUuids_;
    std::vector<Value> newValues_;
    std::vector<Value> oldValues_;

private:
    void apply(Canvas& canvas, const std::vector<Value>& values, bool capture);
};

class SetLayerOpacityCommand : public LayerValuesCommand<float> {
public:
    SetLayerOpacityCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                           const std::vector<float>& newValues, const std::vector<float>& oldValues);
    SetLayerOpacityCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                           const std::vector<float>& newValues);
    SetLayerOpacityCommand(const std::string& panelUuid, const std::string& layer, float value);

    // While the opacity slider is dragged: false when the command took
    // percent / 100 for its layers and ran again, true when the layers differ.
    bool updateOpacity(const std::vector<std::string>& layers, float percent);
    void label(std::string& out) override;

protected:
    float value(const Layer& layer) const override;
    void setValue(Layer& layer, float value) const override;
};

class SetLayerBlendTypeCommand : public LayerValuesCommand<LayerBlendType> {
public:
    SetLayerBlendTypeCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                             const std::vector<LayerBlendType>& newValues);
    SetLayerBlendTypeCommand(const std::string& panelUuid, const std::string& layer, LayerBlendType value);

    bool updateBlendType(const std::vector<std::string>& layers, LayerBlendType blendType);
    void label(std::string& out) override;

protected:
    LayerBlendType value(const Layer& layer) const override;
    void setValue(Layer& layer, LayerBlendType value) const override;
};

class SetLayerVisibilityCommand : public LayerValuesCommand<bool> {
public:
    SetLayerVisibilityCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                              const std::vector<bool>& newValues, const std::vector<bool>& oldValues);
    SetLayerVisibilityCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                              const std::vector<bool>& newValues);
    SetLayerVisibilityCommand(const std::string& panelUuid, const std::string& layer, bool value);
    void label(std::string& out) override;

protected:
    bool value(const Layer& layer) const override;
    void setValue(Layer& layer, bool value) const override;
    void beforeExec(Workspace* workspace) override;
};

// The value is the editable flag: true unlocks.
class SetLayerLockedCommand : public LayerValuesCommand<bool> {
public:
    SetLayerLockedCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                          const std::vector<bool>& newValues, const std::vector<bool>& oldValues);
    SetLayerLockedCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                          const std::vector<bool>& newValues);
    SetLayerLockedCommand(const std::string& panelUuid, const std::string& layer, bool value);
    void label(std::string& out) override;

protected:
    bool value(const Layer& layer) const override;
    void setValue(Layer& layer, bool value) const override;
    bool queuesLayers() const override { return false; }
    void finish(bool undoing) override;
};

class SetLayerGroupExpandCommand : public LayerValuesCommand<bool> {
public:
    SetLayerGroupExpandCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                               const std::vector<bool>& newValues, const std::vector<bool>& oldValues);
    SetLayerGroupExpandCommand(const std::string& panelUuid, const std::vector<std::string>& layers,
                               const std::vector<bool>& newValues);
    SetLayerGroupExpandCommand(const std::string& panelUuid, const std::string& layer, bool value);
    void label(std::string& out) override;

protected:
    bool value(const Layer& layer) const override;
    void setValue(Layer& layer, bool value) const override;
};

// Makes a layer current and sets the selection; every exec captures the
// state it replaces.
class SetCurrentLayerCommand : public PanelCommand {
public:
    SetCurrentLayerCommand(const std::string& panelUuid, const std::deque<std::string>& selectedUuids,
                           const std::string& currentUuid);
    SetCurrentLayerCommand(const std::string& panelUuid, const std::string& uuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::string newCurrentUuid_;
    std::vector<std::string> newSelectedUuids_;
    std::string oldCurrentUuid_;
    SelectedLayerMap oldSelection_;
};
