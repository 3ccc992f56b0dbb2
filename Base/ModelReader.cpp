/*
 * Turns a model file into an ArticulatedModel in two halves joined by a flat run of bytes, the
 * answer. The importing half runs assimp, flattens its node tree into placed meshes and writes log
 * lines, then either a refusal or the materials and meshes, to a sink; readAnswer takes the same
 * fields back, checking counts and indices as it goes, and builds the model. read joins the two:
 * it runs the reader program on files already open, lets it answer into a file in memory, seals
 * and maps that, and parses it. The answer carries no field tags, so both halves must change
 * together.
 */
#include "Base/ModelReader.h"

#include "Base/BoundedFile.h"
#include "Base/FileSystem.h"
#include "Base/ModelFileCounts.h"
#include "Base/ModelImportLog.h"
#include "Base/ReaderProcess.h"
#include "Base/StringUtils.h"
#include "Base/System.h"

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

extern char** environ;

namespace G3D {
namespace ModelReader {

namespace {

using ReaderProcess::kSanitizerBuild;

// Numbers are copied in the machine's own byte order, so these letters appear in this order on a
// little-endian machine.
constexpr uint32_t kAnswerMagic = 0x3141514D; // "MQA1"
// Closes a refusal as well as a model, so that an answer cut short or with bytes left over is told
// from a whole one.
constexpr uint32_t kAnswerEnd = 0x444E4551;   // "QEND"
// Bits of a mesh's flag byte, each adding floats to every vertex of it. The floats follow in the
// order normal, tangent, texture coordinate, which is not the order of the bits.
constexpr uint32_t kNormals = 1, kTexCoords = 2, kTangents = 4;
// A node tree deeper than this is taken as hostile rather than walked.
constexpr int kMaxNodeDepth = 256;
// The longest name or refusal text an answer may hold.
constexpr uint32_t kMaxTextBytes = 1 << 16;

// ---------------------------------------------------------------- writing

class AnswerWriter {
public:
    // The sink is held by reference and must outlive the writer. The buffer stays within the room
    // reserved here, so it does not grow later.
    explicit AnswerWriter(const AnswerSink& sink) : m_sink(sink) { m_buffer.reserve(kChunk); }

    // Gathers small fields into blocks of at most 1 MB. What is buffered goes out first, so that
    // the bytes keep their order: with 1,048,570 bytes waiting, a field of 8 would pass 1,048,576,
    // so the block is flushed and the field starts the next one.
    void bytes(const void* data, size_t size) {
        if (m_buffer.size() + size > kChunk)
            flush();
        if (size > kChunk) {
            // A piece larger than the buffer goes straight to the sink. Once the sink has failed
            // it is not called again; later fields are dropped and finish tells of it.
            m_ok = m_ok && m_sink(data, size);
            return;
        }
        const char* from = static_cast<const char*>(data);
        m_buffer.insert(m_buffer.end(), from, from + size);
    }
    void u8(uint8_t value) { bytes(&value, 1); }
    void u32(uint32_t value) { bytes(&value, 4); }
    void u64(uint64_t value) { bytes(&value, 8); }
    void f32(float value) { bytes(&value, 4); }
    // Four bytes of length, then the characters without a closing zero. The cut matters because
    // the reading side takes a longer text for damage: a text of 70,000 bytes goes out as its
    // first 65,536.
    void text(const std::string& value) {
        const std::string cut = value.substr(0, kMaxTextBytes);
        u32(uint32_t(cut.size()));
        bytes(cut.data(), cut.size());
    }
    // Has to be the last call: no destructor flushes, so without it the bytes still buffered would
    // be lost.
    bool finish() {
        flush();
        return m_ok;
    }

private:
    void flush() {
        if (!m_buffer.empty())
            m_ok = m_ok && m_sink(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

    static constexpr size_t kChunk = size_t(1) << 20;
    const AnswerSink& m_sink;
    std::vector<char> m_buffer;
    bool m_ok = true;
};

// A mesh as a node places it.
struct Placed {
    // Points into the importer's scene, and so is good only as long as the importer lives.
    const aiMesh* mesh;
    // Takes the mesh's points into the model's space, the transforms of all nodes above it
    // multiplied in.
    aiMatrix4x4 transform;
    std::string partName;
    // An index into the answer's own list of materials, not into the scene's.
    uint32_t material;
};

// The colour is written even when hasDiffuse is false, so that every material has the same fields.
struct AnswerMaterial {
    std::string name;
    bool hasDiffuse = false;
    aiColor3D diffuse;
};

// The importer's stand-ins for a mesh the file gives no material: the OBJ
// reader's, and the 3DS reader's own.
bool isStandInMaterial(const std::string& name) { return name == AI_DEFAULT_MATERIAL_NAME || name == "%%%DEFAULT"; }

AnswerMaterial materialOf(const aiScene& scene, unsigned index) {
    AnswerMaterial out;
    out.name = ArticulatedModel::kNoFileMaterialName;
    if (index < scene.mNumMaterials && scene.mMaterials[index]) {
        const aiMaterial& m = *scene.mMaterials[index];
        aiColor3D diffuse(1.0f, 1.0f, 1.0f);
        if (m.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS) {
            out.hasDiffuse = true;
            out.diffuse = diffuse;
        }
        aiString text;
        // The importer's stand-in for a file without materials is no
        // material of the file's own.
        if (m.Get(AI_MATKEY_NAME, text) == AI_SUCCESS && !isStandInMaterial(text.C_Str()))
            out.name = text.C_Str();
    }
    return out;
}

// Counts what the importer built, not what is placed: a mesh named by several nodes counts once.
// Meshes are set, while vertices, materials and nodes are added to what counts already holds, so
// it should come in fresh.
void countScene(const aiScene& scene, SceneCounts& counts) {
    counts.meshes = scene.mNumMeshes;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        if (scene.mMeshes[m])
            counts.vertices += scene.mMeshes[m]->mNumVertices;
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        aiString name;
        if (scene.mMaterials[m] && scene.mMaterials[m]->Get(AI_MATKEY_NAME, name) == AI_SUCCESS &&
            isStandInMaterial(name.C_Str()))
            continue;
        ++counts.materials;
    }
    // A stack of its own in place of recursion, so that a deep tree does not use up the call
    // stack. The set of nodes seen keeps a node reached twice from being counted twice, and a loop
    // from running on.
    std::vector<const aiNode*> stack{scene.mRootNode};
    std::unordered_set<const aiNode*> seen;
    while (!stack.empty()) {
        const aiNode* node = stack.back();
        stack.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        ++counts.nodes;
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            stack.push_back(node->mChildren[c]);
    }
}

// The meshes the nodes place, in the order the model takes them, and the
// materials they use (shared as the importer shares them); a refusal's
// line in errors.
bool placeMeshes(const aiScene& scene, const std::string& path, uint64_t fileBytes, std::vector<Placed>& placed,
                 std::vector<AnswerMaterial>& materials, std::string& errors) {
    // Place in the answer of each scene material, -1 until a mesh first uses it. Unused materials
    // are thus left out and the numbers follow first use: meshes using 4, 1 and 4 get 0, 1 and 0.
    std::vector<int64_t> answerIndex(scene.mNumMaterials, -1);
    struct Pending {
        const aiNode* node;
        aiMatrix4x4 transform;
        int depth;
    };
    // The caller has made sure that there is a root. It counts as depth 0, so a node at depth 256
    // is still taken and one at 257 refuses the file.
    std::vector<Pending> stack{{scene.mRootNode, scene.mRootNode->mTransformation, 0}};
    std::unordered_set<const aiNode*> seen;
    // Nodes may name one mesh many times, each built apart: what is built
    // is counted, and held to what a file of its size may build.
    uint64_t vertices = 0;
    const uint64_t budget = placedGeometryBudget(fileBytes);
    uint64_t bytes = 0;
    while (!stack.empty()) {
        // A copy, because the pop destroys the entry and the pushes below may move the stack.
        Pending p = stack.back();
        stack.pop_back();
        if (!p.node || !seen.insert(p.node).second)
            continue;
        if (p.depth > kMaxNodeDepth) {
            errors += "Model file " + path + " nests its nodes too deeply.\n";
            return false;
        }
        for (unsigned m = 0; m < p.node->mNumMeshes; ++m) {
            const unsigned index = p.node->mMeshes[m];
            // A mesh the scene does not hold is passed over rather than refused.
            if (index >= scene.mNumMeshes || !scene.mMeshes[index])
                continue;
            const aiMesh& mesh = *scene.mMeshes[index];
            // Tested before the mesh is added, so a model of exactly kMaxMeshes passes.
            if (placed.size() >= ArticulatedModel::kMaxMeshes) {
                errors += "Model file " + path + " holds more than " + std::to_string(ArticulatedModel::kMaxMeshes) +
                          " meshes, more than a model may hold.\n";
                return false;
            }
            // Added for each placement: a mesh of 1,000 vertices named by three nodes counts
            // 3,000.
            vertices += mesh.mNumVertices;
            if (vertices > ArticulatedModel::kMaxVertices) {
                errors += "Model file " + path + " holds more than " +
                          std::to_string(ArticulatedModel::kMaxVertices) + " vertices, more than a model may hold.\n";
                return false;
            }
            // Sorted by kind, a mesh holds faces of one kind.
            const uint64_t corners = (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) ? 3
                                     : (mesh.mPrimitiveTypes & aiPrimitiveType_LINE)   ? 2
                                                                                       : 1;
            // The same charge that readMesh makes from the answer. Lines and points are charged
            // for their indices here although writeMesh sends none, so this sum comes out no
            // smaller than the reading side's.
            bytes += uint64_t(mesh.mNumVertices) * sizeof(ArticulatedModel::Vertex) +
                     uint64_t(mesh.mNumFaces) * corners * sizeof(int);
            if (bytes > budget) {
                errors += "Model file " + path + " " + placedGeometryRefusal(fileBytes) + "; it was not read.\n";
                return false;
            }
            uint32_t material;
            if (mesh.mMaterialIndex < answerIndex.size()) {
                // A reference, so that setting the slot records the material for the meshes after
                // this one. The slot takes the list's size before the push, which is where the new
                // material lands.
                int64_t& slot = answerIndex[mesh.mMaterialIndex];
                if (slot < 0) {
                    slot = int64_t(materials.size());
                    materials.push_back(materialOf(scene, mesh.mMaterialIndex));
                }
                material = uint32_t(slot);
            } else {
                // No material of the file: a stand-in of the mesh's own.
                material = uint32_t(materials.size());
                materials.push_back(materialOf(scene, mesh.mMaterialIndex));
            }
            placed.push_back({&mesh, p.transform, p.node->mName.C_Str(), material});
        }
        // Reverse order keeps the children in file order on the way out.
        for (unsigned c = p.node->mNumChildren; c-- > 0;) {
            const aiNode* child = p.node->mChildren[c];
            // The parent's transform stands on the left, so a point is moved by the child's
            // transform first and by its ancestors' after.
            if (child)
                stack.push_back({child, p.transform * child->mTransformation, p.depth + 1});
        }
    }
    return true;
}

// A direction made a unit; one that is not finite stays not a number, for
// the program to leave its mesh out rather than take a zero normal for it.
Vector3 unitOrNotANumber(const Vector3& v) {
    if (!v.isFinite())
        return Vector3(std::nanf(""), std::nanf(""), std::nanf(""));
    return v.direction();
}

// Writes the fields in the order readMesh takes them. The scale is applied to positions after the
// node's transform; directions are made units and do not take it.
void writeMesh(AnswerWriter& out, const Placed& p, float scale) {
    const aiMesh& source = *p.mesh;
    aiMatrix3x3 normalMatrix(p.transform);
    // The inverse transposed keeps a normal square to its surface when the axes are stretched
    // unevenly. With x doubled, the edge (1, -1, 0) becomes (2, -1, 0) and its normal (1, 1, 0)
    // becomes (0.5, 1, 0): their product is 1 - 1 = 0.
    normalMatrix.Inverse().Transpose();
    out.text(p.partName);
    out.text(source.mName.C_Str());
    out.u32(p.material);
    // Only the first set of texture coordinates is sent, and of it only the first two numbers.
    const uint32_t flags = (source.HasNormals() ? kNormals : 0) | (source.HasTextureCoords(0) ? kTexCoords : 0) |
                           (source.HasTangentsAndBitangents() ? kTangents : 0);
    out.u8(uint8_t(flags));
    out.u32(source.mNumVertices);
    for (unsigned i = 0; i < source.mNumVertices; ++i) {
        const aiVector3D position = p.transform * source.mVertices[i];
        out.f32(position.x * scale);
        out.f32(position.y * scale);
        out.f32(position.z * scale);
        if (flags & kNormals) {
            aiVector3D n = normalMatrix * source.mNormals[i];
            const Vector3 d = unitOrNotANumber(Vector3(n.x, n.y, n.z));
            out.f32(d.x);
            out.f32(d.y);
            out.f32(d.z);
        }
        if (flags & kTangents) {
            aiVector3D t = normalMatrix * source.mTangents[i];
            const Vector3 d = unitOrNotANumber(Vector3(t.x, t.y, t.z));
            out.f32(d.x);
            out.f32(d.y);
            out.f32(d.z);
        }
        if (flags & kTexCoords) {
            out.f32(source.mTextureCoords[0][i].x);
            out.f32(source.mTextureCoords[0][i].y);
        }
    }
    // Points and lines are not drawn, nor faces past the vertices.
    uint32_t triangles = 0;
    // Counted in a pass of its own because the count precedes the indices and the sink cannot go
    // back. The test must be the same in both loops, or the count would not match what follows and
    // the reader would lose its place.
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices == 3 && face.mIndices[0] < source.mNumVertices &&
            face.mIndices[1] < source.mNumVertices && face.mIndices[2] < source.mNumVertices)
            ++triangles;
    }
    out.u32(triangles * 3);
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices == 3 && face.mIndices[0] < source.mNumVertices &&
            face.mIndices[1] < source.mNumVertices && face.mIndices[2] < source.mNumVertices)
            for (int c = 0; c < 3; ++c)
                out.u32(face.mIndices[c]);
    }
}

// ---------------------------------------------------------------- reading

class AnswerInput {
public:
    AnswerInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The place reached never passes the size, as each method that moves it checks or cuts first;
    // otherwise this difference would wrap to a huge number.
    size_t remaining() const { return m_size - m_at; }
    // Takes all the bytes asked for or none, leaving out as it was when too few remain. Copied
    // rather than read through a cast pointer, since texts of any length come before the numbers
    // and leave them unaligned.
    bool bytes(void* out, size_t size) {
        if (size > remaining())
            return false;
        std::memcpy(out, m_data + m_at, size);
        m_at += size;
        return true;
    }
    bool u8(uint8_t& value) { return bytes(&value, 1); }
    bool u32(uint32_t& value) { return bytes(&value, 4); }
    bool u64(uint64_t& value) { return bytes(&value, 8); }
    bool f32(float& value) { return bytes(&value, 4); }
    // The length is checked against the longest text allowed and against what remains before any
    // room is made for it.
    bool text(std::string& value) {
        uint32_t size = 0;
        if (!u32(size) || size > kMaxTextBytes || size > remaining())
            return false;
        value.assign(reinterpret_cast<const char*>(m_data + m_at), size);
        m_at += size;
        return true;
    }
    const uint8_t* here() const { return m_data + m_at; }
    void skip(size_t size) { m_at += std::min(size, remaining()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool readMaterials(AnswerInput& in, std::vector<std::shared_ptr<UniversalMaterial>>& materials) {
    // The least a material takes is 17 bytes: 4 of name length, 1 of flag and 12 of colour. A
    // count of 100 with fewer than 1,700 bytes left is refused before anything is reserved for it.
    uint32_t count = 0;
    // Each material is used by a mesh: no more than the meshes.
    if (!in.u32(count) || count > ArticulatedModel::kMaxMeshes || size_t(count) * 17 > in.remaining())
        return false;
    materials.reserve(count);
    for (uint32_t m = 0; m < count; ++m) {
        std::string name;
        uint8_t hasDiffuse = 0;
        float r = 0, g = 0, b = 0;
        // The three colour numbers are read whether or not they are used, to stay in step with the
        // writer.
        if (!in.text(name) || !in.u8(hasDiffuse) || hasDiffuse > 1 || !in.f32(r) || !in.f32(g) || !in.f32(b))
            return false;
        UniversalMaterial::Specification specs;
        if (hasDiffuse)
            specs.lambertianConstant = Color4(r, g, b, 1.0f);
        materials.push_back(UniversalMaterial::create(name, specs));
    }
    return true;
}

// What reading the answer's meshes built, and the meshes left out.
struct MeshReading {
    // Over all the meshes read so far, those left out included.
    uint64_t vertices = 0;
    // Bytes of vertices and indices, and the most a file of its size may
    // build.
    uint64_t bytes = 0;
    // Must be set before the first mesh is read: left at zero, it refuses the first mesh that has
    // a vertex.
    uint64_t budget = 0;
    // Tells readAnswer why readMesh gave false: too much geometry when set, a damaged answer when
    // not.
    bool overBudget = false;
    // Meshes left out for numbers that are not finite, by name and reason,
    // in the order met, with how often each was placed.
    struct LeftOut {
        std::string name;
        // One of the constant texts notFinite returns, so there is nothing to free.
        const char* what;
        uint64_t times;
    };
    std::vector<LeftOut> leftOut;
    // Where in leftOut a name and reason stand, so that a repeat is found without a search.
    std::unordered_map<std::string, size_t> leftOutAt;

    // The zero byte keeps name and reason apart in the key. One mesh placed three times with bad
    // points makes one entry with times at 3; the same name with bad normals makes another.
    void leave(const std::string& name, const char* what) {
        const auto [at, added] = leftOutAt.emplace(name + '\0' + what, leftOut.size());
        if (added)
            leftOut.push_back({name, what, 1});
        else
            ++leftOut[at->second].times;
    }
};

// The fields of a vertex, in the order the answer holds them, that are not
// finite: a point, normal or texture coordinate made infinite or not a
// number by the file or by the transforms that place it.
const char* notFinite(const ArticulatedModel::Vertex& v, uint8_t flags) {
    // The first kind at fault is returned, positions before the rest. A field whose flag is not
    // set is not looked at, as the answer held no numbers for it.
    if (!v.position.isFinite())
        return "points";
    if ((flags & kNormals) && !v.normal.isFinite())
        return "normals";
    // The fourth number of the tangent is not tested, since readMesh sets it itself.
    if ((flags & kTangents) &&
        !(std::isfinite(v.tangent.x) && std::isfinite(v.tangent.y) && std::isfinite(v.tangent.z)))
        return "tangents";
    if ((flags & kTexCoords) && !(std::isfinite(v.texCoord0.x) && std::isfinite(v.texCoord0.y)))
        return "texture coordinates";
    return nullptr;
}

// Reads one mesh of the answer into model, or leaves it out when its
// numbers are not all finite. False when the answer is damaged or builds
// past the budget.
bool readMesh(AnswerInput& in, ArticulatedModel& model,
              const std::vector<std::shared_ptr<UniversalMaterial>>& materials, MeshReading& reading) {
    // The model is touched only after the whole mesh has been read and checked. Meshes added
    // before a damaged one stay in it, however, so after a failed read the model may be partly
    // filled and should not be used.
    std::string partName, meshName;
    uint32_t material = 0, vertexCount = 0, indexCount = 0;
    uint8_t flags = 0;
    // An unknown flag bit is refused, since it might stand for floats whose number is not known
    // here and the rest would be read out of step.
    if (!in.text(partName) || !in.text(meshName) || !in.u32(material) || material >= materials.size() ||
        !in.u8(flags) || (flags & ~(kNormals | kTexCoords | kTangents)) != 0 || !in.u32(vertexCount))
        return false;
    // Floats a vertex takes in the answer: with normals and texture coordinates 3 + 3 + 2 = 8,
    // which is 32 bytes, so 1,000 such vertices need 32,000 bytes still to come.
    const size_t floats = 3 + ((flags & kNormals) ? 3 : 0) + ((flags & kTangents) ? 3 : 0) +
                          ((flags & kTexCoords) ? 2 : 0);
    reading.vertices += vertexCount;
    if (reading.vertices > ArticulatedModel::kMaxVertices || size_t(vertexCount) * floats * 4 > in.remaining())
        return false;
    // Charged at the full size of a Vertex, whichever fields the answer gives, and before the
    // array is made, so that a large count is refused without taking the memory.
    reading.bytes += uint64_t(vertexCount) * sizeof(ArticulatedModel::Vertex);
    if (reading.bytes > reading.budget) {
        reading.overBudget = true;
        return false;
    }
    // Part, geometry and mesh all take this name: node "wheel" with mesh "tyre" gives
    // "wheel/tyre".
    const std::string name = partName + "/" + meshName;
    Array<ArticulatedModel::Vertex> vertexArray;
    vertexArray.resize(vertexCount);
    AABox bounds;
    const char* fault = nullptr;
    // Room for the fullest vertex: 3 + 3 + 3 + 2 floats.
    float values[11];
    for (uint32_t i = 0; i < vertexCount; ++i) {
        // The result needs no test, as the check above showed that all the vertices are there.
        in.bytes(values, floats * 4);
        ArticulatedModel::Vertex& v = vertexArray[i];
        size_t at = 0;
        v.position = Vector3(values[0], values[1], values[2]);
        at = 3;
        if (flags & kNormals) {
            v.normal = Vector3(values[at], values[at + 1], values[at + 2]);
            at += 3;
        }
        if (flags & kTangents) {
            // The answer holds three numbers for a tangent; the fourth is fixed at 1.
            v.tangent = Vector4(values[at], values[at + 1], values[at + 2], 1.0f);
            at += 3;
        }
        if (flags & kTexCoords)
            v.texCoord0 = Vector2(values[at], values[at + 1]);
        // Keeps the first fault and reads on, because the rest of the mesh must be taken from the
        // input for the next one to be found.
        if (!fault)
            fault = notFinite(v, flags);
        bounds.merge(v.position);
    }
    // Whole triangles only, and no more indices than an int can count.
    if (!in.u32(indexCount) || indexCount % 3 != 0 || indexCount > uint32_t(INT32_MAX) ||
        size_t(indexCount) * 4 > in.remaining())
        return false;
    reading.bytes += uint64_t(indexCount) * sizeof(int);
    if (reading.bytes > reading.budget) {
        reading.overBudget = true;
        return false;
    }
    Array<int> indexArray;
    indexArray.resize(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i) {
        uint32_t index = 0;
        // Needs no test either, for the same reason. The value does: one past the vertices would
        // reach outside the vertex array when the mesh is used, and in a mesh without vertices
        // every index is refused.
        in.u32(index);
        if (index >= vertexCount)
            return false;
        indexArray[i] = int(index);
    }
    // Such a point would give the stage infinite bounds: the mesh is left
    // out, and said so.
    if (fault) {
        // Done only now that the indices too have been taken, so the input stands at the next
        // mesh. The mesh is left out, yet the reading goes on as a success.
        reading.leave(name, fault);
        return true;
    }
    // Each placement gets a part and a geometry of its own; only the materials are shared between
    // them.
    ArticulatedModel::Part* part = model.addPart(name);
    auto geometry = model.addGeometry(name);
    // The slots run normals, texture coordinates, tangents, unlike the floats in the answer.
    geometry->vertexFormat[0] = (flags & kNormals) ? 1 : 0;
    geometry->vertexFormat[1] = (flags & kTexCoords) ? 1 : 0;
    geometry->vertexFormat[2] = (flags & kTangents) ? 1 : 0;
    geometry->vertexArray = std::move(vertexArray);
    geometry->boundingBox = bounds;
    ArticulatedModel::Mesh* mesh = model.addMesh(name, part, geometry, materials[material]);
    mesh->indexArray = std::move(indexArray);
    mesh->boundingBox = geometry->boundingBox;
    return true;
}

} // namespace

// Keeps the first lines and merely counts the others, so that a file raising endless warnings
// takes a bounded amount of memory. A long line is cut rather than dropped.
void LogLines::add(const char* text, size_t size) {
    if (m_first.size() >= kMaxLogLines) {
        ++m_more;
        return;
    }
    m_first.emplace_back(text, std::min(size, kMaxLineBytes));
}

// Both limits grow with the file: one of 100 MB gets 512 + 48 * 100 = 5,312 MB and 10 + 100 = 110
// seconds. The memory reaches its ceiling of 8 GB at 160 MB.
Limits limitsFor(uint64_t fileBytes) {
    Limits limits;
    const uint64_t ceiling = uint64_t(8) << 30;
    // The file's size is compared with the ceiling divided by 48 first, so that the product cannot
    // wrap round to a small limit for a huge file.
    const uint64_t grown = fileBytes > ceiling / 48 ? ceiling : (uint64_t(512) << 20) + 48 * fileBytes;
    limits.memoryBytes = std::min(ceiling, grown);
    // Rounded up, so a file of one byte counts as a megabyte and gets 11 seconds.
    const uint64_t megabytes = (fileBytes + (uint64_t(1) << 20) - 1) >> 20;
    limits.seconds = unsigned(std::min<uint64_t>(10 + megabytes, 1u << 20));
    if (kSanitizerBuild) {
        // Raised after the ceiling was applied, so in such a build the limit may reach 16 GB.
        limits.memoryBytes *= 2;
        limits.seconds *= 4;
    }
    return limits;
}

namespace {

// A given file, read at offsets of its own.
class GivenStream : public Assimp::IOStream {
public:
    explicit GivenStream(int fd) : m_file(fd, std::string()) {}
    bool isOpen() const { return m_file.isOpen(); }
    // Reads whole items only, as fread does, and returns how many. With 10 bytes left and five
    // items of 4 asked for, it reads 8 bytes and returns 2.
    size_t Read(void* buffer, size_t size, size_t count) override {
        if (size == 0 || count == 0)
            return 0;
        // A product too large for 64 bits is taken as the largest number, and the file's size then
        // cuts it down.
        const uint64_t wanted = count > UINT64_MAX / size ? UINT64_MAX : uint64_t(size) * count;
        const uint64_t size64 = m_file.size();
        // The inner minimum keeps the subtraction from wrapping should the place stand past the
        // file's size; nothing is read then.
        const size_t bytes = size_t(std::min(wanted, size64 - std::min(m_at, size64)) / size * size);
        const size_t got = m_file.readInto(m_at, buffer, bytes);
        m_at += got;
        return got / size;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        uint64_t from = 0;
        if (origin == aiOrigin_CUR)
            from = m_at;
        else if (origin == aiOrigin_END)
            from = m_file.size();
        else if (origin != aiOrigin_SET)
            return aiReturn_FAILURE;
        // From the end, the offset counts back.
        const uint64_t target = origin == aiOrigin_END ? (offset <= from ? from - offset : UINT64_MAX) : from + offset;
        // The end itself is a place one may seek to. In a file of 100 bytes an offset of 10 from
        // the end gives 90, while one of 101 gives UINT64_MAX and fails here, leaving the place as
        // it was.
        if (target > m_file.size())
            return aiReturn_FAILURE;
        m_at = target;
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return size_t(m_at); }
    size_t FileSize() const override { return size_t(m_file.size()); }
    void Flush() override {}

private:
    BoundedFile m_file;
    uint64_t m_at = 0;
};

// The importer's files: the given ones, by name, read only.
class GivenFiles : public Assimp::IOSystem {
public:
    // Of two files whose names come to the same key, the first given is kept.
    explicit GivenFiles(const std::vector<GivenFile>& files) {
        for (const GivenFile& file : files)
            m_files.emplace(key(file.name), file.fd);
    }
    // A file that is on the disk but was not given does not exist for the importer.
    bool Exists(const char* name) const override { return find(name) >= 0; }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* name, const char* mode) override {
        const int fd = find(name);
        // "rb" passes; a mode that writes, appends or updates is refused, as is a name not given.
        if (fd < 0 || !mode || std::strpbrk(mode, "wa+"))
            return nullptr;
        auto stream = std::make_unique<GivenStream>(fd);
        // The importer owns the stream from here and hands it back through Close; one that did not
        // open is freed on return.
        return stream->isOpen() ? stream.release() : nullptr;
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }

private:
    // Names as the importer joins them ("a/./b.mtl", "a//b.mtl") are one.
    static std::string key(const std::string& name) {
        // Works on the text of the name alone, without looking at the disk, so links are not
        // followed. Names stored and names asked for both pass through here.
        return std::filesystem::path(name).lexically_normal().string();
    }
    int find(const char* name) const {
        if (!name)
            return -1;
        const auto found = m_files.find(key(name));
        return found == m_files.end() ? -1 : found->second;
    }

    std::unordered_map<std::string, int> m_files;
};

bool importWith(Assimp::Importer& importer, const std::string& path, uint64_t fileBytes, float scale,
                bool cleanGeometry, const LogLines& log, const AnswerSink& sink, SceneCounts* counts);

} // namespace

// The size past which read refuses to map an answer. It must grow with any field added to the
// format, or a whole answer could be taken for a damaged one.
uint64_t maxAnswerBytes(uint64_t fileBytes) {
    // The importer's names are at most its string's 1024 bytes; each mesh
    // carries two and a material one; the log lines and a refusal besides.
    constexpr uint64_t kName = 4 + 1024;
    // The 13 bytes beside the two names: material 4, flags 1, vertex count 4 and index count 4.
    const uint64_t meshes = ArticulatedModel::kMaxMeshes * (2 * kName + 13);
    // The 13 bytes beside the name: 1 for the flag and 12 for the colour. Each material is used by
    // a mesh, so the bound on meshes holds for materials too.
    const uint64_t materials = ArticulatedModel::kMaxMeshes * (kName + 13);
    // One line more than are kept, for the closing line that says how many were dropped.
    const uint64_t log = (LogLines::kMaxLogLines + 1) * (4 + LogLines::kMaxLineBytes + 64);
    // The placed budget covers vertices and indices: a vertex takes at most 44 bytes in the
    // answer, less than the Vertex it is charged as, and an index takes 4 in both.
    return placedGeometryBudget(fileBytes) + meshes + materials + log + (4 + kMaxTextBytes) + 64;
}

// Lets the importer open files by path itself. A size that cannot be read counts as zero, which
// leaves the smallest budget.
bool importAnswer(const std::string& path, float scale, bool cleanGeometry, const LogLines& log,
                  const AnswerSink& sink, SceneCounts* counts) {
    Assimp::Importer importer;
    std::error_code sizeError;
    const uintmax_t fileBytes = std::filesystem::file_size(path, sizeError);
    return importWith(importer, path, sizeError ? 0 : uint64_t(fileBytes), scale, cleanGeometry, log, sink, counts);
}

bool importAnswer(const std::vector<GivenFile>& files, const std::string& path, float scale, bool cleanGeometry,
                  const LogLines& log, const AnswerSink& sink) {
    Assimp::Importer importer;
    // The importer takes ownership of the handler and deletes it. The descriptors must stay open
    // until the import is over.
    importer.SetIOHandler(new GivenFiles(files));
    uint64_t fileBytes = 0;
    struct stat info {};
    // The size comes from the open descriptor, which is what gets read, not from the path. The
    // name must equal path letter for letter here; with no match the size stays zero and the
    // budget at its smallest.
    for (const GivenFile& file : files)
        if (file.name == path && ::fstat(file.fd, &info) == 0)
            fileBytes = uint64_t(info.st_size);
    return importWith(importer, path, fileBytes, scale, cleanGeometry, log, sink, nullptr);
}

void prepareImporter() { Assimp::Importer importer; }

namespace {

// A file that cannot be read still gives a whole answer, one holding the refusal. The result
// therefore says only whether the sink took every byte, not whether there is a model.
bool importWith(Assimp::Importer& importer, const std::string& path, uint64_t fileBytes, float scale,
                bool cleanGeometry, const LogLines& log, const AnswerSink& sink, SceneCounts* counts) {
    // Triangulate because only triangles are sent on, SortByPType because placeMeshes takes one
    // number of corners for a whole mesh, and the validation so that assimp checks its own
    // structure before it is walked.
    unsigned flags = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    if (cleanGeometry)
        flags |= aiProcess_JoinIdenticalVertices;
    // The scene belongs to the importer, and the placed meshes point into it, so the importer must
    // outlive the writing below.
    const aiScene* scene = importer.ReadFile(path, flags);
    std::string errors;
    std::vector<Placed> placed;
    std::vector<AnswerMaterial> materials;
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        errors += "Could not read model file " + path + ": " + importer.GetErrorString() + "\n";
    } else {
        if (counts)
            countScene(*scene, *counts);
        // The result is not needed: a refusal leaves a line in errors, and errors decides below
        // what is sent. All meshes are placed before the first is written, so no refusal comes
        // after half a model.
        placeMeshes(*scene, path, fileBytes, placed, materials, errors);
    }

    AnswerWriter out(sink);
    out.u32(kAnswerMagic);
    const uint64_t more = log.more();
    // The number of texts that follow, the closing one included: 3 lines dropped add a single "...
    // and 3 more".
    out.u32(uint32_t(log.first().size() + (more ? 1 : 0)));
    for (const std::string& line : log.first())
        out.text(line);
    if (more)
        out.text("... and " + std::to_string(more) + " more");
    // The outcome: 1 for materials and meshes to follow, 0 for the text of a refusal.
    out.u8(errors.empty() ? 1 : 0);
    if (!errors.empty()) {
        out.text(errors);
    } else {
        out.u32(uint32_t(materials.size()));
        for (const AnswerMaterial& m : materials) {
            out.text(m.name);
            out.u8(m.hasDiffuse ? 1 : 0);
            out.f32(m.diffuse.r);
            out.f32(m.diffuse.g);
            out.f32(m.diffuse.b);
        }
        out.u32(uint32_t(placed.size()));
        for (const Placed& p : placed)
            writeMesh(out, p, scale);
    }
    out.u32(kAnswerEnd);
    return out.finish();
}

} // namespace

// For a caller without the file's size: it is asked of the path, and counts as zero when it cannot
// be read.
bool readAnswer(const uint8_t* data, size_t size, const std::string& path, ArticulatedModel& model,
                std::vector<std::string>& logLines, std::string& errors) {
    std::error_code sizeError;
    const uintmax_t fileBytes = std::filesystem::file_size(path, sizeError);
    return readAnswer(data, size, path, sizeError ? 0 : uint64_t(fileBytes), model, logLines, errors);
}

bool readAnswer(const uint8_t* data, size_t size, const std::string& path, uint64_t fileBytes,
                ArticulatedModel& model, std::vector<std::string>& logLines, std::string& errors) {
    const std::string damaged = "Model file " + path + " could not be read: the reader's answer is damaged.\n";
    AnswerInput in(data, size);
    uint32_t magic = 0, lines = 0;
    // The number of lines is bounded before room is made for them, with one over for the closing
    // line.
    if (!in.u32(magic) || magic != kAnswerMagic || !in.u32(lines) || lines > LogLines::kMaxLogLines + 1) {
        errors += damaged;
        return false;
    }
    std::vector<std::string> received(lines);
    for (std::string& line : received)
        if (!in.text(line)) {
            errors += damaged;
            return false;
        }
    uint8_t outcome = 0;
    if (!in.u8(outcome) || outcome > 1) {
        errors += damaged;
        return false;
    }
    // Passed on as soon as they and the outcome have been read, so the warnings reach the caller
    // even when the file is refused or the rest is damaged.
    logLines.insert(logLines.end(), received.begin(), received.end());
    if (outcome == 0) {
        std::string refusal;
        uint32_t end = 0;
        // An empty refusal counts as damage: it would fail the read without a reason, and back()
        // below needs at least one character.
        if (!in.text(refusal) || !in.u32(end) || end != kAnswerEnd || in.remaining() != 0 || refusal.empty()) {
            errors += damaged;
            return false;
        }
        errors += refusal;
        if (refusal.back() != '\n')
            errors += "\n";
        return false;
    }
    std::vector<std::shared_ptr<UniversalMaterial>> materials;
    uint32_t meshes = 0;
    // Two empty names, the material, the flags and the vertex count already make 17 bytes, so a
    // count of meshes that cannot fit in what remains is refused before the loop.
    if (!readMaterials(in, materials) || !in.u32(meshes) || meshes > ArticulatedModel::kMaxMeshes ||
        size_t(meshes) * 17 > in.remaining()) {
        errors += damaged;
        return false;
    }
    // No answer builds more than the file's size allows, whatever its
    // meshes say.
    MeshReading reading;
    reading.budget = placedGeometryBudget(fileBytes);
    for (uint32_t m = 0; m < meshes; ++m)
        if (!readMesh(in, model, materials, reading)) {
            if (reading.overBudget)
                errors += "Model file " + path + " " + placedGeometryRefusal(fileBytes) + "; it was not read.\n";
            else
                errors += damaged;
            return false;
        }
    uint32_t end = 0;
    // Bytes after the end mark are damage too: they would mean that the two halves read the format
    // differently.
    if (!in.u32(end) || end != kAnswerEnd || in.remaining() != 0) {
        errors += damaged;
        return false;
    }
    // Each mesh left out is named once, with how often it was placed; a
    // few names, then how many more.
    constexpr size_t kNamedLeftOut = 5;
    // These lines go to errors although the read may still succeed, so the result, not an empty
    // errors, tells whether there is a model. With 7 entries, five are named and the last line
    // says 2 more.
    for (size_t i = 0; i < reading.leftOut.size() && i < kNamedLeftOut; ++i) {
        const MeshReading::LeftOut& left = reading.leftOut[i];
        errors += "Model file " + path + ": the mesh " + left.name + " has " + left.what +
                  " that are infinite, not numbers or beyond the range of a float once moved into place; it was "
                  "left out";
        if (left.times > 1)
            errors += " in all " + std::to_string(left.times) + " places the file takes it in";
        errors += ".\n";
    }
    if (reading.leftOut.size() > kNamedLeftOut)
        errors += "Model file " + path + ": " + std::to_string(reading.leftOut.size() - kNamedLeftOut) +
                  " more meshes were left out for the same reason.\n";
    // Comes after the lines above, so a file whose meshes were all left out says why before it
    // says that nothing remains.
    if (model.triangleCount() == 0) {
        errors += "Model file " + path + " holds no triangles.\n";
        return false;
    }
    return true;
}

std::string programPath() { return ReaderProcess::programPath(kProgramName); }

// The descriptors opened here stay open until the other read returns, which covers the child's
// whole run.
bool read(const ArticulatedModel::Specification& specs, ArticulatedModel& model, std::string& errors) {
    ModelFiles files;
    if (!openModelFiles(specs.filename, files, errors))
        return false;
    return read(specs, files, model, errors);
}

bool read(const ArticulatedModel::Specification& specs, const ModelFiles& files, ArticulatedModel& model,
          std::string& errors) {
    const std::string& path = specs.filename;
    const std::string failed = "Model file " + path + " could not be read: ";
    const std::string program = programPath();
    const std::string refused = ReaderProcess::cannotStart(program);
    // Said in the road's own box, as every refusal of the read.
    if (!refused.empty()) {
        errors += failed + refused + ".\n";
        return false;
    }
    const Limits limits = ReaderProcess::withinOwnLimits(limitsFor(files.modelBytes));

    // A file in memory without a name on the disk. Sealing has to be allowed when it is made, or
    // adding the seals further down would fail.
    ReaderProcess::FileDescriptor answer(memfd_create("quarvel-model-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (answer.get() < 0) {
        errors += failed + "no room for the reader's answer.\n";
        return false;
    }
    // The names only name the descriptors placed beside them.
    std::vector<std::string> arguments{program, format("%.9g", double(specs.scale)), specs.cleanGeometry ? "1" : "0",
                                       path};
    // Runs in step with the names: argument 4 + i names given[i], after the program, scale,
    // cleaning flag and path. The descriptors remain owned by files.
    std::vector<int> given;
    for (size_t i = 0; i < files.descriptors.size() && i < files.names.size(); ++i) {
        arguments.push_back(files.names[i]);
        given.push_back(files.descriptors[i].get());
    }
    // The slot is held until the answer has been taken, so that the
    // readers' memory together counts the answer the program maps.
    const ReaderProcess::Slot slot(limits.memoryBytes);
    // Started and waited for on this thread, which the reader's
    // parent-death signal follows.
    const ReaderProcess::Finished finished = ReaderProcess::run(arguments, limits, answer.get(), given);
    // Tested before the answer is looked at, since a reader that was stopped may have written only
    // part of it.
    const std::string reason = ReaderProcess::reasonOf(finished, limits);
    if (!reason.empty()) {
        errors += failed + reason + ".\n";
        return false;
    }

    // An answer larger than its bound is never mapped, and none can change
    // under the mapping.
    struct stat info {};
    // The order matters: sealed first, then measured, then mapped, so that the size checked is the
    // size mapped. The write seal is refused while a shared writable mapping of the file remains,
    // and the last seal keeps the others from being changed. An empty file fails here as well,
    // since it cannot be mapped.
    if (fcntl(answer.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
        fstat(answer.get(), &info) != 0 || info.st_size <= 0 ||
        uint64_t(info.st_size) > maxAnswerBytes(files.modelBytes)) {
        errors += failed + "the reader's answer is damaged.\n";
        return false;
    }
    const size_t bytes = size_t(info.st_size);
    void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, answer.get(), 0);
    if (mapped == MAP_FAILED) {
        errors += failed + "no room for the reader's answer.\n";
        return false;
    }
    std::vector<std::string> logLines;
    const bool ok =
        readAnswer(static_cast<const uint8_t*>(mapped), bytes, path, files.modelBytes, model, logLines, errors);
    // Everything kept from the answer has been copied out of it by now, the log lines included.
    munmap(mapped, bytes);
    // Written whether or not the model was read, as the warnings may explain the failure.
    for (const std::string& line : logLines)
        ModelImportLog::write(line.data(), line.size());
    return ok;
}

} // namespace ModelReader
} // namespace G3D
