#include "Base/ArticulatedModel.h"

#include "Base/FileSystem.h"
#include "Base/ModelFileCounts.h"
#include "Base/StringUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace G3D {

namespace {

// A node tree deeper than this is taken as hostile rather than walked.
constexpr int kMaxNodeDepth = 256;

Vector3 toVector3(const aiVector3D& v) { return Vector3(v.x, v.y, v.z); }

std::shared_ptr<UniversalMaterial> materialFor(const aiScene& scene, unsigned index) {
    UniversalMaterial::Specification specs;
    std::string name = ArticulatedModel::kNoFileMaterialName;
    if (index < scene.mNumMaterials && scene.mMaterials[index]) {
        const aiMaterial& m = *scene.mMaterials[index];
        aiColor3D diffuse(1.0f, 1.0f, 1.0f);
        if (m.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
            specs.lambertianConstant = Color4(diffuse.r, diffuse.g, diffuse.b, 1.0f);
        aiString text;
        // The importer's stand-in for a file without materials is no
        // material of the file's own.
        if (m.Get(AI_MATKEY_NAME, text) == AI_SUCCESS && std::string(text.C_Str()) != AI_DEFAULT_MATERIAL_NAME)
            name = text.C_Str();
    }
    return UniversalMaterial::create(name, specs);
}

// Adds one geometry, mesh and part for an imported mesh, its vertices moved
// into model space by the node's accumulated transform.
void addImportedMesh(ArticulatedModel& model, const aiMesh& source, const aiMatrix4x4& transform, float scale,
                     const std::string& partName, const std::shared_ptr<UniversalMaterial>& material) {
    aiMatrix3x3 normalMatrix(transform);
    normalMatrix.Inverse().Transpose();

    const std::string name = partName + "/" + source.mName.C_Str();
    ArticulatedModel::Part* part = model.addPart(name);
    auto geometry = model.addGeometry(name);
    geometry->vertexFormat[0] = source.HasNormals() ? 1 : 0;
    geometry->vertexFormat[1] = source.HasTextureCoords(0) ? 1 : 0;
    geometry->vertexFormat[2] = source.HasTangentsAndBitangents() ? 1 : 0;
    geometry->vertexArray.resize(source.mNumVertices);
    for (unsigned i = 0; i < source.mNumVertices; ++i) {
        ArticulatedModel::Vertex& v = geometry->vertexArray[i];
        v.position = toVector3(transform * source.mVertices[i]) * scale;
        if (source.HasNormals())
            v.normal = toVector3(normalMatrix * source.mNormals[i]).direction();
        if (source.HasTangentsAndBitangents()) {
            const Vector3 t = toVector3(normalMatrix * source.mTangents[i]).direction();
            v.tangent = Vector4(t.x, t.y, t.z, 1.0f);
        }
        if (source.HasTextureCoords(0))
            v.texCoord0 = Vector2(source.mTextureCoords[0][i].x, source.mTextureCoords[0][i].y);
        geometry->boundingBox.merge(v.position);
    }
    ArticulatedModel::Mesh* mesh = model.addMesh(name, part, geometry, material);
    mesh->indexArray.reserve(static_cast<size_t>(source.mNumFaces) * 3);
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices != 3)
            continue; // points and lines are not drawn
        if (face.mIndices[0] >= source.mNumVertices || face.mIndices[1] >= source.mNumVertices ||
            face.mIndices[2] >= source.mNumVertices)
            continue;
        for (int c = 0; c < 3; ++c)
            mesh->indexArray.append(static_cast<int>(face.mIndices[c]));
    }
    mesh->boundingBox = geometry->boundingBox;
}

// Counts what the importer will build from the file and refuses a file
// past a bound before the importer spends the time and memory.
bool countsWithinBounds(const std::string& filename, std::string& errors) {
    using AM = ArticulatedModel;
    const std::string ext = toLower(FilePath::ext(filename));
    std::ifstream file(filename, std::ios::binary);
    if (!file)
        return true; // the importer says why it cannot read the file
    ModelFileCounts counts;
    if (ext == "obj") {
        counts = countObj(file, FilePath::parent(filename), filename);
    } else {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(filename, error);
        if (error)
            return true;
        counts = count3ds(file, size);
    }
    const auto refuse = [&](const std::string& what) {
        errors += "Model file " + filename + " " + what + "; it was not read.\n";
        return false;
    };
    const auto n = [](uint64_t value) { return std::to_string(value); };
    if (counts.namedObjects > AM::kMaxObjObjects)
        return refuse("names more than " + n(AM::kMaxObjObjects) +
                      " objects (\"o\" lines), more than the OBJ reader takes in");
    if (counts.meshes > AM::kMaxMeshes)
        return refuse("makes more than " + n(AM::kMaxMeshes) +
                      (ext == "obj" ? " meshes (runs of faces after \"o\", \"g\" and \"usemtl\" lines)"
                                    : " meshes (one a material of each object)") +
                      ", more than a model may hold");
    if (counts.objects > AM::kMaxMeshes)
        return refuse("makes more than " + n(AM::kMaxMeshes) + (ext == "obj" ? " objects and groups (\"o\" and \"g\" lines)"
                                                                       : " objects and nodes") +
                      ", more than a model may hold");
    if (counts.nodes > AM::kMax3dsNodes)
        return refuse("holds more than " + n(AM::kMax3dsNodes) + " keyframe nodes, more than the 3DS reader takes in");
    if (counts.vertices > AM::kMaxVertices)
        return refuse("makes more than " + n(AM::kMaxVertices) +
                      " vertices (one a corner of each face), more than a model may hold");
    if (counts.materials > AM::kMaxMaterials)
        return refuse("names more than " + n(AM::kMaxMaterials) + " materials, more than a model may hold");
    if (counts.materialFileBytes > AM::kMaxObjMaterialFileBytes)
        return refuse("reads more than " + n(AM::kMaxObjMaterialFileBytes >> 20) +
                      " MB of material files (\"mtllib\" lines), more than the OBJ reader takes in");
    if (counts.indexDigits > AM::kMaxObjIndexRescans)
        return refuse("has face indices whose reading would scan more than " + n(AM::kMaxObjIndexRescans) +
                      " characters again (a run of digits is read anew from each number taken out of it)");
    if (counts.polygonWork > AM::kMaxObjPolygonWork)
        return refuse("has polygons of so many corners that cutting them into triangles would take more than " +
                      n(AM::kMaxObjPolygonWork) + " steps (the square of each polygon's corners)");
    if (counts.nameComparisons > AM::kMaxNameComparisons)
        return refuse("names its objects and materials so often among so many that the reader would compare names "
                      "more than " +
                      n(AM::kMaxNameComparisons) + " times");
    return true;
}

bool importWithAssimp(ArticulatedModel& model, const ArticulatedModel::Specification& specs, std::string& errors) {
    if (!countsWithinBounds(specs.filename, errors))
        return false;
    Assimp::Importer importer;
    unsigned flags = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    if (specs.cleanGeometry)
        flags |= aiProcess_JoinIdenticalVertices;
    const aiScene* scene = importer.ReadFile(specs.filename, flags);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        errors += "Could not read model file " + specs.filename + ": " + importer.GetErrorString() + "\n";
        return false;
    }

    std::vector<std::shared_ptr<UniversalMaterial>> materials(scene->mNumMaterials);
    struct Pending {
        const aiNode* node;
        aiMatrix4x4 transform;
        int depth;
    };
    std::vector<Pending> stack{{scene->mRootNode, scene->mRootNode->mTransformation, 0}};
    std::unordered_set<const aiNode*> seen;
    // Nodes may name one mesh many times, each built apart: what is built
    // is counted.
    size_t vertices = 0;
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        if (!p.node || !seen.insert(p.node).second)
            continue;
        if (p.depth > kMaxNodeDepth) {
            errors += "Model file " + specs.filename + " nests its nodes too deeply.\n";
            return false;
        }
        for (unsigned m = 0; m < p.node->mNumMeshes; ++m) {
            const unsigned index = p.node->mMeshes[m];
            if (index >= scene->mNumMeshes || !scene->mMeshes[index])
                continue;
            const aiMesh& mesh = *scene->mMeshes[index];
            if (model.meshArray().size() >= ArticulatedModel::kMaxMeshes) {
                errors += "Model file " + specs.filename + " holds more than " +
                          std::to_string(ArticulatedModel::kMaxMeshes) + " meshes, more than a model may hold.\n";
                return false;
            }
            vertices += mesh.mNumVertices;
            if (vertices > ArticulatedModel::kMaxVertices) {
                errors += "Model file " + specs.filename + " holds more than " +
                          std::to_string(ArticulatedModel::kMaxVertices) + " vertices, more than a model may hold.\n";
                return false;
            }
            std::shared_ptr<UniversalMaterial> material;
            if (mesh.mMaterialIndex < materials.size()) {
                auto& slot = materials[mesh.mMaterialIndex];
                if (!slot)
                    slot = materialFor(*scene, mesh.mMaterialIndex);
                material = slot;
            } else {
                material = materialFor(*scene, mesh.mMaterialIndex);
            }
            addImportedMesh(model, mesh, p.transform, specs.scale, p.node->mName.C_Str(), material);
        }
        // Reverse order keeps the children in file order on the way out.
        for (unsigned c = p.node->mNumChildren; c-- > 0;) {
            const aiNode* child = p.node->mChildren[c];
            if (child)
                stack.push_back({child, p.transform * child->mTransformation, p.depth + 1});
        }
    }
    if (model.triangleCount() == 0) {
        errors += "Model file " + specs.filename + " holds no triangles.\n";
        return false;
    }
    return true;
}

// The unit normal of a triangle, worked out in double precision: the cross
// product of float positions far from the origin overflows a float, and the
// normal must stay finite wherever the positions are.
Vector3 faceNormal(const Vector3& pa, const Vector3& pb, const Vector3& pc) {
    const double ux = double(pb.x) - pa.x, uy = double(pb.y) - pa.y, uz = double(pb.z) - pa.z;
    const double vx = double(pc.x) - pa.x, vy = double(pc.y) - pa.y, vz = double(pc.z) - pa.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0) || !std::isfinite(length))
        return Vector3();
    return Vector3(float(nx / length), float(ny / length), float(nz / length));
}

} // namespace

Vector3 ArticulatedModel::triangleNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    return faceNormal(a, b, c);
}

void ArticulatedModel::Geometry::cleanGeometry(const CleanGeometrySettings& settings,
                                               const std::vector<Mesh*>& meshes) {
    const size_t vertexCount = vertexArray.size();
    std::vector<Vector3> faceSums(vertexCount);
    for (Mesh* mesh : meshes) {
        if (!mesh || mesh->geometry.get() != this)
            continue;
        Array<int> kept;
        kept.reserve(mesh->indexArray.size());
        for (size_t t = 0; t + 2 < static_cast<size_t>(mesh->indexArray.size()); t += 3) {
            const int a = mesh->indexArray[t], b = mesh->indexArray[t + 1], c = mesh->indexArray[t + 2];
            const auto inRange = [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertexCount; };
            if (!inRange(a) || !inRange(b) || !inRange(c))
                continue;
            kept.append(a, b);
            kept.append(c);
            const Vector3 n = faceNormal(vertexArray[a].position, vertexArray[b].position, vertexArray[c].position);
            faceSums[a] += n;
            faceSums[b] += n;
            faceSums[c] += n;
        }
        mesh->indexArray = std::move(kept);
    }
    boundingBox = AABox();
    for (size_t i = 0; i < vertexCount; ++i) {
        Vertex& v = vertexArray[i];
        if (settings.forceComputeNormals || v.normal.isZero())
            v.normal = faceSums[i].direction();
        boundingBox.merge(v.position);
    }
    vertexFormat[0] = 1;
    for (Mesh* mesh : meshes) {
        if (!mesh || mesh->geometry.get() != this)
            continue;
        mesh->boundingBox = AABox();
        for (int i : mesh->indexArray)
            mesh->boundingBox.merge(vertexArray[i].position);
    }
}

std::shared_ptr<ArticulatedModel> ArticulatedModel::createEmpty(const std::string& name) {
    return std::make_shared<ArticulatedModel>(name);
}

std::shared_ptr<ArticulatedModel> ArticulatedModel::create(const Specification& specs, const std::string& name,
                                                           std::string& errors) {
    const std::string ext = toLower(FilePath::ext(specs.filename));
    if (ext == "lbg") {
        errors += "Engine geometry files (.lbg) are not supported: " + specs.filename + "\n";
        return nullptr;
    }
    if (ext != "obj" && ext != "3ds") {
        errors += "Unsupported model file type \"" + ext + "\": " + specs.filename + "\n";
        return nullptr;
    }
    auto model = createEmpty(name);
    if (!importWithAssimp(*model, specs, errors))
        return nullptr;
    return model;
}

std::shared_ptr<ArticulatedModel> ArticulatedModel::create(const Specification& specs, const std::string& name) {
    std::string errors;
    return create(specs, name, errors);
}

std::shared_ptr<ArticulatedModel> ArticulatedModel::createInstance(const std::shared_ptr<ArticulatedModel>& source,
                                                                   const std::string& name, bool) {
    if (!source)
        return nullptr;
    auto instance = createEmpty(name.empty() ? source->name() : name);
    std::vector<std::pair<const Part*, Part*>> partMap;
    for (const auto& part : source->m_parts) {
        auto copy = std::make_unique<Part>(*part);
        partMap.emplace_back(part.get(), copy.get());
        instance->m_parts.push_back(std::move(copy));
    }
    const std::unordered_map<const Part*, Part*> partOf(partMap.begin(), partMap.end());
    const auto mapped = [&](const Part* p) -> Part* {
        auto found = partOf.find(p);
        return found == partOf.end() ? nullptr : found->second;
    };
    for (const auto& part : instance->m_parts)
        part->parent = mapped(part->parent);
    instance->m_geometries = source->m_geometries;
    for (const auto& mesh : source->m_meshes) {
        auto copy = std::make_unique<Mesh>(*mesh);
        copy->logicalPart = mapped(mesh->logicalPart);
        instance->m_meshes.push_back(std::move(copy));
    }
    return instance;
}

ArticulatedModel::Part* ArticulatedModel::addPart(const std::string& name, Part* parent) {
    auto part = std::make_unique<Part>();
    part->name = name;
    part->parent = parent;
    m_parts.push_back(std::move(part));
    return m_parts.back().get();
}

std::shared_ptr<ArticulatedModel::Geometry> ArticulatedModel::addGeometry(const std::string& name) {
    auto geometry = std::make_shared<Geometry>();
    geometry->name = name;
    m_geometries.push_back(geometry);
    return geometry;
}

ArticulatedModel::Mesh* ArticulatedModel::addMesh(const std::string& name, Part* part,
                                                  const std::shared_ptr<Geometry>& geometry,
                                                  const std::shared_ptr<UniversalMaterial>& material) {
    auto mesh = std::make_unique<Mesh>();
    mesh->name = name;
    mesh->logicalPart = part;
    mesh->geometry = geometry;
    mesh->material = material;
    m_meshes.push_back(std::move(mesh));
    return m_meshes.back().get();
}

std::vector<ArticulatedModel::Mesh*> ArticulatedModel::meshes() const {
    std::vector<Mesh*> result;
    for (const auto& mesh : m_meshes)
        result.push_back(mesh.get());
    return result;
}

std::vector<std::vector<ArticulatedModel::Mesh*>> ArticulatedModel::meshesOfGeometries() const {
    std::unordered_map<const Geometry*, size_t> slot;
    slot.reserve(m_geometries.size());
    for (size_t i = 0; i < m_geometries.size(); ++i)
        slot.emplace(m_geometries[i].get(), i);
    std::vector<std::vector<Mesh*>> result(m_geometries.size());
    for (const auto& mesh : m_meshes) {
        auto found = slot.find(mesh->geometry.get());
        if (found != slot.end())
            result[found->second].push_back(mesh.get());
    }
    return result;
}

void ArticulatedModel::cleanGeometries(const Geometry::CleanGeometrySettings& settings) {
    const std::vector<std::vector<Mesh*>> own = meshesOfGeometries();
    for (size_t i = 0; i < m_geometries.size(); ++i)
        m_geometries[i]->cleanGeometry(settings, own[i]);
}

std::vector<std::shared_ptr<UniversalMaterial>> ArticulatedModel::materialArray() const {
    std::vector<std::shared_ptr<UniversalMaterial>> result;
    std::unordered_set<const UniversalMaterial*> seen;
    for (const auto& mesh : m_meshes)
        if (mesh->material && seen.insert(mesh->material.get()).second)
            result.push_back(mesh->material);
    return result;
}

void ArticulatedModel::setMaterials(const std::shared_ptr<UniversalMaterial>& material) {
    for (const auto& mesh : m_meshes)
        mesh->material = material;
}

int ArticulatedModel::triangleCount() const {
    size_t count = 0;
    for (const auto& mesh : m_meshes)
        count += mesh->indexArray.size() / 3;
    return static_cast<int>(count);
}

AABox ArticulatedModel::boundingBox() const {
    AABox box;
    for (const auto& geometry : m_geometries)
        box.merge(geometry->boundingBox);
    return box;
}

} // namespace G3D
