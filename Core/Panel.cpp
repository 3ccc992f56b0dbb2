/*
 * Keeps a panel's texts, canvas, stage and preview, and brings canvas and stage into memory when
 * they are asked for. A load takes the block's position from PanelData, opens it through
 * openBlock, checks the version, streams into a new object and puts that in place once the end
 * marker has been read. The held flags tell whether canvas and stage are in memory, and each of
 * the two has its own mutex. A third mutex guards the compressed preview and the thumbnails made
 * from it, which last until the preview is replaced.
 */
#include "Core/Panel.h"

#include "Base/BinaryInput.h"
#include "Base/MacUtils.h"
#include "Base/System.h"
#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/FileHeader.h"
#include "Core/Guid.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Matrix2D.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"

#include <filesystem>
#include <fstream>

namespace {
constexpr const char* kLogSeparator = "+ --------------------------------- +";

void logLoad(const char* what, const PanelData& d, const std::string& path, uint32_t offset, uint32_t size) {
    std::ostream& log = logStream();
    log << kLogSeparator << "\n";
    log << "  LOAD " << what << ":  " << d.name << "  |  " << d.uuid << "\n";
    log << "  " << path << "\n";
    log << kLogSeparator << "\n";
    log << "  " << offset << "  " << size << "\n";
    log << kLogSeparator << "\n";
}

// Images without a buffer or with size 0 count as absent, like a null pointer.
bool hasData(const std::shared_ptr<SimpleImage>& image) { return image && image->data && image->size > 0; }
} // namespace

PanelData::PanelData() = default;
PanelData::~PanelData() = default;

Panel::Panel() : d(std::make_unique<PanelData>()) {}

Panel::Panel(const std::string& name, std::shared_ptr<ProjectDefaults> defaults) : d(std::make_unique<PanelData>()) {
    d->name = name;
    d->uuid = Guid::createBraced();
    d->canvas = std::make_unique<Canvas>();
    // The size is read back from the new canvas, because setCanvasSize compares against these
    // copies and not against the canvas.
    d->canvasWidth = d->canvas->width();
    d->canvasHeight = d->canvas->height();
    d->stage = std::make_unique<Stage>(defaults);
}

Panel::Panel(const std::string& name, int width, int height, std::shared_ptr<ProjectDefaults> defaults)
    : d(std::make_unique<PanelData>()) {
    d->name = name;
    d->uuid = Guid::createBraced();
    d->canvas = std::make_unique<Canvas>(width, height);
    d->canvasWidth = d->canvas->width();
    d->canvasHeight = d->canvas->height();
    d->stage = std::make_unique<Stage>(defaults);
}

// Makes a panel without building a canvas or stage. The cleared held flags let the first request
// start a load, and the blank flags make that load create empty objects instead of looking for a
// file.
std::shared_ptr<Panel> Panel::placeholder(const std::string& name, int width, int height,
                                          std::shared_ptr<ProjectDefaults> defaults) {
    auto panel = std::make_shared<Panel>();
    PanelData& d = *panel->d;
    d.name = name;
    d.uuid = Guid::createBraced();
    d.canvasWidth = width;
    d.canvasHeight = height;
    d.canvasHeld.store(false);
    d.stageHeld.store(false);
    d.blankCanvasOnLoad = true;
    d.blankStageOnLoad = true;
    // Kept here until loadStage hands them over to the new stage.
    d.blankStageDefaults = std::move(defaults);
    return panel;
}

Panel::Panel(const Panel& source, bool keepUuid) : d(std::make_unique<PanelData>()) {
    const PanelData& s = *source.d;
    // The copy is made from the source's canvas and stage in memory; loading
    // them changes the source's state, not its content.
    Panel& loadable = const_cast<Panel&>(source);
    // Has to happen before the held and failed flags are copied below, so that they describe what
    // the copy really receives.
    loadable.loadCanvas();
    loadable.loadStage();

    d->uuid = keepUuid ? s.uuid : Guid::createBraced();
    // The copy gets an image object of its own instead of sharing the source's pointer; the cached
    // thumbnails are not taken over.
    if (std::shared_ptr<SimpleImage> preview = source.previewImageCompressed())
        d->previewImage = std::make_shared<SimpleImage>(*preview);
    d->previewImageVersion = 0;
    d->panelDataSize = s.panelDataSize;
    d->currentFilePath = s.currentFilePath;
    d->changedSinceSave.store(s.changedSinceSave.load());
    d->stagePreviewChanged = s.stagePreviewChanged;
    d->canvasPreviewChanged = s.canvasPreviewChanged;
    d->canvasHeld.store(s.canvasHeld.load());
    d->canvasLoadFailed.store(s.canvasLoadFailed.load());
    d->stageHeld.store(s.stageHeld.load());
    d->stageLoadFailed.store(s.stageLoadFailed.load());
    d->canvasBlockSize = s.canvasBlockSize;
    d->canvasBlockOffset = s.canvasBlockOffset;
    d->stageBlockSize = s.stageBlockSize;
    d->stageBlockOffset = s.stageBlockOffset;
    d->name = s.name;
    d->actionText = s.actionText;
    d->dialogueText = s.dialogueText;
    d->cameraText = s.cameraText;
    d->notesText = s.notesText;
    d->stageUsedexternalAssetsFilePaths = s.stageUsedexternalAssetsFilePaths;

    if (s.canvas) {
        d->canvas = std::make_unique<Canvas>(*s.canvas);
        d->canvasWidth = d->canvas->width();
        d->canvasHeight = d->canvas->height();
    } else {
        d->canvasWidth = s.canvasWidth;
        d->canvasHeight = s.canvasHeight;
        // The source's canvas could not be loaded: the copy gets a blank one of the recorded size.
        // The held flag copied above then still says that the stored canvas is not in memory.
        d->canvas = std::make_unique<Canvas>(d->canvasWidth, d->canvasHeight);
    }
    d->stage = s.stage ? std::make_unique<Stage>(*s.stage) : std::make_unique<Stage>(nullptr);
    d->stageCameraFocalLength = s.stageCameraFocalLength;
}

// A load holds its mutex from start to end, so destruction waits here until a running load has
// finished. No other code may take these two locks in the opposite order.
Panel::~Panel() {
    {
        // Canvas lock first, then the stage lock: the one place holding both.
        std::lock_guard<std::mutex> canvasLock(d->canvasMutex);
        std::lock_guard<std::mutex> stageLock(d->stageMutex);
        d->canvas.reset();
        d->canvasHeld.store(false);
        d->stage.reset();
        d->stageHeld.store(false);
    }
}

void Panel::generateNewUuid() {
    d->uuid = Guid::createBraced();
    setChangedSinceSave(true);
}

// Marks the panel as changed even when the new text equals the old one; the text setters below do
// the same.
void Panel::setName(const std::string& name) {
    d->name = name;
    setChangedSinceSave(true);
}

void Panel::setActionText(const std::string& text) {
    d->actionText = text;
    setChangedSinceSave(true);
}

void Panel::setDialogueText(const std::string& text) {
    d->dialogueText = text;
    setChangedSinceSave(true);
}

void Panel::setCameraText(const std::string& text) {
    d->cameraText = text;
    setChangedSinceSave(true);
}

void Panel::setNotesText(const std::string& text) {
    d->notesText = text;
    setChangedSinceSave(true);
}

void Panel::setStageCameraFocalLength(const float& focalLength) {
    d->stageCameraFocalLength = focalLength;
    setChangedSinceSave(true);
}

// Takes over a value without marking the panel as changed, unlike setStageCameraFocalLength.
void Panel::followStageCameraFocalLength(float focalLength) { d->stageCameraFocalLength = focalLength; }

// Adds up what is in memory at the moment and loads nothing for it, so the result grows and
// shrinks as the canvas comes and goes.
size_t Panel::memSize() const {
    size_t size = sizeof(Panel) + sizeof(PanelData);
    {
        std::lock_guard<std::mutex> lock(d->previewMutex);
        if (d->previewImage)
            size += d->previewImage->memSize();
        for (const auto& thumbnail : d->thumbnails) {
            if (thumbnail)
                size += thumbnail->memSize();
        }
    }
    size += d->currentFilePath.size() + d->uuid.size() + d->name.size() + d->actionText.size() +
            d->dialogueText.size() + d->cameraText.size() + d->notesText.size();
    if (d->canvas)
        size += d->canvas->memSize();
    for (const auto& directory : d->stageUsedexternalAssetsFilePaths) {
        if (directory)
            size += directory->memSize();
    }
    return size;
}

// --- Canvas and stage --------------------------------------------------------

Canvas* Panel::canvas(bool load) {
    if (load && !d->canvasHeld.load()) {
        // A load here blocks the caller on file input; the call stack shows
        // who asked before the panel manager had loaded the canvas.
        MacUtils::printBacktrace();
        loadCanvas();
    }
    return d->canvas.get();
}

bool Panel::loadCanvas() {
    // A quick way out without the mutex; the overload below tests the flag again once it has the
    // lock.
    if (d->canvasHeld.load())
        return true;
    std::string errors;
    return loadCanvas(errors);
}

// Reads one block of the panel file into memory and wraps it in a decompressing reader. On failure
// it returns false with a message added to errors, and input must not be used.
bool Panel::openBlock(const char* what, uint32_t offset, uint32_t size, std::unique_ptr<G3D::BinaryInput>& input,
                      std::string& errors) const {
    const std::string& path = d->currentFilePath;
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        errors += "Panel File does not exist \"" + path + "\".\n";
        return false;
    }
    logLoad(what, *d, path, offset, size);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errors += std::string(what) + " Panel File could not load.\n";
        return false;
    }
    // The size comes from the file's header: it is checked against the bytes
    // the file holds before anything is allocated for it.
    const uintmax_t fileSize = std::filesystem::file_size(path, error);
    std::vector<uint8_t> block;
    // The offset is tested first so that the subtraction cannot wrap around. With a file of 1000
    // bytes, offset 900 and size 200, 200 is more than the 100 bytes left, so the block stays
    // empty and the size comparison below reports the failure.
    if (!error && uintmax_t(offset) <= fileSize && uintmax_t(size) <= fileSize - offset) {
        block.resize(size);
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(size));
    }
    // Covers a failed size query, a block outside the file and a read that stopped short, which
    // leaves the stream in a failed state.
    if (error || block.size() != size || !file) {
        errors += std::string("Panel File ") + what + " could not load.\n";
        return false;
    }
    input = std::make_unique<G3D::BinaryInput>(block.data(), static_cast<G3D::int64>(block.size()),
                                               G3D::G3D_LITTLE_ENDIAN, true);
    // A block of size 0 gets past the checks above and is refused here, since it yields no data.
    if (!input->ok() || input->getLength() == 0) {
        errors += std::string("Panel File ") + what + " failed to decompress, file is corrupt.\n";
        return false;
    }
    return true;
}

bool Panel::loadCanvas(std::string& errors) {
    // Set before waiting for the mutex, so the flag already shows a load while this call is still
    // queued. Every way out has to clear it again.
    d->canvasLoading.store(true);
    // Guards the canvas pointer for the whole load.
    std::lock_guard<std::mutex> lock(d->canvasMutex);
    // Leaves the canvas pointer and the held flag as they are and just records the failure, so a
    // later call can try again.
    auto fail = [this]() {
        d->canvasLoading.store(false);
        d->canvasLoadFailed.store(true);
        return false;
    };
    // Another thread may have finished the load while this one waited for the mutex; reading the
    // block again would replace a canvas that callers already use.
    if (d->canvasHeld.load()) {
        d->canvasLoading.store(false);
        d->canvasLoadFailed.store(false);
        return true;
    }
    if (d->blankCanvasOnLoad) {
        d->canvas = std::make_unique<Canvas>(d->canvasWidth, d->canvasHeight);
        d->canvasWidth = d->canvas->width();
        d->canvasHeight = d->canvas->height();
        // The blank canvas is made once. After closeCanvas the next load goes to the panel file.
        d->blankCanvasOnLoad = false;
        d->canvasHeld.store(true);
        d->canvasLoadFailed.store(false);
        d->canvasLoading.store(false);
        return true;
    }
    std::unique_ptr<G3D::BinaryInput> block;
    if (!openBlock("Canvas", d->canvasBlockOffset, d->canvasBlockSize, block, errors))
        return fail();
    G3D::BinaryInput& input = *block;
    try {
        const uint16_t version = input.readUInt16();
        // A newer version may have a different layout, so nothing beyond the number is read from
        // it.
        if (version > canvasVersion) {
            errors += "Panel File version not supported by this version of Quarvel.\n";
            return fail();
        }
        // Files of that age kept the panel's texts in the canvas block; they
        // are taken, like the canvas, only from a block that reads whole.
        const bool textsInBlock = version < 2;
        std::string texts[5];
        // The five texts come before the canvas data and in the order in which they are assigned
        // below; they have to be read even though they are used later, or streamIn would start at
        // the wrong place.
        if (textsInBlock)
            for (std::string& text : texts)
                text = input.readString();
        // Reading goes into a local object. On an error or an exception it is destroyed with its
        // scope, and the panel's own canvas and texts stay untouched.
        auto read = std::make_unique<Canvas>();
        if (!read->streamIn(input, errors))
            return fail();
        // The marker directly follows the canvas data. If streamIn took too many or too few bytes,
        // the string found here differs and the result is thrown away.
        if (input.readString() != FileHeader::kEndMarker) {
            errors += "Panel File Canvas is corrupt, restore from your most recent backup.\n";
            return fail();
        }
        if (textsInBlock) {
            d->name = std::move(texts[0]);
            d->actionText = std::move(texts[1]);
            d->dialogueText = std::move(texts[2]);
            d->cameraText = std::move(texts[3]);
            d->notesText = std::move(texts[4]);
            logStream() << d->uuid << " " << d->name << "\n";
        }
        d->canvas = std::move(read);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Panel File Canvas is corrupt, restore from your most recent backup.\n";
        return fail();
    }
    // Set after the canvas is in place, because canvas() and loadCanvas() read this flag without
    // the mutex and take it to mean that the pointer is ready.
    d->canvasHeld.store(true);
    d->canvasLoadFailed.store(false);
    d->canvasLoading.store(false);
    return true;
}

// Waits for a running load, then destroys the canvas with any changes not yet saved. Pointers
// handed out by canvas() are invalid afterwards.
void Panel::closeCanvas() {
    std::lock_guard<std::mutex> lock(d->canvasMutex);
    d->canvas.reset();
    d->canvasHeld.store(false);
}

// Follows the rules of canvas(): the panel owns the stage, a load blocks the caller and is logged
// with a backtrace, and the result can be null.
Stage* Panel::stage(bool load) {
    if (load && !d->stageHeld.load()) {
        MacUtils::printBacktrace();
        loadStage();
    }
    return d->stage.get();
}

bool Panel::loadStage() {
    if (d->stageHeld.load())
        return true;
    std::string errors;
    return loadStage(errors);
}

// Picks one of three sources: a blank stage with the project's defaults for a placeholder, an
// empty stage when the file has no stage block, or else the stored block. The first two cannot
// fail on file input.
bool Panel::loadStage(std::string& errors) {
    d->stageLoading.store(true);
    // Guards the stage pointer for the whole load.
    std::lock_guard<std::mutex> lock(d->stageMutex);
    auto fail = [this]() {
        d->stageLoading.store(false);
        d->stageLoadFailed.store(true);
        return false;
    };
    auto succeed = [this]() {
        d->stageHeld.store(true);
        d->stageLoadFailed.store(false);
        d->stageLoading.store(false);
        return true;
    };
    if (d->blankStageOnLoad) {
        // The defaults are moved out, so they serve this one stage; the flag is cleared with them.
        d->stage = std::make_unique<Stage>(std::move(d->blankStageDefaults));
        d->blankStageOnLoad = false;
        return succeed();
    }
    if (d->stageBlockSize == 0) {
        // Files from before the stage block: a new empty stage.
        d->stage = std::make_unique<Stage>(nullptr);
        return succeed();
    }
    std::unique_ptr<G3D::BinaryInput> block;
    if (!openBlock("Stage", d->stageBlockOffset, d->stageBlockSize, block, errors))
        return fail();
    G3D::BinaryInput& input = *block;
    try {
        const uint16_t version = input.readUInt16();
        if (version > stageVersion) {
            logStream() << version << " " << stageVersion << " " << d->stageBlockOffset << " " << d->stageBlockSize
                        << "\n";
            errors += "Panel File version not supported by this version of Quarvel.\n";
            return fail();
        }
        logStream() << "Panel::loadStage " << version << "\n";
        auto read = std::make_unique<Stage>(nullptr);
        if (!read->streamIn(input, errors)) {
            // A partly read stage is dropped: the panel keeps no stage, counts
            // it as not held, and a save copies the stored block unchanged.
            d->stage.reset();
            d->stageHeld.store(false);
            return fail();
        }
        // As for the canvas, the marker proves that streamIn stopped exactly at the end of the
        // stage data.
        if (input.readString() != FileHeader::kEndMarker) {
            errors += "Panel File Stage is corrupt, restore from your most recent backup.\n";
            return fail();
        }
        // From here on the panel owns the stage; until now read owned it and would have destroyed
        // it on any early return.
        d->stage = std::move(read);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Panel File Stage is corrupt, restore from your most recent backup.\n";
        return fail();
    }
    return succeed();
}

// Like closeCanvas, this drops unsaved changes and ends the life of pointers obtained from
// stage().
void Panel::closeStage() {
    std::lock_guard<std::mutex> lock(d->stageMutex);
    d->stage.reset();
    d->stageHeld.store(false);
}

void Panel::setCanvasSize(int width, int height) {
    if (width == d->canvasWidth && height == d->canvasHeight)
        return;
    // Stored before the load on purpose: a placeholder builds its blank canvas from these two
    // values, so it comes out in the new size at once. A canvas read from the file gets its size
    // from the setters below.
    d->canvasWidth = width;
    d->canvasHeight = height;
    if (loadCanvas() && d->canvas) {
        d->canvas->setWidth(width);
        d->canvas->setHeight(height);
    }
}

// Resizes the panel together with its artwork, while setCanvasSize by itself applies no scaling to
// the layers. The tests for a positive width and height prevent a division by zero.
void Panel::setImageSize(int width, int height) {
    if ((width != d->canvasWidth || height != d->canvasHeight) && loadCanvas() && d->canvas && d->canvas->width() > 0 &&
        d->canvas->height() > 0) {
        // Each axis has its own factor: going from 1000 x 500 to 500 x 500 gives 0.5 and 1, which
        // changes the proportions of the artwork.
        const float sx = static_cast<float>(width) / static_cast<float>(d->canvas->width());
        const float sy = static_cast<float>(height) / static_cast<float>(d->canvas->height());
        const G3D::Matrix2D scale(sx, 0, 0, 0, sy, 0, 0, 0, 1);
        for (int index = 0; index < d->canvas->layerCount(); ++index) {
            if (std::shared_ptr<Layer> layer = d->canvas->getLayer(index))
                layer->transform(scale);
        }
        // The quick mask is fetched separately from the indexed layers, so the loop above does not
        // cover it.
        if (std::shared_ptr<Layer> mask = d->canvas->getQuickMaskLayer())
            mask->transform(scale);
    }
    // Comes last because the factors above need the old canvas size.
    setCanvasSize(width, height);
}

// --- Preview and thumbnails ----------------------------------------------------

std::shared_ptr<SimpleImage> Panel::previewImageCompressed() const {
    std::lock_guard<std::mutex> lock(d->previewMutex);
    return d->previewImage;
}

void Panel::setPreviewImageCompressed(std::shared_ptr<SimpleImage> image) {
    std::lock_guard<std::mutex> lock(d->previewMutex);
    d->previewImage = std::move(image);
    ++d->previewImageVersion;
    // The cached thumbnails were made from the old preview, so every slot is emptied under the
    // same lock that changes the image.
    d->thumbnails.assign(PanelData::kCachedThumbnailKinds, nullptr);
}

std::shared_ptr<SimpleImage> Panel::previewImageDecompressed() const {
    std::shared_ptr<SimpleImage> preview = previewImageCompressed();
    if (!hasData(preview))
        return nullptr;
    // Decoding works in place, so it is done on a copy; the stored preview stays compressed.
    auto decoded = std::make_shared<SimpleImage>(*preview);
    if (!decoded->decompressJPEG())
        return nullptr;
    return decoded;
}

// Decodes the whole preview on each call, which is the cost the thumbnail cache spares.
std::shared_ptr<SimpleImage> Panel::makeThumbnail(int width, int height) const {
    std::shared_ptr<SimpleImage> decoded = previewImageDecompressed();
    if (!decoded)
        return nullptr;
    return decoded->resampleImageDownFastColor(width, height);
}

// Returns a cached thumbnail when its kind has a slot and its size matches exactly; otherwise
// makes a new one if create is set. Types outside the cached range are made anew on each call and
// not kept.
std::shared_ptr<SimpleImage> Panel::thumbnailRawImage(int width, int height, PanelThumbnailType type, bool create) {
    const bool cached = type >= 0 && type < PanelData::kCachedThumbnailKinds;
    if (cached) {
        std::lock_guard<std::mutex> lock(d->previewMutex);
        const std::shared_ptr<SimpleImage>& thumbnail = d->thumbnails[type];
        if (hasData(thumbnail) && thumbnail->width == width && thumbnail->height == height)
            return thumbnail;
    }
    std::shared_ptr<SimpleImage> made;
    // The lock is not held here: previewImageCompressed takes the same mutex, and a std::mutex
    // locked twice by one thread would hang. It also keeps the slow decoding from blocking other
    // users of the preview.
    if (create && hasData(previewImageCompressed())) {
        made = makeThumbnail(width, height);
        if (!made)
            return nullptr;
    }
    if (!cached)
        return made;
    std::lock_guard<std::mutex> lock(d->previewMutex);
    // Replaces whatever size the slot held before. With create false or no preview, made is null
    // and the slot is emptied; a failed decode returned earlier and left it alone.
    d->thumbnails[type] = made;
    return made;
}

// Works from the size stored with the compressed preview, so nothing is decoded. The fraction is
// dropped: a 300 x 200 preview at width 100 gives 66. On false, height is left unchanged.
bool Panel::heightForWidth(int width, int& height) const {
    std::shared_ptr<SimpleImage> preview = previewImageCompressed();
    if (!hasData(preview) || preview->width <= 0 || preview->height <= 0)
        return false;
    height = static_cast<int>(static_cast<float>(width) *
                              (static_cast<float>(preview->height) / static_cast<float>(preview->width)));
    return true;
}

bool Panel::widthForHeight(int height, int& width) const {
    std::shared_ptr<SimpleImage> preview = previewImageCompressed();
    if (!hasData(preview) || preview->width <= 0 || preview->height <= 0)
        return false;
    // The inverse ratio: a 300 x 200 preview at height 100 gives 150.
    width = static_cast<int>(static_cast<float>(height) *
                             (static_cast<float>(preview->width) / static_cast<float>(preview->height)));
    return true;
}

std::shared_ptr<SimpleImage> Panel::thumbnailRawImageWithWidth(int width, PanelThumbnailType type, bool create) {
    int height = 0;
    // The derived height is part of the cache match, so a new preview with other proportions asks
    // for a different size.
    if (!heightForWidth(width, height))
        return nullptr;
    return thumbnailRawImage(width, height, type, create);
}

std::shared_ptr<SimpleImage> Panel::thumbnailRawImageWithHeight(int height, PanelThumbnailType type, bool create) {
    int width = 0;
    if (!widthForHeight(height, width))
        return nullptr;
    return thumbnailRawImage(width, height, type, create);
}

// Renders into an image the caller already holds and bypasses the cache. If there is no usable
// preview, target keeps its old content.
void Panel::thumbnailRawImage(std::shared_ptr<SimpleImage> target, int width, int height) const {
    if (!target)
        return;
    // Done before target is locked, so other users of target wait for the swap of the buffers and
    // not for the decoding.
    std::shared_ptr<SimpleImage> made = makeThumbnail(width, height);
    if (!made)
        return;
    // Hand the new buffer over to target and free target's old one.
    std::lock_guard<G3D::GMutex> targetLock(target->mutex);
    // made is local to this call, so no other thread can hold its mutex and the second lock cannot
    // cause a deadlock.
    std::lock_guard<G3D::GMutex> madeLock(made->mutex);
    G3D::System::free(target->data);
    target->data = made->data;
    target->size = made->size;
    target->width = made->width;
    target->height = made->height;
    // The buffer now belongs to target; made must let go of it so that it has one owner when made
    // is destroyed.
    made->data = nullptr;
    made->size = 0;
}

// Without a usable preview there is no ratio to derive the height from, and target is left as it
// is; the height version below behaves the same way.
void Panel::thumbnailRawImageWithWidth(std::shared_ptr<SimpleImage> target, int width) const {
    int height = 0;
    if (heightForWidth(width, height))
        thumbnailRawImage(std::move(target), width, height);
}

void Panel::thumbnailRawImageWithHeight(std::shared_ptr<SimpleImage> target, int height) const {
    int width = 0;
    if (widthForHeight(height, width))
        thumbnailRawImage(std::move(target), width, height);
}
