// The USD text the plug-in writes, read back by its own reader, by the
// loaded plug-in's model parser and by an outside reader (three's USDZ
// loader under node); and the reader's refusals of what it cannot take.

#include "Base/ArticulatedModel.h"
#include "Core/DLLoader.h"
#include "Core/ModelBaseParser.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"
#include "Plugins/USD/UsdaReader.h"
#include "Plugins/USD/UsdaWriter.h"
#include "tests/Plugins/USD/UsdaTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace UsdaSceneTestCases {

namespace fs = std::filesystem;
using namespace UsdaTimelineScan;

namespace {

// A unit cube of 12 triangles, 8 shared corners.
std::shared_ptr<G3D::ArticulatedModel> cubeModel(const std::string& name) {
    // Part, geometry and mesh are all called "cube"; the name parameter reaches only the model
    // itself. Vertices are shared between faces, so the index array, not the vertex array, defines
    // the triangles.
    auto model = G3D::ArticulatedModel::createEmpty(name);
    auto geometry = model->addGeometry("cube");
    // The three low bits of i choose the sign on x, y and z. For example i = 5 (binary 101) gives
    // (0.5, -0.5, 0.5), and i = 0 gives (-0.5, -0.5, -0.5), the corner that the parser test
    // transforms by hand.
    for (int i = 0; i < 8; ++i) {
        G3D::ArticulatedModel::Vertex v;
        v.position = G3D::Vector3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        v.normal = v.position * 2.0f;
        v.texCoord0 = G3D::Vector2(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f);
        geometry->vertexArray.append(v);
    }
    auto* mesh = model->addMesh("cube", model->addPart("cube"), geometry);
    // Triangles are wound counter-clockwise seen from outside: {4, 5, 6} on the z = 0.5 face has
    // its normal along +z. The list must keep starting with corner 0, because tests take the first
    // index as the (-0.5, -0.5, -0.5) corner, and 12 triangles of 3 give the 36 indices they
    // expect.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces)
        for (int k : f)
            mesh->indexArray.append(k);
    return model;
}

// A small stage with two models, a camera and a spot light. The shared pointers are the same
// entries the stage holds, so a test can change one after construction and the next write sees it.
// Every fixture starts out alike, so when a test writes several as panels, the objects it changes
// are the ones that differ between them.
struct SceneFixture {
    Stage stage{nullptr};
    std::shared_ptr<StageEntryModel> cube;
    std::shared_ptr<StageEntryModel> sphere;
    std::shared_ptr<StageEntryCamera> camera;
    std::shared_ptr<StageEntryLight> spot;

    SceneFixture() {
        cube = std::make_shared<StageEntryModel>("Cube");
        cube->setArticulatedModel(cubeModel("Cube"));
        // Translation, rotation, uneven scale and an off-centre scale pivot are all set, so a
        // matrix composed in the wrong order or without the pivot does not match the entry's own.
        cube->setTranslation(G3D::Vector3(1, 2, 3));
        cube->setRotation(G3D::Vector3(0.3f, 0.5f, -0.2f));
        cube->setScale(G3D::Vector3(2, 1, 0.5f));
        cube->setScalePivotPoint(G3D::Vector3(0.25f, 0, 0));
        stage.addEntryToRoot(cube);

        // The space in the label has to be turned into something a prim name allows. The sphere
        // names this material by uuid rather than by pointer, so the material must also be
        // registered with the stage to be found.
        auto red = std::make_shared<StageMaterial>("Red Paint");
        red->setDiffuseColor(G3D::Color3(0.8f, 0.1f, 0.05f));
        stage.addStageMaterial(red);
        sphere = std::make_shared<StageEntryModel>("Sphere");
        // Despite its label the sphere has the cube's geometry, so it too has 8 vertices and 12
        // triangles; what sets it apart is its material and its placement.
        sphere->setArticulatedModel(cubeModel("Sphere"));
        sphere->material = red->uuid();
        sphere->setTranslation(G3D::Vector3(-4, 0.5f, 0));
        stage.addEntryToRoot(sphere);

        camera = std::make_shared<StageEntryCamera>("Shot Camera");
        camera->cameraFocalLength = 50.0f;
        camera->cameraNearClip = 0.5f;
        camera->cameraFarClip = 500.0f;
        stage.addEntryToRoot(camera);

        spot = std::make_shared<StageEntryLight>("Key");
        // Type 0 is the spot kind: it is expected as a SphereLight prim with a shaping cone. Other
        // tests use type 1, also a SphereLight, and type 2, a DistantLight.
        spot->lightType = 0;
        spot->lightIntensity = 2.5f;
        spot->lightColor = G3D::Color3(1, 0.9f, 0.7f);
        spot->setTranslation(G3D::Vector3(0, 10, 0));
        stage.addEntryToRoot(spot);
    }

    // Writes the stage as a still: no panel time is passed and writeAnimation is not called. The
    // text is taken after finish, when the writer has closed the layer.
    std::string write() {
        std::ostringstream text;
        UsdaWriter writer(text);
        writer.writeHeader(24);
        writer.writeStage("Panel 1", stage, UsdaWriteOptions());
        writer.finish();
        return text.str();
    }
};

// Compares all 16 elements with an absolute tolerance. The checks are non-fatal, so one failure
// reports each element that differs, which helps to tell a transposed matrix from a wrong
// translation.
void expectMatrixNear(const G3D::Matrix4& a, const G3D::Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], 1e-5) << "row " << r << " column " << c;
}

// The process id in the name keeps test processes that run at the same time out of each other's
// folders. Creating a folder that exists already is no error, and the caller removes it when done.
fs::path tempFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("quarvel-usd-" + name + "-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder;
}

// Returns what the command prints on standard output; error output is included only if the command
// itself redirects it. The status is the raw value from pclose, not an exit code: an exit code of
// 1 typically arrives as 256, so callers should compare with 0 only. It is -1 when the pipe cannot
// be opened.
std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    // The buffer is not null-terminated, so the number of bytes read has to go along with it when
    // it is appended; the last block is usually a short one.
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

} // namespace

// Round trip through text: the fixture is written, parsed to a layer, and each prim is compared
// with the live entry it came from, so the expected transforms are not repeated as numbers here.
TEST(UsdaSceneTest, WrittenStageReadsBackWithItsEntriesTransformsAndColour) {
    SceneFixture scene;
    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse(scene.write(), layer, errors)) << errors;

    const UsdaPrim* panel = layer.find("/Scene/Panel_1");
    ASSERT_NE(panel, nullptr);
    // Labels become prim names with spaces replaced by underscores, as "Shot Camera" to
    // Shot_Camera. PanelCamera is not added by the fixture: it is the stage's own camera, which
    // the default write options include.
    const struct {
        const char* name;
        const char* type;
        std::shared_ptr<StageEntry> entry;
    } rows[] = {{"Cube", "Xform", scene.cube},
                {"Sphere", "Xform", scene.sphere},
                {"Shot_Camera", "Camera", scene.camera},
                {"Key", "SphereLight", scene.spot},
                {"PanelCamera", "Camera", scene.stage.panelCamera()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const UsdaPrim* prim = panel->child(row.name);
        ASSERT_NE(prim, nullptr);
        EXPECT_EQ(prim->typeName, row.type);
        expectMatrixNear(UsdaReader::localTransform(*prim), row.entry->matrix());
    }
    // Together with the rows above this rules out extra prims: the five names found are all the
    // panel holds.
    EXPECT_EQ(panel->children.size(), 5u);

    // A binding is a relationship, so its value is a list of target paths rather than a value. The
    // path is looked up from the layer's root because materials are kept in a group beside the
    // scene, not under the panel.
    const UsdaProperty* binding = panel->child("Sphere")->property("material:binding");
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->targets.size(), 1u);
    const UsdaPrim* material = layer.find(binding->targets.front());
    ASSERT_NE(material, nullptr);
    const UsdaPrim* surface = material->child("PreviewSurface");
    ASSERT_NE(surface, nullptr);
    const UsdaValue& colour = surface->property("inputs:diffuseColor")->value;
    ASSERT_EQ(colour.items.size(), 3u);
    // The colour starts as single-precision floats and is read back as doubles, and 0.8f is not
    // exactly 0.8, hence a tolerance. The values 50, 500 and 2.5 below are exact in both types and
    // can be compared as doubles.
    EXPECT_NEAR(colour.items[0].number, 0.8, 1e-6);
    EXPECT_NEAR(colour.items[1].number, 0.1, 1e-6);
    EXPECT_NEAR(colour.items[2].number, 0.05, 1e-6);

    const UsdaPrim* camera = panel->child("Shot_Camera");
    EXPECT_DOUBLE_EQ(camera->property("focalLength")->value.number, 50.0);
    EXPECT_DOUBLE_EQ(camera->property("clippingRange")->value.items[1].number, 500.0);
    const UsdaPrim* spot = panel->child("Key");
    EXPECT_DOUBLE_EQ(spot->property("inputs:intensity")->value.number, 2.5);
    // The fixture sets no cone on the light, so this value follows from the entry's defaults;
    // changing those defaults changes the expected angle.
    EXPECT_NEAR(spot->property("inputs:shaping:cone:angle")->value.number, 22.5, 1e-4);
}

// Here the file goes through the built plug-in library and its factory functions instead of the
// reader linked into the test, so this also covers the loading path the application side uses.
TEST(UsdaSceneTest, PluginParserLoadsTheWrittenFileWithTransformsBakedAndMaterialColour) {
    SceneFixture scene;
    const fs::path file = tempFolder("parser") / "scene.usda";
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the parser opens it.
    std::ofstream(file) << scene.write();

    // The library path comes from the build, and the two strings are the exported functions that
    // create and delete the parser; renaming either in the plug-in breaks the load. The parser and
    // the model are declared after the loader and are therefore destroyed before it.
    dlloader::DLLoader<ModelBaseParser> loader(QUARVEL_USD_PLUGIN, "allocateParser", "deleterParser");
    loader.DLOpenLib();
    std::shared_ptr<ModelBaseParser> parser = loader.DLGetInstance();
    ASSERT_NE(parser, nullptr);
    std::string errors;
    std::shared_ptr<G3D::ArticulatedModel> model = parser->load(file.string(), errors);
    ASSERT_NE(model, nullptr) << errors;
    // Meshes come in the order the entries were added to the stage, cube then sphere. The camera
    // and the light contribute none.
    ASSERT_EQ(model->meshArray().size(), 2u);

    // The cube's first corner lands where the entry's transform puts it.
    const auto& cube = *model->meshArray()[0];
    // The fourth component is 1 so that the translation applies. The parser returns a flat model
    // with transforms already applied to the vertices, so the stored position itself must equal
    // the transformed corner.
    const G3D::Vector4 expected = scene.cube->matrix() * G3D::Vector4(-0.5f, -0.5f, -0.5f, 1);
    const G3D::Vector3& first = cube.geometry->vertexArray[cube.indexArray[0]].position;
    EXPECT_NEAR(first.x, expected.x, 1e-5);
    EXPECT_NEAR(first.y, expected.y, 1e-5);
    EXPECT_NEAR(first.z, expected.z, 1e-5);
    EXPECT_EQ(cube.indexArray.size(), 36);

    const auto& sphere = *model->meshArray()[1];
    ASSERT_NE(sphere.material, nullptr);
    const G3D::Color4& colour = sphere.material->materialSpecification().lambertianConstant;
    EXPECT_NEAR(colour.r, 0.8f, 1e-6);
    EXPECT_NEAR(colour.g, 0.1f, 1e-6);
    EXPECT_NEAR(colour.b, 0.05f, 1e-6);
    fs::remove_all(file.parent_path());
}

// Checks the text against a reader that shares no code with the writer, so a mistake made alike in
// the writer and in the project's own reader still shows.
TEST(UsdaSceneTest, OutsideReaderBuildsTheSameObjects) {
    int status = 0;
    // Both tools must be on the path. Their absence skips the test instead of failing it, since it
    // says nothing about the written file.
    run("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "node or npm is not installed: the outside USD reader (three's USDZ loader) did not run";
    // The script and its package list are copied over on each run, so edits to them take effect,
    // while the installed packages stay in this folder and are reused.
    const fs::path readerDir = QUARVEL_USD_READER_DIR;
    fs::create_directories(readerDir);
    for (const char* name : {"package.json", "read-usda.mjs"})
        fs::copy_file(fs::path(QUARVEL_USD_READER_SOURCE) / name, readerDir / name,
                      fs::copy_options::overwrite_existing);
    // The installed package's own manifest serves as the marker that installation is done, so npm
    // runs only while it is absent. A failed install is a failure rather than a skip, with npm's
    // output as the message.
    if (!fs::exists(readerDir / "node_modules" / "three" / "package.json")) {
        const std::string log = run("cd '" + readerDir.string() + "' && npm install --no-audit --no-fund 2>&1", status);
        ASSERT_EQ(status, 0) << "npm could not install the outside reader:\n" << log;
    }

    for (const bool zeroScale : {false, true}) {
        SCOPED_TRACE(zeroScale ? "zero scale" : "visibility");
        // Two panels with the sphere moving between them: the file carries
        // time samples too, the scene's range, the sets' visibility or scale
        // over time and the meshes' extents, which the outside reader must
        // get through. (The cube, whose matrix is checked, stays: a moving
        // object's panel prims are hidden where its animated copy shows.)
        SceneFixture scene;
        SceneFixture later;
        later.sphere->setTranslation(G3D::Vector3(5, 2, 3));
        std::ostringstream text;
        UsdaWriter writer(text);
        UsdaWriteOptions options;
        options.visibilityAsZeroScale = zeroScale;
        // The header carries the range of the whole scene, 0 to 48, while each stage below gets
        // its own part of it. The stages have to be written before the animation, which is built
        // from how objects differ between them.
        writer.writeHeader(24, UsdaPanelTime{0, 48});
        writer.writeStage("Panel 1", scene.stage, options, {0, 24});
        writer.writeStage("Panel 2", later.stage, options, {24, 48});
        writer.writeAnimation(true);
        writer.finish();
        // Guards the test itself: without time samples in the text, the reader would pass without
        // having met what this test is about.
        ASSERT_NE(text.str().find("timeSamples"), std::string::npos);
        const fs::path file = tempFolder("three") / "scene.usda";
        std::ofstream(file) << text.str();
        const std::string out =
            run("cd '" + readerDir.string() + "' && node read-usda.mjs '" + file.string() + "' 2>&1", status);
        ASSERT_EQ(status, 0) << out;

        // three reads Xforms (not cameras or lights) and gives column-major
        // matrices: element 12 + r is our row r of the translation column.
        std::istringstream lines(out);
        std::string line;
        bool sawCube = false, sawSphere = false;
        // The script prints one object per line as JSON, and the checks search the line's text
        // directly. Lines that belong to other objects, or to warnings, match neither name and are
        // passed over.
        while (std::getline(lines, line)) {
            // Reads the number right after the key. Parsing stops at the first character that
            // cannot belong to a number, so for an array this is its first element, such as the
            // red part of a colour.
            auto numberAfter = [&](const std::string& key, size_t from) {
                return std::strtod(line.c_str() + line.find(key, from) + key.size(), nullptr);
            };
            // The first cube is the first panel's.
            if (!sawCube && line.find("\"name\":\"Cube\"") != std::string::npos) {
                sawCube = true;
                EXPECT_NE(line.find("\"vertices\":8"), std::string::npos) << line;
                const size_t m = line.find("\"matrix\":[");
                std::vector<double> e;
                // The 10 is the length of the searched key, "matrix":[ with its two quotes, so
                // parsing starts at the first element.
                const char* p = line.c_str() + m + 10;
                for (int i = 0; i < 16; ++i) {
                    char* end = nullptr;
                    e.push_back(std::strtod(p, &end));
                    // Steps over the comma after each number; after the sixteenth it steps over
                    // the closing bracket and the loop ends.
                    p = end + 1;
                }
                const G3D::Matrix4 expected = scene.cube->matrix();
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r)
                        EXPECT_NEAR(e[size_t(c * 4 + r)], expected[r][c], 1e-5) << line;
            }
            if (!sawSphere && line.find("\"name\":\"Sphere\"") != std::string::npos) {
                sawSphere = true;
                EXPECT_NEAR(numberAfter("\"color\":[", 0), 0.8, 1e-6) << line;
            }
        }
        // The comparisons above run only when a matching line turns up, so without these flags a
        // reader that printed nothing would pass.
        EXPECT_TRUE(sawCube) << out;
        EXPECT_TRUE(sawSphere) << out;
        fs::remove_all(file.parent_path());
    }
}

TEST(UsdaSceneTest, ReadsMeshesUnderXformOpsAndReferencesWithinTheFile) {
    // Hand-written text, so that the reader meets forms the writer need not produce: separate
    // transform operations, a four-cornered face, face-varying texture coordinates, and a prim
    // without a type that takes its mesh from a reference. The first operation in xformOpOrder is
    // the outermost: a point is scaled by 2 and then moved by 10.
    const std::string text = R"(#usda 1.0
( upAxis = "Y" )
def Xform "World" {
    double3 xformOp:translate = (10, 0, 0)
    float3 xformOp:scale = (2, 2, 2)
    uniform token[] xformOpOrder = ["xformOp:translate", "xformOp:scale"]
    def Mesh "Quad" (
        prepend apiSchemas = ["MaterialBindingAPI"]
    ) {
        int[] faceVertexCounts = [4]
        int[] faceVertexIndices = [0, 1, 2, 3]
        point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
        texCoord2f[] primvars:st = [(0, 0), (1, 0), (1, 1), (0, 1)] ( interpolation = "faceVarying" )
        rel material:binding = </Looks/Blue>
    }
    def "Copy" ( prepend references = </World/Quad> ) {
        double3 xformOp:translate = (0, 5, 0)
        uniform token[] xformOpOrder = ["xformOp:translate"]
    }
}
def Scope "Looks" {
    def Material "Blue" {
        token outputs:surface.connect = </Looks/Blue/Surface.outputs:surface>
        def Shader "Surface" {
            uniform token info:id = "UsdPreviewSurface"
            color3f inputs:diffuseColor = (0, 0, 1)
            float inputs:opacity = 0.5
        }
    }
}
)";
    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse(text, layer, errors)) << errors;
    auto model = UsdaReader::toModel(layer, "quad", "", errors);
    ASSERT_NE(model, nullptr) << errors;
    // The original and the referencing copy each give a mesh, although the points are written
    // once.
    ASSERT_EQ(model->meshArray().size(), 2u);
    const auto& quad = *model->meshArray()[0];
    // The one face with four corners is split into two triangles, which makes 6 indices.
    EXPECT_EQ(quad.indexArray.size(), 6);
    // The second index is point 1 at (1, 0, 0): 1 * 2 + 10 = 12. With the operations applied the
    // other way round it would be (1 + 10) * 2 = 22.
    const G3D::Vector3& corner = quad.geometry->vertexArray[quad.indexArray[1]].position;
    EXPECT_NEAR(corner.x, 12.0f, 1e-6);
    const G3D::Color4& blue = quad.material->materialSpecification().lambertianConstant;
    EXPECT_FLOAT_EQ(blue.b, 1.0f);
    // The shader's separate opacity input ends up as the alpha of the diffuse colour.
    EXPECT_FLOAT_EQ(blue.a, 0.5f);
    // The referenced copy sits 5 units up inside the parent's scale.
    const auto& copy = *model->meshArray()[1];
    // The copy's own offset is applied first and the parent's scale after it, so point 0 goes from
    // y = 0 to 5 and then to 10.
    EXPECT_NEAR(copy.geometry->vertexArray[copy.indexArray[0]].position.y, 10.0f, 1e-6);
}

TEST(UsdaSceneTest, RefusesWhatItCannotReadWithAReason) {
    // A hundred prims are opened and none is closed. The expected reason is the depth, not the
    // missing braces, so the limit has to act while the parser is still descending.
    std::string deep = "#usda 1.0\n";
    for (int i = 0; i < 100; ++i)
        deep += "def Xform \"x\" {\n";
    // Each reason is a piece of text that the error has to contain, not the whole message, so
    // wording around it may change. The outside file's name and the line on which the text breaks
    // off are among them, because the user needs those to find the cause.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } rows[] = {
        {"crate", "PXR-USDC\x01\x02", "binary USD file"},
        {"package", "PK\x03\x04", "package"},
        {"no header", "def Xform \"A\" {}", "#usda"},
        {"other file", "#usda 1.0\ndef \"A\" ( references = @other.usda@</B> ) {}", "other.usda"},
        {"sub-layers", "#usda 1.0\n(\n    subLayers = [@base.usda@]\n)\n", "subLayers"},
        {"missing prim", "#usda 1.0\ndef \"A\" ( references = </Nowhere> ) {}", "names no prim"},
        {"self reference", "#usda 1.0\ndef \"A\" ( references = </A> ) {}", "references itself"},
        {"unterminated", "#usda 1.0\ndef Xform \"A\" { float a = (1, 2", "line 2"},
        {"nesting", deep, "nest too deeply"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UsdaLayer layer;
        std::string errors;
        // All of these are refused by parse itself, before a model is asked for. That includes
        // references: a target that is missing, that is the prim itself or that lies in another
        // file is noticed while the layer is read.
        EXPECT_FALSE(UsdaReader::parse(row.text, layer, errors));
        EXPECT_NE(errors.find(row.reason), std::string::npos) << errors;
    }
}

TEST(UsdaSceneTest, LeavesOutMeshesWhoseCountsOrIndicesDoNotFit) {
    // The mesh has three points, so indices 0 to 2 are valid. In the last row the counts -3 and 6
    // add up to 3, the number of indices given, so comparing the sum alone would accept it; each
    // count has to be checked.
    const struct {
        const char* name;
        const char* mesh;
    } rows[] = {
        {"index past the points", "int[] faceVertexCounts = [3]\nint[] faceVertexIndices = [0, 1, 7]"},
        {"negative index", "int[] faceVertexCounts = [3]\nint[] faceVertexIndices = [0, -1, 2]"},
        {"counts beyond indices", "int[] faceVertexCounts = [3, 3]\nint[] faceVertexIndices = [0, 1, 2]"},
        {"negative count", "int[] faceVertexCounts = [-3, 6]\nint[] faceVertexIndices = [0, 1, 2]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text =
            std::string("#usda 1.0\ndef Mesh \"M\" {\npoint3f[] points = [(0,0,0), (1,0,0), (0,1,0)]\n") + row.mesh +
            "\n}\n";
        UsdaLayer layer;
        std::string errors;
        // The text is well formed, so parsing succeeds. Whether the numbers fit each other is
        // decided only when the model is built.
        ASSERT_TRUE(UsdaReader::parse(text, layer, errors)) << errors;
        // The refused mesh is the only one in the layer, so nothing remains to build and the
        // result is null, with the reason left in the errors.
        EXPECT_EQ(UsdaReader::toModel(layer, "m", "", errors), nullptr);
        EXPECT_NE(errors.find("do not match its points"), std::string::npos) << errors;
    }
}

TEST(UsdaSceneTest, TexturesPlacedBesideTheSceneAreReadFromThereAndNotFromOutsideItsFolder) {
    SceneFixture scene;
    // The lookup returns the material the stage itself holds, so the file name set on it is seen
    // by each write below.
    std::shared_ptr<StageMaterial> red = scene.stage.stageMaterial(scene.sphere->material);
    ASSERT_NE(red, nullptr);
    red->setDiffuseFilename("Textures/wood.png");
    const fs::path folder = tempFolder("textures");
    // The content is no real image. The test compares file names and never decodes the picture.
    std::ofstream(folder / "scene_wood.png") << "png";

    // The first column is the path put into the scene file, the second the file name the reader
    // should give the material. A relative path is taken from the scene file's folder; one that
    // climbs out of it or is absolute leaves the name empty, while the model still loads.
    const struct {
        const char* placed;
        std::string expected;
    } rows[] = {
        {"scene_wood.png", (folder / "scene_wood.png").string()},
        {"../scene_wood.png", ""},
        {"/etc/passwd", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.placed);
        std::vector<std::string> asked;
        std::ostringstream text;
        // The callback receives the material's texture file name and returns the path to write in
        // its place. Here it records the request and answers with the row's path, so the written
        // text can hold a path that real placing would not choose.
        UsdaWriter writer(text, [&](const std::string&, const std::string& file) {
            asked.push_back(file);
            return std::string(row.placed);
        });
        writer.writeHeader(24);
        writer.writeStage("Panel 1", scene.stage, UsdaWriteOptions());
        writer.finish();
        // One material has a texture, so there is exactly one request, with the name as set on the
        // material.
        EXPECT_EQ(asked, std::vector<std::string>{"Textures/wood.png"});
        const fs::path file = folder / "scene.usda";
        std::ofstream(file) << text.str();

        std::string errors;
        // Reading by file name rather than from text gives the reader a folder against which to
        // resolve the texture.
        auto model = UsdaReader::readFile(file.string(), errors);
        ASSERT_NE(model, nullptr) << errors;
        ASSERT_EQ(model->meshArray().size(), 2u);
        const auto& sphere = *model->meshArray()[1];
        EXPECT_EQ(sphere.material->materialSpecification().lambertianFilename, row.expected);
    }
    fs::remove_all(folder);
}

TEST(UsdaSceneTest, ObjectsThatMoveBetweenPanelsGetTimeSamplesAtEachPanelsFrames) {
    // The three stages differ only in the cube's x: 1, -7 and 5. The -7 belongs to the panel
    // without frames, so it must not show up in the animation.
    SceneFixture first;
    SceneFixture unseen;
    SceneFixture second;
    unseen.cube->setTranslation(G3D::Vector3(-7, 2, 3));
    second.cube->setTranslation(G3D::Vector3(5, 2, 3));
    for (const bool stepKeys : {true, false}) {
        SCOPED_TRACE(stepKeys ? "step keys" : "panel starts only");
        std::ostringstream text;
        UsdaWriter writer(text);
        writer.writeHeader(24);
        writer.writeStage("Shot 1", first.stage, UsdaWriteOptions(), {0, 24});
        // A panel that lasts no frames: its pose is never seen.
        writer.writeStage("Shot 1b", unseen.stage, UsdaWriteOptions(), {24, 24});
        writer.writeStage("Shot 2", second.stage, UsdaWriteOptions(), {24, 36});
        // With step keys each panel gets a key on its first and last frame, which holds the pose
        // through the panel even when a viewer interpolates linearly; the change is confined to
        // the step between two panels. Without them there is one key at each panel's start.
        writer.writeAnimation(stepKeys);
        writer.finish();

        UsdaLayer layer;
        std::string errors;
        ASSERT_TRUE(UsdaReader::parse(text.str(), layer, errors)) << errors;
        const UsdaPrim* animation = layer.find("/Scene/Animation");
        ASSERT_NE(animation, nullptr) << text.str();
        // The cube moves; the sphere and the cameras stay where they are.
        ASSERT_EQ(animation->children.size(), 1u) << text.str();
        EXPECT_EQ(animation->children[0]->name, "Cube");
        Timeline timeline = scan(text.str());
        // Samples are kept by prim path and property name. Indexing a missing property gives an
        // empty set, so its absence shows as a wrong list of keys below.
        const auto& samples = timeline.samples["/Scene/Animation/Cube.xformOp:transform"];
        std::vector<double> keys;
        for (const auto& [frame, value] : samples)
            keys.push_back(frame);
        // Ranges exclude their end: panel 0 to 24 has its last frame at 23, and 24 to 36 at 35.
        // The panel from 24 to 24 adds no key, although it starts on the same frame as the one
        // after it.
        const std::vector<double> expected = stepKeys ? std::vector<double>{0, 23, 24, 35} : std::vector<double>{0, 24};
        EXPECT_EQ(keys, expected) << text.str();
        // The translation is the last row of a sample.
        ASSERT_TRUE(samples.count(24));
        // The translation column is not plainly 5, because of the scale pivot: doubling x about
        // 0.25 shifts the cube by 0.25 - 0.5 = -0.25, which the rotation turns into about -0.215
        // along x, giving about 4.785. The pose of the panel without frames would give about -7.2.
        EXPECT_NE(samples.at(24).find("(4.78"), std::string::npos) << samples.at(24);
        // The reference brings the first panel's cube geometry; read as a
        // still model the animated copy takes its first pose.
        expectMatrixNear(UsdaReader::localTransform(*animation->children[0]), first.cube->matrix());
        auto model = UsdaReader::toModel(layer, "shots", "", errors);
        ASSERT_NE(model, nullptr) << errors;
        // Each panel's sphere, the animated cube and the cube of the panel
        // it does not key: the cubes of the panels it keys are hidden, so
        // that the object is shown once.
        EXPECT_EQ(model->meshArray().size(), 5u);
        for (const char* hidden : {"/Scene/Shot_1/Cube", "/Scene/Shot_2/Cube"}) {
            const UsdaPrim* prim = layer.find(hidden);
            ASSERT_NE(prim, nullptr) << hidden;
            ASSERT_NE(prim->property("visibility"), nullptr) << hidden;
            EXPECT_EQ(prim->property("visibility")->value.text, "invisible") << hidden;
        }
        // This cube needs no hiding of its own, since the animated copy does not stand in for it.
        EXPECT_EQ(layer.find("/Scene/Shot_1b/Cube")->property("visibility"), nullptr);
    }
}

TEST(UsdaSceneTest, EachPanelsSetIsShownDuringItsOwnFramesOnly) {
    SceneFixture a, b, empty, c;
    // The ranges join without gaps, so at each time from 0 up to 72 exactly one set should show.
    // The one from 36 to 36 contains no time at all and must stay hidden throughout.
    const struct {
        const char* prim;
        SceneFixture* scene;
        UsdaPanelTime time;
    } panels[] = {{"A", &a, {0, 24}}, {"B", &b, {24, 36}}, {"Empty", &empty, {36, 36}}, {"C", &c, {36, 72}}};
    for (const bool zeroScale : {false, true}) {
        SCOPED_TRACE(zeroScale ? "zero scale" : "visibility");
        UsdaWriteOptions options;
        options.visibilityAsZeroScale = zeroScale;
        std::ostringstream out;
        UsdaWriter writer(out);
        writer.writeHeader(24, UsdaPanelTime{0, 72});
        for (const auto& panel : panels)
            writer.writeStage(panel.prim, panel.scene->stage, options, panel.time);
        writer.writeAnimation(true);
        writer.finish();
        const std::string text = out.str();

        UsdaLayer layer;
        std::string errors;
        ASSERT_TRUE(UsdaReader::parse(text, layer, errors)) << errors;
        Timeline timeline = scan(text);
        // The scan keeps metadata as raw text, so the quotes are part of the value.
        EXPECT_EQ(timeline.metadata["defaultPrim"], "\"Scene\"");
        ASSERT_EQ(layer.root.children.size(), 2u) << "the scene and its materials";
        EXPECT_EQ(layer.root.children[0]->name, "Scene");
        EXPECT_EQ(timeline.metadata["startTimeCode"], "0");
        // The end given to the header is exclusive, while endTimeCode names the last frame itself:
        // 72 becomes 71.
        EXPECT_EQ(timeline.metadata["endTimeCode"], "71");

        for (const auto& panel : panels) {
            SCOPED_TRACE(panel.prim);
            const std::string path = std::string("/Scene/") + panel.prim;
            ASSERT_NE(layer.find(path), nullptr);
            const auto& visibility = timeline.samples[path + ".visibility"];
            const auto& scale = timeline.samples[path + ".xformOp:scale"];
            // A set is hidden by one means only, either samples of visibility or samples of scale,
            // depending on the option.
            ASSERT_FALSE((zeroScale ? scale : visibility).empty()) << text;
            EXPECT_TRUE((zeroScale ? visibility : scale).empty()) << text;
            // Half frames too: a scale between 0 and 1 shows two sets.
            for (double frame = 0; frame < 72; frame += 0.5) {
                // The start belongs to the panel and the end to the next one, so at frame 24 the
                // second panel shows and the first does not.
                const bool own = frame >= panel.time.start && frame < panel.time.end;
                if (zeroScale) {
                    // Scale is interpolated linearly between samples, so the switch must fall
                    // within the last half frame: at 23.5 the first panel's scale is still exactly
                    // 1, and at 24 it is 0. Visibility is a token, which holds its last value
                    // until the next sample.
                    EXPECT_EQ(linearAt(scale, frame), own ? 1.0 : 0.0) << "frame " << frame;
                } else {
                    EXPECT_EQ(heldAt(visibility, frame), own ? "\"inherited\"" : "\"invisible\"") << "frame " << frame;
                }
            }
        }
        if (zeroScale) {
            // Searches the whole text, so single hidden prims may not fall back on visibility
            // either.
            EXPECT_EQ(text.find("visibility"), std::string::npos) << text;
        }
    }
}

TEST(UsdaSceneTest, AMovingObjectShowsOnlyOverThePanelsThatShowIt) {
    // The cube is missing from the middle panel, the sphere hidden and the
    // light off in the first (whose prims the copies reference); each
    // moves in the last.
    SceneFixture a, b, c;
    b.stage.removeEntry(b.cube, false, true);
    a.sphere->setVisibility(false);
    a.spot->lightActive = false;
    c.cube->setTranslation(G3D::Vector3(5, 2, 3));
    c.sphere->setTranslation(G3D::Vector3(-1, 0.5f, 0));
    c.spot->setTranslation(G3D::Vector3(0, 12, 0));
    // The map gives, for each object that should be seen, the number of prims that show it. A
    // count of 1 means that the panel's own prim and the animated copy never show together; an
    // object that should not be seen has no entry at all.
    const struct {
        SceneFixture* scene;
        UsdaPanelTime time;
        std::map<std::string, size_t> shown;
    } panels[] = {
        {&a, {0, 24}, {{"Cube", 1}, {"PanelCamera", 1}, {"Shot_Camera", 1}}},
        {&b, {24, 36}, {{"Key", 1}, {"PanelCamera", 1}, {"Shot_Camera", 1}, {"Sphere", 1}}},
        {&c, {36, 72}, {{"Cube", 1}, {"Key", 1}, {"PanelCamera", 1}, {"Shot_Camera", 1}, {"Sphere", 1}}},
    };
    for (const bool zeroScale : {false, true})
        for (const bool stepKeys : {true, false}) {
            SCOPED_TRACE(std::string(zeroScale ? "zero scale" : "visibility") + (stepKeys ? ", step keys" : ""));
            UsdaWriteOptions options;
            options.visibilityAsZeroScale = zeroScale;
            std::ostringstream out;
            UsdaWriter writer(out);
            writer.writeHeader(24, UsdaPanelTime{0, 72});
            for (size_t i = 0; i < 3; ++i)
                writer.writeStage("Panel " + std::to_string(i + 1), panels[i].scene->stage, options, panels[i].time);
            writer.writeAnimation(stepKeys);
            writer.finish();
            const Timeline timeline = scan(out.str());
            // Cube, Sphere and Key move and get animated copies. The two cameras stay put and are
            // shown by the panels' own prims.
            ASSERT_EQ(timeline.prims.at("/Scene/Animation").children.size(), 3u) << out.str();
            // Visibility and scale are inherited and references bring in further prims, so the raw
            // samples are first composed into a tree that can be asked what is showing at a given
            // time.
            const ComposedPrim layer = compose(timeline, "");
            for (const auto& panel : panels)
                for (double time = panel.time.start; time < panel.time.end; time += 0.5) {
                    SCOPED_TRACE("time " + std::to_string(time));
                    std::map<std::string, std::set<std::string>> owners;
                    for (const Shown& shown : shownAt(layer, time)) {
                        // "/Scene/<panel or Animation>/<object>/..."
                        const size_t object = shown.path.find('/', 7);
                        const size_t end = shown.path.find('/', object + 1);
                        // When the object is the last part of the path no further slash is found,
                        // and both substrings simply run to the end. The owners form a set, so an
                        // object that shows several prims beneath it still counts once.
                        owners[shown.path.substr(object + 1, end - object - 1)].insert(shown.path.substr(0, end));
                    }
                    std::map<std::string, size_t> counts;
                    for (const auto& [object, prims] : owners)
                        counts[object] = prims.size();
                    // Comparing whole maps catches an object that is missing, one that is doubled
                    // and one that should not be there.
                    EXPECT_EQ(counts, panel.shown);
                }
        }
}

TEST(UsdaSceneTest, AnObjectThatBecomesAnotherKindOfPrimShowsAsEachPanelHasIt) {
    // One label, moving, on another kind of entry in the second panel.
    auto camera = [](float x) {
        auto entry = std::make_shared<StageEntryCamera>("Thing");
        entry->setTranslation(G3D::Vector3(x, 0, 0));
        // Returned as the base type so that cameras and lights fit the same columns of the table
        // below.
        return std::shared_ptr<StageEntry>(entry);
    };
    auto light = [](float x, int type) {
        auto entry = std::make_shared<StageEntryLight>("Thing");
        entry->lightType = type;
        entry->setTranslation(G3D::Vector3(x, 0, 0));
        return std::shared_ptr<StageEntry>(entry);
    };
    // In the second row both entries are lights, yet their types are written as different kinds of
    // prim, so comparing the entries' classes would not be enough to notice the change.
    const struct {
        const char* name;
        std::shared_ptr<StageEntry> first, second;
        const char *firstType, *secondType;
    } rows[] = {
        {"camera, then light", camera(0), light(4, 1), "Camera", "SphereLight"},
        {"spot, then distant light", light(0, 0), light(4, 2), "SphereLight", "DistantLight"},
    };
    for (const auto& row : rows)
        for (const bool zeroScale : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (zeroScale ? ", zero scale" : ", visibility"));
            // The stages are new on each pass, while the entries come from the table and are used
            // for both ways of hiding.
            Stage a{nullptr}, b{nullptr};
            a.addEntryToRoot(row.first);
            b.addEntryToRoot(row.second);
            UsdaWriteOptions options;
            // Without this the panel's own camera would be listed among the shown prims, and the
            // comparison with a single type would fail.
            options.panelCamera = false;
            options.visibilityAsZeroScale = zeroScale;
            std::ostringstream out;
            UsdaWriter writer(out);
            writer.writeHeader(24, UsdaPanelTime{0, 48});
            writer.writeStage("A", a, options, {0, 24});
            writer.writeStage("B", b, options, {24, 48});
            writer.writeAnimation(true);
            writer.finish();
            const ComposedPrim layer = compose(scan(out.str()), "");
            for (double time = 0; time < 48; time += 0.5) {
                SCOPED_TRACE("time " + std::to_string(time));
                std::vector<std::string> types;
                for (const Shown& shown : shownAt(layer, time))
                    types.push_back(shown.type);
                // The list must hold exactly one type, so showing nothing at some time fails just
                // as showing both prims does.
                EXPECT_EQ(types, std::vector<std::string>{time < 24 ? row.firstType : row.secondType}) << out.str();
            }
        }
}

TEST(UsdaSceneTest, EveryMeshCarriesTheExtentOfItsPointsAsWritten) {
    SceneFixture scene;
    // A part placed inside its model: the points, and so the extent, are
    // in the mesh's own space with the part's placement applied.
    auto model = cubeModel("Offset");
    // Moves the part, not the entry. The offset therefore has to appear in the written points,
    // while the entry's transform stays as it was.
    model->partArray()[0]->cframe.translation = G3D::Vector3(10, -3, 0.25f);
    auto offset = std::make_shared<StageEntryModel>("Offset");
    offset->setArticulatedModel(model);
    scene.stage.addEntryToRoot(offset);

    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse(scene.write(), layer, errors)) << errors;
    std::vector<const UsdaPrim*> meshes;
    // A std::function, because the lambda has to call itself by name. The collected pointers refer
    // to prims owned by the layer, which stays unchanged while they are in use.
    std::function<void(const UsdaPrim&)> walk = [&](const UsdaPrim& prim) {
        if (prim.typeName == "Mesh")
            meshes.push_back(&prim);
        for (const auto& child : prim.children)
            walk(*child);
    };
    walk(layer.root);
    // One mesh each for Cube, Sphere and Offset.
    ASSERT_EQ(meshes.size(), 3u);
    for (const UsdaPrim* mesh : meshes) {
        SCOPED_TRACE(mesh->name);
        const UsdaProperty* extent = mesh->property("extent");
        const UsdaProperty* points = mesh->property("points");
        ASSERT_NE(extent, nullptr);
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(extent->typeName, "float3[]");
        // An extent is two corners, the lowest and then the highest value on each axis.
        const auto bounds = UsdaTimelineScan::triples(extent->value);
        const auto corners = UsdaTimelineScan::triples(points->value);
        ASSERT_EQ(bounds.size(), 2u);
        ASSERT_FALSE(corners.empty());
        for (size_t axis = 0; axis < 3; ++axis) {
            double low = 1e30, high = -1e30;
            for (const auto& point : corners) {
                low = std::min(low, point[axis]);
                high = std::max(high, point[axis]);
            }
            // Compared exactly, not with a tolerance: the bounds must equal the points as they
            // stand in the text, so the two may not be rounded differently.
            EXPECT_EQ(bounds[0][axis], low) << "axis " << axis;
            EXPECT_EQ(bounds[1][axis], high) << "axis " << axis;
        }
    }
    const UsdaPrim* placed = layer.find("/Scene/Panel_1/Offset/Geometry_cube");
    ASSERT_NE(placed, nullptr);
    const auto placedBounds = UsdaTimelineScan::triples(placed->property("extent")->value);
    ASSERT_EQ(placedBounds.size(), 2u);
    // The cube reaches 0.5 to each side of its centre, so the lowest x is 10 - 0.5 = 9.5 and the
    // highest y is -3 + 0.5 = -2.5.
    EXPECT_DOUBLE_EQ(placedBounds[0][0], 9.5);
    EXPECT_DOUBLE_EQ(placedBounds[1][1], -2.5);
}

TEST(UsdaSceneTest, APanelNamedLikeTheAnimationGroupGetsItsOwnPrim) {
    SceneFixture first;
    SceneFixture second;
    // One object has to move, or there would be nothing to animate and no clash of names to test.
    second.cube->setTranslation(G3D::Vector3(5, 2, 3));
    std::ostringstream text;
    UsdaWriter writer(text);
    writer.writeHeader(24, UsdaPanelTime{0, 48});
    // This panel is written before the animation group exists, so the group's name has to be kept
    // free from the start. A panel called Scene is no clash, because names need to differ only
    // among siblings and the root of that name is its parent.
    writer.writeStage("Animation", first.stage, UsdaWriteOptions(), {0, 24});
    writer.writeStage("Scene", second.stage, UsdaWriteOptions(), {24, 48});
    writer.writeAnimation(true);
    writer.finish();
    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse(text.str(), layer, errors)) << errors;
    const UsdaPrim* root = layer.find("/Scene");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    for (const auto& child : root->children)
        names.push_back(child->name);
    // The panels come first in the order written, and the animation group follows because it is
    // written last.
    EXPECT_EQ(names, (std::vector<std::string>{"Animation_2", "Scene", "Animation"}));
    EXPECT_NE(layer.find("/Scene/Animation/Cube"), nullptr);
    EXPECT_NE(layer.find("/Scene/Animation_2/Cube"), nullptr);
}

TEST(UsdaSceneTest, ASceneOfPanelsThatLastNoFramesSpansOneFrame) {
    // The largest int probes the overflow case: a scene that starts there cannot be made one frame
    // longer by adding 1 to its end.
    const int last = std::numeric_limits<int>::max();
    // An empty range would put the last frame before the first: 5 to 5 would end at 4. It is
    // widened to one frame instead, giving 5 and 5. At the largest int there is no room above, so
    // both codes are one less than that value.
    const struct {
        UsdaPanelTime scene;
        std::string start, end;
    } rows[] = {{{5, 5}, "5", "5"}, {{last, last}, std::to_string(last - 1), std::to_string(last - 1)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.start);
        SceneFixture fixture;
        std::ostringstream text;
        UsdaWriter writer(text);
        writer.writeHeader(24, row.scene);
        writer.writeStage("Panel 1", fixture.stage, UsdaWriteOptions(), row.scene);
        writer.finish();
        Timeline timeline = scan(text.str());
        EXPECT_EQ(timeline.metadata["startTimeCode"], row.start);
        EXPECT_EQ(timeline.metadata["endTimeCode"], row.end);
        // Never shown.
        const auto& visibility = timeline.samples["/Scene/Panel_1.visibility"];
        // A single sample is enough, as its value holds at all times; the panel has no frames of
        // its own in which to switch on.
        ASSERT_EQ(visibility.size(), 1u) << text.str();
        EXPECT_EQ(visibility.begin()->second, "\"invisible\"");
    }
}

} // namespace UsdaSceneTestCases
