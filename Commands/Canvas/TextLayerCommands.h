#pragma once
// The commands that make, change and flatten text layers: a new text layer
// holding an initial text in the text tool's current styles, the commit of
// the edits the text tool made on its working copy of a layer, and the
// rasterisation of text layers into bitmap layers. Each holds its layers by
// uuid; a new layer's uuid is made once, so redo rebuilds the same layer.

#include <memory>
#include <string>
#include <vector>

#include "Base/Vector2.h"
#include "Commands/Canvas/LayerCreationCommands.h"
#include "Commands/PanelCommand.h"

class Layer;

// Undone as a new layer is, by taking the layer out again; redone by
// building it anew with the same uuid.
class NewLayerTextCommand : public NewLayerCommand {
public:
    // At the canvas centre.
    NewLayerTextCommand(const std::string& panelUuid, const std::string& text);
    // Anchored at a point in canvas pixels.
    NewLayerTextCommand(const std::string& panelUuid, const G3D::Vector2& position, const std::string& text);

    void layerUuid(std::string& out) const { out = newLayerUuid_; }

    void exec() override;
    void label(std::string& out) override;

private:
    std::string text_;
    bool defaultPlace_;
    G3D::Vector2 position_;
};

// Replaces the canvas's layer by a copy of the edited layer. It never loads
// a canvas: an edit made on a canvas that was unloaded since is dropped.
class ApplyTextEditCommand : public PanelCommand {
public:
    ApplyTextEditCommand(const std::string& panelUuid, const std::string& layerUuid,
                         std::shared_ptr<Layer> editedLayer);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    // Puts a copy of source in the place of the canvas's layer.
    void replaceWith(const std::shared_ptr<Layer>& source);

    std::string layerUuid_;
    std::shared_ptr<Layer> editedLayer_;
    std::shared_ptr<Layer> previousLayer_;
};

// Turns text layers into bitmap layers holding the rasterised text. Layers
// that are missing or are no text layers are logged and left alone.
class RasterizeLayerCommand : public PanelCommand {
public:
    RasterizeLayerCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    // Puts a copy of states[i] in the place of each layer i that has one.
    void restore(Canvas& canvas, const std::vector<std::shared_ptr<Layer>>& states, bool captureAfter);
    void finish();

    std::vector<std::string> layerUuids_;
    std::vector<std::shared_ptr<Layer>> layersBefore_;
    std::vector<std::shared_ptr<Layer>> layersAfter_;
};
