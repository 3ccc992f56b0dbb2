#include "Base/ArticulatedModel.h"
#include "Base/ModelFileCounts.h"
#include "tests/Support/HostileModelFiles.h"
#include "tests/Support/ThreeDsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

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

// Lines of text, each with the line end given.
std::string lines(const std::vector<std::string>& each, const std::string& end) {
    std::string text;
    for (const auto& line : each)
        text += line + end;
    return text;
}

// A triangle's points, then count times the statement numbered k and a face.
std::string repeated(int count, const std::function<std::string(int)>& statement, const std::string& end = "\n",
                     const std::string& face = "f 1 2 3") {
    std::string text = lines({"v 0 0 0", "v 1 0 0", "v 0 1 0"}, end);
    for (int k = 0; k < count; ++k)
        text += statement(k) + end + face + end;
    return text;
}

std::string repeatedText(const std::string& text, int count) {
    std::string out;
    for (int k = 0; k < count; ++k)
        out += text;
    return out;
}

std::function<std::string(int)> numbered(const std::string& prefix) {
    return [prefix](int k) { return prefix + std::to_string(k); };
}

// 2,000 groups, then count objects named as the last: each looked up past
// the 2,000 objects before it.
std::string lookedUp(int count) {
    std::string text = repeated(2000, numbered("g g"));
    for (int k = 0; k < count; ++k)
        text += "o g1999\n";
    return text;
}

// count objects named by length characters, alike but for their last
// digits.
std::string alikeNames(int count, size_t length) {
    return repeated(count, [length](int k) {
        const std::string number = std::to_string(k);
        return "o " + std::string(length - number.size(), 'a') + number;
    });
}

// A polygon of n corners round the unit circle in the plane y = 1, going
// round `turns` times, with its corners counted back from the last.
std::string regularPolygon(size_t n, size_t turns) {
    std::string out;
    char line[96];
    for (size_t i = 0; i < n; ++i) {
        const double angle = 2 * M_PI * double(turns * i) / double(n);
        std::snprintf(line, sizeof line, "v %.9f 1 %.9f\n", std::cos(angle), std::sin(angle));
        out += line;
    }
    out += "f";
    for (size_t i = 0; i < n; ++i)
        out += " -" + std::to_string(n - i);
    return out + "\n";
}

// What the importer would build is counted as it reads the file: statements
// by their first letter, on every line end it takes, joined where a
// backslash ends a line; each file past a bound is refused before it runs.
TEST_F(ArticulatedModelTest, FilesPastABoundAreRefusedBeforeTheImporterReadsThem) {
    const std::string objects = "names more than 10000 objects (\"o\" lines), more than the OBJ reader takes in";
    const std::string meshes = "makes more than 40000 meshes";
    const std::string vertices = "makes more than 44739242 vertices (one a corner of each face)";
    const std::string materials = "names more than 4000 materials, more than a model may hold";
    const std::string lookups =
        "names its objects and materials so often among so many that the reader would compare names more than "
        "100000000 times";
    const std::string nodes = "holds more than 4096 keyframe nodes, more than the 3DS reader takes in";
    const std::string libraries = "reads more than 64 MB of material files (\"mtllib\" lines)";
    const std::string rescans = "has face indices whose reading would scan more than 250000000 characters again";
    const std::string polygons = "has polygons of so many corners that cutting them into triangles would take more "
                                 "than 250000000 steps (a polygon is cut ear by ear: up to the cube of its corners "
                                 "over 32)";
    const std::string placed = "places more than ";
    // A polygon of a corner a byte ("0001" is three corners of 1 and one
    // more) beside a point: the importer splits them and gives each of the
    // polygon's triangles three vertices of its own.
    const size_t corners = ArticulatedModel::kMaxVertices / 3 + 3;
    const std::string polygon = "v 0 0 0\nf " + std::string(corners - 1, '0') + "1\np 1\n";
    std::string library;
    for (int k = 0; k < 4001; ++k)
        library += "newmtl m" + std::to_string(k) + "\n";
    write("many.mtl", library);
    write("large.mtl", std::string(1 << 20, '#'));
    const struct {
        const char* name;
        std::string text;
        const std::string& reason;
    } rows[] = {
        {"ox objects", repeated(10001, numbered("ox o")), objects},
        {"objects, form feeds", repeated(10001, numbered("o o"), "\f"), objects},
        {"objects, NUL ends", repeated(10001, numbered("o o"), std::string(1, '\0')), objects},
        // Each name goes on past its joined line end.
        {"objects, joined names", repeated(10001, [](int k) { return "o o\\\n" + std::to_string(k); }), objects},
        {"fx faces after two materials",
         repeated(40001, [](int k) { return k % 2 ? "usemtl a" : "usemtl b"; }, "\n", "fx 1 2 3"), meshes},
        {"distinct materials", repeated(4001, numbered("usemtl m")), materials},
        {"materials of a library", "mtllib many.mtl\n" + repeated(1, numbered("usemtl m")), materials},
        {"a library named 65 times", repeated(65, [](int) { return std::string("mtllib large.mtl"); }), libraries},
        {"objects looked up among groups", lookedUp(50001), lookups},
        // Each name compared byte by byte with those before it, alike but
        // for their end.
        {"objects of long names alike", alikeNames(10000, 300), lookups},
        {"polygon corners past the vertices", polygon, vertices},
        // A run of digits read anew from every other digit.
        {"a long run of digits", "v 0 0 0\nf " + std::string(40000, '1') + "\n", rescans},
        {"a polygon of 16,000 corners", "v 0 0 0\nf" + repeatedText(" 1", 16000) + "\n", polygons},
        // Ear by ear, a polygon of few ears costs the cube of its corners
        // over 32: one of 2,001 is past the bound, as is the band of 4,000
        // the importer takes twenty seconds to cut.
        {"a polygon of 2,001 corners", "v 0 0 0\nf" + repeatedText(" 1", 2001) + "\n", polygons},
        {"a band of 4,000 corners", HostileModelFiles::objPolygonBand(4000), polygons},
        // Round twice, a star's turns all go one way: not convex.
        {"a star of 2,101 corners", regularPolygon(2101, 2), polygons},
        // Convex in its points, but a number the count does not read as
        // the importer may ("0x1"): its shape is not known.
        {"a circle of 4,000 corners, one point written in hex",
         "v 0x1 0 0\n" + regularPolygon(4000, 1).substr(regularPolygon(4000, 1).find('\n') + 1), polygons},
        // One mesh placed by 60 keyframe nodes: 11.8 million vertices in the
        // answer and the model, from a file of half a megabyte.
        {"3DS nodes placing one mesh", HostileModelFiles::threeDsNodeInstances(60, 65535), placed},
        {"3DS objects", ThreeDsFile::objects(40001), meshes},
        {"3DS keyframe nodes", ThreeDsFile::objects(1, 4097), nodes},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = write(std::string(row.name).find("3DS") == 0 ? "bound.3ds" : "bound.obj", row.text);
        std::string errors;
        EXPECT_FALSE(read(path, 1.0f, errors));
        EXPECT_EQ(errors.rfind("Model file " + path + " " + row.reason, 0), 0u) << errors;
        EXPECT_NE(errors.find("; it was not read.\n"), std::string::npos) << errors;
    }
}

// At the bounds, and with lines the importer takes for no statement, files
// read whole: the count takes no more than the importer makes.
TEST_F(ArticulatedModelTest, FilesAtTheBoundsAndLinesOfNoStatementRead) {
    const struct {
        const char* name;
        std::string text;
        size_t meshes;
    } rows[] = {
        {"ox objects", repeated(10000, numbered("ox o")), 10000},
        // Indented, or a word the importer does not take: no statement.
        {"no object, no material", repeated(40001, [](int k) { return k % 2 ? " o x" : "usemtlx a"; }), 1},
        {"distinct materials", repeated(4000, numbered("usemtl m")), 4000},
        {"objects looked up among groups", lookedUp(49000), 2000},
        {"objects of names alike", alikeNames(10000, 100), 10000},
        {"a polygon of 2,000 corners",
         lines({"v 0 0 0", "v 1 0 0", "v 0 1 0"}, "\n") + "f" + repeatedText(" 1 2 3", 666) + " 1 2\n", 1},
        // Convex: each corner an ear at the first try, the square of its
        // corners in all (as read today).
        {"a circle of 15,000 corners", regularPolygon(15000, 1), 1},
        // A mesh a node, within the budget.
        {"3DS nodes placing one mesh", HostileModelFiles::threeDsNodeInstances(8, 1000), 8},
        {"3DS objects", ThreeDsFile::objects(40000), 40000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = write(std::string(row.name).find("3DS") == 0 ? "bound.3ds" : "bound.obj", row.text);
        std::string errors;
        const auto model = read(path, 1.0f, errors);
        ASSERT_TRUE(model) << errors;
        EXPECT_EQ(model->meshArray().size(), row.meshes);
    }
}

// The importer's own test models (Debian's assimp-testmodels), each within
// every bound of the count: the count refuses no model the importer is
// known to read.
TEST_F(ArticulatedModelTest, TheImportersOwnTestModelsPassTheCount) {
    const fs::path models = "/usr/share/assimp/models";
    if (!fs::is_directory(models))
        GTEST_SKIP() << "the importer's test models (assimp-testmodels) are not installed";
    size_t files = 0;
    for (const char* folder : {"OBJ", "3DS"})
        for (const auto& file : fs::directory_iterator(models / folder)) {
            const std::string ext = file.path().extension().string();
            if (ext != ".obj" && ext != ".3ds" && ext != ".3DS")
                continue;
            ++files;
            std::string errors;
            EXPECT_TRUE(G3D::modelFileWithinBounds(file.path().string(), errors)) << errors;
        }
    EXPECT_GT(files, 20u);
}

// A pipe with no writer never answers an open or a read: a model file or a
// material file that is one is refused at once, without waiting on it; a
// link to a regular file reads as the file does.
TEST_F(ArticulatedModelTest, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
    const std::string pipe = (folder / "stalled.obj").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string materials = (folder / "stalled.mtl").string();
    ASSERT_EQ(mkfifo(materials.c_str(), 0600), 0);
    const std::string named = write("named.obj", std::string("mtllib stalled.mtl\n") + kCubeObj);
    const std::string regular = write("cube.obj", kCubeObj);
    fs::create_symlink(regular, folder / "linked.obj");

    std::string errors;
    EXPECT_FALSE(read(pipe, 1.0f, errors));
    EXPECT_EQ(errors, "Model file " + pipe +
                          " is not a regular file (a pipe, socket or device, whose reading may never end); it was not "
                          "read.\n");
    errors.clear();
    EXPECT_FALSE(read(named, 1.0f, errors));
    EXPECT_EQ(errors, "Model file " + named + " names a material file, " + materials +
                          ", that is not a regular file (a pipe, socket or device, whose reading may never end); it "
                          "was not read.\n");
    errors.clear();
    const auto model = read((folder / "linked.obj").string(), 1.0f, errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_EQ(model->triangleCount(), 12);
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
