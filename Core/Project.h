#pragma once
// The document root: the ordered panels, audio tracks and clips, decoded clip
// audio, settings, defaults, external asset libraries and the waste bin, plus
// the current and selected panels, naming scheme, notes, preview size, the
// tools' per-panel working layers and the stages' shared model cache.
//
// Used on the main thread, except: the unsaved-changes flag is also raised
// from the playback threads (atomic), and the model cache is used by stage
// loaders on worker threads under cachedStageModelsMutex().

#include "Base/Platform.h"
#include "Core/PanelSequence.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace G3D {
class ArticulatedModel;
class BinaryInput;
} // namespace G3D
class AssetsDirectory;
class Clip;
class ClipData;
class Layer;
class Panel;
class PanelWasteBin;
class ProgressIndicator;
class ProjectDefaults;
class ProjectSettings;
class Track;

// How the project notes are kept; values of the project information dialog.
enum ProjectNotesType : int32_t {};
// Unit of the preview size; values of the project information dialog.
enum PreviewUnit : int32_t {};

using PanelLayerMap = std::map<std::string, std::shared_ptr<Layer>>;
// Per model path: the number of stage entries using it, and the model.
using CachedStageModels = std::map<std::string, std::pair<int32_t, std::shared_ptr<G3D::ArticulatedModel>>>;

struct ProjectData {
    // Atomic: the playback threads mark the project through the settings.
    std::atomic<bool> changedSinceSave{true};
    // When loading, resolve each stored panel reference by name before uuid.
    bool lookupPanelsByName = false;
    std::string currentFilePath;
    // Relative to the project file's folder.
    std::string panelFilePath = "Panels";
    std::string defaultPanelFilePath = "DefaultPanel.zqn";
    // Not stored in the project file.
    std::string primitiveAssetsFilePath;
    std::map<std::string, bool> primitiveAssetsExpandedDirectories;
    std::string localAssetsFilePath = "Assets";
    std::map<std::string, bool> localAssetsExpandedDirectories;
    std::deque<std::shared_ptr<AssetsDirectory>> externalAssetsFilePaths;
    std::string uuid;
    std::string currentPanelUuid;
    // An entry counts as selected when its value is true.
    std::map<std::string, bool> currentSelectedPanelsUuids;
    // The storyboard order, with its index by uuid; never holds null.
    PanelSequence panels;
    // Inside the panel folder.
    std::string wasteBinFilePath = "WasteBin";
    std::shared_ptr<PanelWasteBin> panelWasteBin;
    std::map<std::string, std::shared_ptr<Clip>> clips;
    // By media file path.
    std::map<std::string, std::shared_ptr<ClipData>> clipDatas;
    std::deque<std::shared_ptr<Track>> tracks;
    // Guarded by Project::cachedStageModelsMutex().
    CachedStageModels cachedStageModels;
    // Per panel uuid; never saved.
    PanelLayerMap drawOverlayLayers;
    // Per panel uuid, per layer uuid; never saved.
    std::map<std::string, PanelLayerMap> tempReplaceLayers;
    std::shared_ptr<ProjectSettings> settings;
    std::shared_ptr<ProjectDefaults> defaults;
    ProjectNotesType projectNotesType = ProjectNotesType(0);
    std::string projectNotes;
    int32_t defaultCanvasWidth = 0;
    int32_t defaultCanvasheight = 0;
    PreviewUnit previewUnits = PreviewUnit(0);
    float previewSize = 512.0f;
    std::string namingScheme = "EP%ep_SC%sc_SH%sh_PN%pn";
    int32_t numSchemeStart = 10;
    int32_t numSchemeIncreament = 10;
    bool numSchemeInbetweenIncreament = true;
    int32_t numSchemePadding = 3;
    // The header version saves write: the one this project's file was read
    // with, as older files expect to be written back as they were.
    uint16_t headerVersion = 0;
};

class Project {
public:
    static constexpr const char* kFirstTrackLabel = "Audio Track 1";
    static constexpr const char* kDrawOverlayLabel = "Draw Overlay";

    // Packed project file header and body versions (ProjectFile.cpp).
    static constexpr uint16_t headerVersion = 1;
    static constexpr uint16_t fileVersion = 203;
    // While loading: per panel uuid its use count and panel, per file key
    // (panel file name without extension) the uuid it holds.
    using PanelUseTable = std::map<std::string, std::pair<int, std::shared_ptr<Panel>>>;
    using PanelNameTable = std::map<std::string, std::string>;

    Project(int defaultCanvasWidth, int defaultCanvasheight);
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    // Detaches the settings and defaults, which others may still hold.
    virtual ~Project();

    const std::string& uuid() const { return d->uuid; }
    const std::string& currentFilePath() const { return d->currentFilePath; }
    void setCurrentFilePath(const std::string& path) { d->currentFilePath = path; }
    // The folder that holds the project file; empty for a project without a
    // file (or one named without a folder). Such a project has nothing on
    // disk and no panel folder: an empty folder would name the process's
    // current folder, so nothing of it is saved until it is given a file.
    std::string projectFolder() const;
    // Why a project without a folder was not saved, and a panel of it.
    static constexpr const char* kNoFolderText =
        "the Project has no file yet, so there is no folder to save into (choose one with File > Save As...).\n";
    static std::string notSavedWithoutFolderText();
    static std::string panelNotSavedWithoutFolderText(const std::string& panelName);
    bool changedSinceSave() const { return d->changedSinceSave.load(); }
    void setChangedSinceSave(bool changed) { d->changedSinceSave.store(changed); }
    // Estimated bytes held by the project record, its paths and maps, the
    // external libraries and every panel.
    size_t memSize() const;

    // Panels; the index is the position in panels(), from 0. The list is
    // changed through its own operations, which keep its uuid index in step.
    PanelSequence& panels() { return d->panels; }
    const PanelSequence& panels() const { return d->panels; }
    size_t panelCount() const { return d->panels.size(); }
    std::shared_ptr<Panel> panel(size_t index);
    std::shared_ptr<const Panel> panel(size_t index) const;
    std::shared_ptr<Panel> panel(const std::string& uuid);
    std::shared_ptr<const Panel> panel(const std::string& uuid) const;
    int panelIdx(const std::string& uuid) const;
    int panelNameIdx(const std::string& name) const;
    std::shared_ptr<Panel> panelName(const std::string& name);
    std::shared_ptr<const Panel> panelName(const std::string& name) const;
    // Marks; the panel becomes current and the only selected one. A null
    // panel is refused.
    void panelPushBack(std::shared_ptr<Panel>& panel);
    void panelPushFront(std::shared_ptr<Panel>& panel);
    std::vector<std::shared_ptr<Panel>> allPanels() const;
    std::vector<std::string> allPanelsUuids() const;
    void allPanelsUuids(std::vector<std::string>& uuids) const;
    void allPanelsUuids(std::map<std::string, bool>& uuids) const;
    std::shared_ptr<Panel> currentPanel();
    std::shared_ptr<const Panel> currentPanel() const;
    const std::string& currentPanelUuid() const { return d->currentPanelUuid; }
    // With moveToPanel, moves playback to the panel's first frame; makes it
    // current, selects it (alone with clearSelection) and marks.
    void setCurrentPanelUuid(const std::string& uuid, bool moveToPanel, bool clearSelection);
    std::map<std::string, bool>& currentSelectedPanelsUuids() { return d->currentSelectedPanelsUuids; }
    const std::map<std::string, bool>& currentSelectedPanelsUuids() const { return d->currentSelectedPanelsUuids; }
    // Append the selected panels, in panel order.
    void selectedPanels(std::vector<std::shared_ptr<Panel>>& panels) const;
    void selectedPanels(std::vector<std::string>& uuids) const;
    std::vector<std::shared_ptr<Panel>> selectedPanels() const;
    std::vector<std::string> selectedPanelsUuids() const;

    // Tracks, clips and decoded audio. None of these marks the project; the
    // commands that call them do.
    const std::deque<std::shared_ptr<Track>>& tracks() const { return d->tracks; }
    // Appends for a negative index or one not below the count.
    void addTrack(std::shared_ptr<Track>& track, int index);
    bool removeTrack(const std::string& uuid);
    std::shared_ptr<Track> track(const std::string& uuid);
    std::shared_ptr<const Track> track(const std::string& uuid) const;
    const std::map<std::string, std::shared_ptr<Clip>>& clips() const { return d->clips; }
    std::shared_ptr<Clip> clip(const std::string& uuid);
    std::shared_ptr<const Clip> clip(const std::string& uuid) const;
    void addClip(std::shared_ptr<Clip>& clip);
    void removeClip(const std::string& uuid);
    const std::map<std::string, std::shared_ptr<ClipData>>& clipDatas() const { return d->clipDatas; }
    std::shared_ptr<ClipData> clipData(const std::string& path);
    std::shared_ptr<const ClipData> clipData(const std::string& path) const;
    void addClipData(std::shared_ptr<ClipData>& clipData);
    void removeClipData(const std::string& path);
    // Releases the audio no clip uses, keeping its path with a null entry.
    void cleanupUnusedClipData();

    // Folders, assets and waste bin.
    const std::string& panelFilePath() const { return d->panelFilePath; }
    void setPanelFilePath(const std::string& path);
    const std::string& defaultPanelFilePath() const { return d->defaultPanelFilePath; }
    const std::string& wasteBinFilePath() const { return d->wasteBinFilePath; }
    void setWasteBinFilePath(const std::string& name) { d->wasteBinFilePath = name; }
    std::shared_ptr<PanelWasteBin> panelWasteBin() { return d->panelWasteBin; }
    const std::shared_ptr<PanelWasteBin>& panelWasteBin() const { return d->panelWasteBin; }
    const std::string& localAssetsFilePath() const { return d->localAssetsFilePath; }
    void setLocalAssetsFilePath(const std::string& path);
    std::map<std::string, bool>& localAssetsExpandedDirectories() { return d->localAssetsExpandedDirectories; }
    const std::string& primitiveAssetsFilePath() const { return d->primitiveAssetsFilePath; }
    std::map<std::string, bool>& primitiveAssetsExpandedDirectories() { return d->primitiveAssetsExpandedDirectories; }
    // The non-const form marks the project changed.
    std::deque<std::shared_ptr<AssetsDirectory>>& externalAssetsFilePaths();
    const std::deque<std::shared_ptr<AssetsDirectory>>& externalAssetsFilePaths() const {
        return d->externalAssetsFilePaths;
    }
    const std::deque<std::shared_ptr<AssetsDirectory>>& externalAssetsFilePathsConst() const {
        return d->externalAssetsFilePaths;
    }

    // Settings, notes, preview and naming; every setter marks.
    std::shared_ptr<ProjectSettings> settings() { return d->settings; }
    std::shared_ptr<const ProjectSettings> settings() const { return d->settings; }
    std::shared_ptr<ProjectDefaults> defaults() { return d->defaults; }
    std::shared_ptr<const ProjectDefaults> defaults() const { return d->defaults; }
    int defaultCanvasWidth() const { return d->defaultCanvasWidth; }
    void setDefaultCanvasWidth(int width);
    int defaultCanvasheight() const { return d->defaultCanvasheight; }
    void setDefaultCanvasheight(int height);
    ProjectNotesType projectNotesType() const { return d->projectNotesType; }
    void setProjectNotesType(ProjectNotesType type);
    const std::string& projectNotes() const { return d->projectNotes; }
    // The text for change; marks.
    std::string& projectNotes();
    PreviewUnit previewUnits() const { return d->previewUnits; }
    void setPreviewUnits(PreviewUnit units);
    float previewSize() const { return d->previewSize; }
    void setPreviewSize(const float& size);
    const std::string& namingScheme() const { return d->namingScheme; }
    void setNamingScheme(const std::string& scheme);
    int numSchemeStart() const { return d->numSchemeStart; }
    void setNumSchemeStart(int start);
    int numSchemeIncreament() const { return d->numSchemeIncreament; }
    void setNumSchemeIncreament(int step);
    bool numSchemeInbetweenIncreament() const { return d->numSchemeInbetweenIncreament; }
    void setNumSchemeInbetweenIncreament(bool inbetween);
    int numSchemePadding() const { return d->numSchemePadding; }
    void setNumSchemePadding(int padding);

    // The packed project file (ProjectFile.cpp). A save writes
    // "<path>.temp", checks it (and with validate loads it back), then
    // renames it over the target in one step; on failure the old file is
    // untouched. Panel files are saved separately.
    bool save(std::string& errors, bool validate, bool saveWasteBinInfo);
    // Whether the file at the current path is still this project's: there,
    // opening with a project header that names this project's uuid, and as
    // long as that header says. A file deleted or replaced since the last
    // save is not, and the next save must write it again.
    bool fileOnDiskIsThisProject() const;
    std::string save(bool validate, bool saveWasteBinInfo);
    // Fills a new project from currentFilePath(); progress may be null.
    bool load(std::string& errors, ProgressIndicator* progress);
    std::string load();
    void saveWasteBinInfoFile();
    bool addPanelViaUuidLookup(const std::string& uuid, const std::string& name, PanelUseTable& panelsByUuid,
                               std::string& errors);
    bool addPanelViaNameLookup(const std::string& name, const PanelNameTable& uuidsByName, PanelUseTable& panelsByUuid,
                               std::string& errors);

    // Working layers of the tools, never saved.
    // With create, a missing or null entry gets a new "Draw Overlay" bitmap
    // layer; a missing entry is otherwise entered as null.
    std::shared_ptr<Layer>& getDrawOverlayLayer(const std::string& panelUuid, bool create);
    std::shared_ptr<Layer> getDrawOverlayLayer(const std::string& panelUuid) const;
    // A missing panel map is entered empty, with or without create.
    PanelLayerMap& getTempReplaceLayers(const std::string& panelUuid, bool create);
    const PanelLayerMap& getTempReplaceLayers(const std::string& panelUuid) const;
    // The stored copy; with create, a new copy (same uuid, shared children)
    // of the layer in the panel's canvas as it is in memory, never loading.
    std::shared_ptr<Layer> getTempReplaceLayer(const std::string& panelUuid, const std::string& layerUuid, bool create);
    std::shared_ptr<Layer> getTempReplaceLayer(const std::string& panelUuid, const std::string& layerUuid) const;
    void clearAllTempReplaceLayers() { d->tempReplaceLayers.clear(); }

    // The stages' shared model cache; every access holds the mutex.
    CachedStageModels& cachedStageModels() { return d->cachedStageModels; }
    std::mutex& cachedStageModelsMutex() { return m_cachedStageModelsMutex; }

private:
    struct LoadProgress;

    void markChanged() { d->changedSinceSave.store(true); }

    // The steps of load(), in file order (ProjectFile.cpp).
    bool readFileHeader(std::ifstream& file, G3D::int64 total, G3D::uint32& bodyLength, std::string& errors);
    void readBodyStart(G3D::BinaryInput& body, G3D::uint16 version);
    void readFoldersAndSelection(G3D::BinaryInput& body, G3D::uint16 version, std::string& errors);
    void indexPanelFolder(const std::string& panelFolder, const std::vector<std::string>& files,
                          PanelUseTable& panelsByUuid, PanelNameTable& uuidsByName, LoadProgress& progress,
                          std::string& errors);
    // False (with its error text) when the file names too many absent or
    // repeated panel files to be a real project.
    bool readPanelReferences(G3D::BinaryInput& body, const PanelNameTable& uuidsByName, PanelUseTable& panelsByUuid,
                             std::string& errors);
    void loadWastePanelHeaders(const std::string& wasteFolder, LoadProgress& progress, std::string& errors);
    void readTimeline(G3D::BinaryInput& body, std::string& errors);
    void readPreviewAndNaming(G3D::BinaryInput& body, G3D::uint16 version);
    // Adds the looked-up panel to the storyboard; a panel already used is
    // added as a renamed copy.
    void addReferencedPanel(std::pair<int, std::shared_ptr<Panel>>& use, const std::string& name, const char* suffix,
                            std::string& errors);

    std::unique_ptr<ProjectData> d;
    // Guards d->cachedStageModels against the stage loaders' threads.
    std::mutex m_cachedStageModelsMutex;
};
