/*
 * Reads a scene dump, already parsed into an Any tree, into plain materials and entities. read
 * walks the two top-level tables, hands the records to readMaterial and readEntity, and passes
 * file names through resolveInside before they become paths. Problems go two ways: notes collects
 * those that cost one file or entry, while errors goes with a false result that ends the whole
 * read.
 */
#include "UI/Workspaces/SceneDump.h"

#include "Base/Any.h"
#include "Base/AnyTableReader.h"
#include "Base/FileSystem.h"

namespace SceneDump {

namespace {

using G3D::Any;
using G3D::AnyTableReader;

// A texture or material file name of the dump, resolved and present, or empty.
std::string existingFile(const std::string& dataFolder, const std::string& name, std::string& notes) {
    // An empty name returns silently; a refused or missing file adds a note. The caller sees an
    // empty string in all three cases.
    std::string path;
    if (name.empty() || !resolveInside(dataFolder, name, path, notes))
        return std::string();
    if (!G3D::FileSystem::exists(path)) {
        notes += "File Don't exist " + path + "\n";
        return std::string();
    }
    return path;
}

// Keys the record lacks leave the material's defaults in place. A texture that cannot be found
// ends up as an empty path and does not stop the material from being read.
void readMaterial(const Any& record, const std::string& dataFolder, Material& material, std::string& notes) {
    const AnyTableReader reader(record);
    reader.getIfPresent("lambertian", material.diffuse);
    reader.getIfPresent("specularAmount", material.specularAmount);
    reader.getIfPresent("specularRoughness", material.specularRoughness);
    reader.getIfPresent("specularSharpness", material.specularSharpness);
    reader.getIfPresent("reflectionAmount", material.reflectAmount);
    reader.getIfPresent("normalAmount", material.normalAmount);
    std::string name;
    if (reader.getIfPresent("lambertianFilename", name))
        material.diffuseTexture = existingFile(dataFolder, name, notes);
    name.clear();
    if (reader.getIfPresent("glossyFilename", name))
        material.specularTexture = existingFile(dataFolder, name, notes);
    name.clear();
    if (reader.getIfPresent("normalMapFilename", name))
        material.normalTexture = existingFile(dataFolder, name, notes);
}

// Fills the fields common to all kinds first, then those of the given kind. keep is written for
// models alone, so the caller has to set it to true beforehand.
void readEntity(const std::string& name, const Any& value, Kind kind, const std::string& dataFolder, Entity& entity,
                std::string& notes, bool& keep) {
    const AnyTableReader reader(value);
    entity.name = name;
    entity.kind = kind;
    reader.getIfPresent("sceneParent", entity.parent);
    reader.getIfPresent("sceneLabel", entity.label);
    reader.getIfPresent("sceneLabelSecondary", entity.secondaryLabel);
    reader.getIfPresent("frame", entity.frame);
    switch (kind) {
    case Kind::Model: {
        // A model's visible, modelSpec and meshMaterials are fetched with get, as required keys;
        // the other kinds read theirs with getIfPresent and fall back on the defaults.
        reader.get("visible", entity.visible);
        Any model;
        reader.get("modelSpec", model);
        std::string file;
        AnyTableReader(model).get("filename", file);
        // A refused name drops the entity through keep. Whether the file exists is not tested
        // here, unlike for textures and material files.
        keep = resolveInside(dataFolder, file, entity.modelFile, notes);
        Any meshes;
        reader.get("meshMaterials", meshes);
        meshes.verifyType(Any::TABLE);
        for (const Any::Entry& mesh : meshes.table())
            entity.meshMaterials.emplace_back(mesh.first, mesh.second.string());
        break;
    }
    case Kind::Decal:
        reader.getIfPresent("scale", entity.scale);
        reader.getIfPresent("enabled", entity.enabled);
        reader.getIfPresent("uvOffsetStart", entity.uvOffsetStart);
        reader.getIfPresent("uvOffsetEnd", entity.uvOffsetEnd);
        break;
    case Kind::Light: {
        reader.getIfPresent("enabled", entity.enabled);
        std::string type;
        reader.getIfPresent("type", type);
        // The comparison is exact and case-sensitive: a missing type, or one written "spot", gives
        // a light that is not a spot.
        entity.spot = type == "SPOT";
        reader.getIfPresent("spotSquare", entity.spotSquare);
        reader.getIfPresent("color", entity.color);
        reader.getIfPresent("spotHalfAngle", entity.spotHalfAngle);
        reader.getIfPresent("penumbra", entity.penumbra);
        reader.getIfPresent("attenuation0", entity.attenuation.x);
        reader.getIfPresent("attenuation1", entity.attenuation.y);
        reader.getIfPresent("attenuation2", entity.attenuation.z);
        reader.getIfPresent("castsShadows", entity.castsShadows);
        reader.getIfPresent("shadowMapRes", entity.shadowMapRes);
        reader.getIfPresent("nearPlaneZLimit", entity.nearPlaneZLimit);
        reader.getIfPresent("farPlaneZLimit", entity.farPlaneZLimit);
        break;
    }
    case Kind::Null: break;
    }
}

} // namespace

// Works on the text of the name alone and does not touch the disk. On refusal path keeps its old
// value and a note is added.
bool resolveInside(const std::string& dataFolder, const std::string& name, std::string& path, std::string& notes) {
    bool refused = name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\0') != std::string::npos;
    // Any ".." part climbs out of the folder, also with back slashes.
    size_t start = 0;
    // Checks the name part by part. For "tex/../a.png" the parts start at 0 and 4; the second runs
    // from 4 to 6, equals ".." and is refused, while "a..b" passes as one part. With "a/" the last
    // part is empty and starts at 2, the name's size, which compare still accepts.
    while (!refused && start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            refused = true;
        start = end + 1;
    }
    if (refused) {
        notes += "Refused the file name \"" + name + "\": names of a scene dump stay inside its data folder.\n";
        return false;
    }
    path = dataFolder + "/" + name;
    return true;
}

// Collects into a local and moves it out at the end, so contents is unchanged when the result is
// false. Notes added up to that point remain.
bool read(const Any& scene, const std::string& dataFolder, Contents& contents, std::string& errors,
          std::string& notes) {
    Contents read;
    try {
        scene.verifyType(Any::TABLE);
        if (scene.containsKey("materials")) {
            const Any& materials = scene["materials"];
            materials.verifyType(Any::TABLE);
            for (const Any::Entry& entry : materials.table()) {
                // The table maps a material's name to the file holding its record. A refused or
                // missing file skips that material, but one that exists and fails to load ends the
                // read.
                const std::string path = existingFile(dataFolder, entry.second.string(), notes);
                if (path.empty())
                    continue;
                Any record;
                if (!Any::load(path, record, errors))
                    return false;
                Material material;
                material.name = entry.first;
                readMaterial(record, dataFolder, material, notes);
                read.materials.push_back(material);
            }
        }
        if (scene.containsKey("entities")) {
            // Set as soon as the key exists, so an empty table, or one whose entries are all
            // skipped, can be told from a dump without entities.
            read.hasEntities = true;
            const Any& entities = scene["entities"];
            entities.verifyType(Any::TABLE);
            for (const Any::Entry& entry : entities.table()) {
                const Any& value = entry.second;
                if (value.type() != Any::TABLE)
                    continue;
                Kind kind;
                // The name in front of the table selects the kind. Unknown names, like values that
                // are not tables, are skipped without a note.
                if (value.name() == "VisibleEntity")
                    kind = Kind::Model;
                else if (value.name() == "Decal")
                    kind = Kind::Decal;
                else if (value.name() == "Light")
                    kind = Kind::Light;
                else if (value.name() == "Entity")
                    kind = Kind::Null;
                else
                    continue;
                Entity entity;
                bool keep = true;
                readEntity(entry.first, value, kind, dataFolder, entity, notes, keep);
                if (keep)
                    read.entities.push_back(entity);
            }
        }
    } catch (const Any::ParseError& e) {
        // Catches a ParseError from the nested readers as well, so one malformed entity discards
        // everything read so far.
        errors += e.message() + "\n";
        return false;
    }
    contents = std::move(read);
    return true;
}

} // namespace SceneDump
