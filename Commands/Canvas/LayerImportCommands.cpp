/*
 * Reads a flat or a layered image file and inserts what it holds into the panel's canvas. In both
 * commands readFiles leaves its result in members and sets read_, and process takes that result,
 * clears read_ and inserts the layers, while exec adds the rendering and notification around it.
 * imported_ is cleared when process starts and set once the layers are in, and undo and
 * madeChanges go by it. For the layered command, storePrevious has to run before process, which
 * places the layers by the current layer stored there.
 */
#include "Commands/Canvas/LayerImportCommands.h"

#include "App/App/Application.h"
#include "Base/FileSystem.h"
#include "Base/ReaderProcess.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Core/Canvas.h"
#include "Core/Guid.h"
#include "Core/Layer.h"
#include "Core/PSD.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"

using namespace CanvasCommandSteps;

// Example with an 800 x 600 canvas and a 200 x 100 picture: centred with x = y = 0 it goes to (400
// - 100, 300 - 50) = (300, 250), and centred on (50, 40) to (-50, -10). Results may be negative,
// also when the picture is larger than the canvas. With centre set, (0, 0) means the middle of the
// canvas, so a picture cannot be centred on the canvas origin itself.
void importPlacement(int canvasWidth, int canvasHeight, int w, int h, bool centre, int x, int y, int& outX,
                     int& outY) {
    if (!centre) {
        outX = x;
        outY = y;
    } else if (x == 0 && y == 0) {
        outX = canvasWidth / 2 - w / 2;
        outY = canvasHeight / 2 - h / 2;
    } else {
        outX = x - w / 2;
        outY = y - h / 2;
    }
}

namespace {

// Inserts at the top of the current group (or of the root without a current
// layer) when the current layer is missing or a group, else directly above it.
bool insertsIntoGroup(const Canvas& canvas, const std::string& currentUuid) {
    std::shared_ptr<Layer> current = canvas.getLayer(currentUuid);
    return !current || current->type() == LayerType::Group;
}

} // namespace

// --- Flat image ---

NewLayerFromImageFileCommand::NewLayerFromImageFileCommand(const std::string& panelUuid, const std::string& filePath,
                                                           bool centre, bool resizeCanvas, int x, int y)
    : PanelCommand(panelUuid), filePath_(filePath), centre_(centre), resizeCanvas_(resizeCanvas), x_(x), y_(y) {
    Guid::create(newLayerUuid_, true);
}

NewLayerFromImageFileCommand::~NewLayerFromImageFileCommand() = default;

void NewLayerFromImageFileCommand::exec() {
    if (!CurrentWorkspace()) return;
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();
    std::shared_ptr<Layer> layer = process();
    if (!layer) return;
    render(*canvas, layer);
    generatePanelPreview();
    notifyPanelChanged();
}

std::shared_ptr<Layer> NewLayerFromImageFileCommand::process() {
    // Cleared first, so that after any early return below undo has nothing to do and madeChanges
    // reports false.
    imported_ = false;
    successExec_ = true;
    msgExec_.clear();
    Canvas* canvas = this->canvas(true);
    if (!canvas || filePath_.empty()) return nullptr;
    // Each execution places the pixels of a read of its own.
    if (!read_) readFiles();
    read_ = false;
    const std::shared_ptr<SimpleImage> read = std::move(image_);
    // A cancelled read ends up here as well, with no picture and an empty reason, so the failure
    // message is then empty.
    if (!read) {
        successExec_ = false;
        msgExec_ = readRefusal_;
        return nullptr;
    }
    const SimpleImage& image = *read;
    const int w = image.width;
    const int h = image.height;

    // Captured only once there is a picture to add, and before the insertion makes the new layer
    // current. The stored current layer also decides where the new one goes.
    previous_.capture(*canvas);
    auto layer = std::make_shared<Layer>(G3D::FilePath::base(filePath_), LayerType::Bitmap);
    layer->setUuid(newLayerUuid_);
    const bool intoGroup = insertsIntoGroup(*canvas, previous_.currentLayerUuid);
    canvas->addLayer(layer, previous_.currentLayerUuid, intoGroup, true);
    canvas->setCurrentLayer(layer, true);

    int X = 0;
    int Y = 0;
    importPlacement(canvas->width(), canvas->height(), w, h, centre_, x_, y_, X, Y);
    for (int row = 0; row < h; ++row) {
        // The cast to size_t comes first, so the offset is not computed in int: row 30,000 of a
        // picture 30,000 wide starts at byte 3,600,000,000. Transparent pixels are copied too,
        // unlike in PasteImageAsLayerCommand.
        const unsigned char* src = image.data + static_cast<size_t>(row) * w * 4;
        for (int column = 0; column < w; ++column, src += 4) {
            uint8_t* dst = layer->getPixel(X + column, Y + row, true, true);
            if (!dst) continue;
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = src[3];
        }
    }
    layer->generateBoundingBox();
    if (resizeCanvas_) {
        canvas->setWidth(w);
        canvas->setHeight(h);
        // The panel is told the size separately from its canvas, so the two are set together.
        if (std::shared_ptr<Panel> p = panel()) p->setCanvasSize(w, h);
    }
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    thumbnail(layer);
    imported_ = true;
    return layer;
}

bool NewLayerFromImageFileCommand::madeChanges() const { return imported_; }

// False while a finished read waits for process to take it; true again once it has been taken or
// the read was cancelled.
bool NewLayerFromImageFileCommand::readsFiles() const { return !read_ && !filePath_.empty(); }

// Changes only the command's own members and never the canvas, which is what lets it run ahead of
// the execution. A second call before process has taken the result returns at once.
void NewLayerFromImageFileCommand::readFiles() {
    if (read_ || filePath_.empty()) return;
    read_ = true;
    image_.reset();
    readRefusal_.clear();
    // RGBA, rows top first, in the image library's own channel positions
    // mapped to ours; the size is bounded by the reader, which says why a
    // file is not read (the file missing included).
    std::string why;
    auto image = std::make_shared<SimpleImage>(filePath_, &why);
    // A read the user cancelled keeps nothing: the next execution reads again.
    if (G3D::ReaderProcess::cancelled()) {
        read_ = false;
        return;
    }
    // process steps through the data four bytes at a time, so a picture with another channel count
    // is refused here. The reader's own reason is used when it gives one.
    if (!image->data || image->channels() != 4) {
        readRefusal_ = why.empty() ? "The picture cannot be read: " + filePath_ + "\n" : why;
        return;
    }
    image_ = std::move(image);
}

void NewLayerFromImageFileCommand::undo() {
    // A refused file changed nothing, so there is nothing to restore.
    if (!imported_) return;
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    renderAll(*canvas);
    if (canvas->hasLayer(newLayerUuid_)) canvas->removeLayer(newLayerUuid_);
    previous_.restore(*canvas);
    endCanvasEdit(*this);
}

void NewLayerFromImageFileCommand::redo() { redoByExec(); }

void NewLayerFromImageFileCommand::label(std::string& out) { out = "New Layer From Image File"; }

// --- Layered image ---

NewLayersFromLayeredImageFileCommand::NewLayersFromLayeredImageFileCommand(const std::string& panelUuid,
                                                                           const std::string& filePath, bool centre,
                                                                           bool resizeCanvas, int x, int y, bool,
                                                                           bool selectImported)
    : PanelCommand(panelUuid), filePath_(filePath), centre_(centre), resizeCanvas_(resizeCanvas), x_(x), y_(y),
      selectImported_(selectImported) {}

// Defined here, where Core/Canvas.h is included, because destroying the unique_ptr to a Canvas
// needs the complete type.
NewLayersFromLayeredImageFileCommand::~NewLayersFromLayeredImageFileCommand() = default;

// Keeps the current layer and selection for undo, and for exec when the import adds nothing. The
// selection is copied before it is cleared, and it is cleared only when the imported layers are to
// become the new selection.
void NewLayersFromLayeredImageFileCommand::storePrevious(Canvas& canvas) {
    previousCurrentLayerUuid_ = canvas.getCurrentLayerUuid();
    previousSelection_.clear();
    canvas.currentSelectedtLayerUuids(previousSelection_, true, Canvas::SelectLayerChildrenModeSelected, false);
    if (selectImported_) canvas.currentSelectedtLayerUuids().clear();
}

void NewLayersFromLayeredImageFileCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();
    storePrevious(*canvas);
    process();
    if (!imported_) {
        // Nothing was added: the selection cleared for the import comes back.
        SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
        selection.clear();
        for (const std::string& uuid : previousSelection_) selection[uuid] = true;
        return;
    }
    renderAll(*canvas);
    generatePanelPreview();
    notifyPanelChanged();
}

void NewLayersFromLayeredImageFileCommand::process() {
    imported_ = false;
    successExec_ = true;
    msgExec_.clear();
    Canvas* canvas = this->canvas(true);
    if (!canvas || filePath_.empty()) return;
    // Each execution takes the layers of a read of its own.
    if (!read_) readFiles();
    read_ = false;
    std::string errors = std::move(readErrors_);
    readErrors_.clear();
    // Ownership moves to this local, so the file's canvas is destroyed when the method returns and
    // the next execution has to read again.
    std::unique_ptr<Canvas> file = std::move(file_);
    if (fileMissing_) {
        msgExec_ = "Image file not found: " + filePath_ + "\n";
        successExec_ = false;
        return;
    }
    if (file) {
        // The current layer and selection were stored by exec(), before
        // the selection was cleared: storing them again here would make undo
        // restore the cleared selection.
        int X = 0;
        int Y = 0;
        importPlacement(canvas->width(), canvas->height(), file->width(), file->height(), centre_, x_, y_, X, Y);

        // The reader makes new uuids every time: the first execution's stay.
        const LayerList& fileLayers = file->getLayers();
        // Uuids are matched by position in the flat list, before anything records or inserts the
        // layers. If the file now holds a different number of layers, positions no longer say
        // which is which, and the layers keep the uuids of this read.
        if (firstUuids_.empty()) {
            for (const std::shared_ptr<Layer>& layer : fileLayers) firstUuids_.push_back(layer->uuid());
        } else if (firstUuids_.size() == fileLayers.size()) {
            for (size_t i = 0; i < fileLayers.size(); ++i) fileLayers[i]->setUuid(firstUuids_[i]);
        }

        const G3D::Vector2 offset(static_cast<float>(X), static_cast<float>(Y));
        for (const std::shared_ptr<Layer>& layer : fileLayers) {
            importedLayerUuids_.push_front(layer->uuid());
            // For a group only the uuid is recorded: the layers inside it are in the same flat
            // list and get their own move, box and thumbnail.
            if (layer->type() == LayerType::Group) continue;
            if (X != 0 || Y != 0) layer->translate(offset, false);
            layer->generateBoundingBox();
            thumbnail(layer);
            render(*canvas, layer);
        }
        if (selectImported_ && !fileLayers.empty()) {
            for (const std::shared_ptr<Layer>& layer : fileLayers) canvas->currentSelectedtLayerUuids()[layer->uuid()] = true;
        }

        // A copy of the list, so the loops below do not depend on the file's tree while its layers
        // are handed to another canvas.
        const LayerList topLevel = file->getRootLayerGroup()->children();
        // Both loops keep the file's order. Take top-level layers A, B with A on top. Into a
        // group, B goes to the top first and then A above it. Next to a layer R, A goes directly
        // above R, then B directly above R and so below A. Either way the result is A, B; running
        // a loop the other way round would reverse it.
        if (insertsIntoGroup(*canvas, previousCurrentLayerUuid_)) {
            for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
                canvas->addLayer(*it, previousCurrentLayerUuid_, true, true);
        } else {
            for (const std::shared_ptr<Layer>& layer : topLevel)
                canvas->addLayer(layer, previousCurrentLayerUuid_, false, true);
        }
        // After the insertion: the file's top layer is only then on the canvas.
        if (selectImported_ && !fileLayers.empty()) canvas->setCurrentLayer(fileLayers.front()->uuid(), false);
        if (resizeCanvas_) {
            canvas->setWidth(file->width());
            canvas->setHeight(file->height());
            if (std::shared_ptr<Panel> p = panel()) p->setCanvasSize(file->width(), file->height());
        }
        setPanelChangedSinceSave();
        setPanelCanvasPreviewChanged();
        // The layers belong to the panel's canvas from here on, so the file's canvas lets go of
        // them before it is destroyed.
        file->getRootLayerGroup()->children().clear();
        imported_ = true;
    }
    // Covers a read that gave neither layers nor a reason, a cancelled one included.
    if (!file && errors.empty()) errors = "Its layers could not be read.\n";
    // Errors can come together with layers: those layers stay imported and can be undone, though
    // successExec_ is false and the message says the import failed. imported_, not successExec_,
    // tells whether the canvas changed.
    if (!errors.empty()) {
        msgExec_ = "PSD File Import Failed: '" + G3D::FilePath::baseExt(filePath_) + "'.\n" + errors + "\n";
        successExec_ = false;
    }
}

bool NewLayersFromLayeredImageFileCommand::madeChanges() const { return imported_; }

bool NewLayersFromLayeredImageFileCommand::readsFiles() const { return !read_ && !filePath_.empty(); }

void NewLayersFromLayeredImageFileCommand::readFiles() {
    if (read_ || filePath_.empty()) return;
    read_ = true;
    file_.reset();
    readErrors_.clear();
    // Checked apart from the reading, so that a missing file gets its own message and the PSD
    // reader is not started.
    fileMissing_ = !G3D::FileSystem::exists(filePath_);
    if (fileMissing_) return;
    PSD reader;
    file_.reset(reader.load(filePath_, readErrors_));
    if (G3D::ReaderProcess::cancelled()) {
        // What a cancelled read produced may be incomplete, so layers and errors are both dropped
        // and the file counts as unread.
        read_ = false;
        file_.reset();
        readErrors_.clear();
    }
}

void NewLayersFromLayeredImageFileCommand::undo() {
    if (!imported_) return;
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    renderAll(*canvas);
    for (const std::string& uuid : importedLayerUuids_)
        if (canvas->hasLayer(uuid)) canvas->removeLayer(uuid);
    canvas->setCurrentLayer(previousCurrentLayerUuid_, false);
    // Rebuilt after the current layer is set, so the selection ends up as exactly the stored
    // uuids.
    SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    selection.clear();
    for (const std::string& uuid : previousSelection_) selection[uuid] = true;
    endCanvasEdit(*this);
}

void NewLayersFromLayeredImageFileCommand::redo() { redoByExec(); }

void NewLayersFromLayeredImageFileCommand::label(std::string& out) { out = "New Layers From Layered Image File"; }
