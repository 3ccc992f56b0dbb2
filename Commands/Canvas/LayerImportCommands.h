#pragma once
// Bring image files into a panel's canvas as layers, undoably: a flat image
// (any format the image library reads) as one bitmap layer named after the
// file, or a layered PSD file with all its layers and folders as one block.
//
// Placement, for a picture of w x h: without centre (x, y) is where its
// top-left pixel goes; with centre and x = y = 0 it is centred on the
// canvas; with centre and a non-zero x or y it is centred on (x, y). Every
// execution reads the file again: readFiles reads it ahead (the workspace
// runs it on a worker before exec and redo), else the execution itself does;
// nothing read is kept between executions, nor by a read the user cancelled
// (ReaderProcess::cancelled), after which the files are read again. The layers they make get the
// same uuids every time, so later commands in the redo queue still find
// them.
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
class SimpleImage;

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
    bool readsFiles() const override;
    void readFiles() override;

    // Reads the file (unless readFiles has) into the new layer and inserts it; null when nothing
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
    // What readFiles read for the next execution, which takes it: the
    // decoded file, or why it was not decoded.
    std::shared_ptr<SimpleImage> image_;
    std::string readRefusal_;
    bool read_ = false;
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
    bool readsFiles() const override;
    void readFiles() override;

    // Reads the file's layers (unless readFiles has) and inserts them; when none are, the reason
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
    // What readFiles read for the next execution, which takes its layers;
    // the reader's errors, and whether the file was missing.
    std::unique_ptr<Canvas> file_;
    std::string readErrors_;
    bool fileMissing_ = false;
    bool read_ = false;
    bool imported_ = false;
};
