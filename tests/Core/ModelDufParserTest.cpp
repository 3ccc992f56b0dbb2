/*
 * Drives a parser that turns gzip-packed or plain DSF and DUF JSON into an articulated model,
 * using small files written below a temporary library folder. The fixture makes that folder,
 * redirects the parser's log stream into a string and undoes both afterwards. Each test writes its
 * files first and then loads one of them. Results show up in three places: the model's meshes, the
 * errors text for files that could not be read, and the log for content that was skipped or
 * doubtful. Two free functions that judge the gzip size hint are checked directly.
 */
#include "Core/ModelDufParser.h"
#include "tests/Core/AllocationWatch.h"

#include "Core/Log.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ModelDufParserTestCases {

using G3D::Vector3;

namespace {

namespace fs = std::filesystem;

// A DSF asset with one geometry: the unit quad in the XY plane.
std::string quadAsset(const std::string& id, const std::string& polygons = "[[0, 0, 0, 1, 2, 3]]") {
    // Each polygon starts with two numbers that are not vertex indices, so [0, 0, 0, 1, 2, 3] is
    // the quad 0 1 2 3. The id and polygons go in unescaped, so callers must pass text that is
    // valid inside JSON.
    return "{\"file_version\": \"0.6.0.0\", \"geometry_library\": [{\"id\": \"" + id +
           "\", \"name\": \"Quad\", \"type\": \"polygon_mesh\","
           "\"vertices\": {\"count\": 4, \"values\": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]]},"
           "\"polylist\": {\"count\": 1, \"values\": " +
           polygons + "}}]}";
}

// A DUF scene whose nodes name the given urls, each with `entries` geometry entries.
std::string sceneOf(const std::vector<std::string>& urls, int entries = 1) {
    // Commas go before each element but the first, which keeps the JSON valid for empty lists too.
    // The geometry entries of one node share its url and differ just in their ids g0, g1 and so
    // on.
    std::string nodes;
    for (size_t i = 0; i < urls.size(); ++i) {
        std::string geometries;
        for (int g = 0; g < entries; ++g)
            geometries += std::string(g ? "," : "") + "{\"id\": \"g" + std::to_string(g) + "\"}";
        nodes += std::string(i ? "," : "") + "{\"id\": \"n" + std::to_string(i) + "\", \"url\": \"" + urls[i] +
                 "\", \"geometries\": [" + geometries + "]}";
    }
    return "{\"scene\": {\"nodes\": [" + nodes + "]}}";
}

class ModelDufParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name, so tests of this fixture do not share files.
        // Leftovers of an aborted run are removed before the folders are made.
        root = fs::temp_directory_path() /
               ("ModelDufParserTest-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        library = root / "Lib";
        fs::create_directories(library / "data");
        // The log stream is a global pointer. It must be put back in TearDown because log dies
        // with the fixture and the pointer would dangle.
        previousOut = out;
        out = &log;
    }
    void TearDown() override {
        out = previousOut;
        fs::remove_all(root);
    }

    std::string writeGzip(const fs::path& path, const std::string& text) {
        // gzopen creates the file but not its folders. Mode "wb" truncates, so a test may write
        // the same path again and again.
        fs::create_directories(path.parent_path());
        gzFile gz = gzopen(path.string().c_str(), "wb");
        gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
        gzclose(gz);
        return path.string();
    }

    std::shared_ptr<G3D::ArticulatedModel> load(const std::string& path, std::string& errors) {
        // A new parser serves each load, so nothing it remembers about files already read carries
        // over to the next one.
        return ModelDufParser().load(library.string(), path, errors);
    }

    fs::path root, library;
    std::ostringstream log;
    std::ostream* previousOut = nullptr;
};

TEST_F(ModelDufParserTest, GzipQuadGivesTwoTrianglesWithTheFaceNormal) {
    const std::string path = writeGzip(library / "data/quad.dsf", quadAsset("quad"));
    std::string errors;
    auto model = load(path, errors);
    ASSERT_TRUE(model);
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_EQ(model->name(), path);
    ASSERT_EQ(model->meshArray().size(), 1u);
    const auto& mesh = *model->meshArray()[0];
    EXPECT_EQ(mesh.name, "quad");
    // The fan turns around vertex 3, the last one: edge 0-1 gives 0 1 3 and edge 1-2 gives 1 2 3.
    // Edges that touch vertex 3 give no triangle.
    EXPECT_EQ(mesh.indexArray, (G3D::Array<int>{0, 1, 3, 1, 2, 3}));
    EXPECT_TRUE(mesh.twoSided);
    ASSERT_EQ(mesh.geometry->vertexArray.size(), 4);
    for (const auto& v : mesh.geometry->vertexArray)
        EXPECT_NEAR((v.normal - Vector3(0, 0, 1)).length(), 0.0f, 1e-6f);
    EXPECT_EQ(mesh.geometry->boundingBox, G3D::AABox(Vector3(0, 0, 0), Vector3(1, 1, 0)));
    EXPECT_EQ(mesh.material->materialSpecification().lambertianConstant, G3D::Color4(1, 1, 1, 1));
}

TEST_F(ModelDufParserTest, PolygonsFanAroundTheirLastVertex) {
    struct Case {
        std::string polygons;
        G3D::Array<int> triangles;
    };
    // Three vertices give one triangle and two give none. A bad index drops its polygon but keeps
    // the mesh, and in the last case the stray 5 and the short [1] are passed over without losing
    // the good polygon before them.
    const Case cases[] = {
        {"[[0, 0, 0, 1, 2]]", {0, 1, 2}},
        {"[[0, 0, 0, 1]]", {}},
        {"[[0, 0, 0, 1, 9]]", {}},     // an index with no position
        {"[[0, 0, 0, \"x\", 2]]", {}}, // an index that is not a number
        {"[[0, 0, 0, 1, 2], 5, [1]]", {0, 1, 2}},
    };
    for (const auto& c : cases) {
        const std::string path = writeGzip(library / "data/p.dsf", quadAsset("p", c.polygons));
        std::string errors;
        auto model = load(path, errors);
        ASSERT_EQ(model->meshArray().size(), 1u) << c.polygons;
        EXPECT_EQ(model->meshArray()[0]->indexArray, c.triangles) << c.polygons;
    }
}

TEST_F(ModelDufParserTest, CountMismatchIsLoggedAndTheValuesUsed) {
    // The count says 5 while four vertices follow, and the last of them has two coordinates. The
    // values win over the count, and the missing z reads as 0.
    const std::string text = "{\"geometry_library\": [{\"id\": \"m\", \"vertices\": {\"count\": 5, \"values\": "
                             "[[0,0,0],[1,0,0],[1,1,0],[0,1]]}}]}";
    const std::string path = writeGzip(library / "data/m.dsf", text);
    std::string errors;
    auto model = load(path, errors);
    EXPECT_NE(log.str().find("Count Missmatch: 5 4"), std::string::npos);
    ASSERT_EQ(model->geometryArray().size(), 1u);
    const auto& vertices = model->geometryArray()[0]->vertexArray;
    ASSERT_EQ(vertices.size(), 4);
    EXPECT_EQ(vertices[3].position, Vector3(0, 1, 0));
    // No polylist: no triangles, zero normals.
    EXPECT_TRUE(model->meshArray()[0]->indexArray.empty());
    EXPECT_EQ(vertices[0].normal, Vector3());
}

TEST_F(ModelDufParserTest, SceneReferenceWithEscapedSpaceIsReadBelowTheLibrary) {
    writeGzip(library / "data/My Assets/box.dsf", quadAsset("box"));
    // The %20 must be decoded before the file is looked up, and the part after # names a geometry
    // and is not part of the path.
    const std::string scene = writeGzip(root / "scene.duf", sceneOf({"/data/My%20Assets/box.dsf#box"}));
    std::string errors;
    auto model = load(scene, errors);
    EXPECT_TRUE(errors.empty()) << errors;
    ASSERT_EQ(model->meshArray().size(), 1u);
    EXPECT_EQ(model->meshArray()[0]->name, "box");
}

TEST_F(ModelDufParserTest, NodeWithSeveralGeometryEntriesReadsItsFileOnce) {
    writeGzip(library / "data/box.dsf", quadAsset("box"));
    // Three entries with the same url would give three meshes if each one triggered a read.
    const std::string scene = writeGzip(root / "scene.duf", sceneOf({"/data/box.dsf#box"}, 3));
    std::string errors;
    auto model = load(scene, errors);
    EXPECT_EQ(model->meshArray().size(), 1u);
}

TEST_F(ModelDufParserTest, ReferencesLeavingTheLibraryAreNotFollowed) {
    // The file really exists one level above the library, so an empty model comes from the refusal
    // and not from a failed open. The urls below reach it by a leading .., by climbing out of
    // data, by percent-encoded dots and by its absolute path.
    writeGzip(root / "secret.dsf", quadAsset("secret"));
    const std::string scene =
        writeGzip(library / "data/scene.duf", sceneOf({"/../secret.dsf", "/data/../../secret.dsf#x",
                                                       "/data/%2e%2e/../secret.dsf", (root / "secret.dsf").string()}));
    std::string errors;
    auto model = load(scene, errors);
    EXPECT_TRUE(model->meshArray().empty());
    EXPECT_NE(log.str().find("outside the library folder"), std::string::npos);
}

TEST_F(ModelDufParserTest, SymlinkOutOfTheLibraryIsNotFollowed) {
    writeGzip(root / "outside/secret.dsf", quadAsset("secret"));
    // The url has no .. in it and looks as if it stayed inside. The folder it leads to is known
    // just after links are resolved, so a check of the path's text would not be enough.
    fs::create_directory_symlink(root / "outside", library / "data/link");
    const std::string scene = writeGzip(library / "data/scene.duf", sceneOf({"/data/link/secret.dsf"}));
    std::string errors;
    EXPECT_TRUE(load(scene, errors)->meshArray().empty());
}

TEST_F(ModelDufParserTest, FilesNamingEachOtherAreReadOnce) {
    // a references b, b references a and itself; each also has geometry.
    const auto withScene = [](const std::string& id, const std::vector<std::string>& urls) {
        // Dropping the asset's closing brace and the scene's opening one joins the two into a
        // single JSON object with both a geometry_library and a scene.
        std::string asset = quadAsset(id);
        std::string scene = sceneOf(urls);
        return asset.substr(0, asset.size() - 1) + ", " + scene.substr(1);
    };
    writeGzip(library / "data/a.dsf", withScene("a", {"/data/b.dsf"}));
    writeGzip(library / "data/b.dsf", withScene("b", {"/data/a.dsf", "/data/b.dsf"}));
    std::string errors;
    auto model = load((library / "data/a.dsf").string(), errors);
    ASSERT_EQ(model->meshArray().size(), 2u);
    // References are followed before a file's own geometry is added. Loading a goes to b, b finds
    // a and itself already taken and adds its mesh, and then a adds its own.
    EXPECT_EQ(model->meshArray()[0]->name, "b");
    EXPECT_EQ(model->meshArray()[1]->name, "a");
}

TEST_F(ModelDufParserTest, UnreadableFilesGiveAnEmptyModelAndTheirText) {
    std::string errors;
    auto model = load((library / "missing.duf").string(), errors);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->partArray().empty());
    EXPECT_EQ(errors, "GZfile open failed\n");

    // Plain JSON whose last four bytes read as a size below its length.
    const fs::path plain = library / "plain.duf";
    // zlib passes a file without a gzip header through unchanged, so the JSON is read as it
    // stands. The four newlines mean nothing to JSON but give the size hint 0x0A0A0A0A.
    std::ofstream(plain) << "{}\n\n\n\n";
    errors.clear();
    model = load(plain.string(), errors);
    EXPECT_TRUE(model->partArray().empty());

    // An archive that opens but inflates to nothing is a read failure, with its own text, unlike
    // the open failure above.
    const std::string empty = writeGzip(library / "empty.duf", "");
    errors.clear();
    model = load(empty, errors);
    EXPECT_EQ(errors, "GZfile read failed \n");

    // Bad JSON in a readable file also ends in an empty model, but errors stays empty because the
    // file itself was read.
    const std::string broken = writeGzip(library / "broken.duf", "{\"geometry_library\": [");
    errors.clear();
    model = load(broken, errors);
    EXPECT_TRUE(model->partArray().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ModelDufParserTest, DeeplyNestedJsonDoesNotExhaustTheStack) {
    // 200000 open brackets would cost a recursive reader one stack frame each. The test passes if
    // the load returns at all, with no parts.
    const std::string path = writeGzip(library / "deep.duf", std::string(200000, '[') + std::string(200000, ']'));
    std::string errors;
    auto model = load(path, errors);
    EXPECT_TRUE(model->partArray().empty());
}

TEST_F(ModelDufParserTest, WrongKindsAreTreatedAsMissing) {
    // nodes is a number and geometry_library an object where arrays are expected. Both are logged
    // like absent keys and the load goes on, so the two messages appear in one run.
    const std::string path =
        writeGzip(library / "kinds.duf", "{\"scene\": {\"nodes\": 5}, \"geometry_library\": {\"id\": 1}}");
    std::string errors;
    auto model = load(path, errors);
    EXPECT_TRUE(model->partArray().empty());
    EXPECT_NE(log.str().find("nodes read failed "), std::string::npos);
    EXPECT_NE(log.str().find("geometry_library read failed "), std::string::npos);
}

TEST_F(ModelDufParserTest, GzipSizeHintIsTheLastFourBytes) {
    const fs::path plain = library / "hint.bin";
    // The hint is little-endian, so the bytes 04 03 02 01 read as 0x01020304, and the leading "xx"
    // must not matter. A file of fewer than four bytes and a missing file both give 0.
    std::ofstream(plain, std::ios::binary) << "xx" << '\x04' << '\x03' << '\x02' << '\x01';
    EXPECT_EQ(getGZipFileSize(plain.string()), 0x01020304u);
    std::ofstream(plain, std::ios::binary | std::ios::trunc) << "abc";
    EXPECT_EQ(getGZipFileSize(plain.string()), 0u);
    EXPECT_EQ(getGZipFileSize((library / "none").string()), 0u);
}

TEST_F(ModelDufParserTest, ImplausibleSizeHintReservesNothing) {
    // 11 bytes of plain text whose last four bytes claim 1 GiB.
    const fs::path path = library / "claims.duf";
    // Streaming single chars writes the zero bytes too, which a string literal would cut short.
    // The JSON is 7 bytes long, and the tail reads as 0x40000000.
    std::ofstream(path, std::ios::binary) << "{\"a\":1}" << '\x00' << '\x00' << '\x00' << '\x40';
    ASSERT_EQ(fs::file_size(path), 11u);
    ASSERT_EQ(getGZipFileSize(path.string()), 0x40000000u);
    std::string errors;
    // The watch starts after the file is written and just before the load. A buffer sized from the
    // hint would ask for 1 GiB, far over the 1 MiB limit below.
    AllocationWatch watch;
    load(path.string(), errors);
    EXPECT_LT(watch.largestRequest(), size_t(1) << 20);
}

// gzip spends at least 18 bytes on header and trailer, and deflate reaches at most 1032 to 1. A
// 100-byte file can thus hold up to 82 * 1032 = 84624 bytes: that hint is accepted and reserves
// two bytes more, and 84625 reserves nothing. An 18-byte file leaves a bound of 0.
TEST_F(ModelDufParserTest, SizeHintIsUsedOnlyWhenDeflateCouldReachIt) {
    struct Case {
        G3D::uint32 hint;
        uintmax_t fileBytes;
        size_t reserved;
    } cases[] = {
        {1000, 100, 1002},                  // ordinary compression
        {(100 - 18) * 1032, 100, (100 - 18) * 1032 + 2}, // the densest deflate can be
        {(100 - 18) * 1032 + 1, 100, 0},    // beyond it
        {0x40000000u, 11, 0},               // a plain-text file's last bytes
        {5, 18, 0},                         // no room for any compressed data
    };
    for (const Case& c : cases)
        EXPECT_EQ(plausibleInflatedBytes(c.hint, c.fileBytes), c.reserved) << c.hint << " " << c.fileBytes;
}

} // namespace

} // namespace ModelDufParserTestCases
