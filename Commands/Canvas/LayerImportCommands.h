#pragma once
// Bring image files into a panel's canvas as layers, undoably: a flat image
// (any format the image library reads) as one bitmap layer named after the
// file, or a layered PSD file with all its layers and folders as one block.
//
// Placement, for a picture of w x h: without centre (x, y) is where its
// top-left pixel goes; with centre and x = y = 0 it is centred on the
// canvas; with centre and a non-zero x or y it is centred on (x, y). Every
// execution reads the file again; the layers it makes get the same uuids
// every time, so later commands in the redo queue still find them.
//
// Both may run off the main thread (the import-images-as-panels job runs
// exec() on its own thread, outside the undo queue).

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"

class Layer;

// The top-left corner of a w x h picture placed on a canvas.
void importPlacement(int canvasWidth, int canvasHeight, int w, int h, bool centre, int x, int y, int& outX,
                     int& outY);

class NewLayerFromImageFileCommand : public PanelCommand {
public:
    NewLayerFromImageFileCommand(const std::string& panelUuid, const std::string& filePath, bool centre,
                                 bool resizeCanvas, int x, int y);
    ~NewLayerFromImageFileCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    // A file that is not read adds no layer and leaves no undo step.
    bool madeChanges() const override;

    // Reads the file into the new layer and inserts it; null when nothing
    // was imported, the reason then the failure message.
    std::shared_ptr<Layer> process();
    const std::string& newLayerUuid() const { return newLayerUuid_; }

private:
    std::string filePath_;
    bool centre_;
    bool resizeCanvas_;
    int x_;
    int y_;
    std::string newLayerUuid_;
    LayerSelectionState previous_;
    // The last execution added the layer.
    bool imported_ = false;
};

class NewLayersFromLayeredImageFileCommand : public PanelCommand {
public:
    // The seventh argument has no effect.
    NewLayersFromLayeredImageFileCommand(const std::string& panelUuid, const std::string& filePath, bool centre,
                                         bool resizeCanvas, int x, int y, bool flag, bool selectImported);
    ~NewLayersFromLayeredImageFileCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    bool madeChanges() const override;

    // Reads the file's layers and inserts them; when none are, the reason
    // is the failure message.
    void process();
    // Every inserted layer, groups included, the newest first.
    const std::deque<std::string>& importedLayerUuids() const { return importedLayerUuids_; }

private:
    void storePrevious(Canvas& canvas);

    std::string filePath_;
    bool centre_;
    bool resizeCanvas_;
    int x_;
    int y_;
    bool selectImported_;
    std::deque<std::string> importedLayerUuids_;
    // The uuids the first execution gave the file's layers, in the file's
    // flat order; later executions give them to the layers read again.
    std::vector<std::string> firstUuids_;
    std::string previousCurrentLayerUuid_;
    std::deque<std::string> previousSelection_;
    bool imported_ = false;
};
