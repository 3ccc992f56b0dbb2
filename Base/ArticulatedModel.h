#pragma once
// The engine's model of rigid parts: an ordered list of parts (each with a
// coordinate frame), of geometries (vertex arrays with bounds) and of meshes
// (an index list into one geometry, drawn with one material in the frame of
// one part). OBJ and 3DS files are read into it, counted here first and then
// imported by the reader program (Base/ModelReader.h); the engine's own
// "lbg" geometry files are not supported.
//
// Instances share their geometries with the model they were made from and
// own their parts and meshes, so materials set on one instance do not leak
// into another. Not thread-safe; one owner changes a model at a time.

#include "Base/AABox.h"
#include "Base/Array.h"
#include "Base/CoordinateFrame.h"
#include "Base/Model.h"
#include "Base/Platform.h"
#include "Base/SharedBudget.h"
#include "Base/UniversalMaterial.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Base/Vector4.h"

#include <memory>
#include <string>
#include <vector>

namespace G3D {

class ArticulatedModel : public Model {
public:
    // 48 bytes, the layout that model files and the renderer's buffers use.
    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Vector4 tangent;
        Vector2 texCoord0;
    };

    enum PrimitiveType : int { PrimitiveTriangles = 4 };

    class Part {
    public:
        std::string name;
        Part* parent = nullptr;
        CoordinateFrame cframe;
    };

    class Mesh;

    class Geometry {
    public:
        struct CleanGeometrySettings {
            bool forceVertexMerging = true;
            bool allowVertexMerging = true;
            bool forceComputeNormals = false;
            bool forceComputeTangents = true;
            float maxNormalWeldAngle = 0.13962634f; // radians
            float maxSmoothAngle = 1.1344640f;      // radians
        };

        std::string name;
        // Which optional vertex attributes the geometry carries (normals,
        // tangents, texture coordinates...), as the readers set them.
        uint8 vertexFormat[4] = {0, 0, 0, 0};
        Array<Vertex> vertexArray;
        AABox boundingBox;

        // Makes the geometry ready to draw: indices outside the vertex array
        // are dropped (whole triangles), missing or forced normals are computed
        // from the faces, and the geometry's and the meshes' bounds are
        // recomputed. Meshes of other geometries are left alone; the work
        // grows with the meshes given, so pass the geometry's own (see
        // meshesOfGeometries).
        void cleanGeometry(const CleanGeometrySettings& settings, const std::vector<Mesh*>& meshes);
    };

    class Mesh {
    public:
        std::string name;
        Part* logicalPart = nullptr;
        std::shared_ptr<Geometry> geometry;
        std::shared_ptr<UniversalMaterial> material;
        int primitive = PrimitiveTriangles;
        Array<int> indexArray;
        bool twoSided = false;
        bool receiveDecal = true;
        AABox boundingBox;
    };

    class Specification {
    public:
        std::string filename;
        // Positions are multiplied by it.
        float scale = 1.0f;
        // Runs the reader's own clean-up on the imported geometry.
        bool cleanGeometry = true;
    };

    explicit ArticulatedModel(const std::string& name = "") : Model(name) {}

    // The most objects ("o" lines) an OBJ file may name: the importer's
    // time grows with their square (10,000 take about half a second).
    static constexpr size_t kMaxObjObjects = 10000;
    // The most meshes a read model may hold: each is a draw call, a part
    // and a geometry of its own.
    static constexpr size_t kMaxMeshes = 40000;
    // The most vertices a read model may hold: what merging its meshes into
    // one may take (2 GiB of vertices). The USD reader keeps a lower bound
    // of its own: its text costs far more to read a vertex.
    static constexpr size_t kMaxVertices = size_t(2147483647) / sizeof(Vertex);
    // The most keyframe nodes a 3DS file may hold: the importer builds and
    // searches their tree by recursion, one level a node at worst, and
    // looks each up in the tree so far.
    static constexpr size_t kMax3dsNodes = 4096;
    // The most distinct materials a read file may name: the importer keeps
    // tens of kilobytes for each, and looks each name up among all.
    static constexpr size_t kMaxMaterials = 4000;
    // The most bytes of material files an OBJ file may have the importer
    // read, each file once per line that names it.
    static constexpr uint64_t kMaxObjMaterialFileBytes = uint64_t(64) << 20;
    // The most "mtllib" lines an OBJ file may hold: the importer looks for
    // each file in several places, and logs each it cannot find.
    static constexpr size_t kMaxObjMaterialLibraries = 1000;
    // The most characters the importer's reading of an OBJ's face indices
    // may scan again (about half a second), and the most work cutting its
    // polygons into triangles may take (a polygon is cut ear by ear, up to
    // the cube of its corners over 32: one of 2,000 corners, about one and
    // a half seconds).
    static constexpr uint64_t kMaxObjIndexRescans = 250000000;
    static constexpr uint64_t kMaxObjPolygonWork = 250000000;
    // The most name comparisons of the importer's linear look-ups (OBJ
    // objects and materials, 3DS nodes among meshes) a file may cost:
    // about a quarter of a second.
    static constexpr uint64_t kMaxNameComparisons = 100000000;
    // What the models read at once hold together while they are read and
    // cleaned: each takes its reader's answer and its own copy of the
    // geometry its file places, then the clean-up's sums; past this total a
    // model waits for the others, and one whose own share passes it is read
    // alone. The largest file's share (twice the geometry budget's ceiling)
    // is read so too.
    static constexpr uint64_t kReadingBytes = uint64_t(4) << 30;
    static SharedBudget& readingBudget();

    static std::shared_ptr<ArticulatedModel> createEmpty(const std::string& name);
    // Reads specs.filename (OBJ or 3DS): refused by the count when past a
    // bound, else read by the reader program. Empty with a line appended to
    // errors when the file cannot be read or holds no triangles.
    static std::shared_ptr<ArticulatedModel> create(const Specification& specs, const std::string& name,
                                                    std::string& errors);
    static std::shared_ptr<ArticulatedModel> create(const Specification& specs, const std::string& name);
    // A model drawing the same geometry; empty name keeps the source's name.
    static std::shared_ptr<ArticulatedModel> createInstance(const std::shared_ptr<ArticulatedModel>& source,
                                                            const std::string& name, bool copyMaterials);

    Part* addPart(const std::string& name, Part* parent = nullptr);
    std::shared_ptr<Geometry> addGeometry(const std::string& name);
    Mesh* addMesh(const std::string& name, Part* part, const std::shared_ptr<Geometry>& geometry,
                  const std::shared_ptr<UniversalMaterial>& material = nullptr);

    const std::vector<std::unique_ptr<Part>>& partArray() const { return m_parts; }
    const std::vector<std::shared_ptr<Geometry>>& geometryArray() const { return m_geometries; }
    const std::vector<std::unique_ptr<Mesh>>& meshArray() const { return m_meshes; }
    std::vector<Mesh*> meshes() const;
    // The meshes of each geometry, in the order of geometryArray(): what
    // cleaning a geometry needs, found in one pass over the meshes.
    std::vector<std::vector<Mesh*>> meshesOfGeometries() const;
    // Cleans every geometry with its own meshes (see Geometry::cleanGeometry).
    void cleanGeometries(const Geometry::CleanGeometrySettings& settings);
    // Distinct materials of the meshes, in mesh order.
    std::vector<std::shared_ptr<UniversalMaterial>> materialArray() const;
    // The name of the material a read file's mesh gets when the file gives
    // it none of its own (an OBJ without its material file, for one).
    static constexpr const char* kNoFileMaterialName = "default";

    // Every mesh is drawn with material.
    void setMaterials(const std::shared_ptr<UniversalMaterial>& material);
    // Drops the GPU copies of the geometry; the renderer uploads again on use.
    void clearGPUArrays() { ++m_gpuArraysClearCount; }
    int gpuArraysClearCount() const { return m_gpuArraysClearCount; }

    // The unit normal of the triangle a, b, c, finite for any finite
    // positions (zero for a degenerate triangle).
    static Vector3 triangleNormal(const Vector3& a, const Vector3& b, const Vector3& c);

    int triangleCount() const;
    // The union of the geometries' boxes, in the parts' frames as stored.
    AABox boundingBox() const;

private:
    std::vector<std::unique_ptr<Part>> m_parts;
    std::vector<std::shared_ptr<Geometry>> m_geometries;
    std::vector<std::unique_ptr<Mesh>> m_meshes;
    int m_gpuArraysClearCount = 0;
};

static_assert(sizeof(ArticulatedModel::Vertex) == 48, "model files and GPU buffers rely on 48-byte vertices");

} // namespace G3D
