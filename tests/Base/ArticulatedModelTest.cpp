#include "Base/ArticulatedModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ArticulatedModelTestCases {

using G3D::ArticulatedModel;
using G3D::Vector3;

namespace {

namespace fs = std::filesystem;

// A cube of side 2 around the origin with six quad faces.
const char* kCubeObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                       "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                       "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

class ArticulatedModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("ArticulatedModelTest-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::shared_ptr<ArticulatedModel> read(const std::string& path, float scale, std::string& errors) {
        ArticulatedModel::Specification specs;
        specs.filename = path;
        specs.scale = scale;
        return ArticulatedModel::create(specs, "cube", errors);
    }

    fs::path folder;
};

TEST_F(ArticulatedModelTest, ObjCubeGivesTwelveTrianglesInItsBounds) {
    std::string errors;
    auto model = read(write("cube.obj", kCubeObj), 1.0f, errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_EQ(model->name(), "cube");
    EXPECT_EQ(model->triangleCount(), 12);
    EXPECT_EQ(model->boundingBox(), G3D::AABox(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
    for (const auto& mesh : model->meshArray())
        for (int i : mesh->indexArray)
            EXPECT_LT(i, mesh->geometry->vertexArray.size());
}

TEST_F(ArticulatedModelTest, ScaleMultipliesPositions) {
    std::string errors;
    auto model = read(write("cube.obj", kCubeObj), 0.5f, errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_EQ(model->boundingBox(), G3D::AABox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)));
}

TEST_F(ArticulatedModelTest, ThreeDsCubeMadeByAssimpLoads) {
    const std::string obj = write("cube.obj", kCubeObj);
    const std::string tds = (folder / "cube.3ds").string();
    const std::string command = "assimp export '" + obj + "' '" + tds + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(tds))
        GTEST_SKIP() << "assimp command (assimp-utils) not available";
    std::string errors;
    auto model = read(tds, 1.0f, errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_EQ(model->triangleCount(), 12);
    const G3D::AABox box = model->boundingBox();
    // 3DS stores floats; the exporter may move the frame, not the size.
    const Vector3 extent = box.extent();
    EXPECT_NEAR(extent.x, 2.0f, 1e-5f);
    EXPECT_NEAR(extent.y, 2.0f, 1e-5f);
    EXPECT_NEAR(extent.z, 2.0f, 1e-5f);
}

TEST_F(ArticulatedModelTest, UnreadableFilesGiveNoModelAndAnError) {
    struct Case {
        std::string name, text, expected;
    };
    const Case cases[] = {
        {"shape.lbg", "anything", "not supported"},
        {"shape.txt", "anything", "Unsupported"},
        {"missing.obj", "", "Could not read"},
        {"empty.obj", "# nothing\n", ""},
    };
    for (const auto& c : cases) {
        const std::string path = c.name == "missing.obj" ? (folder / c.name).string() : write(c.name, c.text);
        std::string errors;
        EXPECT_FALSE(read(path, 1.0f, errors)) << c.name;
        EXPECT_FALSE(errors.empty()) << c.name;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << c.name << ": " << errors;
        EXPECT_EQ(errors.back(), '\n');
    }
}

TEST_F(ArticulatedModelTest, FaceIndicesOutsideTheVerticesDoNotCrash) {
    std::string errors;
    auto model = read(write("bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 99\nf -50 2 3\n"), 1.0f, errors);
    if (!model)
        return; // refusing the file is as good as reading what is valid
    for (const auto& mesh : model->meshArray())
        for (int i : mesh->indexArray)
            EXPECT_LT(i, mesh->geometry->vertexArray.size());
}

TEST_F(ArticulatedModelTest, InstanceSharesGeometryAndOwnsMaterials) {
    auto model = ArticulatedModel::createEmpty("m");
    auto* part = model->addPart("p");
    auto geometry = model->addGeometry("g");
    model->addMesh("mesh", part, geometry);
    auto instance = ArticulatedModel::createInstance(model, "", false);
    EXPECT_EQ(instance->name(), "m");
    ASSERT_EQ(instance->meshArray().size(), 1u);
    EXPECT_EQ(instance->meshArray()[0]->geometry, geometry);
    EXPECT_EQ(instance->meshArray()[0]->logicalPart, instance->partArray()[0].get());
    instance->setMaterials(G3D::UniversalMaterial::create("red", {}));
    EXPECT_FALSE(model->meshArray()[0]->material);
}

TEST_F(ArticulatedModelTest, CleanGeometryComputesMissingNormalsAndDropsBadTriangles) {
    auto model = ArticulatedModel::createEmpty("m");
    auto geometry = model->addGeometry("g");
    geometry->vertexArray.resize(3);
    geometry->vertexArray[1].position = Vector3(1, 0, 0);
    geometry->vertexArray[2].position = Vector3(0, 1, 0);
    auto* mesh = model->addMesh("mesh", model->addPart("p"), geometry);
    mesh->indexArray = {0, 1, 2, 0, 1, 7};
    geometry->cleanGeometry(ArticulatedModel::Geometry::CleanGeometrySettings(), model->meshes());
    EXPECT_EQ(mesh->indexArray.size(), 3);
    for (const auto& v : geometry->vertexArray)
        EXPECT_EQ(v.normal, Vector3(0, 0, 1));
    EXPECT_EQ(geometry->boundingBox, G3D::AABox(Vector3(0, 0, 0), Vector3(1, 1, 0)));
    EXPECT_EQ(mesh->boundingBox, geometry->boundingBox);
}

} // namespace

} // namespace ArticulatedModelTestCases
