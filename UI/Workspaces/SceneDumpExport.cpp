/*
 * Writes a stage out as a scene dump: material files, OBJ models and copied textures go into the
 * data folder, and one Any table naming them goes to the given path. Materials come first, because
 * the model entities look up their labels in a map which that pass fills. Entities follow, with
 * their placement split in two: the rigid part becomes the entity's frame, while scale and shear
 * are baked into the model's vertices. The table is saved last. A text file that cannot be written
 * makes the result false but does not stop the export.
 */
#include "UI/Workspaces/SceneDumpExport.h"

#include "App/App/Application.h"
#include "Base/Any.h"
#include "Base/AnyTableReader.h"
#include "Base/ArticulatedModel.h"
#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Base/StringUtils.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/Workspaces/SceneDump.h"
#include "UI/Workspaces/SceneDumpImport.h"

#include <map>
#include <set>

namespace SceneDumpExport {

namespace {

using G3D::Any;
using G3D::AnyTableReader;

// A file name in the data folder for name + extension, not yet taken.
std::string uniqueFileName(const std::string& name, const std::string& extension, std::set<std::string>& taken) {
    // An empty name becomes "untitled", so a file is never named by its extension alone.
    const std::string base = G3D::FilePath::makeLegalFilename(name.empty() ? std::string("untitled") : name, 200);
    std::string file = base + extension;
    // Counting starts at 2: with "Wood.lbu" taken, the next material labelled "Wood" gets
    // "Wood_2.lbu" and the one after it "Wood_3.lbu".
    for (int n = 2; taken.count(file); ++n)
        file = base + "_" + std::to_string(n) + extension;
    taken.insert(file);
    return file;
}

// False, with a line appended to errors, unless the commit reports the file as saved; write's
// outcome is not looked at by itself.
bool writeText(const std::string& path, const std::string& text, std::string& errors) {
    G3D::SaveFile file(path);
    file.write(text.data(), G3D::int64(text.size()));
    if (file.commit() != G3D::SaveFile::Result::Saved) {
        errors += "Cannot write \"" + path + "\".\n";
        return false;
    }
    return true;
}

// The model's triangles in its parts' frames, then through residual: the
// scale and shear of the entry's placement that its rigid frame cannot hold.
std::string objText(const G3D::ArticulatedModel& model, const G3D::Matrix4& residual) {
    std::string text = "# " + model.name() + "\n";
    // OBJ numbers vertices from 1 and through the whole file, not per object. base is the number
    // of the current mesh's first vertex: after a first mesh of 8 vertices it is 9, so index 0 of
    // the second mesh is written as 9.
    int base = 1;
    for (const G3D::ArticulatedModel::Mesh* mesh : model.meshes()) {
        if (!mesh || !mesh->geometry)
            continue;
        // The rightmost matrix acts first: a vertex goes from its part's frame into the model's,
        // and only then through the residual. Swapping them would scale along the part's axes and
        // leave the part's offset unscaled.
        const G3D::Matrix4 frame =
            residual * G3D::Matrix4(mesh->logicalPart ? mesh->logicalPart->cframe : G3D::CoordinateFrame());
        const auto& vertices = mesh->geometry->vertexArray;
        text += "o " + G3D::FilePath::makeLegalFilename(mesh->name.empty() ? std::string("mesh") : mesh->name) + "\n";
        for (int i = 0; i < vertices.size(); ++i) {
            const G3D::Vector3 p = frame.transformPoint(vertices[i].position);
            // Nine significant digits are enough to read a 32-bit float back exactly.
            text += G3D::format("v %.9g %.9g %.9g\n", p.x, p.y, p.z);
        }
        const auto& indices = mesh->indexArray;
        // One or two indices left over at the end form no triangle and are dropped.
        for (int i = 0; i + 2 < indices.size(); i += 3) {
            const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
            // An index outside this mesh's own vertices would, once base is added, point into
            // another mesh or at nothing, so the whole triangle is left out.
            if (a < 0 || b < 0 || c < 0 || a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
                continue;
            text += G3D::format("f %d %d %d\n", base + a, base + b, base + c);
        }
        // Advances by every vertex written, used by a face or not, to stay in step with the "v"
        // lines. A mesh skipped above wrote none and so does not count.
        base += vertices.size();
    }
    return text;
}

// The rigid part of the entry's placement, pivots included, relative to the
// rigid part of its parent's when the dump names the parent.
G3D::CoordinateFrame frameOf(const StageEntry& entry) {
    // With the parent's rigid part at x = 3 and the entry's at x = 5, neither rotated, the result
    // is x = 2.
    const G3D::CoordinateFrame world = entry.worldMatrix().approxCoordinateFrame();
    const std::shared_ptr<StageEntry>& parent = entry.parent();
    // A parent that has no parent itself is the top of the tree and is not named in the dump, so
    // the world frame is used. exportStage applies the same test before writing "sceneParent"; the
    // two must agree, or the frame would be read against the wrong parent.
    if (!parent || !parent->parent())
        return world;
    return parent->worldMatrix().approxCoordinateFrame().inverse() * world;
}

// The texture's file as the material names it, copied into the data folder;
// its name there, or empty when there is no such file.
std::string copyTexture(const std::string& library, const std::string& file, const std::string& dataFolder,
                        std::set<std::string>& taken) {
    if (file.empty())
        return std::string();
    std::string libraryPath, fullPath;
    Application* application = Application::current();
    if (!application || !application->getAssetFilePath(library, file, libraryPath, fullPath) ||
        !G3D::FileSystem::exists(fullPath))
        return std::string();
    const std::string name = G3D::FilePath::makeLegalFilename(G3D::FilePath::baseExt(fullPath));
    // A texture used by several materials is copied once. The name is recorded only after a
    // successful copy, so a failed one is tried again at the next use.
    if (!taken.count(name) && !G3D::FileSystem::copyFile(fullPath, dataFolder + "/" + name))
        return std::string();
    taken.insert(name);
    return name;
}

} // namespace

bool exportStage(const Stage& stage, const std::string& path, std::string& errors) {
    const std::string dataFolder = SceneDumpImport::libraryFolder(path);
    if (!G3D::FileSystem::createDirectory(dataFolder)) {
        errors += "Cannot make the folder \"" + dataFolder + "\".\n";
        return false;
    }
    // Names of the material and model files written by this export; the copied textures are
    // tracked apart, in textures.
    std::set<std::string> taken;
    std::set<std::string> textures;
    bool ok = true;

    Any materials(Any::TABLE, "");
    // From a material's uuid to its label, which is its key in the "materials" table and what a
    // model's "meshMaterials" refers to.
    std::map<std::string, std::string> materialNames;
    for (const auto& [uuid, material] : stage.stageMaterials()) {
        if (!material || uuid == SceneDump::kDefaultDecalMaterialUuid)
            continue;
        Any record(Any::TABLE, "UniversalMaterial::Specification");
        record.set("lambertian", AnyTableReader::toAny(material->diffuseColor()));
        record.set("specularAmount", Any(double(material->specularAmount())));
        record.set("specularRoughness", Any(double(material->specularRoughness())));
        record.set("specularSharpness", Any(double(material->specularSharpness())));
        record.set("reflectionAmount", Any(double(material->reflectAmount())));
        record.set("normalAmount", Any(double(material->normalAmount())));
        const std::string diffuse =
            copyTexture(material->diffuseLibrary(), material->diffuseFilename(), dataFolder, textures);
        if (!diffuse.empty())
            record.set("lambertianFilename", Any(diffuse));
        const std::string glossy =
            copyTexture(material->specularLibrary(), material->specularFilename(), dataFolder, textures);
        if (!glossy.empty())
            record.set("glossyFilename", Any(glossy));
        const std::string normal =
            copyTexture(material->normalLibrary(), material->normalFilename(), dataFolder, textures);
        if (!normal.empty())
            record.set("normalMapFilename", Any(normal));
        const std::string file = uniqueFileName(material->label(), ".lbu", taken);
        // writeText stands before ok so that it still runs after an earlier failure; the other way
        // round, && would skip every later file.
        ok = writeText(dataFolder + "/" + file, record.unparse() + "\n", errors) && ok;
        materials.set(material->label(), Any(file));
        materialNames[uuid] = material->label();
    }

    Any entities(Any::TABLE, "");
    for (const auto& [uuid, entry] : stage.stageEntries()) {
        if (!entry)
            continue;
        std::string kind;
        Any value;
        if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry)) {
            value = Any(Any::TABLE, "VisibleEntity");
            value.set("visible", Any(model->visibility()));
            // May be null. The entity then still names an .obj file but none is written, and
            // reading the dump leaves that entry empty.
            const std::shared_ptr<G3D::ArticulatedModel> geometry = model->articulatedModel();
            const std::string file =
                uniqueFileName(geometry && !geometry->name().empty() ? geometry->name() : model->label(), ".obj", taken);
            if (geometry) {
                const G3D::Matrix4 world = model->worldMatrix();
                // The world matrix is its rigid part times this residual. With a scale of 2 at x =
                // 5 the rigid part holds the 5 and the residual the 2: a vertex at x = 1 is
                // written as 2, and the frame puts it at 7, where the stage shows it.
                const G3D::Matrix4 residual = G3D::Matrix4(world.approxCoordinateFrame()).inverse() * world;
                ok = writeText(dataFolder + "/" + file, objText(*geometry, residual), errors) && ok;
            }
            Any modelRecord(Any::TABLE, "ArticulatedModel::Specification");
            modelRecord.set("filename", Any(file));
            value.set("modelSpec", modelRecord);
            Any meshes(Any::TABLE, "");
            const auto found = materialNames.find(model->material);
            if (found != materialNames.end())
                meshes.set("mesh", Any(found->second));
            // Set even when the table is empty, as for a model whose material was not exported:
            // SceneDump::read fails on a model entity without this key, and likewise without
            // "visible" or "modelSpec".
            value.set("meshMaterials", meshes);
        } else if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry)) {
            value = Any(Any::TABLE, "Decal");
            value.set("scale", AnyTableReader::toAny(decal->scale()));
            value.set("enabled", Any(decal->visibility()));
            value.set("uvOffsetStart", AnyTableReader::toAny(decal->decalUvOffsetStart()));
            value.set("uvOffsetEnd", AnyTableReader::toAny(decal->decalUvOffsetEnd()));
        } else if (auto light = std::dynamic_pointer_cast<StageEntryLight>(entry)) {
            value = Any(Any::TABLE, "Light");
            // Only type 0 gets a "type" key; a light of another type is written without one.
            value.set("enabled", Any(light->lightActive));
            if (light->lightType == 0)
                value.set("type", Any("SPOT"));
            value.set("spotSquare", Any(light->lightSquare));
            value.set("color", AnyTableReader::toAny(light->lightColor));
            // The stage holds the full cone angle and the dump half of it: 90 is written as 45.
            value.set("spotHalfAngle", Any(double(light->lightAngle * 0.5f)));
            value.set("penumbra", Any(double(light->lightPenumbra)));
            value.set("attenuation0", Any(double(light->lightAttenuation.x)));
            value.set("attenuation1", Any(double(light->lightAttenuation.y)));
            value.set("attenuation2", Any(double(light->lightAttenuation.z)));
            value.set("castsShadows", Any(light->lightShadow));
            value.set("shadowMapRes", Any(double(light->lightShadowResolution)));
            value.set("nearPlaneZLimit", Any(double(light->lightShadowNearClip)));
            value.set("farPlaneZLimit", Any(double(light->lightShadowFarClip)));
        } else if (std::dynamic_pointer_cast<StageEntryNull>(entry)) {
            value = Any(Any::TABLE, "Entity");
        } else {
            continue;
        }
        // Entities are keyed by uuid, so entries with equal labels stay apart; "sceneParent" below
        // names the parent by that same key.
        value.set("sceneLabel", Any(entry->label()));
        if (entry->parent() && entry->parent()->parent())
            value.set("sceneParent", Any(entry->parent()->uuid()));
        value.set("frame", AnyTableReader::toAny(frameOf(*entry)));
        entities.set(uuid, value);
    }

    Any scene(Any::TABLE, "Scene");
    scene.set("name", Any(G3D::FilePath::base(path)));
    scene.set("materials", materials);
    scene.set("entities", entities);
    // save comes before ok for the same reason as above: the scene is written even when one of its
    // files failed, though the result is then false.
    return scene.save(path, errors) && ok;
}

} // namespace SceneDumpExport
