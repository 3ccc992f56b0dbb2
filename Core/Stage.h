#pragma once
// The 3D scene of one panel: a tree of stage entries below a root null entry,
// five fixed cameras (panel, edit, left, top, front) outside the tree, the
// stage materials, the selection, and the engine scene the renderer draws.
//
// Both maps are ordered by byte-wise comparison of the uuid text, and every
// walk over entries or materials (writing, scene building, decal grouping,
// lookups, copying) follows that order. Every entry of the entries map hangs
// below the root; the root and the cameras are not in the map.
//
// A stage whose streamIn answered false holds a partly read block: it is not
// a loaded stage, and its owner must discard it (keeping the stored block it
// came from) rather than show or save it. Main thread only.

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/Scene.h"
#include "Core/StageEntry.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

class Project;
class ProjectDefaults;
class StageEntryCamera;
class StageEntryDecal;
class StageEntryModel;
class StageEntryNull;
class StageMaterial;

enum StageCamera : int {
    StageCameraPanel = 0,
    StageCameraEdit = 1,
    StageCameraLeft = 2,
    StageCameraTop = 3,
    StageCameraFront = 4,
};

// The camera fields of a project's defaults that a new stage applies; the
// member values are those of the metre preset.
struct StageCameraDefaults {
    float cameraPositionOffset = 20.0f;
    float cameraDisplayScale = 1.0f;
    float cameraFocalLength = 35.0f;
    G3D::Vector2 cameraAperture = G3D::Vector2(35.9918f, 20.2438f);
    float cameraNearClip = 1.0f;
    float cameraFarClip = 10000.0f;

    static StageCameraDefaults of(const ProjectDefaults& defaults);
};

using StageEntries = std::map<std::string, std::shared_ptr<StageEntry>>;
using StageMaterials = std::map<std::string, std::shared_ptr<StageMaterial>>;

struct StageData {
    StageCamera currentStageCamera = StageCameraPanel;
    std::shared_ptr<StageEntryCamera> panelCamera;
    std::shared_ptr<StageEntryCamera> editCamera;
    std::shared_ptr<StageEntryCamera> leftCamera;
    std::shared_ptr<StageEntryCamera> topCamera;
    std::shared_ptr<StageEntryCamera> frontCamera;
    StageMaterials stageMaterials;
    std::string selectedMaterial;
    std::shared_ptr<StageEntry> root;
    StageEntries entries;
    std::deque<std::string> selection;
    std::shared_ptr<G3D::Scene> scene;
};

class Stage {
public:
    static constexpr G3D::uint32 fileVersion = 6;
    // A stream declaring more entries than this is refused, so a small
    // damaged block cannot cost minutes; real stages hold a few hundred.
    static constexpr G3D::uint32 kMaxStreamEntries = 16384;
    // The uuid of the material every stage starts with.
    static constexpr const char* defaultMaterialUuid = "default";

    // defaults may be empty: the cameras then keep their built-in placement.
    explicit Stage(const std::shared_ptr<ProjectDefaults>& defaults);
    // A deep copy: new uuids for every entry and material except the
    // cameras, the root and the default material. Builds its engine scene.
    Stage(const Stage& other);
    Stage& operator=(const Stage&) = delete;
    virtual ~Stage();

    // Places the panel and edit cameras at (d, d, d) aiming at the origin and
    // sizes the orthographic cameras, d being the position offset.
    void applyCameraDefaults(const StageCameraDefaults& defaults);

    // Cameras.
    std::shared_ptr<StageEntryCamera> panelCamera() const { return d->panelCamera; }
    std::shared_ptr<StageEntryCamera> editCamera() const { return d->editCamera; }
    std::shared_ptr<StageEntryCamera> leftCamera() const { return d->leftCamera; }
    std::shared_ptr<StageEntryCamera> topCamera() const { return d->topCamera; }
    std::shared_ptr<StageEntryCamera> frontCamera() const { return d->frontCamera; }
    const StageCamera& currentStageCamera() const { return d->currentStageCamera; }
    // Not range-checked; activeCamera() is empty for values outside 0..4.
    void setCurrentStageCamera(StageCamera camera) { d->currentStageCamera = camera; }
    std::shared_ptr<StageEntryCamera> activeCamera() const;

    // Tree.
    const std::shared_ptr<StageEntry>& root() const { return d->root; }
    StageEntries& stageEntries() { return d->entries; }
    const StageEntries& stageEntries() const { return d->entries; }
    int entryCount(bool includeCameras) const;
    // A new unattached entry of kinds 1 to 7; empty for every other type.
    static std::shared_ptr<StageEntry> newEntry(StageEntryType type);
    bool addEntryToParentPossible(const std::shared_ptr<StageEntry>& parent,
                                  const std::shared_ptr<StageEntry>& entry) const;
    // Appends entry (and its subtree) below parent, into the map and the scene.
    bool addEntryToParent(const std::shared_ptr<StageEntry>& parent, const std::shared_ptr<StageEntry>& entry,
                          bool unused = false);
    void addEntryToRoot(const std::shared_ptr<StageEntry>& entry, bool unused = false);
    // Detaches entry; it keeps its own parent link and children for undo.
    void removeEntry(const std::shared_ptr<StageEntry>& entry, bool removeFromSelection, bool removeDescendants);
    // Turns the uuid links read from a block into a tree. Links that would
    // make an entry its own ancestor, or list a child under an entry that is
    // not its parent, are dropped.
    void rebuildTreeLinks();

    // Lookups; empty when nothing matches.
    std::shared_ptr<StageEntry> stageEntry(int index, bool includeCameras) const;
    std::shared_ptr<StageEntry> stageEntry(const std::string& uuid, bool includeCameras) const;
    std::shared_ptr<StageEntry> stageEntryFromlabel(const std::string& label, bool includeCameras) const;

    // Selection: the queue itself, edited in place by the commands.
    std::deque<std::string>& stageEntriesSelected() { return d->selection; }
    const std::deque<std::string>& stageEntriesSelected() const { return d->selection; }
    bool stageEntrySelected(const std::string& uuid) const;

    // Materials.
    StageMaterials& stageMaterials() { return d->stageMaterials; }
    const StageMaterials& stageMaterials() const { return d->stageMaterials; }
    void addStageMaterial(const std::shared_ptr<StageMaterial>& material);
    bool removeStageMaterial(const std::string& uuid);
    void setStageMaterialSelected(const std::string& uuid) { d->selectedMaterial = uuid; }
    const std::string& stageMaterialSelected() const { return d->selectedMaterial; }
    int materialCount() const { return static_cast<int>(d->stageMaterials.size()); }
    std::shared_ptr<StageMaterial> stageMaterial(int index) const;
    std::shared_ptr<StageMaterial> stageMaterial(const std::string& uuid) const;
    std::shared_ptr<StageMaterial> stageMaterialFromlabel(const std::string& label) const;

    // Engine scene (StageScene.cpp).
    const std::shared_ptr<G3D::Scene>& scene() const { return d->scene; }
    void addStagetoLumbrelScene();
    void addStageEntrytoLumbrelScene(const std::shared_ptr<StageEntry>& entry);
    void rebuildDecalCollection();
    void updateDecal(const std::shared_ptr<StageEntryDecal>& decal);
    void unloadReferences(Project* project, bool flag);

    // The stage block (StageStream.cpp). streamIn fills a stage made with
    // empty defaults; false (with a text appended to errors) when the block is
    // refused, truncated or damaged; see the class comment.
    bool streamOut(G3D::BinaryOutput& output, std::string& errors) const;
    bool streamIn(G3D::BinaryInput& input, std::string& errors);

private:
    // Binds a decal entry's material (mapped object, engine decal); true when bound.
    bool bindDecalMaterial(StageEntryDecal& decal);
    // True when the model's engine model got the material.
    bool bindModelMaterial(StageEntryModel& model, bool fallbackToDefault);
    bool streamInBlock(G3D::BinaryInput& input, std::string& errors);

    std::unique_ptr<StageData> d;
};
