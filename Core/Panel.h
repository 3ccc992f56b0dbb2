#pragma once
// One frame of the storyboard: name, uuid, four texts, its raster canvas and
// 3D stage, a JPEG preview and thumbnails cached from it.
//
// A panel may be held as a header only: its canvas and stage are then loaded
// from the panel file on demand, each under a lock of its own, so loader
// threads and the interface can work on different panels, or on the canvas
// and the stage of one panel, at once. The loading, held and failed flags
// are atomic and may be read from any thread without a lock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace G3D {
class BinaryInput;
class BinaryOutput;
} // namespace G3D
class AssetsDirectory;
class Canvas;
class ProgressIndicator;
class ProjectDefaults;
class SimpleImage;
class Stage;

// The kinds 0 to 2 keep their last thumbnail in the panel; 3 is made on
// demand and never cached.
enum PanelThumbnailType : int32_t {
    PanelThumbnailTypeOrganiser = 0,
    PanelThumbnailTypeTimeline = 1,
    PanelThumbnailTypeDrag = 2,
    PanelThumbnailTypeUncached = 3,
};

struct PanelData {
    static constexpr int kCachedThumbnailKinds = 3;

    PanelData();
    // Defined where Canvas and Stage are complete.
    ~PanelData();

    // The preview as a JPEG stream (width and height of the picture); null
    // when the panel has none. Read and replaced under previewMutex.
    std::shared_ptr<SimpleImage> previewImage;
    // Guards previewImage and thumbnails; thumbnails are made on drawing
    // threads while the interface replaces the preview.
    std::mutex previewMutex;
    std::vector<std::shared_ptr<SimpleImage>> thumbnails =
        std::vector<std::shared_ptr<SimpleImage>>(kCachedThumbnailKinds);
    int32_t previewImageVersion = 0;
    // Byte length of the panel data block in the panel file.
    uint32_t panelDataSize = 0;

    // A canvas load is under way; set before the canvas lock is taken.
    std::atomic<bool> canvasLoading{false};
    // The canvas in memory is the panel's canvas.
    std::atomic<bool> canvasHeld{true};
    // The last canvas load failed.
    std::atomic<bool> canvasLoadFailed{false};
    uint32_t canvasBlockSize = 0;
    uint32_t canvasBlockOffset = 0;

    // As the three canvas flags, for the stage.
    std::atomic<bool> stageLoading{false};
    std::atomic<bool> stageHeld{true};
    std::atomic<bool> stageLoadFailed{false};
    // A placeholder's canvas and stage are made blank at their first load,
    // so a project naming many missing panels costs little until they are
    // shown.
    bool blankCanvasOnLoad = false;
    bool blankStageOnLoad = false;
    std::shared_ptr<ProjectDefaults> blankStageDefaults;
    uint32_t stageBlockSize = 0;
    uint32_t stageBlockOffset = 0;

    std::string currentFilePath;
    // Set by the jobs that edit or save a panel while the interface reads it.
    std::atomic<bool> changedSinceSave{true};
    // Goes up at every marking as changed: a save encoded here and written
    // on another thread marks the panel saved only when no change came since.
    std::atomic<uint64_t> changes{0};
    bool stagePreviewChanged = false;
    bool canvasPreviewChanged = false;
    std::string uuid;
    std::string name;
    std::string actionText;
    std::string dialogueText;
    std::string cameraText;
    std::string notesText;

    // Null while not in memory. Replaced and freed under canvasMutex.
    std::unique_ptr<Canvas> canvas;
    // Held while the canvas is loaded, freed or destroyed. The destructor
    // takes it before stageMutex, and is the only place holding both.
    std::mutex canvasMutex;
    // Kept while the canvas is not in memory.
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;

    // Null while not in memory. Replaced and freed under stageMutex.
    std::unique_ptr<Stage> stage;
    // Held while the stage is loaded, freed or destroyed.
    std::mutex stageMutex;
    // The panel camera's focal length, for overlays while the stage is out.
    float stageCameraFocalLength = 0.0f;
    std::deque<std::shared_ptr<AssetsDirectory>> stageUsedexternalAssetsFilePaths;
};

class Panel {
public:
    // Block versions of the canvas and stage blocks of the panel file.
    static constexpr uint16_t canvasVersion = 200;
    static constexpr uint16_t stageVersion = 200;
    // Panel file header and panel data block versions (PanelFile.cpp).
    static constexpr uint16_t headerVersion = 4;
    static constexpr uint16_t panelVersion = 200;

    // An empty shell to read a header into: no canvas or stage, both held.
    Panel();
    // A new panel with a new braced uuid, an empty stream-ready canvas and a
    // stage placed by defaults (which may be null).
    Panel(const std::string& name, std::shared_ptr<ProjectDefaults> defaults);
    // The same with a new width x height canvas.
    Panel(const std::string& name, int width, int height, std::shared_ptr<ProjectDefaults> defaults);
    // A panel standing for one a project names but cannot find: as the
    // constructor above, but its blank canvas and stage are made only when
    // first loaded (or saved).
    static std::shared_ptr<Panel> placeholder(const std::string& name, int width, int height,
                                              std::shared_ptr<ProjectDefaults> defaults);
    // Loads the source's canvas and stage and copies them; the copy keeps the
    // source's file path, texts and preview (as its own copy) and, with
    // keepUuid, its uuid.
    Panel(const Panel& source, bool keepUuid);
    // A plain copy would share the source's data record: copies are made
    // only through the constructor above.
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;
    virtual ~Panel();

    // Identity and texts; the text setters mark the panel changed.
    const std::string& uuid() const { return d->uuid; }
    void setUuid(const std::string& uuid) { d->uuid = uuid; }
    void generateNewUuid();
    const std::string& name() const { return d->name; }
    void setName(const std::string& name);
    const std::string& actionText() const { return d->actionText; }
    void setActionText(const std::string& text);
    const std::string& dialogueText() const { return d->dialogueText; }
    void setDialogueText(const std::string& text);
    const std::string& cameraText() const { return d->cameraText; }
    void setCameraText(const std::string& text);
    const std::string& notesText() const { return d->notesText; }
    void setNotesText(const std::string& text);
    const float& stageCameraFocalLength() const { return d->stageCameraFocalLength; }
    void setStageCameraFocalLength(const float& focalLength);
    // Takes the stage's panel camera value as the views leave the stage,
    // without marking: the camera is the stage's, whose edits mark the panel,
    // and a switch of views alone is no change to save.
    void followStageCameraFocalLength(float focalLength);
    const std::string& currentFilePath() const { return d->currentFilePath; }
    void setCurrentFilePath(const std::string& path) { d->currentFilePath = path; }
    bool changedSinceSave() const { return d->changedSinceSave; }
    void setChangedSinceSave(bool changed) {
        if (changed)
            d->changes.fetch_add(1);
        d->changedSinceSave = changed;
    }
    bool stagePreviewChanged() const { return d->stagePreviewChanged; }
    void setStagePreviewChanged(bool changed) { d->stagePreviewChanged = changed; }
    bool canvasPreviewChanged() const { return d->canvasPreviewChanged; }
    void setCanvasPreviewChanged(bool changed) { d->canvasPreviewChanged = changed; }
    std::deque<std::shared_ptr<AssetsDirectory>>& stageUsedexternalAssetsFilePaths() {
        return d->stageUsedexternalAssetsFilePaths;
    }

    // Estimated bytes held by the panel, its preview, thumbnails, texts,
    // canvas (when in memory) and used asset libraries.
    size_t memSize() const;

    // Canvas. canvas(true) on a panel whose canvas is not held logs the call
    // stack and loads it on the spot; the pointer stays valid until the
    // canvas is closed, reloaded or the panel destroyed.
    Canvas* canvas(bool load);
    Canvas* canvas() const { return d->canvas.get(); }
    bool needCanvas() const { return d->canvasHeld.load(); }
    bool canvasLoaded() const { return d->canvasHeld.load() && d->canvas != nullptr; }
    bool canvasLoading() const { return d->canvasLoading.load(); }
    bool canvasLoadFailed() const { return d->canvasLoadFailed.load(); }
    std::mutex& canvasIOMutex() { return d->canvasMutex; }
    int canvasWidth() const { return d->canvasWidth; }
    int canvasHeight() const { return d->canvasHeight; }
    // True at once when held; otherwise reads the canvas block into a new
    // canvas, which replaces the one in memory only when the read succeeds.
    bool loadCanvas();
    bool loadCanvas(std::string& errors);
    void closeCanvas();

    // Stage, mirroring the canvas. loadStage(errors) reads the block again
    // even when the stage is held; a stage whose stream does not read is
    // discarded, so the panel file keeps its stored block.
    Stage* stage(bool load);
    Stage* stage() const { return d->stage.get(); }
    bool needStage() const { return d->stageHeld.load(); }
    bool stageLoaded() const { return d->stageHeld.load() && d->stage != nullptr; }
    bool stageLoading() const { return d->stageLoading.load(); }
    bool stageLoadFailed() const { return d->stageLoadFailed.load(); }
    std::mutex& stageIOMutex() { return d->stageMutex; }
    bool loadStage();
    bool loadStage(std::string& errors);
    void closeStage();

    // Stores a new size and resizes the canvas (loading it); marks nothing.
    void setCanvasSize(int width, int height);
    // Scales every layer and the quick mask to the new size, then stores it.
    void setImageSize(int width, int height);

    // Preview and thumbnails. A new preview empties the thumbnail cache and
    // marks nothing.
    std::shared_ptr<SimpleImage> previewImageCompressed() const;
    void setPreviewImageCompressed(std::shared_ptr<SimpleImage> image);
    int32_t previewImageVersion() const { return d->previewImageVersion; }
    // A decoded copy of the preview; null without one or when it does not decode.
    std::shared_ptr<SimpleImage> previewImageDecompressed() const;
    // A cached kind returns its thumbnail while it is exactly width x
    // height; otherwise (with create) a new one is made and cached. Without
    // create a mismatching kind's cache is emptied and null returned.
    std::shared_ptr<SimpleImage> thumbnailRawImage(int width, int height, PanelThumbnailType type, bool create);
    std::shared_ptr<SimpleImage> thumbnailRawImageWithWidth(int width, PanelThumbnailType type, bool create);
    std::shared_ptr<SimpleImage> thumbnailRawImageWithHeight(int height, PanelThumbnailType type, bool create);
    // Moves a new width x height thumbnail into target; target stays as it
    // was without a preview or when the preview does not decode.
    void thumbnailRawImage(std::shared_ptr<SimpleImage> target, int width, int height) const;
    void thumbnailRawImageWithWidth(std::shared_ptr<SimpleImage> target, int width) const;
    void thumbnailRawImageWithHeight(std::shared_ptr<SimpleImage> target, int height) const;

    // The panel file (PanelFile.cpp). A save writes "<path>.temp", checks
    // every write and the file's size (and, with validate, reads it back),
    // then renames it over the target in one step; on failure the old file
    // is untouched. A canvas or stage not in memory is copied from the old
    // file unchanged.
    bool loadHeader(std::string& errors);
    bool save(std::string& errors, bool validate);
    bool saveAs(std::string& errors, const std::string& newName, const std::string& newFilePath, bool validate);
    bool rename(std::string& errors, const std::string& newName, const std::string& newFilePath);
    std::string save(bool validate);
    std::string saveAs(const std::string& newName, const std::string& newFilePath, bool validate);
    std::string rename(const std::string& newName, const std::string& newFilePath);
    // Saves several distinct panels (as save does), each on a thread of its
    // own, all or nothing: every file is written, and with validate read
    // back, beside its target first; only when all have succeeded do they
    // replace their targets. After a failure every old file is as it was
    // and every panel keeps its path and sizes (only a rename refused by the
    // file system once others were renamed leaves those others saved).
    // progress, when given, moves on by one per panel written, always from
    // the calling thread. The caller writes the project file afterwards.
    static bool saveAll(const std::vector<std::shared_ptr<Panel>>& panels, std::string& errors, bool validate,
                        ProgressIndicator* progress);
    // Saves several distinct panels to new files (paths, one for each), all
    // or nothing: every file is written beside its target first, then
    // beforeReplace (when given) may write what belongs with them and
    // refuse; only then are the files moved into place, and only when all
    // are do the panels take their new paths. After a failure each panel
    // keeps its old file and no new file of a failed copy is left. written,
    // when given, hears the count of files written so far, from the calling
    // thread.
    static bool saveAllAs(const std::vector<std::shared_ptr<Panel>>& panels, const std::vector<std::string>& paths,
                          std::string& errors, bool validate, const std::function<bool(std::string&)>& beforeReplace,
                          const std::function<void(size_t)>& written);
    // A save whose file is made durable together with others', for a job
    // saving many panels one after another (an import): stageSave writes
    // and checks the file beside its target as save does, but leaves its
    // sync for later; finishStaged then syncs a group of staged files at
    // once, puts each in its place and syncs each folder they went into
    // once. A panel so saved is as safe as one saved alone (its file never
    // seen half-written, nor lost by a crash once finishStaged returns), at
    // a fraction of the cost of syncing each file by itself. A staged file
    // is held open until it is finished or dropped (a staged save destroyed
    // unfinished leaves no file and the panel as it was): callers bound how
    // many they hold.
    struct PendingSave;
    class StagedSave {
    public:
        StagedSave();
        ~StagedSave();
        StagedSave(StagedSave&&) noexcept;
        StagedSave& operator=(StagedSave&&) noexcept;
        bool staged() const;
        // Syncs the staged file now, for a caller that spreads a group's
        // syncs over threads of its own; finishStaged reports a failure.
        void sync();

    private:
        friend class Panel;
        std::unique_ptr<PendingSave> m_pending;
    };
    bool stageSave(std::string& errors, bool validate, StagedSave& save);
    // A save whose disk work runs on another thread (a writer's) while the
    // interface goes on with the panel: encodeSave takes the file's bytes
    // from the panel on the calling thread; write() then makes the file,
    // syncs it and puts it in its place, touching no panel; adoptEncoded,
    // back with the panel's owner, takes the written file's fields and
    // marks the panel saved only when nothing changed it since encodeSave
    // and its path is still the file's. A failed or unadopted write leaves
    // the panel changed, to be written by its next save.
    class EncodedSave {
    public:
        EncodedSave();
        ~EncodedSave();
        bool write(std::string& errors, bool validate);
        const std::string& target() const;

    private:
        friend class Panel;
        std::unique_ptr<PendingSave> m_pending;
        struct Parts;
        std::unique_ptr<Parts> m_parts;
        uint64_t m_changes = 0;
        bool m_written = false;
    };
    std::unique_ptr<EncodedSave> encodeSave(std::string& errors);
    void adoptEncoded(EncodedSave& save);
    // Finishes saves[i] of panels[i] for each staged one (the others are
    // skipped), appending any failure to errors[i] as one line naming the
    // file and the system's reason: a failed sync or rename leaves the
    // panel unsaved, its old file, if any, in place; a folder that cannot
    // be synced leaves its new files in place and their panels marked
    // changed, to be written again. The three vectors are of one size.
    static void finishStaged(const std::vector<std::shared_ptr<Panel>>& panels, std::vector<StagedSave>& saves,
                             std::vector<std::string>& errors);
    // Loads the canvases and stages of several distinct panels (as
    // loadCanvas and loadStage do), each on a thread of its own; true when
    // all loaded. progress as for saveAll.
    static bool loadAll(const std::vector<std::shared_ptr<Panel>>& panels, std::string& errors,
                        ProgressIndicator* progress);
    bool streamOutHeader(G3D::BinaryOutput& output) const;
    bool streamOutPanelData(G3D::BinaryOutput& output) const;
    bool streamInPanelData(G3D::BinaryInput& input, std::string& errors, bool legacy) const;

private:
    // The first half of saveAs: the file written and checked beside its
    // target, the panel unchanged. The second half puts it in its place.
    bool writePending(std::string& errors, const std::string& newName, const std::string& newFilePath, bool validate,
                      PendingSave& pending);
    // writePending's two steps: the bytes from the panel, then the file
    // written from them alone.
    bool encodePending(std::string& errors, const std::string& newName, const std::string& newFilePath,
                       EncodedSave::Parts& parts);
    static bool writeEncoded(std::string& errors, bool validate, const EncodedSave::Parts& parts,
                             PendingSave& pending);
    bool applyPending(std::string& errors, PendingSave& pending);
    // applyPending's two steps: the file into its place, then the panel's
    // file fields from it.
    static bool replacePending(std::string& errors, PendingSave& pending);
    void adoptPending(PendingSave& pending);

    // The resampled preview; null without a preview or when it does not decode.
    std::shared_ptr<SimpleImage> makeThumbnail(int width, int height) const;
    // The other side of a thumbnail keeping the preview's aspect; false
    // without a preview of positive size.
    bool heightForWidth(int width, int& height) const;
    bool widthForHeight(int height, int& width) const;
    // The canvas or stage block ("Canvas", "Stage") of size bytes at offset
    // of the panel file, decompressed into input; false with a line in
    // errors when the file is missing, shorter or the block corrupt.
    bool openBlock(const char* what, uint32_t offset, uint32_t size, std::unique_ptr<G3D::BinaryInput>& input,
                   std::string& errors) const;

    std::unique_ptr<PanelData> d;
};
