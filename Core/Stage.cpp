/*
 * Builds a stage, keeps its entry tree, entry map, selection and engine scene in step, and answers
 * lookups by index, uuid or label. An entry lives in two structures at once, the parent and
 * children links and the map keyed by uuid, and adding or removing touches both, plus the scene if
 * there is one. Copying a stage makes new entries first and then translates links and material
 * bindings from old uuids to new ones. After a stream has been read, rebuildTreeLinks turns stored
 * uuids into pointers, settling the parents before the children lists. The entry lookups go
 * through the map first and turn to the five cameras only on request.
 */
#include "Core/Stage.h"

#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/ProjectDefaults.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageEntryPrimitivePoints.h"
#include "Core/StageMaterial.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// Filled by position, so the order here must follow the member order in the struct; swapping two
// floats would still compile.
StageCameraDefaults StageCameraDefaults::of(const ProjectDefaults& p) {
    return StageCameraDefaults{p.cameraPositionOffset, p.cameraDisplayScale, p.cameraFocalLength,
                               p.cameraAperture,       p.cameraNearClip,     p.cameraFarClip};
}

namespace {
// A quarter turn in radians, for the left and top views; the front view needs no rotation.
constexpr float kStageHalfPi = 1.5707964f;
// Clip planes of orthographic cameras: they see both sides of the view plane.
constexpr float kOrthographicNearClip = -100000.0f;
constexpr float kOrthographicFarClip = 100000.0f;

void setupCamera(StageEntryCamera& camera, StageEntryCameraType type, StageEntryCameraRenderMode mode) {
    camera.cameraType = type;
    camera.cameraRenderMode = mode;
}

void placeCamera(StageEntryCamera& camera, const G3D::Vector3& translation, const G3D::Vector3& rotation) {
    camera.setTranslation(translation, false);
    camera.setRotation(rotation, false);
}

} // namespace

// Makes the cameras, the default material and the root, but no engine scene: d->scene stays empty,
// which is why the methods below test it before use.
Stage::Stage(const std::shared_ptr<ProjectDefaults>& defaults) : d(std::make_unique<StageData>()) {
    d->panelCamera = std::make_shared<StageEntryCamera>("panelCamera");
    d->editCamera = std::make_shared<StageEntryCamera>("editCamera");
    d->leftCamera = std::make_shared<StageEntryCamera>("leftCamera");
    d->topCamera = std::make_shared<StageEntryCamera>("topCamera");
    d->frontCamera = std::make_shared<StageEntryCamera>("frontCamera");

    setupCamera(*d->panelCamera, StageEntryCameraTypePerspective, StageEntryCameraRenderModeHigh);
    d->panelCamera->setVisibility(true);
    setupCamera(*d->editCamera, StageEntryCameraTypePerspective, StageEntryCameraRenderModeFast);
    d->editCamera->setVisibility(false);
    setupCamera(*d->leftCamera, StageEntryCameraTypeOrthographic, StageEntryCameraRenderModeWireframe);
    placeCamera(*d->leftCamera, G3D::Vector3(-1, 0, 0), G3D::Vector3(0, -kStageHalfPi, 0));
    d->leftCamera->setVisibility(false);
    setupCamera(*d->topCamera, StageEntryCameraTypeOrthographic, StageEntryCameraRenderModeWireframe);
    placeCamera(*d->topCamera, G3D::Vector3(0, 1, 0), G3D::Vector3(-kStageHalfPi, 0, 0));
    d->topCamera->setVisibility(false);
    setupCamera(*d->frontCamera, StageEntryCameraTypeOrthographic, StageEntryCameraRenderModeWireframe);
    placeCamera(*d->frontCamera, G3D::Vector3(0, 0, 1), G3D::Vector3(0, 0, 0));
    d->frontCamera->setVisibility(false);

    // Comes after the cameras are placed. It moves the panel and edit cameras, while the three
    // orthographic ones keep the position and rotation set above and receive only width, scale and
    // clip planes.
    if (defaults)
        applyCameraDefaults(StageCameraDefaults::of(*defaults));

    auto material = std::make_shared<StageMaterial>("Default Material");
    // The fixed uuid has to be set before the insertion, because the map key is read from the
    // material. Blank or broken bindings fall back on this uuid.
    material->setUuid(defaultMaterialUuid);
    d->stageMaterials[material->uuid()] = material;

    // The root is held apart from the entries map, so walks over the map do not meet it and code
    // that must reach it handles it separately.
    d->root = std::make_shared<StageEntryNull>("root");
}

void Stage::applyCameraDefaults(const StageCameraDefaults& defaults) {
    const float offset = defaults.cameraPositionOffset;
    for (const auto& camera : {d->panelCamera, d->editCamera}) {
        camera->setTranslation(G3D::Vector3(offset, offset, offset), false);
        // The aim is set after the translation, as the direction to the origin depends on where
        // the camera stands.
        camera->setCameraLookAtPos(G3D::Vector3(0, 0, 0), true, true, G3D::Vector3(0, 1, 0));
        camera->cameraDisplayScale = defaults.cameraDisplayScale;
        camera->cameraFocalLength = defaults.cameraFocalLength;
        camera->cameraAperture = defaults.cameraAperture;
        camera->cameraNearClip = defaults.cameraNearClip;
        camera->cameraFarClip = defaults.cameraFarClip;
    }
    for (const auto& camera : {d->leftCamera, d->topCamera, d->frontCamera}) {
        // An offset of 20 gives a view 40 wide, which covers -20 to 20 around the centre.
        camera->cameraOrthographicWidth = 2.0f * offset;
        camera->cameraDisplayScale = defaults.cameraDisplayScale;
        camera->cameraNearClip = kOrthographicNearClip;
        camera->cameraFarClip = kOrthographicFarClip;
    }
}

// Works in passes that depend on each other: copy the entries and note old and new uuids, rebuild
// the links, copy the materials, rebind models and decals, then build the scene. The selection and
// the selected material are not carried over, so the copy starts with none.
Stage::Stage(const Stage& other) : d(std::make_unique<StageData>()) {
    d->currentStageCamera = other.d->currentStageCamera;
    d->panelCamera = std::make_shared<StageEntryCamera>(*other.d->panelCamera);
    d->editCamera = std::make_shared<StageEntryCamera>(*other.d->editCamera);
    d->leftCamera = std::make_shared<StageEntryCamera>(*other.d->leftCamera);
    d->topCamera = std::make_shared<StageEntryCamera>(*other.d->topCamera);
    d->frontCamera = std::make_shared<StageEntryCamera>(*other.d->frontCamera);

    std::map<std::string, std::string> newUuids; // old entry uuid -> new
    for (const auto& [uuid, source] : other.d->entries) {
        logStream() << source->label() << "  " << uuid << "\n";
        logStream() << "StageEntryType " << source->type() << "\n";
        const int type = source->type();
        // Types outside the range are logged and left out, and have no record in newUuids; links
        // to them later resolve to nothing.
        if (type < StageEntryTypeModel || type > StageEntryTypeDecal) {
            logStream() << "  FAIL: Copy Stage Entries\n";
            continue;
        }
        std::shared_ptr<StageEntry> copy = source->copy();
        // The new uuid must be in place before the entry goes into the map under it, and before
        // the model update below, which runs on the renamed copy.
        copy->setUuid(Guid::createBraced());
        if (auto model = std::dynamic_pointer_cast<StageEntryModel>(copy))
            model->updateArticulatedModelUuid();
        newUuids[uuid] = copy->uuid();
        d->entries[copy->uuid()] = copy;
    }
    // Translates a pointer into the old stage to the matching copy. It answers null for an empty
    // pointer and for anything not in newUuids, which includes the old root; callers deal with the
    // root themselves. It is usable only once the loop above has finished.
    auto counterpart = [&](const std::shared_ptr<StageEntry>& old) -> std::shared_ptr<StageEntry> {
        if (!old)
            return nullptr;
        const auto it = newUuids.find(old->uuid());
        return it == newUuids.end() ? nullptr : d->entries[it->second];
    };

    // The cast relies on the root being a StageEntryNull, as the constructor makes it. The copy's
    // links are reset at once, so that it cannot keep pointing at entries of the old stage.
    d->root = std::make_shared<StageEntryNull>(static_cast<const StageEntryNull&>(*other.d->root));
    d->root->setParent(nullptr);
    d->root->children().clear();
    for (const auto& child : other.d->root->children())
        if (auto mapped = counterpart(child))
            d->root->children().push_back(mapped);

    // Until this loop the copies still hold the old stage's parent and children pointers. Those
    // serve as the map for the new links and are replaced one entry at a time.
    for (const auto& [uuid, entry] : d->entries) {
        const auto& oldParent = entry->parent();
        if (!oldParent || oldParent == other.d->root)
            entry->setParent(d->root);
        else
            entry->setParent(counterpart(oldParent));
        // A copy of the list, since the entry's own list is emptied and refilled while this one is
        // read.
        const auto oldChildren = entry->children();
        entry->children().clear();
        for (const auto& child : oldChildren) {
            if (auto mapped = counterpart(child))
                entry->children().push_back(mapped);
            else
                logStream() << "  FAIL: Rebuild link tree\n";
        }
    }

    std::map<std::string, std::string> newMaterialUuids; // old material uuid -> new
    for (const auto& [uuid, source] : other.d->stageMaterials) {
        logStream() << "Copy Material: " << source->label() << "  " << uuid << "\n";
        if (!source) {
            logStream() << "  FAIL: Copy and Relink Materials\n";
            continue;
        }
        auto copy = std::make_shared<StageMaterial>(*source, false);
        // The default material keeps its uuid, so bindings to it map onto themselves and the new
        // stage can still find it by the fixed name. Others get a fresh one, and newMaterialUuids
        // records both cases.
        if (copy->uuid() != defaultMaterialUuid)
            copy->setUuid(Guid::createBraced());
        newMaterialUuids[uuid] = copy->uuid();
        d->stageMaterials[copy->uuid()] = copy;
        copy->createUniversalMaterial();
    }

    // Models and decals name their material by uuid: each copy is bound to
    // the copy of its material, so that it draws and saves with it.
    for (const auto& [uuid, entry] : d->entries) {
        auto model = std::dynamic_pointer_cast<StageEntryModel>(entry);
        auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry);
        if (!model && !decal)
            continue;
        // A reference to the entry's own field: the assignments below change the model or decal
        // directly.
        std::string& bound = model ? model->material : decal->decalMaterial;
        const char* kind = model ? "MODEL" : "DECAL";
        if (bound.empty()) {
            logStream() << "BLANK " << kind << " MATERIAL: " << entry->label() << "\n";
            bound = defaultMaterialUuid;
            continue;
        }
        // Must be a copy, because bound is overwritten on the next lines while the old value is
        // still needed for the lookup and the log.
        const std::string oldUuid = bound;
        const auto mapped = newMaterialUuids.find(oldUuid);
        bound = mapped == newMaterialUuids.end() ? std::string() : mapped->second;
        if (model)
            logStream() << "prevMatUuid " << oldUuid << " matUuid " << bound << "\n";
        // Looks in this stage's materials, not the old stage's. The material is told the copy's
        // new uuid, the key under which the entry is stored here; if no material is found, the
        // binding falls back to the default uuid.
        if (auto material = stageMaterial(bound)) {
            material->addMappedObject(uuid);
            if (model)
                logStream() << "set Mapping\n";
        } else {
            logStream() << "MISSING " << kind << " MATERIAL: " << entry->label() << " - " << oldUuid << " > " << bound
                        << "\n";
            bound = defaultMaterialUuid;
        }
    }

    // Comes last, when the entries, links and material bindings of the copy are all in place.
    addStagetoLumbrelScene();
}

// The parent and children links own each other; cut them so the entries go
// with the stage.
Stage::~Stage() {
    auto cut = [](const std::shared_ptr<StageEntry>& e) {
        if (!e)
            return;
        e->setParent(nullptr);
        e->children().clear();
    };
    // The root is not in the map, so the loop below would miss it.
    cut(d->root);
    for (const auto& [uuid, entry] : d->entries)
        cut(entry);
}

std::shared_ptr<StageEntryCamera> Stage::activeCamera() const {
    switch (d->currentStageCamera) {
    case StageCameraPanel: return d->panelCamera;
    case StageCameraEdit: return d->editCamera;
    case StageCameraLeft: return d->leftCamera;
    case StageCameraTop: return d->topCamera;
    case StageCameraFront: return d->frontCamera;
    }
    return nullptr;
}

// With cameras the count matches the index range of stageEntry(int, true): with 3 entries the
// answer is 8, and indices 3 to 7 are the cameras.
int Stage::entryCount(bool includeCameras) const {
    return static_cast<int>(d->entries.size()) + (includeCameras ? 5 : 0);
}

std::shared_ptr<StageEntry> Stage::newEntry(StageEntryType type) {
    switch (type) {
    case StageEntryTypeNull: return std::make_shared<StageEntryNull>("Untitled Null");
    case StageEntryTypeCamera: return std::make_shared<StageEntryCamera>("Untitled Camera");
    case StageEntryTypeLight: return std::make_shared<StageEntryLight>("Untitled Light");
    case StageEntryTypeDecal: return std::make_shared<StageEntryDecal>("Untitled Decal");
    case StageEntryTypeModel: return std::make_shared<StageEntryModel>("Untitled Model");
    case StageEntryTypePrimitive: return std::make_shared<StageEntryPrimitive>("Untitled Primitive");
    // Points and curves share the type number; an entry of either kind made
    // from the number alone is a point cloud.
    case StageEntryTypePrimitivePoints:
        return std::make_shared<StageEntryPrimitivePoints>("Untitled Points", nullptr, nullptr, false);
    default: return nullptr;
    }
}

// Walks from parent up to the top and refuses if it meets entry. With A above B above C, putting A
// under C walks C, B, A and is refused. It ends only if the parent links hold no loop, the state
// that this check and rebuildTreeLinks preserve.
bool Stage::addEntryToParentPossible(const std::shared_ptr<StageEntry>& parent,
                                     const std::shared_ptr<StageEntry>& entry) const {
    if (parent == entry) {
        logStream() << "Can not parent an entry, parent is entry\n";
        return false;
    }
    for (auto p = parent; p; p = p->parent()) {
        if (p == entry) {
            logStream() << "Can not parent an entry to a child\n";
            return false;
        }
    }
    return true;
}

// Does not take entry out of an earlier parent's children, so an entry being moved must go through
// removeEntry first. When the add is refused, nothing has been changed.
bool Stage::addEntryToParent(const std::shared_ptr<StageEntry>& parent, const std::shared_ptr<StageEntry>& entry,
                             bool) {
    if (!parent || !entry || !addEntryToParentPossible(parent, entry))
        return false;
    parent->children().push_back(entry);
    entry->setParent(parent);

    bool decalBound = false;
    // Walks the whole subtree, not just entry: a removed branch keeps its children, and adding its
    // top node again brings all of them back into the map and the scene.
    std::deque<std::shared_ptr<StageEntry>> queue{entry};
    while (!queue.empty()) {
        auto node = queue.front();
        queue.pop_front();
        if (!node)
            continue;
        d->entries[node->uuid()] = node;
        if (node->entity() && d->scene)
            d->scene->insert(node->entity());
        if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(node)) {
            logStream() << "   StageEntryDecal!\n";
            // The call stands on the left of || on purpose. The other way round, once one decal
            // was bound, the following ones would be skipped.
            decalBound = bindDecalMaterial(*decal) || decalBound;
        }
        for (const auto& c : node->children())
            queue.push_back(c);
    }
    // Rebuilt once after the walk, however many decals the subtree held.
    if (decalBound)
        rebuildDecalCollection();
    return true;
}

void Stage::addEntryToRoot(const std::shared_ptr<StageEntry>& entry, bool) { addEntryToParent(d->root, entry, false); }

// Takes the entities of the whole subtree out of the scene, whatever removeDescendants says; that
// flag only decides whether the descendants also leave the map.
void Stage::removeEntry(const std::shared_ptr<StageEntry>& entry, bool removeFromSelection, bool removeDescendants) {
    if (!entry)
        return;
    // Collected before anything is removed, with entry itself at index 0 and its descendants after
    // it.
    std::vector<std::shared_ptr<StageEntry>> subtree;
    std::deque<std::shared_ptr<StageEntry>> queue{entry};
    while (!queue.empty()) {
        auto node = queue.front();
        queue.pop_front();
        if (!node)
            continue;
        subtree.push_back(node);
        for (const auto& c : node->children())
            queue.push_back(c);
    }
    for (const auto& node : subtree) {
        if (!node->entity() || !d->scene)
            continue;
        // A light is taken out through removeLight as well as through the general remove that
        // follows.
        if (auto light = std::dynamic_pointer_cast<G3D::Light>(node->entity())) {
            logStream() << "Remove Light " << node->label() << "\n";
            d->scene->removeLight(light);
        }
        d->scene->remove(node->entity());
    }
    d->entries.erase(entry->uuid());
    // Starts at 1 because index 0 is entry, which has just been erased.
    if (removeDescendants)
        for (size_t i = 1; i < subtree.size(); ++i)
            d->entries.erase(subtree[i]->uuid());
    if (auto parent = entry->parent()) {
        // Only the parent's list changes here; entry's own parent pointer stays, so the place it
        // came from is still known. The match is by uuid, and empty slots in the list are passed
        // over.
        auto& siblings = parent->children();
        const auto it = std::find_if(siblings.begin(), siblings.end(),
                                     [&](const auto& c) { return c && c->uuid() == entry->uuid(); });
        if (it != siblings.end())
            siblings.erase(it);
    }
    // Drops each occurrence of this uuid; descendants that were selected stay in the selection.
    if (removeFromSelection)
        std::erase(d->selection, entry->uuid());
}

void Stage::rebuildTreeLinks() {
    // Parents first, so that children can be checked against them.
    for (const auto& [uuid, entry] : d->entries) {
        logStream() << entry->label() << "  " << uuid << "\n";
        // Copied, as the stored text is cleared at the end of this pass. An entry whose stored
        // parent is blank, unknown or itself ends up with no parent.
        const std::string parentUuid = entry->parentUuid();
        entry->setParent(nullptr);
        if (!parentUuid.empty()) {
            if (parentUuid == d->root->uuid()) {
                entry->setParent(d->root);
                // Root children are appended in uuid order and the list is not emptied first, so a
                // second call on the same stage would start from a filled list.
                d->root->children().push_back(entry);
            } else if (const auto it = d->entries.find(parentUuid); it != d->entries.end() && it->first != uuid) {
                entry->setParent(it->second);
            }
        }
        entry->parentUuid().clear();
    }

    // A stored parent chain that loops would never reach the root: cut the
    // link that closes each loop, leaving that entry detached.
    enum class Walk { InProgress, Done };
    // InProgress marks entries on the path being climbed now, Done those from earlier climbs. Each
    // entry joins a path once, so the pass stays linear even for long chains.
    std::unordered_map<const StageEntry*, Walk> state;
    for (const auto& [uuid, entry] : d->entries) {
        std::vector<StageEntry*> path;
        StageEntry* e = entry.get();
        while (e && e != d->root.get() && !state.count(e)) {
            state[e] = Walk::InProgress;
            path.push_back(e);
            e = e->parent().get();
        }
        // Meeting an InProgress entry means the climb came back to its own path. With A under B, B
        // under C and C under A, the path is A, B, C and the next step is A again; C loses its
        // parent, while B stays under C and A under B. Stopping at a Done entry needs no cut, as
        // that chain has been checked.
        if (e && e != d->root.get() && state[e] == Walk::InProgress) {
            logStream() << "Stage: cut a parent loop at " << path.back()->label() << "\n";
            path.back()->setParent(nullptr);
        }
        for (StageEntry* p : path)
            state[p] = Walk::Done;
    }

    // A child is listed only under its own parent, once; so the children
    // lists form a tree as the parent links do.
    for (const auto& [uuid, entry] : d->entries) {
        entry->children().clear();
        std::unordered_set<std::string> listed;
        for (const auto& childUuid : entry->childUuids()) {
            const auto it = d->entries.find(childUuid);
            // Needs the final parents from the passes above. If the stored list is X, X, Y and Y's
            // parent is another entry, only one X is kept.
            if (it == d->entries.end() || it->second->parent() != entry || !listed.insert(childUuid).second)
                continue;
            entry->children().push_back(it->second);
        }
        entry->childUuids().clear();
    }
}

// Indices follow the uuid order of the map and then the cameras, so adding or removing an entry
// can shift the others; an index is good only until the next change. The map has no access by
// position, hence the walk.
std::shared_ptr<StageEntry> Stage::stageEntry(int index, bool includeCameras) const {
    const int count = static_cast<int>(d->entries.size());
    logStream() << "Stage::stageEntry " << index << " " << count << "\n";
    if (index >= 0 && index < count) {
        int step = 0;
        for (const auto& [uuid, entry] : d->entries) {
            logStream() << step << " " << index << "\n";
            if (step == index)
                return entry;
            ++step;
        }
    }
    if (!includeCameras)
        return nullptr;
    // With 3 entries, index 4 gives 1, the edit camera. Negative indices and those past the fifth
    // camera end in the default.
    switch (index - count) {
    case 0: return d->panelCamera;
    case 1: return d->editCamera;
    case 2: return d->leftCamera;
    case 3: return d->topCamera;
    case 4: return d->frontCamera;
    default: return nullptr;
    }
}

// The map is asked first, so an entry wins over a camera with the same uuid.
std::shared_ptr<StageEntry> Stage::stageEntry(const std::string& uuid, bool includeCameras) const {
    if (const auto it = d->entries.find(uuid); it != d->entries.end())
        return it->second;
    if (includeCameras)
        for (const auto& camera : {d->panelCamera, d->editCamera, d->leftCamera, d->topCamera, d->frontCamera})
            if (camera->uuid() == uuid)
                return camera;
    return nullptr;
}

// Labels need not be unique: the first match in uuid order is returned, and entries come before
// cameras.
std::shared_ptr<StageEntry> Stage::stageEntryFromlabel(const std::string& label, bool includeCameras) const {
    for (const auto& [uuid, entry] : d->entries)
        if (entry->label() == label)
            return entry;
    if (includeCameras)
        for (const auto& camera : {d->panelCamera, d->editCamera, d->topCamera, d->frontCamera, d->leftCamera})
            if (camera->label() == label)
                return camera;
    return nullptr;
}

bool Stage::stageEntrySelected(const std::string& uuid) const {
    return std::find(d->selection.begin(), d->selection.end(), uuid) != d->selection.end();
}

// A material already stored under the same uuid is replaced; an empty pointer is ignored.
void Stage::addStageMaterial(const std::shared_ptr<StageMaterial>& material) {
    if (material)
        d->stageMaterials[material->uuid()] = material;
}

// Answers false if the uuid was not there. Models and decals bound to the material are not touched
// and keep its uuid.
bool Stage::removeStageMaterial(const std::string& uuid) { return d->stageMaterials.erase(uuid) > 0; }

std::shared_ptr<StageMaterial> Stage::stageMaterial(int index) const {
    // The range check must precede the advance, since moving an iterator past the end is
    // undefined.
    if (index < 0 || index >= materialCount())
        return nullptr;
    auto it = d->stageMaterials.begin();
    std::advance(it, index);
    return it->second;
}

std::shared_ptr<StageMaterial> Stage::stageMaterial(const std::string& uuid) const {
    // Uses find rather than operator[], which would insert an empty material for an unknown uuid
    // and cannot be called on a const map.
    const auto it = d->stageMaterials.find(uuid);
    return it == d->stageMaterials.end() ? nullptr : it->second;
}

// As with entries, the first match in uuid order wins when labels repeat.
std::shared_ptr<StageMaterial> Stage::stageMaterialFromlabel(const std::string& label) const {
    for (const auto& [uuid, material] : d->stageMaterials)
        if (material->label() == label)
            return material;
    return nullptr;
}
