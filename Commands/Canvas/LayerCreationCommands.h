#pragma once
// Commands that put new layers into a panel's canvas: an empty numbered
// layer, a layer holding the selected pixels of another (copied or cut), a
// pasted image, and ready-made layers at given places. A created layer's
// uuid is made once, by the constructor, so redo recreates the same layer
// that later commands in the redo queue refer to.

#include <memory>
#include <string>
#include <vector>

#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"

class SimpleImage;

// Shared by the commands that make one new bitmap layer.
class NewLayerCommandBase : public PanelCommand {
public:
    void redo() override;
    const std::string& newLayerUuid() const { return newLayerUuid_; }

protected:
    explicit NewLayerCommandBase(const std::string& panelUuid);
    // "Layer" numbered past every "Layer n" of the canvas, with the
    // command's uuid.
    std::shared_ptr<Layer> makeNewLayer(const Canvas& canvas) const;

    std::string newLayerUuid_;
    LayerSelectionState previous_;
};

class NewLayerCommand : public NewLayerCommandBase {
public:
    explicit NewLayerCommand(const std::string& panelUuid);
    void exec() override;
    void undo() override;
    void label(std::string& out) override;
};

// A null mask stands for the canvas's quick-mask layer.
class NewLayerViaCopyCommand : public NewLayerCommandBase {
public:
    NewLayerViaCopyCommand(const std::string& panelUuid, const std::string& sourceLayerUuid,
                           std::shared_ptr<Layer> maskLayer);
    void exec() override;
    void undo() override;
    void label(std::string& out) override;

protected:
    // The source layer and the mask of an execution; null source when the
    // command has nothing to do.
    std::shared_ptr<Layer> beginExec(Canvas& canvas, std::shared_ptr<Layer>& mask);
    void finishExec(Canvas& canvas, const std::shared_ptr<Layer>& source,
                    std::shared_ptr<Layer>& newLayer);

    std::string sourceLayerUuid_;
    std::shared_ptr<Layer> maskLayer_;
};

class NewLayerViaCutCommand : public NewLayerViaCopyCommand {
public:
    NewLayerViaCutCommand(const std::string& panelUuid, const std::string& sourceLayerUuid,
                          std::shared_ptr<Layer> maskLayer);
    void exec() override;
    void undo() override;
    void label(std::string& out) override;

private:
    // The source before the cut; it takes the source's place on undo.
    std::shared_ptr<Layer> sourceBackup_;
};

// The image is RGBA, rows top first; (x, y) is where its top-left pixel goes.
class PasteImageAsLayerCommand : public NewLayerCommandBase {
public:
    PasteImageAsLayerCommand(const std::string& panelUuid, std::shared_ptr<SimpleImage> image, int x, int y);
    void exec() override;
    void undo() override;
    void label(std::string& out) override;

private:
    std::shared_ptr<SimpleImage> image_;
    int x_;
    int y_;
};

// Layer i goes directly below reference i, or to the top of that group when
// flag i is set; the same layer objects go in again on redo.
class AddLayersCommand : public PanelCommand {
public:
    AddLayersCommand(const std::string& panelUuid, const std::vector<std::shared_ptr<Layer>>& layers,
                     const std::vector<std::string>& referenceUuids, const std::vector<bool>& intoGroupFlags);
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::vector<std::shared_ptr<Layer>> layers_;
    std::vector<std::string> referenceUuids_;
    std::vector<bool> intoGroupFlags_;
    std::vector<std::string> addedLayerUuids_;
    LayerSelectionState previous_;
};
