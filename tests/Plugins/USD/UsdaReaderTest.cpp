// The USD text reader on what files can do to it: references composed once
// however often they are taken in, chains of references bounded apart from
// plain nesting, operations named without their prefix, repeated properties,
// numbers beyond a float's range, faults of instanced meshes said once, and
// files beyond the reader's bounds.

#include "Plugins/USD/UsdaReader.h"
#include "tests/Support/BoundedChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace UsdaReaderTestCases {

namespace {

const char* const kTriangle = "    int[] faceVertexCounts = [3]\n"
                              "    int[] faceVertexIndices = [0, 1, 2]\n"
                              "    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]\n";

std::shared_ptr<G3D::ArticulatedModel> model(const std::string& text, std::string& errors) {
    UsdaLayer layer;
    if (!UsdaReader::parse(text, layer, errors))
        return nullptr;
    return UsdaReader::toModel(layer, "m", "", errors);
}

// Prims "P0" .. "P<n>", each referencing the one after it; the last holds a
// mesh, so the first takes it in through n references.
std::string referenceChain(int n) {
    std::string text = "#usda 1.0\n";
    for (int i = 0; i < n; ++i)
        text += "def Xform \"P" + std::to_string(i) + "\" ( references = </P" + std::to_string(i + 1) + "> ) {}\n";
    text += "def Xform \"P" + std::to_string(n) + "\" {\n def Mesh \"M\" {\n" + kTriangle + " }\n}\n";
    return text;
}

// A 4-way diamond of references, levels deep, over the leaf prim "M" of the
// given type and body: "L<k>" holds four prims that each reference
// "L<k-1>", so the last level takes the leaf in 4^levels times.
std::string diamond(int levels, const std::string& leafType, const std::string& leafBody) {
    std::string text = "#usda 1.0\ndef " + leafType + " \"M\" {\n" + leafBody + "}\n";
    std::string below = "/M";
    for (int k = 1; k <= levels; ++k) {
        text += "def Xform \"L" + std::to_string(k) + "\" {\n";
        for (int c = 0; c < 4; ++c)
            text += " def \"c" + std::to_string(c) + "\" ( references = <" + below + "> ) {}\n";
        text += "}\n";
        below = "/L" + std::to_string(k);
    }
    return text;
}

// The number of lines of text that hold what.
size_t linesWith(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

std::filesystem::path writeTemporary(const std::string& name, const std::string& text) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quarvel-usda-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// CPU time of the calling thread, in seconds.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

TEST(UsdaReaderTest, ReferencesAreTakenInThroughOtherReferencesAndATargetNamedTwiceOnce) {
    // B takes in C's mesh, A takes in B (with its mesh from C), named twice
    // but taken in once: three meshes, two of them moved by B's translation,
    // which A takes in too.
    const std::string text = std::string("#usda 1.0\n"
                                         "def Xform \"A\" ( references = [</B>, </B>] ) {}\n"
                                         "def Xform \"B\" ( references = </C> ) {\n"
                                         "    double3 xformOp:translate = (0, 10, 0)\n"
                                         "    uniform token[] xformOpOrder = [\"xformOp:translate\"]\n"
                                         "}\n"
                                         "def Xform \"C\" {\n def Mesh \"M\" {\n") +
                             kTriangle + " }\n}\n";
    std::string errors;
    auto read = model(text, errors);
    ASSERT_NE(read, nullptr) << errors;
    ASSERT_EQ(read->meshArray().size(), 3u);
    int raised = 0;
    for (const auto& mesh : read->meshArray())
        raised += mesh->geometry->vertexArray[mesh->indexArray[0]].position.y > 5.0f;
    EXPECT_EQ(raised, 2);
}

TEST(UsdaReaderTest, OnlyChainsOfReferencesCountAgainstTheirDepthNotPlainNesting) {
    std::string nested = "#usda 1.0\n";
    for (int i = 0; i < UsdaReader::kMaxDepth - 1; ++i)
        nested += "def Xform \"x" + std::to_string(i) + "\" {\n";
    nested += std::string("def Mesh \"M\" {\n") + kTriangle + "}\n";
    for (int i = 0; i < UsdaReader::kMaxDepth - 1; ++i)
        nested += "}\n";
    // Nested inside the deepest reference chain allowed, and beneath it.
    const std::string chainInNesting =
        "#usda 1.0\ndef Xform \"Outer\" {\n def Xform \"Inner\" ( references = </P0> ) {}\n}\n" +
        referenceChain(UsdaReader::kMaxReferenceDepth - 1).substr(10);
    for (const std::string& text : {nested, referenceChain(UsdaReader::kMaxReferenceDepth), chainInNesting}) {
        std::string errors;
        auto read = model(text, errors);
        ASSERT_NE(read, nullptr) << errors;
        EXPECT_FALSE(read->meshArray().empty());
    }
    std::string errors;
    EXPECT_EQ(model(referenceChain(UsdaReader::kMaxReferenceDepth + 1), errors), nullptr);
    EXPECT_NE(errors.find("references nest too deeply"), std::string::npos) << errors;
}

TEST(UsdaReaderTest, RefusesLoopsOfReferencesAndWhatGoesBeyondItsBounds) {
    // Each token is a value object: more of them than the layer may keep.
    std::string values = "#usda 1.0\ndef Xform \"X\" {\n token[] t = [";
    for (size_t i = 0; i <= UsdaReader::kMaxLayerBytes / sizeof(UsdaValue); ++i)
        values += "a,";
    values += "]\n}\n";
    // A prim of 100 children named by 10,000 prims: a million prims.
    std::string taken = "#usda 1.0\ndef \"T\" {\n";
    for (int i = 0; i < 100; ++i)
        taken += " def \"k" + std::to_string(i) + "\" {}\n";
    taken += "}\n";
    for (int i = 0; i < 10000; ++i)
        taken += "def \"P" + std::to_string(i) + "\" ( references = </T> ) {}\n";
    // Few prims with long names, each level taking in the one below in four
    // prims: 4^8 prims, each path eight long names deep.
    std::string longNames = "#usda 1.0\ndef \"L0\" { def \"" + std::string(2000, 'n') + "\" {} }\n";
    for (int level = 1; level <= 8; ++level) {
        const std::string below = "</L" + std::to_string(level - 1) + ">";
        longNames += "def \"L" + std::to_string(level) + "\" {\n";
        for (int c = 0; c < 4; ++c)
            longNames += " def \"" + std::string(2000, 'n') + std::to_string(c) + "\" ( references = " + below + " ) {}\n";
        longNames += "}\n";
    }
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } rows[] = {
        {"long names taken in", longNames, "references make the paths of the prims longer than 16777216 characters"},
        {"many prims taking in one", taken, "references make more than 200000 prims"},
        {"loop", "#usda 1.0\ndef \"A\" ( references = </B> ) {}\ndef \"B\" ( references = </A> ) {}\n",
         "leads back to a prim that references it"},
        {"ancestor", "#usda 1.0\ndef \"A\" {\n def \"B\" ( references = </A> ) {}\n}\n",
         "leads back to a prim that references it"},
        {"value objects", values, "reading it would keep more than 128 MB of prims, properties and values"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UsdaLayer layer;
        std::string errors;
        EXPECT_FALSE(UsdaReader::parse(row.text, layer, errors));
        EXPECT_NE(errors.find(row.reason), std::string::npos) << errors;
    }
}

TEST(UsdaReaderTest, ArraysKeepTheirNumbersAndTheLastLineOfARepeatedPropertyHolds) {
    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse("#usda 1.0\ndef Xform \"X\" {\n"
                                  "    double[] d = [0.1, 1e300, -2]\n"
                                  "    float3[] t = [(1, 2, 3), (4, 5, 6)]\n"
                                  "    int[] a = [1, 2]\n"
                                  "    int[] a = [7, 8, 9]\n"
                                  "    rel r = </X>\n"
                                  "    rel r = </Y>\n"
                                  "    token[] mixed = [1, \"two\", (3, 4)]\n"
                                  "}\n",
                                  layer, errors))
        << errors;
    const UsdaPrim* x = layer.find("/X");
    ASSERT_NE(x, nullptr);
    const UsdaValue& d = x->property("d")->value;
    ASSERT_EQ(d.kind, UsdaValue::Kind::Numbers);
    ASSERT_EQ(d.numbers.size(), 3u);
    EXPECT_EQ(d.numbers[0], 0.1);
    EXPECT_EQ(d.numbers[1], 1e300);
    EXPECT_EQ(d.numbers[2], -2.0);
    const UsdaValue& t = x->property("t")->value;
    EXPECT_EQ(t.width, 3u);
    ASSERT_EQ(t.numbers.size(), 6u);
    EXPECT_EQ(t.numbers[5], 6.0);
    const UsdaValue& a = x->property("a")->value;
    ASSERT_EQ(a.numbers.size(), 3u);
    EXPECT_EQ(a.numbers[0], 7.0);
    EXPECT_EQ(x->property("r")->targets, (std::vector<std::string>{"/X", "/Y"}));
    // Not numbers alone: a list of values, the numbers among them kept.
    const UsdaValue& mixed = x->property("mixed")->value;
    ASSERT_EQ(mixed.kind, UsdaValue::Kind::List);
    ASSERT_EQ(mixed.items.size(), 3u);
    EXPECT_EQ(mixed.items[0].number, 1.0);
    EXPECT_EQ(mixed.items[1].text, "two");
    ASSERT_EQ(mixed.items[2].items.size(), 2u);
    EXPECT_EQ(mixed.items[2].items[1].number, 4.0);
}

TEST(UsdaReaderTest, OperationNamesWithoutTheirPrefixMoveNothing) {
    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse("#usda 1.0\ndef Xform \"X\" {\n"
                                  "    double3 xformOp:translate = (1, 2, 3)\n"
                                  "    float ab = 1\n"
                                  "    uniform token[] xformOpOrder = [\"ab\", \"!invert!\", \"\", \"xformOp:\","
                                  " \"xformOp:translate\"]\n"
                                  "}\n",
                                  layer, errors))
        << errors;
    const G3D::Matrix4 local = UsdaReader::localTransform(*layer.find("/X"));
    EXPECT_EQ(local, G3D::Matrix4::translation(G3D::Vector3(1, 2, 3)));
}

TEST(UsdaReaderTest, AFileAboveTheSizeBoundIsRefusedByNameWithTheBound) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quarvel-usda-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".usda");
    std::ofstream(file) << "#usda 1.0\n";
    // Sparse: the size is declared, not written.
    std::filesystem::resize_file(file, UsdaReader::kMaxFileBytes + 1);
    std::string errors;
    EXPECT_EQ(UsdaReader::readFile(file.string(), errors), nullptr);
    EXPECT_NE(errors.find("\"" + file.string() + "\" is larger than 256 MB"), std::string::npos) << errors;
    std::filesystem::remove(file);
}

// An array of numbers is kept as its numbers: 8 Mi zeros, 16 MB of text,
// read through the file road with 64 MB to spare (a value object per
// element took 40 times the text).
TEST(UsdaReaderTest, ALongArrayOfNumbersIsReadWithinAFewTimesItsText) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quarvel-usda-zeros-" + std::to_string(::getpid()) + ".usda");
    {
        std::ofstream out(file);
        out << "#usda 1.0\ndef Xform \"x\" {\n int[] a = [";
        std::string chunk;
        for (int i = 0; i < 4096; ++i)
            chunk += "0,";
        for (int i = 0; i < 2048; ++i)
            out << chunk;
        out << "0]\n}\n";
    }
    ASSERT_GT(std::filesystem::file_size(file), 16u << 20);
    const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 30, [&] {
        std::string errors;
        // No mesh: the array was read whole and the file refused for that.
        return !UsdaReader::readFile(file.string(), errors) &&
                       errors.find("holds no mesh this reader can take") != std::string::npos
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 0);
    std::filesystem::remove(file);
}

// Points read or moved beyond a float's range would give the stage infinite
// bounds: the mesh is left out with that reason. A large but finite scale
// still reads, its normals finite.
TEST(UsdaReaderTest, NumbersBeyondAFloatsRangeLeaveTheMeshOutWithTheReason) {
    const std::string triangle = "    int[] faceVertexCounts = [3]\n    int[] faceVertexIndices = [0, 1, 2]\n";
    const std::string far = triangle + "    point3f[] points = [(1e10, 0, 0), (0, 1e10, 0), (0, 0, 1e10)]\n";
    const auto scaled = [&](const std::string& op, const std::string& body) {
        return "#usda 1.0\ndef Xform \"X\" {\n    " + op + "\n    uniform token[] xformOpOrder = [\"" +
               op.substr(op.find("xformOp:"), op.find(" =") - op.find("xformOp:")) + "\"]\n    def Mesh \"M\" {\n" +
               body + "    }\n}\n";
    };
    const struct {
        const char* name;
        std::string text;
        bool read;
    } rows[] = {
        {"double points", "#usda 1.0\ndef Mesh \"M\" {\n" + triangle + "    point3f[] points = [(1e300, 0, 0), (0, 1, 0), (0, 0, 1)]\n}\n", false},
        {"scaled past a float", scaled("double3 xformOp:scale = (1e30, 1e30, 1e30)", far), false},
        {"transform of 1e200",
         scaled("matrix4d xformOp:transform = ((1e200, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1))",
                std::string(kTriangle)),
         false},
        {"large scale", scaled("double3 xformOp:scale = (1e30, 1e30, 1e30)", std::string(kTriangle)), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string errors;
        auto read = model(row.text, errors);
        if (!row.read) {
            EXPECT_EQ(read, nullptr);
            EXPECT_NE(errors.find("The mesh /"), std::string::npos) << errors;
            EXPECT_NE(errors.find("beyond the range of a float once moved into place"), std::string::npos) << errors;
            continue;
        }
        ASSERT_NE(read, nullptr) << errors;
        for (const auto& geometry : read->geometryArray())
            for (const auto& v : geometry->vertexArray) {
                EXPECT_TRUE(v.position.isFinite());
                EXPECT_TRUE(v.normal.isFinite());
                EXPECT_FALSE(v.normal.isZero());
            }
        EXPECT_TRUE(read->boundingBox().high().isFinite());
    }
}

// A faulty mesh taken in through references is one fault: said once, with
// the number of places it was met. A bound of the model is said once too,
// and what it keeps stays within it.
TEST(UsdaReaderTest, FaultsAndBoundsOfInstancedMeshesAreSaidOnce) {
    std::string errors;
    EXPECT_EQ(model(diamond(3, "Mesh",
                            "    int[] faceVertexCounts = [3, 4]\n    int[] faceVertexIndices = [0, 1, 2]\n"
                            "    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]\n"),
                    errors),
              nullptr);
    EXPECT_EQ(linesWith(errors, "The mesh "), 1u) << errors;
    // M itself, then 4, 16 and 64 places through the levels.
    EXPECT_NE(errors.find("The mesh /M has face counts or indices that do not match its points; it was left out in "
                          "all 85 places the file takes it in."),
              std::string::npos)
        << errors;
    // Two meshes of their own, faulty alike, are two faults.
    errors.clear();
    EXPECT_EQ(model("#usda 1.0\ndef Mesh \"A\" {}\ndef Mesh \"B\" {}\n", errors), nullptr);
    EXPECT_EQ(linesWith(errors, "has no readable points, face counts or indices; it was left out.\n"), 2u) << errors;

    // A strip of 2,000 triangles in 4^4 places: 1,536,000 vertices.
    std::string strip = "    int[] faceVertexCounts = [";
    std::string indices, points;
    for (int i = 0; i < 2000; ++i) {
        strip += std::string(i ? ", " : "") + "3";
        indices += (i ? ", " : "") + std::to_string(i) + ", " + std::to_string(i + 1) + ", " + std::to_string(i + 2);
    }
    for (int i = 0; i < 2002; ++i)
        points += std::string(i ? ", " : "") + "(" + std::to_string(i) + ", " + std::to_string(i % 2) + ", 0)";
    strip += "]\n    int[] faceVertexIndices = [" + indices + "]\n    point3f[] points = [" + points + "]\n";
    const struct {
        const char* name;
        std::string text;
        const char* bound;
    } rows[] = {
        {"vertices", diamond(4, "Mesh", strip), "The model has more than 1500000 vertices; the mesh "},
        {"meshes", diamond(8, "Mesh", kTriangle), "The model has more than 40000 meshes; the mesh "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        errors.clear();
        auto read = model(row.text, errors);
        ASSERT_NE(read, nullptr) << errors;
        EXPECT_EQ(linesWith(errors, "The model has more than"), 1u) << errors;
        EXPECT_NE(errors.find(row.bound), std::string::npos) << errors;
        size_t vertices = 0;
        for (const auto& geometry : read->geometryArray())
            vertices += geometry->vertexArray.size();
        EXPECT_LE(vertices, UsdaReader::kMaxVertices);
        EXPECT_LE(read->meshArray().size(), UsdaReader::kMaxMeshes);
    }
}

// The forms that cost time or memory out of proportion to what they keep:
// each read through the file road within 256 MB more than the test holds
// and two seconds, refused with its reason or read.
TEST(UsdaReaderTest, FilesWhoseWorkOnceOutgrewWhatTheyKeepAreReadWithinBounds) {
    const std::string header = "#usda 1.0\n";
    const auto joined = [](const std::string& item, size_t count) {
        std::string text;
        text.reserve((item.size() + 1) * count);
        for (size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + item;
        return text;
    };
    std::string properties = header + "def Xform \"x\" {\n";
    for (int i = 0; i < 1999990; ++i)
        properties += "a b" + std::to_string(i) + "\n";
    properties += "}\n";
    std::string kids = header + "def Xform \"T\" {\n";
    for (int i = 0; i < 100; ++i)
        kids += " def \"k" + std::to_string(i) + "\" {}\n";
    kids += "}\ndef Xform \"P\" ( references = [" + joined("</T>", 200000) + "] ) {}\n";
    std::string props = header + "def Xform \"T\" {\n";
    for (int i = 0; i < 1000; ++i)
        props += " int a" + std::to_string(i) + "\n";
    props += "}\ndef Xform \"P\" ( references = [" + joined("</T>", 100000) + "] ) {}\n";
    std::string roots = header;
    for (int i = 0; i < 100000; ++i)
        roots += "def \"p" + std::to_string(i) + "\" {}\n";
    roots += "def Xform \"T\" {}\ndef Xform \"P\" ( references = [" + joined("</T>", 100000) + "] ) {}\n";
    const std::string noMesh = "holds no mesh this reader can take";
    const std::string kept = "reading it would keep more than 128 MB";
    const struct {
        const char* name;
        std::string text;
        std::string outcome; // empty: read
    } rows[] = {
        {"one triangle in 87,381 places", diamond(8, "Mesh", kTriangle), ""},
        {"100,000 points in 87,381 places",
         diamond(8, "Mesh",
                 " point3f[] points = [" + joined("(0,0,0)", 100000) +
                     "]\n int[] faceVertexCounts = []\n int[] faceVertexIndices = []\n"),
         noMesh},
        {"100,000 operations in 87,381 places",
         diamond(8, "Xform",
                 " double3 xformOp:translate = (0,0,0)\n uniform token[] xformOpOrder = [" +
                     joined("\"xformOp:translate\"", 100000) + "]\n"),
         noMesh},
        {"2,000,000 tokens", header + "def Xform \"x\" {\n token[] a = [" + joined("a", 1999990) + "]\n}\n", kept},
        {"2,000,000 strings", header + "def Xform \"x\" {\n string[] a = [" + joined("\"\"", 1999990) + "]\n}\n",
         kept},
        {"2,000,000 properties", properties, kept},
        {"a prim of 100 children referenced 200,000 times", kids, noMesh},
        {"a prim of 1,000 properties referenced 100,000 times", props, noMesh},
        {"100,000 top prims, the last referenced 100,000 times", roots, noMesh},
        {"200,000 paths on one line",
         header + "def Xform \"T\" {}\ndef Xform \"P\" { rel r = [" + joined("</T>", 200000) + "] }", noMesh},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path file = writeTemporary("large.usda", row.text);
        const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 2, [&] {
            std::string errors;
            auto read = UsdaReader::readFile(file.string(), errors);
            if (row.outcome.empty())
                return read ? 0 : 1;
            return !read && errors.find(row.outcome) != std::string::npos ? 0 : 2;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
        std::filesystem::remove(file);
    }
}

// Building the model grows with the meshes it keeps: the 8-level diamond of
// references keeps up to four times the meshes of the 7-level one and may
// take at most five times as long (their square, as when every geometry was
// cleaned against every mesh, took twenty). The least of three runs of each
// is compared, in the thread's own CPU time.
TEST(UsdaReaderTest, TheTimeOfADiamondOfReferencesGrowsWithTheMeshesKept) {
    const std::filesystem::path seven = writeTemporary("diamond-4x7.usda", diamond(7, "Mesh", kTriangle));
    const std::filesystem::path eight = writeTemporary("diamond-4x8.usda", diamond(8, "Mesh", kTriangle));
    const auto least = [](const std::filesystem::path& file, size_t& meshes) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            std::string errors;
            const double start = threadSeconds();
            auto read = UsdaReader::readFile(file.string(), errors);
            best = std::min(best, threadSeconds() - start);
            meshes = read ? read->meshArray().size() : 0;
        }
        return best;
    };
    size_t fewer = 0, more = 0;
    const double small = least(seven, fewer);
    const double large = least(eight, more);
    EXPECT_EQ(fewer, 21845u);
    EXPECT_EQ(more, std::min<size_t>(87381, UsdaReader::kMaxMeshes));
    EXPECT_LE(large, 5.0 * small) << small << " s for " << fewer << " meshes, " << large << " s for " << more;
    std::filesystem::remove(seven);
    std::filesystem::remove(eight);
}

} // namespace UsdaReaderTestCases
