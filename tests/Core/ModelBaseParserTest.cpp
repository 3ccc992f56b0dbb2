/*
 * Checks ModelBaseParser's base load, its generation of vertex normals and its merging of a
 * model's meshes. At 180 degrees generateNormals gives one normal per input position and leaves
 * the position and index outputs alone; at the smaller angles used here it also writes new
 * positions and indices, splitting a corner where faces meet too sharply. The merge tests build
 * their models with modelOfMeshes, which sets the parts 10 apart along x so that a lost frame or
 * index offset shows in the numbers.
 */
#include "Core/ModelBaseParser.h"

#include <gtest/gtest.h>

#include <set>

namespace ModelBaseParserTestCases {

using G3D::Vector3;

namespace {

// A unit cube, 8 corners, 12 outward triangles; the two triangles of each
// face follow each other.
void cube(std::vector<Vector3>& p, std::vector<int>& idx) {
    // Corners 0 to 3 go round the z = 0 face, and corner i + 4 lies straight above corner i.
    p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    idx = {0, 2, 1, 0, 3, 2,  // z = 0, normal -z
           4, 5, 6, 4, 6, 7,  // z = 1
           0, 1, 5, 0, 5, 4,  // y = 0
           3, 7, 6, 3, 6, 2,  // y = 1
           0, 4, 7, 0, 7, 3,  // x = 0
           1, 2, 6, 1, 6, 5}; // x = 1
}

// Crosses two successive edges, so the winding decides the side: cube triangle (0, 2, 1) has edges
// (1, 1, 0) and (0, -1, 0) and gives (0, 0, -1). A triangle without area has no direction to
// return.
Vector3 faceNormalOf(const std::vector<Vector3>& p, int a, int b, int c) {
    return (p[b] - p[a]).cross(p[c] - p[b]).unit();
}

TEST(ModelBaseParserTest, BaseLoadReadsNothing) {
    ModelBaseParser parser;
    std::string errors;
    // The base class signals failure by its return value alone and adds no error text.
    EXPECT_FALSE(parser.load("/any/file", errors));
    EXPECT_TRUE(errors.empty());
}

TEST(ModelBaseParserTest, SharpEdgesKeepEachFaceNormalOnACube) {
    std::vector<Vector3> p, outNormals, outPositions;
    std::vector<int> idx, outIndices;
    cube(p, idx);
    ModelBaseParser::generateNormals(p, idx, outNormals, outPositions, outIndices, 30.0f);
    // Faces of a cube meet at 90 degrees, over the limit of 30, so each corner is split in three:
    // 8 * 3 = 24. The two triangles of a face are coplanar and still share the corners on their
    // diagonal.
    EXPECT_EQ(outPositions.size(), 24u);
    EXPECT_EQ(outNormals.size(), 24u);
    ASSERT_EQ(outIndices.size(), 36u);
    for (size_t t = 0; t < 12; ++t) {
        const Vector3 expected = faceNormalOf(p, idx[t * 3], idx[t * 3 + 1], idx[t * 3 + 2]);
        for (int c = 0; c < 3; ++c) {
            // Triangles and their corners keep their input order; the index values are what
            // changes.
            const int o = outIndices[t * 3 + c];
            EXPECT_EQ(outPositions[o], p[idx[t * 3 + c]]);
            EXPECT_NEAR((outNormals[o] - expected).length(), 0.0f, 1e-6f);
        }
    }
}

TEST(ModelBaseParserTest, SmoothModeSumsTheTouchingFaceNormals) {
    // The made-up position and the index 42 are markers: this mode must leave both arrays as they
    // came.
    std::vector<Vector3> p, outNormals, outPositions = {{9, 9, 9}};
    std::vector<int> idx, outIndices = {42};
    cube(p, idx);
    ModelBaseParser::generateNormals(p, idx, outNormals, outPositions, outIndices, 180.0f);
    ASSERT_EQ(outNormals.size(), 8u);
    EXPECT_EQ(outPositions.size(), 1u);
    EXPECT_EQ(outIndices, std::vector<int>{42});
    // Each corner: the unit sum of the face normals of the triangles using it.
    for (int v = 0; v < 8; ++v) {
        // The sum must start at zero. A face counts once for each of its triangles that uses the
        // corner: corner 1 has one triangle on z = 0, one on y = 0 and two on x = 1, so its sum is
        // (2, -1, -1).
        Vector3 sum;
        for (size_t t = 0; t < 12; ++t)
            for (int c = 0; c < 3; ++c)
                if (idx[t * 3 + c] == v)
                    sum += faceNormalOf(p, idx[t * 3], idx[t * 3 + 1], idx[t * 3 + 2]);
        EXPECT_NEAR((outNormals[v] - sum.unit()).length(), 0.0f, 1e-6f) << v;
    }
}

TEST(ModelBaseParserTest, FlatGridKeepsOneVertexPerPositionRenumberedByFirstUse) {
    // 3 x 2 grid points in the XY plane, two quads, counter-clockwise.
    std::vector<Vector3> p = {{2, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    std::vector<int> idx = {1, 2, 5, 1, 5, 4, 2, 3, 0, 2, 0, 5};
    std::vector<Vector3> outNormals, outPositions;
    std::vector<int> outIndices;
    // Even a limit of 1 degree splits nothing here, because the faces are coplanar.
    ModelBaseParser::generateNormals(p, idx, outNormals, outPositions, outIndices, 1.0f);
    ASSERT_EQ(outPositions.size(), 6u);
    for (const auto& n : outNormals)
        EXPECT_EQ(n, Vector3(0, 0, 1));
    // First use order: 1, 2, 5, 4, 3, 0.
    EXPECT_EQ(outIndices, (std::vector<int>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}));
    // Input position 0 is the last to be used, so it ends up last in the output.
    EXPECT_EQ(outPositions[5], p[0]);
}

TEST(ModelBaseParserTest, NoTrianglesGiveEmptyOrZeroNormals) {
    std::vector<Vector3> p = {{0, 0, 0}, {1, 0, 0}}, outNormals, outPositions;
    std::vector<int> idx, outIndices;
    ModelBaseParser::generateNormals(p, idx, outNormals, outPositions, outIndices, 30.0f);
    EXPECT_TRUE(outNormals.empty());
    EXPECT_TRUE(outPositions.empty());
    EXPECT_TRUE(outIndices.empty());
    // Here the output is sized by positions, not triangles, so two unused points get two normals.
    // They must be zero: scaling an empty sum to unit length without a check would give NaN, which
    // fails the comparison.
    ModelBaseParser::generateNormals(p, idx, outNormals, outPositions, outIndices, 180.0f);
    EXPECT_EQ(outNormals, (std::vector<Vector3>{Vector3(), Vector3()}));
}

// Gives each count its own part, geometry and mesh, all sharing one material or none. Counts must
// be at least 2, since each mesh uses vertices 0, 1 and count - 1. Vertices and boxes stay in part
// space; the x offset is held in the part's frame alone.
std::shared_ptr<G3D::ArticulatedModel> modelOfMeshes(const std::vector<int>& vertexCounts, bool withMaterial) {
    auto model = G3D::ArticulatedModel::createEmpty("several");
    auto material = withMaterial ? G3D::UniversalMaterial::create("white", {}) : nullptr;
    float x = 0;
    for (int count : vertexCounts) {
        auto* part = model->addPart("p");
        part->cframe.translation = Vector3(x, 0, 0);
        auto geometry = model->addGeometry("g");
        geometry->vertexArray.resize(count);
        for (int i = 0; i < count; ++i)
            geometry->vertexArray[i].position = Vector3(0, float(i), 0);
        geometry->boundingBox = G3D::AABox(Vector3(0, 0, 0), Vector3(0, float(count - 1), 0));
        auto* mesh = model->addMesh("m", part, geometry, material);
        mesh->indexArray = {0, 1, count - 1};
        mesh->boundingBox = geometry->boundingBox;
        x += 10;
    }
    return model;
}

TEST(ModelBaseParserTest, MergeSkipsOneMeshOrNoMaterial) {
    // Comparing shared pointers compares addresses, so the very same model must come back, not an
    // equal copy.
    for (auto model : {modelOfMeshes({10}, true), modelOfMeshes({10, 20}, false)})
        EXPECT_EQ(ModelBaseParser::mergeGeometry(model), model);
}

TEST(ModelBaseParserTest, MergeOffsetsIndicesAndPlacesVerticesInTheirPartFrames) {
    auto model = modelOfMeshes({10, 20, 30}, true);
    auto merged = ModelBaseParser::mergeGeometry(model);
    ASSERT_TRUE(merged);
    ASSERT_NE(merged, model);
    EXPECT_EQ(merged->name(), "several");
    ASSERT_EQ(merged->meshArray().size(), 1u);
    const auto& mesh = *merged->meshArray()[0];
    EXPECT_EQ(mesh.geometry->vertexArray.size(), 60);
    // Each mesh's indices move up by the number of vertices before it, here 0, 10 and 30: {0, 1,
    // 29} of the third becomes {30, 31, 59}.
    EXPECT_EQ(mesh.indexArray, (G3D::Array<int>{0, 1, 9, 10, 11, 29, 30, 31, 59}));
    EXPECT_TRUE(mesh.twoSided);
    EXPECT_EQ(mesh.material, model->meshArray()[0]->material);
    // Third mesh: part at x = 20.
    EXPECT_EQ(mesh.geometry->vertexArray[30 + 5].position, Vector3(20, 5, 0));
    // Boxes are merged as stored, not moved.
    EXPECT_EQ(mesh.geometry->boundingBox, G3D::AABox(Vector3(0, 0, 0), Vector3(0, 29, 0)));
}

} // namespace

} // namespace ModelBaseParserTestCases
