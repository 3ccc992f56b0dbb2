#include "Core/StageMaterial.h"

#include "Base/FileSystem.h"
#include "Core/Guid.h"
#include "Core/Log.h"

namespace {

using Spec = G3D::UniversalMaterial::Specification;

// What differs between the three maps.
struct MapSlot {
    std::shared_ptr<G3D::Texture> StageMaterialData::*texture;
    std::string StageMaterialData::*library;
    std::string StageMaterialData::*filename;
    std::string Spec::*specFilename;
    std::shared_ptr<G3D::Texture> Spec::*specTexture;
    G3D::UniversalMaterial::MapKind kind;
    const char* loadWord;
    const char* clearWord;
};

const MapSlot kSlots[] = {
    {&StageMaterialData::diffuseTexture, &StageMaterialData::diffuseLibrary, &StageMaterialData::diffuseFilename,
     &Spec::lambertianFilename, &Spec::lambertianTexture, G3D::UniversalMaterial::MapKind::Lambertian,
     "loadDiffuse: ", "clearDiffuse: "},
    {&StageMaterialData::specularTexture, &StageMaterialData::specularLibrary, &StageMaterialData::specularFilename,
     &Spec::glossyFilename, &Spec::glossyTexture, G3D::UniversalMaterial::MapKind::Glossy,
     "loadSpecular: ", "clearSpecular: "},
    {&StageMaterialData::normalTexture, &StageMaterialData::normalLibrary, &StageMaterialData::normalFilename,
     &Spec::normalMapFilename, &Spec::normalMapTexture, G3D::UniversalMaterial::MapKind::Normal,
     "loadNormal: ", "clearNormal: "},
};

std::shared_ptr<G3D::UniversalMaterial> makeEngineMaterial(const std::string& uuid) {
    return G3D::UniversalMaterial::create(uuid, G3D::UniversalMaterial::Specification(), false, false);
}

} // namespace

StageMaterial::StageMaterial(const std::string& label) : d(std::make_unique<StageMaterialData>()) {
    d->label = label;
    Guid::create(d->uuid, true);
    d->universalMaterial = makeEngineMaterial(d->uuid);
    updateUniversalMaterials();
}

StageMaterial::StageMaterial(const StageMaterial& source, bool createEngineMaterial)
    : d(std::make_unique<StageMaterialData>()) {
    logStream() << "StageMaterial::StageMaterial" << (createEngineMaterial ? 1 : 0) << " " << source.uuid() << "\n";
    const StageMaterialData& s = *source.d;
    d->label = s.label;
    d->uuid = s.uuid;
    d->diffuseAmount = s.diffuseAmount;
    d->diffuseColor = s.diffuseColor;
    d->diffuseLibrary = s.diffuseLibrary;
    d->diffuseFilename = s.diffuseFilename;
    d->specularAmount = s.specularAmount;
    d->specularRoughness = s.specularRoughness;
    d->specularSharpness = s.specularSharpness;
    d->specularLibrary = s.specularLibrary;
    d->specularFilename = s.specularFilename;
    d->normalAmount = s.normalAmount;
    d->normalLibrary = s.normalLibrary;
    d->normalFilename = s.normalFilename;
    d->reflectAmount = s.reflectAmount;
    if (createEngineMaterial)
        createUniversalMaterial();
}

StageMaterial::~StageMaterial() = default;

void StageMaterial::setUuid(const std::string& uuid) {
    d->uuid = uuid;
    if (d->universalMaterial)
        d->universalMaterial->setName(uuid);
}

void StageMaterial::createUniversalMaterial() {
    logStream() << "StageMaterial::createUniversalMaterial" << d->uuid << "\n";
    d->universalMaterial = makeEngineMaterial(d->uuid);
    updateUniversalMaterials();
}

void StageMaterial::updateUniversalMaterials() {
    if (!d->universalMaterial)
        return;
    Spec& specs = d->universalMaterial->materialSpecification();
    specs.lambertianConstant = G3D::Color4(d->diffuseColor * d->diffuseAmount, 1.0f);
    specs.specularAmount = d->specularAmount;
    specs.specularRoughness = d->specularRoughness;
    specs.specularSharpness = d->specularSharpness;
    specs.reflectionAmount = d->reflectAmount;
    specs.normalAmount = d->normalAmount;
    d->universalMaterial->defines().clear();
    d->universalMaterial->computeDefines(d->universalMaterial->defines());
}

void StageMaterial::setDiffuseAmount(float v) {
    d->diffuseAmount = v;
    updateUniversalMaterials();
}

void StageMaterial::setDiffuseColor(const G3D::Color3& c) {
    d->diffuseColor = c;
    updateUniversalMaterials();
}

void StageMaterial::setSpecularAmount(float v) {
    d->specularAmount = v;
    updateUniversalMaterials();
}

void StageMaterial::setSpecularRoughness(float v) {
    d->specularRoughness = v;
    updateUniversalMaterials();
}

void StageMaterial::setSpecularSharpness(float v) {
    d->specularSharpness = v;
    updateUniversalMaterials();
}

void StageMaterial::setNormalAmount(float v) {
    d->normalAmount = v;
    updateUniversalMaterials();
}

void StageMaterial::setReflectAmount(float v) {
    d->reflectAmount = v;
    updateUniversalMaterials();
}

G3D::UniversalMaterial::MapKind StageMaterial::mapKind(Map map) { return kSlots[static_cast<int>(map)].kind; }

bool StageMaterial::loadedMap(Map map, const std::string& path) const {
    const MapSlot& slot = kSlots[static_cast<int>(map)];
    // An upload hands back only created textures, so a held texture is a created one.
    if (d.get()->*slot.texture && d->universalMaterial &&
        d->universalMaterial->materialSpecification().*slot.specFilename == path)
        return true;
    return (d.get()->*slot.filename).empty();
}

void StageMaterial::loadMap(Map map, const std::string& path) {
    if (const std::uint64_t ticket = beginMapRead(map, path))
        finishMapRead(map, ticket, G3D::UniversalMaterial::decodeMap(path, mapKind(map)));
}

void StageMaterial::clearMap(Map map) {
    const MapSlot& slot = kSlots[static_cast<int>(map)];
    Spec& specs = d->universalMaterial->materialSpecification();
    specs.*slot.specTexture = nullptr;
    d.get()->*slot.texture = nullptr;
    d->universalMaterial->defines().clear();
    d->universalMaterial->computeDefines(d->universalMaterial->defines());
}

std::uint64_t StageMaterial::beginMapRead(Map map, const std::string& path) {
    const MapSlot& slot = kSlots[static_cast<int>(map)];
    if (!d->universalMaterial)
        createUniversalMaterial();
    Spec& specs = d->universalMaterial->materialSpecification();
    StageMaterialData::MapRead& read = d->mapReads[static_cast<int>(map)];
    if (!G3D::FileSystem::exists(path) || G3D::FileSystem::isDirectory(path)) {
        logStream() << slot.clearWord << path << "\n";
        specs.*slot.specFilename = std::string();
        read = {};
        clearMap(map);
        return 0;
    }
    logStream() << slot.loadWord << d.get()->*slot.library << " : " << path << "\n";
    specs.*slot.specFilename = path;
    read = {path, ++d->lastTicket, false};
    clearMap(map);
    return read.ticket;
}

bool StageMaterial::finishMapRead(Map map, std::uint64_t ticket, const G3D::UniversalMaterial::TextureUpload& upload) {
    StageMaterialData::MapRead& read = d->mapReads[static_cast<int>(map)];
    if (ticket == 0 || read.ticket != ticket || read.answered || !d->universalMaterial)
        return false;
    read.answered = true;
    const MapSlot& slot = kSlots[static_cast<int>(map)];
    auto texture = upload ? upload() : nullptr;
    Spec& specs = d->universalMaterial->materialSpecification();
    specs.*slot.specFilename = read.path;
    specs.*slot.specTexture = texture;
    d.get()->*slot.texture = texture;
    d->universalMaterial->defines().clear();
    d->universalMaterial->computeDefines(d->universalMaterial->defines());
    return true;
}

void StageMaterial::abandonMapRead(Map map, std::uint64_t ticket) {
    StageMaterialData::MapRead& read = d->mapReads[static_cast<int>(map)];
    if (ticket != 0 && read.ticket == ticket && !read.answered)
        read = {};
}

bool StageMaterial::mapReadOf(Map map, const std::string& path) const {
    const StageMaterialData::MapRead& read = d->mapReads[static_cast<int>(map)];
    return read.ticket != 0 && read.path == path;
}

bool StageMaterial::loadedDiffuse(const std::string& path) const { return loadedMap(Map::Diffuse, path); }
bool StageMaterial::loadedSpecular(const std::string& path) const { return loadedMap(Map::Specular, path); }
bool StageMaterial::loadedNormal(const std::string& path) const { return loadedMap(Map::Normal, path); }
void StageMaterial::loadDiffuse(const std::string& path) { loadMap(Map::Diffuse, path); }
void StageMaterial::loadSpecular(const std::string& path) { loadMap(Map::Specular, path); }
void StageMaterial::loadNormal(const std::string& path) { loadMap(Map::Normal, path); }

bool StageMaterial::compare(const StageMaterial& other, bool compareLabel, bool compareUuid) const {
    const StageMaterialData& a = *d;
    const StageMaterialData& b = *other.d;
    if (compareUuid && a.uuid != b.uuid)
        return false;
    if (compareLabel && a.label != b.label)
        return false;
    return a.diffuseAmount == b.diffuseAmount && a.diffuseColor == b.diffuseColor &&
           a.diffuseLibrary == b.diffuseLibrary && a.diffuseFilename == b.diffuseFilename &&
           a.specularAmount == b.specularAmount && a.specularRoughness == b.specularRoughness &&
           a.specularSharpness == b.specularSharpness && a.specularLibrary == b.specularLibrary &&
           a.specularFilename == b.specularFilename && a.normalAmount == b.normalAmount &&
           a.normalLibrary == b.normalLibrary && a.normalFilename == b.normalFilename &&
           a.reflectAmount == b.reflectAmount;
}

bool StageMaterial::streamOut(G3D::BinaryOutput& output, std::string&) const {
    output.writeUInt32(fileVersion);
    output.writeString(d->label);
    output.writeString(d->uuid);
    output.writeFloat32(d->diffuseAmount);
    output.writeColor3(d->diffuseColor);
    output.writeString(d->diffuseLibrary);
    output.writeString(d->diffuseFilename);
    output.writeFloat32(d->specularAmount);
    output.writeFloat32(d->specularRoughness);
    output.writeFloat32(d->specularSharpness);
    output.writeString(d->specularLibrary);
    output.writeString(d->specularFilename);
    output.writeFloat32(d->normalAmount);
    output.writeString(d->normalLibrary);
    output.writeString(d->normalFilename);
    output.writeFloat32(d->reflectAmount);
    return true;
}

bool StageMaterial::streamIn(G3D::BinaryInput& input, std::string& errors) {
    try {
        return streamInRecord(input, errors);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Material record is truncated\n";
        return false;
    }
}

bool StageMaterial::streamInRecord(G3D::BinaryInput& input, std::string& errors) {
    const G3D::int32 v = input.readInt32();
    if (v > static_cast<G3D::int32>(fileVersion)) {
        errors += "Material record version " + std::to_string(v) + " is not supported\n";
        return false;
    }
    d->label = input.readString();
    setUuid(input.readString());
    if (v >= 4)
        d->diffuseAmount = input.readFloat32();
    d->diffuseColor = input.readColor3();
    if (v >= 2) {
        d->diffuseLibrary = input.readString();
        d->diffuseFilename = input.readString();
    }
    d->specularAmount = input.readFloat32();
    d->specularRoughness = input.readFloat32();
    d->specularSharpness = input.readFloat32();
    if (v >= 2) {
        d->specularLibrary = input.readString();
        d->specularFilename = input.readString();
    }
    if (v >= 3)
        d->normalAmount = input.readFloat32();
    if (v >= 2) {
        d->normalLibrary = input.readString();
        d->normalFilename = input.readString();
    }
    d->reflectAmount = input.readFloat32();
    updateUniversalMaterials();
    return true;
}
