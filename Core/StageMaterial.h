#pragma once
// The surface description that model and decal entries name by uuid: diffuse,
// specular, normal-map and reflection values and three map references
// (library and file name each). It owns the engine material the renderer
// uses and pushes every value change into it. The stage's default material
// has the uuid "default". Main thread only.

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/Color3.h"
#include "Base/UniversalMaterial.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct StageMaterialData {
    std::string label;
    std::string uuid;
    float diffuseAmount = 1.0f;
    G3D::Color3 diffuseColor = G3D::Color3(1, 1, 1);
    std::string diffuseLibrary;
    std::string diffuseFilename;
    std::shared_ptr<G3D::Texture> diffuseTexture;
    float specularAmount = 0.0f;
    float specularRoughness = 0.1f;
    float specularSharpness = 0.0f;
    std::string specularLibrary;
    std::string specularFilename;
    std::shared_ptr<G3D::Texture> specularTexture;
    float normalAmount = 1.0f;
    std::string normalLibrary;
    std::string normalFilename;
    std::shared_ptr<G3D::Texture> normalTexture;
    float reflectAmount = 0.0f;
    // Uuids of the entries that use the material; the value is always true.
    std::map<std::string, bool> mappedObjects;
    std::shared_ptr<G3D::UniversalMaterial> universalMaterial;
    // Not stored: each map's read, begun and perhaps answered (diffuse,
    // specular, normal), and the last ticket given.
    struct MapRead {
        std::string path;
        std::uint64_t ticket = 0;
        bool answered = false;
    };
    MapRead mapReads[3];
    std::uint64_t lastTicket = 0;
};

class StageMaterial {
public:
    static constexpr G3D::uint32 fileVersion = 4;

    explicit StageMaterial(const std::string& label);
    // Copies label, uuid, values and map references; not the textures, the
    // mapped objects or the engine material, which is made only with the flag.
    StageMaterial(const StageMaterial& source, bool createEngineMaterial);
    StageMaterial& operator=(const StageMaterial&) = delete;
    virtual ~StageMaterial();

    virtual bool streamOut(G3D::BinaryOutput& output, std::string& errors) const;
    // Any version up to fileVersion; fields of missing sections keep their
    // values. False with a text for a newer version or a truncated record.
    virtual bool streamIn(G3D::BinaryInput& input, std::string& errors);
    // Renames the engine material too.
    virtual void setUuid(const std::string& uuid);

    const std::string& label() const { return d->label; }
    void setLabel(const std::string& label) { d->label = label; }
    const std::string& uuid() const { return d->uuid; }

    const float& diffuseAmount() const { return d->diffuseAmount; }
    void setDiffuseAmount(float v);
    const G3D::Color3& diffuseColor() const { return d->diffuseColor; }
    void setDiffuseColor(const G3D::Color3& c);
    const float& specularAmount() const { return d->specularAmount; }
    void setSpecularAmount(float v);
    const float& specularRoughness() const { return d->specularRoughness; }
    void setSpecularRoughness(float v);
    const float& specularSharpness() const { return d->specularSharpness; }
    void setSpecularSharpness(float v);
    const float& normalAmount() const { return d->normalAmount; }
    void setNormalAmount(float v);
    const float& reflectAmount() const { return d->reflectAmount; }
    void setReflectAmount(float v);

    const std::string& diffuseLibrary() const { return d->diffuseLibrary; }
    void setDiffuseLibrary(const std::string& s) { d->diffuseLibrary = s; }
    const std::string& diffuseFilename() const { return d->diffuseFilename; }
    void setDiffuseFilename(const std::string& s) { d->diffuseFilename = s; }
    const std::string& specularLibrary() const { return d->specularLibrary; }
    void setSpecularLibrary(const std::string& s) { d->specularLibrary = s; }
    const std::string& specularFilename() const { return d->specularFilename; }
    void setSpecularFilename(const std::string& s) { d->specularFilename = s; }
    const std::string& normalLibrary() const { return d->normalLibrary; }
    void setNormalLibrary(const std::string& s) { d->normalLibrary = s; }
    const std::string& normalFilename() const { return d->normalFilename; }
    void setNormalFilename(const std::string& s) { d->normalFilename = s; }

    const std::shared_ptr<G3D::Texture>& diffuseTexture() const { return d->diffuseTexture; }
    const std::shared_ptr<G3D::Texture>& specularTexture() const { return d->specularTexture; }
    const std::shared_ptr<G3D::Texture>& normalTexture() const { return d->normalTexture; }

    std::map<std::string, bool> mappedOjects() const { return d->mappedObjects; }
    void addMappedObject(const std::string& uuid) { d->mappedObjects[uuid] = true; }
    void removeMappedObject(const std::string& uuid) { d->mappedObjects.erase(uuid); }

    const std::shared_ptr<G3D::UniversalMaterial>& universalMaterial() const { return d->universalMaterial; }
    // Makes a new engine material (replacing any earlier one) and fills it.
    void createUniversalMaterial();
    // Pushes the values into the engine material; nothing without one.
    void updateUniversalMaterials();

    enum class Map { Diffuse, Specular, Normal };
    static G3D::UniversalMaterial::MapKind mapKind(Map map);

    // True when the map's texture is loaded from path, or when the map names no file.
    bool loadedDiffuse(const std::string& path) const;
    bool loadedSpecular(const std::string& path) const;
    bool loadedNormal(const std::string& path) const;
    bool loadedMap(Map map, const std::string& path) const;
    // Loads the map from path at once, or clears it when path is a folder or missing.
    void loadDiffuse(const std::string& path);
    void loadSpecular(const std::string& path);
    void loadNormal(const std::string& path);
    void loadMap(Map map, const std::string& path);

    // The load in two steps, so that a picture its reader takes seconds to
    // answer is decoded off the interface thread. beginMapRead clears the
    // map, which shows none until the answer, and makes path the read
    // awaited, in place of any other under way: its ticket; 0 when path is
    // a folder or missing, and the map is only cleared. finishMapRead makes
    // the texture of the answer (the stage context current) for the newest
    // ticket only: false for a read another has replaced, whose answer is
    // dropped. abandonMapRead forgets a read never answered (cancelled), so
    // that the map is read again.
    std::uint64_t beginMapRead(Map map, const std::string& path);
    bool finishMapRead(Map map, std::uint64_t ticket, const G3D::UniversalMaterial::TextureUpload& upload);
    void abandonMapRead(Map map, std::uint64_t ticket);
    // True while the read of path is under way, and once it has answered:
    // a file refused is not read again at every check.
    bool mapReadOf(Map map, const std::string& path) const;

    // Values and map references compared exactly (a NaN never matches);
    // label and uuid only when asked. Textures and mapped objects are ignored.
    bool compare(const StageMaterial& other, bool compareLabel, bool compareUuid) const;

private:
    void clearMap(Map map);
    bool streamInRecord(G3D::BinaryInput& input, std::string& errors);

    std::unique_ptr<StageMaterialData> d;
};
