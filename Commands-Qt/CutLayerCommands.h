#pragma once
// The Edit menu's Cut for a panel's canvas. CutLayerCommand puts one layer's
// pixels on the clipboard as an image and removes the layer;
// CutLayersCommand puts the canvas's selected layers on the clipboard as a
// layers-data record and removes them; CutLayerMaskedAreaCommand cuts the
// pixels under the quick mask out of one layer. Undo puts back the layers,
// the current layer and the selection; redo cuts again from the canvas as it
// then is, writing the clipboard again.
//
// The layers-data record ("application/x-quarvel-layers-data"): an engine
// binary stream, little-endian: a u32 count of the entries that follow, then
// per layer, bottom layer first and a group's contents before the group, the
// panel uuid and the layer uuid as NUL-ended strings, the layer's flag in the
// selected-layer set as one byte, and the layer's own stream.

#include "Commands/PanelCommand.h"
#include "Core/Canvas.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class Layer;

class CutLayerCommand : public PanelCommand {
public:
    CutLayerCommand(const std::string& panelUuid, const std::string& cutLayerUuid);
    ~CutLayerCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::string cutLayerUuid_;
    std::shared_ptr<Layer> removedLayer_;
    std::string anchorUuid_;
    bool asFirstChild_ = false;
    std::string previousCurrentLayer_;
    SelectedLayerMap previousSelectedLayers_;
};

class CutLayersCommand : public PanelCommand {
public:
    CutLayersCommand(const std::string& panelUuid, const std::vector<std::string>& selectedLayerUuids);
    ~CutLayersCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    // The record for the canvas's selected layers and the contents of the
    // selected groups, bottom first; cut, when given, receives the selected
    // layers among them in that order. The count is the
    // number of entries written, so a selection that names a layer no longer
    // in the canvas still gives a record every reader can walk.
    static QByteArray layersData(const Canvas& canvas, const std::string& panelUuid,
                                 std::vector<std::shared_ptr<Layer>>* cut = nullptr);

private:
    std::vector<std::string> selectedLayerUuids_;
    // Parallel, top first: element i of each describes one removed layer.
    std::deque<std::shared_ptr<Layer>> removedLayers_;
    std::deque<std::string> anchorUuids_;
    std::deque<bool> asFirstChildFlags_;
    std::string previousCurrentLayer_;
    SelectedLayerMap previousSelectedLayers_;
};

class CutLayerMaskedAreaCommand : public PanelCommand {
public:
    CutLayerMaskedAreaCommand(const std::string& panelUuid, const std::string& cutLayerUuid,
                              std::shared_ptr<Layer> quickMaskLayer);
    ~CutLayerMaskedAreaCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::string cutLayerUuid_;
    std::shared_ptr<Layer> quickMaskLayer_;
    std::shared_ptr<Layer> layerCopy_;
};
