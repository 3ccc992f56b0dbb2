/*
 * Turns a parsed scene dump into stage entries, materials and parent links, and afterwards has the
 * model files read. importInto settles the data folder and parses the whole dump before it adds
 * anything to the stage. It then adds the materials, which makeEntry looks up by name, next the
 * entries at the stage root, and last the parent links, which need the uuids of both ends. The
 * models vector carries the still empty model entries and their file paths from importInto to
 * loadModels, so loadModels has to run second.
 */
#include "UI/Workspaces/SceneDumpImport.h"

#include "Base/Any.h"
#include "Base/FileSystem.h"
#include "Core/AssetsDirectory.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/SceneDump.h"
#include "UI/Workspaces/SceneDumpArchive.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace SceneDumpImport {

namespace {

// Sets translation and rotation but no scale. The decal case sets its scale itself; the other
// kinds keep the scale they are constructed with.
void placeFrame(StageEntry& entry, const SceneDump::Entity& e) {
    entry.setTranslation(e.frame.translation);
    entry.setRotation(e.frame.rotation);
}

// Builds the entry for one entity, adds it at the stage root and returns it, or returns null for a
// kind outside the four cases. Parents are not linked here, because a parent can come later in the
// dump than its child.
std::shared_ptr<StageEntry> makeEntry(Stage& stage, const SceneDump::Entity& e, const std::string& libraryId,
                                      const std::map<std::string, std::shared_ptr<StageMaterial>>& materials,
                                      std::vector<ModelFile>& models) {
    switch (e.kind) {
    case SceneDump::Kind::Model: {
        auto model = std::make_shared<StageEntryModel>(std::string());
        // Nothing is read from disk here. The pair shares ownership of the entry and keeps the
        // full path for loadModels, while the entry itself stores the library id and the bare file
        // name: "x/car.obj" becomes "car.obj".
        models.push_back({model, e.modelFile});
        model->setLabel(e.label);
        model->setVisibility(e.visible);
        model->referenceLibrary = libraryId;
        model->referenceFilename = G3D::FilePath::baseExt(e.modelFile);
        placeFrame(*model, e);
        logStream() << "+ ADD MODEL: " << e.label << " | " << e.name << " | " << e.secondaryLabel << " | "
                    << e.modelFile << "\n";
        // The entry holds one material, so the first mesh whose material name is known wins. With
        // A on an unknown name, B on "steel" and C on "glass", A is passed over, B binds "steel"
        // and the loop ends before C.
        for (const auto& [mesh, materialName] : e.meshMaterials) {
            const auto found = materials.find(materialName);
            if (found == materials.end())
                continue;
            // The link is kept on both sides, the material's uuid in the model and the model's
            // uuid in the material, so the two lines belong together.
            model->material = found->second->uuid();
            found->second->addMappedObject(model->uuid());
            logStream() << "  + Add Material: " << mesh << " <- " << materialName << "\n";
            break;
        }
        stage.addEntryToRoot(model, true);
        return model;
    }
    case SceneDump::Kind::Decal: {
        auto decal = std::make_shared<StageEntryDecal>("Untitled Decal");
        decal->setLabel(e.label);
        placeFrame(*decal, e);
        decal->setScale(e.scale);
        decal->setVisibility(e.enabled);
        decal->setUvOffsetStart(e.uvOffsetStart);
        decal->setUvOffsetEnd(e.uvOffsetEnd);
        // Refers by fixed uuid to the material that importInto adds to the stage before it makes
        // any entry.
        decal->decalMaterial = SceneDump::kDefaultDecalMaterialUuid;
        stage.addEntryToRoot(decal, true);
        return decal;
    }
    case SceneDump::Kind::Light: {
        auto light = std::make_shared<StageEntryLight>("Untitled Light");
        light->setLabel(e.label);
        placeFrame(*light, e);
        light->setVisibility(true);
        // The dump's enabled flag switches the light itself, and the entry stays visible; for a
        // decal the same flag sets the visibility instead.
        light->lightActive = e.enabled;
        if (e.spot)
            light->lightType = 0;
        light->lightSquare = e.spotSquare;
        light->lightColor = e.color;
        // The dump gives the angle from the axis to the edge of the cone, the entry stores the
        // full opening: 30 becomes 60.
        light->lightAngle = e.spotHalfAngle * 2.0f;
        light->lightPenumbra = e.penumbra;
        light->lightAttenuation = e.attenuation;
        light->lightShadow = e.castsShadows;
        // Resolution and clip distances are taken over for shadow casters; other lights keep the
        // values of a new entry.
        if (e.castsShadows) {
            light->lightShadowResolution = e.shadowMapRes;
            light->lightShadowNearClip = e.nearPlaneZLimit;
            light->lightShadowFarClip = e.farPlaneZLimit;
        }
        // Called after the last field is set, so that it works from the dump's values and not from
        // the defaults.
        light->updateLight();
        stage.addEntryToRoot(light, true);
        return light;
    }
    case SceneDump::Kind::Null: {
        auto null = std::make_shared<StageEntryNull>("Untitled Null");
        null->setLabel(e.label);
        placeFrame(*null, e);
        null->setVisibility(true);
        stage.addEntryToRoot(null, true);
        return null;
    }
    }
    return nullptr;
}

} // namespace

// The two parts are joined without a separator, which relies on parent() ending in its slash:
// "a/b/" and "scene".
std::string libraryFolder(const std::string& scenePath) {
    return G3D::FilePath::parent(scenePath) + G3D::FilePath::base(scenePath);
}

bool importInto(Project& project, Panel& panel, Stage& stage, const std::string& scenePath, std::string& errors,
                std::vector<ModelFile>& models) {
    const std::string folder = libraryFolder(scenePath);
    auto library = std::make_shared<AssetsDirectory>();
    // A new uuid per import: importing the same scene twice registers two libraries, and the
    // materials and models of each import refer to their own.
    library->uuid = Guid::createBraced();
    library->label = G3D::FilePath::base(scenePath);
    library->path = folder;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    library->addedTime = now;
    library->changedTime = now;

    // errors stays untouched on this road, which is how a caller can tell a missing file from a
    // dump that failed to load.
    if (!G3D::FileSystem::exists(scenePath)) {
        logStream() << "File Don't exist " << scenePath << "\n";
        project.externalAssetsFilePaths().push_back(library);
        return false;
    }
    // A zipped data folder is unpacked into the library folder, where the
    // stage's asset library finds its files as it finds an unzipped one.
    std::string dataFolder = folder;
    // The zip is looked for first and unpacked on each import, even when the folder exists
    // already; the ".lbp/Data" folder comes second and the plain folder last.
    if (G3D::FileSystem::exists(folder + ".zip")) {
        logStream() << "+ Zipped DataDirectory: " << folder << ".zip\n";
        std::string failures;
        std::string notes;
        const bool unpacked = SceneDumpArchive::extract(folder + ".zip", folder, failures, notes);
        logStream() << notes;
        if (!unpacked) {
            errors += "Scene dump failed to load:\n" + failures;
            return false;
        }
    } else if (G3D::FileSystem::exists(folder + ".lbp/Data")) {
        dataFolder = folder + ".lbp/Data";
        logStream() << "+ LBP DataDirectory: " << dataFolder << "\n";
    } else {
        logStream() << "+ DataDirectory: " << dataFolder << "\n";
    }

    G3D::Any scene;
    SceneDump::Contents contents;
    std::string failures;
    std::string notes;
    // The || keeps read from running on a file that did not load. The library is registered after
    // this check, so a dump that does not parse leaves the project's list as it was.
    if (!G3D::Any::load(scenePath, scene, failures) ||
        !SceneDump::read(scene, dataFolder, contents, failures, notes)) {
        logStream() << notes;
        errors += "Scene dump failed to load:\n" + failures;
        return false;
    }
    logStream() << notes;
    project.externalAssetsFilePaths().push_back(library);

    auto decalMaterial = std::make_shared<StageMaterial>(SceneDump::kDefaultDecalMaterialLabel);
    decalMaterial->setUuid(SceneDump::kDefaultDecalMaterialUuid);
    stage.addStageMaterial(decalMaterial);

    std::map<std::string, std::shared_ptr<StageMaterial>> materials;
    for (const SceneDump::Material& m : contents.materials) {
        logStream() << "+ LOAD Material: " << m.name << "\n";
        auto material = std::make_shared<StageMaterial>(m.name);
        material->setDiffuseColor(m.diffuse);
        material->setSpecularAmount(m.specularAmount);
        material->setSpecularRoughness(m.specularRoughness);
        material->setSpecularSharpness(m.specularSharpness);
        material->setReflectAmount(m.reflectAmount);
        // An empty name means no texture, and library and file name then stay unset together. Only
        // the file name is stored, since the library supplies the folder.
        if (!m.diffuseTexture.empty()) {
            material->setDiffuseLibrary(library->uuid);
            material->setDiffuseFilename(G3D::FilePath::baseExt(m.diffuseTexture));
        }
        if (!m.specularTexture.empty()) {
            material->setSpecularLibrary(library->uuid);
            material->setSpecularFilename(G3D::FilePath::baseExt(m.specularTexture));
        }
        if (!m.normalTexture.empty()) {
            material->setNormalLibrary(library->uuid);
            material->setNormalFilename(G3D::FilePath::baseExt(m.normalTexture));
        }
        material->setNormalAmount(m.normalAmount);
        stage.addStageMaterial(material);
        // Entities find materials by name. When two share a name both are on the stage, but the
        // later one takes the map slot and gets the bindings.
        materials[m.name] = material;
    }

    // uuids maps a dump name to its entry, parents a child's name to its parent's name. For a
    // repeated name the last entity wins in uuids, so an earlier one stays at the root.
    std::map<std::string, std::string> uuids;
    std::map<std::string, std::string> parents;
    for (const SceneDump::Entity& e : contents.entities) {
        const std::shared_ptr<StageEntry> entry = makeEntry(stage, e, library->uuid, materials, models);
        if (!entry)
            continue;
        uuids[e.name] = entry->uuid();
        if (!e.parent.empty())
            parents[e.name] = e.parent;
    }
    for (const auto& [name, parentName] : parents) {
        // A parent name that no entity in the dump carries is passed over without a log line, and
        // the child stays at the root.
        const auto parentUuid = uuids.find(parentName);
        if (parentUuid == uuids.end())
            continue;
        const std::shared_ptr<StageEntry> entry = stage.stageEntry(uuids[name], true);
        if (!entry) {
            logStream() << "Parent entry: NO ENTRY " << uuids[name] << "\n";
            continue;
        }
        const std::shared_ptr<StageEntry> parent = stage.stageEntry(parentUuid->second, true);
        if (!parent) {
            logStream() << "Parent entry: NO PARENT " << parentUuid->second << "\n";
            continue;
        }
        // Whether the move is possible is asked before the entry is taken out of the root. The
        // other way round, a refused move would leave the entry in no list of the stage.
        if (parent != entry && stage.addEntryToParentPossible(parent, entry)) {
            stage.removeEntry(entry, false, true);
            stage.addEntryToParent(parent, entry, true);
            logStream() << "Parent entry: " << entry->label() << " -> " << parent->label() << "\n";
        } else {
            logStream() << "Parent entry: ISSUE " << parentUuid->second << "\n";
        }
    }
    if (contents.hasEntities)
        stage.rebuildDecalCollection();
    panel.setChangedSinceSave(true);
    project.setChangedSinceSave(true);
    return true;
}

bool loadModels(QWorkspaceWidget& workspace, const std::shared_ptr<Panel>& panel,
                const std::vector<ModelFile>& models) {
    std::vector<QWorkspaceWidget::StageModelFile> files;
    for (const auto& [model, path] : models)
        files.push_back({model, "", path, 1.0f});
    const bool answered = workspace.readStageModelFiles(files);
    logStream() << "SceneDumpImport::loadModels "
                << std::count_if(models.begin(), models.end(),
                                 [](const ModelFile& file) { return file.model->referenceLoaded(); })
                << " of " << models.size() << (answered ? " read\n" : " read, cancelled\n");
    // A cancelled read keeps its refusal through the update, which so
    // passes it by, and forgets it after.
    workspace.updateStageElements(panel, true);
    if (!answered)
        for (const auto& [model, path] : models)
            if (!model->referenceLoaded())
                model->forgetLoadErrors();
    return answered;
}

} // namespace SceneDumpImport
