#include "Commands-Qt/Stage/ImportGeometryCommand.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/ArticulatedModel.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/QCustomApplication.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace StageCommandSupport;

namespace {

// Why the model file could not be read, naming the file once: a reader's
// own text that names it already is the whole message.
std::string modelReadFailure(const std::string& path, const std::string& why) {
    if (!why.empty() && why.find(path) != std::string::npos)
        return why;
    return "Cannot read the model file \"" + path + "\": " + (why.empty() ? std::string("it holds no model.\n") : why);
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A colour channel read from a model file, as a stage material holds it.
float channel(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

} // namespace

ImportGeometryCommand::ImportGeometryCommand(const std::string& panelUuid, const std::vector<File>& files,
                                             const G3D::Vector3& translation, const G3D::Matrix3& rotation,
                                             const G3D::Vector3& scale, bool makeLabelsUnique)
    : StageCommand(panelUuid), files_(files), translation_(translation), rotation_(rotation), scale_(scale),
      makeLabelsUnique_(makeLabelsUnique)
{
    for (size_t i = 0; i < files_.size(); ++i)
        modelUuids_.push_back(Guid::createBraced());
}

ImportGeometryCommand::ImportGeometryCommand(const std::string& panelUuid, const std::string& library,
                                             const std::string& fileName, const G3D::Vector3& translation,
                                             const G3D::Matrix3& rotation, const G3D::Vector3& scale,
                                             bool makeLabelsUnique)
    : ImportGeometryCommand(panelUuid, std::vector<File>{File(library, fileName, std::string())}, translation,
                            rotation, scale, makeLabelsUnique)
{
}

void ImportGeometryCommand::finish()
{
    notifyStageSelectionChanged();
    if (g_customApplication)
        g_customApplication->updateUI_panelChanged();
}

// A model entry draws and saves only what its stage material says: the
// file's own material (the first mesh's, as one entry holds one) becomes
// that stage material.
void ImportGeometryCommand::adoptFileMaterial(Stage& stage, StageEntryModel& model)
{
    const std::shared_ptr<G3D::ArticulatedModel> engine = model.articulatedModel();
    const auto materials = engine ? engine->materialArray() : std::vector<std::shared_ptr<G3D::UniversalMaterial>>();
    if (materials.empty() || !materials.front() ||
        materials.front()->name() == G3D::ArticulatedModel::kNoFileMaterialName)
        return;
    const G3D::UniversalMaterial& file = *materials.front();
    const G3D::Color4& diffuse = file.materialSpecification().lambertianConstant;
    auto candidate = std::make_shared<StageMaterial>(file.name());
    candidate->setDiffuseColor(G3D::Color3(channel(diffuse.r), channel(diffuse.g), channel(diffuse.b)));
    // Importing the same file again shares the material made the first time.
    std::shared_ptr<StageMaterial> material;
    for (const auto& [uuid, existing] : stage.stageMaterials())
        if (existing && existing->compare(*candidate, true, false)) {
            material = existing;
            break;
        }
    if (!material) {
        material = candidate;
        stage.addStageMaterial(material);
        createdMaterials_.push_back(material);
    }
    material->addMappedObject(model.uuid());
    model.material = material->uuid();
    engine->setMaterials(material->universalMaterial());
}

void ImportGeometryCommand::exec()
{
    Stage* target = editableStage();
    Application* app = Application::current();
    const ApplicationPreferences* preferences = app ? app->preferences() : nullptr;
    if (!target || !app || !preferences)
        return;
    refusals_.clear();
    const auto refuse = [this](const std::string& path, const std::string& line) {
        successExec_ = false;
        msgExec_ += line;
        refusals_.push_back({path, line});
    };
    // A file named twice is read once: a refusal stands for both.
    StageModelReads ownReads;
    StageModelReads* reads = sharedReads_ ? sharedReads_.get() : &ownReads;
    for (size_t i = 0; i < files_.size(); ++i) {
        const auto& [library, fileName, groupPath] = files_[i];
        std::string folder;
        std::string path;
        app->getAssetFilePath(library, fileName, folder, path);
        logStream() << "PATH " << library << " : " << path << "\n";
        if (path.empty() || !G3D::FileSystem::exists(path)) {
            const std::string named = path.empty() ? fileName : path;
            refuse(named, "Cannot find the model file \"" + named + "\".\n");
            continue;
        }

        const std::string extension = lowerCase(G3D::FilePath::ext(path));
        float unitScale = 1.0f;
        if (extension == "obj")
            unitScale = preferences->assetsObjUnitScale();
        else if (extension == "3ds")
            unitScale = preferences->assets3dsUnitScale();
        auto model = std::make_shared<StageEntryModel>(G3D::FilePath::base(path));
        model->setUuid(modelUuids_[i]);
        model->loadReference(project(), folder, path, unitScale, preferences->assetsMergeGeometry(),
                             preferences->assetsUseAlembic(), reads);
        // An entry without its model would stand for nothing in the views.
        if (!model->referenceLoaded()) {
            refuse(path, modelReadFailure(path, model->loadErrors()));
            continue;
        }
        adoptFileMaterial(*target, *model);
        std::shared_ptr<StageEntry> node;
        if (!groupPath.empty()) {
            node = target->root();
            for (const std::string& part : G3D::stringSplit(groupPath, '/')) {
                if (part.empty())
                    continue;
                std::shared_ptr<StageEntry> found;
                for (const auto& child : node->children())
                    if (child && child->label() == part) {
                        found = child;
                        break;
                    }
                if (!found) {
                    logStream() << "Create Group " << part << "\n";
                    auto group = std::make_shared<StageEntryNull>(part);
                    if (makeLabelsUnique_) {
                        std::string unique;
                        generateUniqueEntryLabel(part, unique);
                        group->setLabel(unique);
                    }
                    group->nullType = StageEntryNullTypeGroup;
                    group->setDisplayChildren(true);
                    target->addEntryToParent(node, group, true);
                    createdGroupUuids_.push_back(group->uuid());
                    found = group;
                }
                node = found;
            }
        }

        model->referenceLibrary = library;
        model->referenceFilename = fileName;
        model->setTranslation(translation_);
        model->setRotation(rotation_);
        model->setScale(scale_);
        if (makeLabelsUnique_) {
            std::string unique;
            generateUniqueEntryLabel(model->label(), unique);
            model->setLabel(unique);
        }
        if (node)
            target->addEntryToParent(node, model, true);
        else
            target->addEntryToRoot(model, true);
        target->stageEntriesSelected() = {model->uuid()};
        createdModelUuids_.push_back(model->uuid());
        setPanelChangedSinceSave();
        setPanelStagePreviewChanged();
    }
    finish();
}

void ImportGeometryCommand::undo()
{
    Stage* target = editableStage();
    if (!target)
        return;
    removedModels_.clear();
    removedGroups_.clear();
    const auto removeAll = [&](const std::vector<std::string>& uuids, std::vector<std::shared_ptr<StageEntry>>& out) {
        for (const std::string& uuid : uuids) {
            std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
            if (!entry)
                continue;
            out.push_back(entry);
            target->removeEntry(entry, true, true);
            setPanelChangedSinceSave();
            setPanelStagePreviewChanged();
        }
    };
    removeAll(createdModelUuids_, removedModels_);
    removeAll(createdGroupUuids_, removedGroups_);
    for (const auto& material : createdMaterials_)
        target->removeStageMaterial(material->uuid());
    finish();
}

void ImportGeometryCommand::redo()
{
    Stage* target = editableStage();
    if (!target)
        return;
    for (const auto& material : createdMaterials_)
        target->addStageMaterial(material);
    const auto putBack = [&](const std::shared_ptr<StageEntry>& entry) {
        if (entry->parent())
            target->addEntryToParent(entry->parent(), entry, true);
        else
            target->addEntryToRoot(entry, true);
    };
    for (const auto& group : removedGroups_)
        putBack(group);
    for (const auto& model : removedModels_) {
        putBack(model);
        target->stageEntriesSelected() = {model->uuid()};
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    finish();
}

void ImportGeometryCommand::label(std::string& out)
{
    out = "Import Geometry Files";
}
