/*
 * Builds models of parts, geometries and meshes, from a file or by hand, then cleans, copies and
 * queries them. Reading goes from create, which checks the file type, through a count of the
 * file's contents to the reader, which fills an empty model. Cleaning first filters a geometry's
 * triangles, then works out normals and boxes from what is left. Parts and meshes belong to one
 * model and are linked by raw pointers, while geometries and materials sit behind shared pointers
 * that several models may hold.
 */
#include "Base/ArticulatedModel.h"

#include "Base/FileSystem.h"
#include "Base/ModelFileCounts.h"
#include "Base/ModelImportLog.h"
#include "Base/ModelReader.h"
#include "Base/StringUtils.h"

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

// The count refuses what it can, first and cheapest; the importer then runs
// in the reader program.
bool importWithAssimp(ArticulatedModel& model, const ArticulatedModel::Specification& specs, std::string& errors) {
    // The reader reads the files the count opened and checked.
    ModelFiles files;
    ModelFileCounts counts;
    if (!modelFileWithinBounds(specs.filename, errors, &counts, &files))
        return false;
    // The reader's answer and the model's copy of it.
    const uint64_t placed = placedBytes(counts);
    // The cap comes before the doubling, so the product cannot wrap round 64 bits to a small
    // share. The hold is a local and lasts until this function returns, thus over the whole read.
    const SharedBudget::Hold hold(ArticulatedModel::readingBudget(),
                                  size_t(std::min<uint64_t>(placed, UINT64_MAX / 4) * 2));
    const bool read = ModelReader::read(specs, files, model, errors);
    // The read's repeated warnings are counted beside its lines, not at the
    // next model's.
    ModelImportLog::readEnded();
    return read;
}

// The unit normal of a triangle, worked out in double precision: the cross
// product of float positions far from the origin overflows a float, and the
// normal must stay finite wherever the positions are.
Vector3 faceNormal(const Vector3& pa, const Vector3& pb, const Vector3& pc) {
    // The first operand is widened before the subtraction: 3e38 minus -3e38 is 6e38, past the
    // largest float but well within a double.
    const double ux = double(pb.x) - pa.x, uy = double(pb.y) - pa.y, uz = double(pb.z) - pa.z;
    const double vx = double(pc.x) - pa.x, vy = double(pc.y) - pa.y, vz = double(pc.z) - pa.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Written as a negated test so that a NaN length fails it too. Corners that coincide or lie on
    // one line give length 0 and end here.
    if (!(length > 0.0) || !std::isfinite(length))
        return Vector3();
    return Vector3(float(nx / length), float(ny / length), float(nz / length));
}

} // namespace

Vector3 ArticulatedModel::triangleNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    return faceNormal(a, b, c);
}

// Works in two passes, because a vertex normal needs the sum over all the triangles that touch it,
// in whichever of the given meshes they lie.
void ArticulatedModel::Geometry::cleanGeometry(const CleanGeometrySettings& settings,
                                               const std::vector<Mesh*>& meshes) {
    const size_t vertexCount = vertexArray.size();
    // One sum per vertex, shared by the meshes: where two of them use the same vertex, its
    // computed normal blends the faces of both.
    std::vector<Vector3> faceSums(vertexCount);
    for (Mesh* mesh : meshes) {
        if (!mesh || mesh->geometry.get() != this)
            continue;
        Array<int> kept;
        kept.reserve(mesh->indexArray.size());
        // An incomplete triangle at the end is dropped: with 7 indices, t takes 0 and 3, and index
        // 6 is not kept.
        for (size_t t = 0; t + 2 < static_cast<size_t>(mesh->indexArray.size()); t += 3) {
            const int a = mesh->indexArray[t], b = mesh->indexArray[t + 1], c = mesh->indexArray[t + 2];
            const auto inRange = [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertexCount; };
            if (!inRange(a) || !inRange(b) || !inRange(c))
                continue;
            kept.append(a, b);
            kept.append(c);
            // Unit normals are summed, so a large face weighs no more than a small one. Faces
            // facing (0, 0, 1) and (0, 1, 0) add up to (0, 1, 1), halfway between them. A
            // degenerate triangle stays in the list but adds zero.
            const Vector3 n = faceNormal(vertexArray[a].position, vertexArray[b].position, vertexArray[c].position);
            faceSums[a] += n;
            faceSums[b] += n;
            faceSums[c] += n;
        }
        // The filtered list must be in place before the last loop below, which looks up vertices
        // by these indices without checking them.
        mesh->indexArray = std::move(kept);
    }
    boundingBox = AABox();
    for (size_t i = 0; i < vertexCount; ++i) {
        Vertex& v = vertexArray[i];
        if (settings.forceComputeNormals || v.normal.isZero())
            v.normal = faceSums[i].direction();
        // Vertices that no triangle uses count here as well, so this box can be larger than the
        // union of the mesh boxes.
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

// The budget is built on the first call and then shared by every read in the process; the language
// makes that first construction thread-safe.
SharedBudget& ArticulatedModel::readingBudget() {
    static SharedBudget budget(kReadingBytes);
    return budget;
}

// The extension is compared in lower case, so "A.OBJ" is accepted. Messages are appended to
// errors, which is not cleared first.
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
    // A failed import drops the model with whatever was already put into it, so callers never get
    // a half-read one.
    if (!importWithAssimp(*model, specs, errors))
        return nullptr;
    return model;
}

// The message is discarded; a null result is the only sign of failure.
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
        // The copied part still points at its parent in the source until the loop below redirects
        // it.
        auto copy = std::make_unique<Part>(*part);
        partMap.emplace_back(part.get(), copy.get());
        instance->m_parts.push_back(std::move(copy));
    }
    const std::unordered_map<const Part*, Part*> partOf(partMap.begin(), partMap.end());
    // Gives null for a root's null parent and for a part outside the source, so no copy keeps a
    // pointer into the source model.
    const auto mapped = [&](const Part* p) -> Part* {
        auto found = partOf.find(p);
        return found == partOf.end() ? nullptr : found->second;
    };
    // Runs once all the copies exist, since a part may stand in the list before its parent.
    for (const auto& part : instance->m_parts)
        part->parent = mapped(part->parent);
    // Only the pointers are copied: cleaning a geometry through one model changes it for the other
    // too.
    instance->m_geometries = source->m_geometries;
    for (const auto& mesh : source->m_meshes) {
        // The copy refers to the same material object. Replacing the pointer affects one model,
        // but editing the material itself shows in both.
        auto copy = std::make_unique<Mesh>(*mesh);
        copy->logicalPart = mapped(mesh->logicalPart);
        instance->m_meshes.push_back(std::move(copy));
    }
    return instance;
}

// The returned pointer stays valid as more parts are added, because the list moves its unique_ptrs
// and not the parts. The model keeps ownership.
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

// The geometry is not added to the model's list here. One that did not come from addGeometry is
// passed over by cleanGeometries and boundingBox.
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
        // A mesh with no geometry, or with one not in the list, is left out. A geometry that no
        // mesh uses keeps an empty entry, so positions still match.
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
    // Materials count as distinct by object, not by name or content; insert reports true only at
    // the first sight of a pointer. Meshes using A, B, A give A, B.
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
    // The division is done per mesh, so leftovers do not combine: meshes of 7 and 5 indices count
    // 2 + 1 = 3 triangles, not 4.
    for (const auto& mesh : m_meshes)
        count += mesh->indexArray.size() / 3;
    return static_cast<int>(count);
}

// Merges the stored boxes without looking at vertices, so after vertices change the result is out
// of date until the geometries are cleaned again.
AABox ArticulatedModel::boundingBox() const {
    AABox box;
    for (const auto& geometry : m_geometries)
        box.merge(geometry->boundingBox);
    return box;
}

} // namespace G3D
