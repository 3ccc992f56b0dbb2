// The USD text reader on what files can do to it: references composed once
// however often they are taken in, chains of references bounded apart from
// plain nesting, operations named without their prefix, repeated properties,
// numbers beyond a float's range, faults of instanced meshes said once, and
// files beyond the reader's bounds.

#include "Plugins/USD/UsdaReader.h"
#include "tests/Support/BoundedChild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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
// "L<k-1>", so the last level takes the leaf in 4^levels times. childBody,
// when given, fills the body of child c of level k.
std::string diamond(int levels, const std::string& leafType, const std::string& leafBody,
                    const std::function<std::string(int, int)>& childBody = {}) {
    std::string text = "#usda 1.0\ndef " + leafType + " \"M\" {\n" + leafBody + "}\n";
    std::string below = "/M";
    for (int k = 1; k <= levels; ++k) {
        text += "def Xform \"L" + std::to_string(k) + "\" {\n";
        for (int c = 0; c < 4; ++c)
            text += " def \"c" + std::to_string(c) + "\" ( references = <" + below + "> ) {" +
                    (childBody ? childBody(k, c) : std::string()) + "}\n";
        text += "}\n";
        below = "/L" + std::to_string(k);
    }
    return text;
}

// A strip of the given number of triangles over triangles + 2 points; the
// first point is the one given.
std::string strip(int triangles, const std::string& firstPoint) {
    std::string counts, indices, points = firstPoint;
    for (int i = 0; i < triangles; ++i) {
        counts += std::string(i ? ", " : "") + "3";
        indices += (i ? ", " : "") + std::to_string(i) + ", " + std::to_string(i + 1) + ", " + std::to_string(i + 2);
    }
    for (int i = 1; i < triangles + 2; ++i)
        points += ", (" + std::to_string(i) + ", " + std::to_string(i % 2) + ", 0)";
    return "    int[] faceVertexCounts = [" + counts + "]\n    int[] faceVertexIndices = [" + indices +
           "]\n    point3f[] points = [" + points + "]\n";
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
            longNames +=
                " def \"" + std::string(2000, 'n') + std::to_string(c) + "\" ( references = " + below + " ) {}\n";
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

// Points read or moved beyond a float's range, or infinite or not numbers,
// would give the stage infinite bounds: the mesh is left out with that
// reason. A large but finite scale still reads, its normals finite.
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
        {"double points",
         "#usda 1.0\ndef Mesh \"M\" {\n" + triangle +
             "    point3f[] points = [(1e300, 0, 0), (0, 1, 0), (0, 0, 1)]\n}\n",
         false},
        {"inf point",
         "#usda 1.0\ndef Mesh \"M\" {\n" + triangle + "    point3f[] points = [(0, 0, 0), (inf, 1, 0), (0, 0, 1)]\n}\n",
         false},
        {"-inf point",
         "#usda 1.0\ndef Mesh \"M\" {\n" + triangle +
             "    point3f[] points = [(0, 0, 0), (1, -inf, 0), (0, 0, 1)]\n}\n",
         false},
        {"nan point",
         "#usda 1.0\ndef Mesh \"M\" {\n" + triangle + "    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 0, nan)]\n}\n",
         false},
        {"point past a double",
         "#usda 1.0\ndef Mesh \"M\" {\n" + triangle +
             "    point3f[] points = [(1e400, 0, 0), (0, 1, 0), (0, 0, 1)]\n}\n",
         false},
        {"scaled past a float", scaled("double3 xformOp:scale = (1e30, 1e30, 1e30)", far), false},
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

// Numbers are read as written: the tokens inf, -inf and nan as themselves,
// and numbers past a double's range as its infinities or zero.
TEST(UsdaReaderTest, NumbersAreReadAsWrittenInfinitiesAndNotANumberIncluded) {
    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse("#usda 1.0\ndef Xform \"X\" {\n"
                                  "    double[] d = [inf, -inf, nan, 1e400, -1e400, 1e-400, +inf]\n"
                                  "    float f = nan\n"
                                  "}\n",
                                  layer, errors))
        << errors;
    const UsdaPrim* x = layer.find("/X");
    ASSERT_NE(x, nullptr);
    const UsdaValue& d = x->property("d")->value;
    ASSERT_EQ(d.kind, UsdaValue::Kind::Numbers);
    ASSERT_EQ(d.numbers.size(), 7u);
    EXPECT_EQ(d.numbers[0], HUGE_VAL);
    EXPECT_EQ(d.numbers[1], -HUGE_VAL);
    EXPECT_TRUE(std::isnan(d.numbers[2]));
    EXPECT_EQ(d.numbers[3], HUGE_VAL);
    EXPECT_EQ(d.numbers[4], -HUGE_VAL);
    EXPECT_EQ(d.numbers[5], 0.0);
    EXPECT_EQ(d.numbers[6], HUGE_VAL);
    EXPECT_TRUE(std::isnan(x->property("f")->value.number));
}

// A number that is infinite, not a number or beyond a float's range in a
// field the reader takes is never read as another value: the file is
// refused, naming the prim and the field. Where nothing takes the number,
// the file reads.
TEST(UsdaReaderTest, NumbersThatAreNotFiniteFloatsInTheFieldsTakenRefuseTheFileNamingPrimAndField) {
    const std::string points = "    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]\n";
    const std::string counts = "    int[] faceVertexCounts = [3]\n";
    const std::string indices = "    int[] faceVertexIndices = [0, 1, 2]\n";
    const auto mesh = [](const std::string& body) { return "#usda 1.0\ndef Mesh \"m\" {\n" + body + "}\n"; };
    const auto surface = [](const std::string& input) {
        return "#usda 1.0\ndef Material \"Mat\" {\n token outputs:surface.connect = </Mat/S.outputs:surface>\n"
               " def Shader \"S\" {\n  uniform token info:id = \"UsdPreviewSurface\"\n  " +
               input + "\n }\n}\ndef Mesh \"m\" {\n rel material:binding = </Mat>\n" + kTriangle + "}\n";
    };
    const auto moved = [](const std::string& op) {
        const size_t name = op.find("xformOp:");
        return "#usda 1.0\ndef Xform \"x\" {\n " + op + "\n uniform token[] xformOpOrder = [\"" +
               op.substr(name, op.find(" =") - name) + "\"]\n def Mesh \"m\" {\n" + kTriangle + " }\n}\n";
    };
    const std::string vertex = " (\n        interpolation = \"vertex\"\n    )\n";
    const struct {
        const char* name;
        std::string text;
        const char* prim; // null: read
        const char* field;
    } rows[] = {
        {"index nan", mesh(points + counts + "    int[] faceVertexIndices = [nan, 1, 2]\n"), "/m", "faceVertexIndices"},
        {"index 1e39", mesh(points + counts + "    int[] faceVertexIndices = [0, 1e39, 2]\n"), "/m",
         "faceVertexIndices"},
        {"count inf", mesh(points + indices + "    int[] faceVertexCounts = [inf]\n"), "/m", "faceVertexCounts"},
        {"count -inf", mesh(points + indices + "    int[] faceVertexCounts = [-inf]\n"), "/m", "faceVertexCounts"},
        {"normal 1e39",
         mesh(kTriangle + std::string("    normal3f[] normals = [(1e39, 0, 0), (0, 0, 1), (0, 0, 1)]") + vertex), "/m",
         "normals"},
        {"primvar normal nan",
         mesh(kTriangle + std::string("    normal3f[] primvars:normals = [(0, 0, 1), (nan, 0, 1), (0, 0, 1)]") +
              vertex),
         "/m", "primvars:normals"},
        {"normal index inf",
         mesh(kTriangle + std::string("    normal3f[] primvars:normals = [(0, 0, 1)]") + vertex +
              "    int[] primvars:normals:indices = [0, inf, 0]\n"),
         "/m", "primvars:normals:indices"},
        {"texture coordinate inf",
         mesh(kTriangle + std::string("    texCoord2f[] primvars:st = [(0, 0), (inf, 0), (0, 1)]") + vertex), "/m",
         "primvars:st"},
        {"texture coordinate index nan",
         mesh(kTriangle + std::string("    texCoord2f[] primvars:uv = [(0, 0)]") + vertex +
              "    int[] primvars:uv:indices = [0, 0, nan]\n"),
         "/m", "primvars:uv:indices"},
        {"display colour nan", mesh(kTriangle + std::string("    color3f[] primvars:displayColor = [(nan, 0, 0)]\n")),
         "/m", "primvars:displayColor"},
        {"diffuse colour 1e39", surface("color3f inputs:diffuseColor = (1e39, 0.5, 0.5)"), "/Mat/S",
         "inputs:diffuseColor"},
        {"opacity nan", surface("float inputs:opacity = nan"), "/Mat/S", "inputs:opacity"},
        {"opacity -inf", surface("float inputs:opacity = -inf"), "/Mat/S", "inputs:opacity"},
        // The words in any case, as numbers may be written.
        {"opacity Inf", surface("float inputs:opacity = Inf"), "/Mat/S", "inputs:opacity"},
        {"diffuse colour NaN", surface("color3f inputs:diffuseColor = (NaN, 0.5, 0.5)"), "/Mat/S",
         "inputs:diffuseColor"},
        {"index -Inf", mesh(points + counts + "    int[] faceVertexIndices = [0, -Inf, 2]\n"), "/m",
         "faceVertexIndices"},
        {"count INFINITY", mesh(points + indices + "    int[] faceVertexCounts = [INFINITY]\n"), "/m",
         "faceVertexCounts"},
        {"scale nan", moved("double3 xformOp:scale = (nan, 1, 1)"), "/x", "xformOp:scale"},
        {"translate past a double", moved("double3 xformOp:translate = (0, 1e400, 0)"), "/x", "xformOp:translate"},
        {"rotation 1e39", moved("float xformOp:rotateX = 1e39"), "/x", "xformOp:rotateX"},
        {"orientation nan", moved("quatf xformOp:orient = (1, 0, nan, 0)"), "/x", "xformOp:orient"},
        {"transform 1e200",
         moved("matrix4d xformOp:transform = ((1e200, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1))"), "/x",
         "xformOp:transform"},
        {"double-sided nan", mesh(kTriangle + std::string("    uniform bool doubleSided = nan\n")), "/m",
         "doubleSided"},
        // Nothing takes these numbers.
        {"an attribute of its own", mesh(kTriangle + std::string("    float weight = nan\n")), nullptr, nullptr},
        // Finite, but no index: the primvar does not fit and is not taken.
        {"normal indices past an int",
         mesh(kTriangle + std::string("    normal3f[] primvars:normals = [(0, 0, 1)]") + vertex +
              "    int[] primvars:normals:indices = [3e9, 0, 0]\n"),
         nullptr, nullptr},
        {"an operation the order leaves out",
         "#usda 1.0\ndef Xform \"x\" {\n double3 xformOp:scale = (nan, 1, 1)\n def Mesh \"m\" {\n" +
             std::string(kTriangle) + " }\n}\n",
         nullptr, nullptr},
        {"a class",
         "#usda 1.0\nclass Mesh \"c\" {\n" + points + counts + "    int[] faceVertexIndices = [nan, 1, 2]\n}\n" +
             mesh(kTriangle).substr(10),
         nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string errors;
        auto read = model(row.text, errors);
        if (!row.prim) {
            ASSERT_NE(read, nullptr) << errors;
            EXPECT_EQ(read->triangleCount(), 1);
            EXPECT_TRUE(read->boundingBox().high().isFinite());
            continue;
        }
        EXPECT_EQ(read, nullptr);
        EXPECT_NE(errors.find(std::string("The USD file could not be read: the prim ") + row.prim +
                              " has a number that is infinite, not a number or beyond the range of a float in " +
                              row.field + ".\n"),
                  std::string::npos)
            << errors;
    }
}

// A count or an index is a whole number as written, or it is not taken:
// the mesh is left out, or the primvar not taken, with a line naming the
// prim and the field. A number that only rounds to a whole double (1e-400
// to 0, a 1 with a far fraction to 1) is not whole either; whole numbers
// written with a point or an exponent read.
TEST(UsdaReaderTest, CountsAndIndicesThatAreNotWholeNumbersAsWrittenAreNotTakenNamingTheField) {
    const std::string points = "    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]\n";
    // Across the triangle, not its face's (0, 0, 1).
    const std::string normals =
        "    normal3f[] primvars:normals = [(1, 0, 0)] (\n        interpolation = \"vertex\"\n    )\n";
    const auto mesh = [&](const std::string& counts, const std::string& indices, const std::string& more = "") {
        return "#usda 1.0\ndef Mesh \"m\" {\n" + points + "    int[] faceVertexCounts = [" + counts +
               "]\n    int[] faceVertexIndices = [" + indices + "]\n" + more + "}\n";
    };
    const std::string meshOut = "; it was left out.\n";
    const std::string primvarOut = "; that primvar was not taken.\n";
    const struct {
        const char* name;
        std::string text;
        const char* field; // null: read, no line
        const std::string* outcome;
    } rows[] = {
        {"index 1.5", mesh("3", "1.5, 1, 2"), "faceVertexIndices", &meshOut},
        {"count 3.5", mesh("3.5", "0, 1, 2"), "faceVertexCounts", &meshOut},
        {"index 1e-400", mesh("3", "1e-400, 1, 2"), "faceVertexIndices", &meshOut},
        {"index rounding to 1", mesh("3", "0, 1.00000000000000000001, 2"), "faceVertexIndices", &meshOut},
        {"count past an int", mesh("3e9", "0, 1, 2"), "faceVertexCounts", &meshOut},
        {"normal index 0.5", mesh("3", "0, 1, 2", normals + "    int[] primvars:normals:indices = [0, 0.5, 0]\n"),
         "primvars:normals:indices", &primvarOut},
        {"texture coordinate index -1e-400",
         mesh("3", "0, 1, 2",
              "    texCoord2f[] primvars:st = [(0, 0)] (\n        interpolation = \"vertex\"\n    )\n"
              "    int[] primvars:st:indices = [0, -1e-400, 0]\n"),
         "primvars:st:indices", &primvarOut},
        {"whole numbers with points and exponents",
         mesh("3.0", "-0.0, 10e-1, 0.02e2", normals + "    int[] primvars:normals:indices = [0e5, 0, 0.0]\n"), nullptr,
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string errors;
        auto read = model(row.text, errors);
        if (!row.field) {
            ASSERT_NE(read, nullptr) << errors;
            EXPECT_EQ(errors, "");
            EXPECT_EQ(read->triangleCount(), 1);
            // The normal is the one the indices name, not the face's own.
            EXPECT_EQ(read->geometryArray()[0]->vertexArray[0].normal, G3D::Vector3(1, 0, 0));
            continue;
        }
        EXPECT_NE(errors.find("The mesh /m has a number that is not a whole number within the range of an int in " +
                              std::string(row.field) + *row.outcome),
                  std::string::npos)
            << errors;
        if (row.outcome == &meshOut) {
            EXPECT_EQ(read, nullptr);
            continue;
        }
        // The mesh reads without the primvar: the face's own normal.
        ASSERT_NE(read, nullptr) << errors;
        EXPECT_EQ(read->triangleCount(), 1);
        EXPECT_EQ(read->geometryArray()[0]->vertexArray[0].normal, G3D::Vector3(0, 0, 1));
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
    const struct {
        const char* name;
        std::string text;
        const char* bound;
    } rows[] = {
        {"vertices", diamond(4, "Mesh", strip(2000, "(0, 0, 0)")),
         "The meshes of the model, kept or left out, have more than 1500000 vertices; the mesh "},
        {"meshes", diamond(8, "Mesh", kTriangle), "The model has more than 40000 meshes; the mesh "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        errors.clear();
        auto read = model(row.text, errors);
        ASSERT_NE(read, nullptr) << errors;
        EXPECT_EQ(linesWith(errors, " more than "), 1u) << errors;
        EXPECT_NE(errors.find(row.bound), std::string::npos) << errors;
        size_t vertices = 0;
        for (const auto& geometry : read->geometryArray())
            vertices += geometry->vertexArray.size();
        EXPECT_LE(vertices, UsdaReader::kMaxVertices);
        EXPECT_LE(read->meshArray().size(), UsdaReader::kMaxMeshes);
    }
}

// A mesh whose points leave a float's range is built once for each
// transform it is met under and then left out wherever it meets that
// transform again; what it built counts against the vertex bound, so a file
// cannot build it again and again under ever new transforms.
TEST(UsdaReaderTest, AMeshLeftOutCountsWhatItBuiltOncePerTransform) {
    const std::string far = strip(2000, "(1e39, 0, 0)");
    // 341 places, one transform: 6,000 vertices built once.
    std::string errors;
    EXPECT_EQ(model(diamond(4, "Mesh", far), errors), nullptr);
    EXPECT_EQ(linesWith(errors, "The mesh "), 1u) << errors;
    EXPECT_NE(errors.find("beyond the range of a float once moved into place; it was left out in all 341 places"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find(" more than "), std::string::npos) << errors;
    // 341 places, each its own transform: 2,046,000 vertices would be built.
    errors.clear();
    const auto moved = [](int level, int child) {
        return " double3 xformOp:translate = (" + std::to_string(child << (2 * (level - 1))) + ", " +
               std::to_string(level) + ", 0)\n uniform token[] xformOpOrder = [\"xformOp:translate\"] ";
    };
    EXPECT_EQ(model(diamond(4, "Mesh", far, moved), errors), nullptr);
    EXPECT_EQ(linesWith(errors, " more than "), 1u) << errors;
    EXPECT_NE(errors.find("The meshes of the model, kept or left out, have more than 1500000 vertices"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("The mesh /M has points that are infinite"), std::string::npos) << errors;
}

// The prim bound counts the prims the file holds: a file of exactly that
// many is read, one more is refused for its prims.
TEST(UsdaReaderTest, AFileOfAsManyPrimsAsTheBoundIsReadAndOneMoreIsRefusedForItsPrims) {
    std::string text = "#usda 1.0\n";
    for (size_t i = 0; i < UsdaReader::kMaxPrims; ++i)
        text += "def \"p" + std::to_string(i) + "\" {}\n";
    UsdaLayer layer;
    std::string errors;
    EXPECT_TRUE(UsdaReader::parse(text, layer, errors)) << errors;
    EXPECT_EQ(layer.root.children.size(), UsdaReader::kMaxPrims);
    text += "def \"one-more\" {}\n";
    UsdaLayer more;
    errors.clear();
    EXPECT_FALSE(UsdaReader::parse(text, more, errors));
    EXPECT_NE(errors.find("the file holds more than 200000 prims"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("references"), std::string::npos) << errors;
}

// Texture files are taken from inside the file's folder only, as written
// and once links are followed; each name is looked for once, and a file
// giving more names than the bound is refused.
TEST(UsdaReaderTest, TexturesAreTakenFromInsideTheFolderOnlyAndTheirNamesAreBounded) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("quarvel-usda-textures-" + std::to_string(::getpid()));
    const fs::path folder = root / "models";
    fs::create_directories(folder / "sub");
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "outside", folder / "out");
    const auto textured = [](const std::vector<std::string>& names) {
        std::string text = "#usda 1.0\n";
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string m = "/m" + std::to_string(i);
            text += "def Material \"m" + std::to_string(i) + "\" {\n token outputs:surface.connect = <" + m +
                    "/S.outputs:surface>\n def Shader \"S\" {\n  uniform token info:id = \"UsdPreviewSurface\"\n"
                    "  color3f inputs:diffuseColor.connect = <" +
                    m +
                    "/T.outputs:rgb>\n }\n"
                    " def Shader \"T\" {\n  asset inputs:file = @" +
                    names[i] +
                    "@\n }\n}\n"
                    "def Mesh \"g" +
                    std::to_string(i) + "\" {\n rel material:binding = <" + m + ">\n" + kTriangle + "}\n";
        }
        return text;
    };
    std::string climb;
    for (int i = 0; i < 1300; ++i)
        climb += "../";
    const struct {
        std::string name;
        std::string file; // empty: no texture
    } rows[] = {
        {"t.png", (folder / "t.png").string()},
        {"sub/../sub/t.png", (folder / "sub/t.png").string()},
        {"../models/t.png", (folder / "t.png").string()},
        {"../t.png", ""},
        {climb + "etc/passwd", ""},
        {"/etc/passwd", ""},
        {".", ""},
        // Inside as written, outside once the link is followed.
        {"out/t.png", ""},
    };
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.name);
    // The same names again: each resolved once, and the same answer.
    const std::vector<std::string> once = names;
    names.insert(names.end(), once.begin(), once.end());
    const fs::path file = folder / "scene.usda";
    std::ofstream(file) << textured(names);
    std::string errors;
    auto read = UsdaReader::readFile(file.string(), errors);
    ASSERT_NE(read, nullptr) << errors;
    ASSERT_EQ(read->meshArray().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].substr(0, 40));
        EXPECT_EQ(read->meshArray()[i]->material->materialSpecification().lambertianFilename,
                  rows[i % std::size(rows)].file);
    }

    std::vector<std::string> many;
    for (size_t i = 0; i <= UsdaReader::kMaxTextureNames; ++i)
        many.push_back("t" + std::to_string(i) + ".png");
    std::ofstream(file) << textured(many);
    errors.clear();
    EXPECT_EQ(UsdaReader::readFile(file.string(), errors), nullptr);
    EXPECT_NE(errors.find("The USD file could not be read: the file names more than 4096 texture files."),
              std::string::npos)
        << errors;
    fs::remove_all(root);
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
    std::string selfChildren = header + "def Xform \"P\" ( references = [";
    for (int i = 0; i < 20000; ++i)
        selfChildren += std::string(i ? ",\n" : "") + "</P/c" + std::to_string(i) + ">";
    selfChildren += "] ) {\n";
    for (int i = 0; i < 20000; ++i)
        selfChildren += " def \"c" + std::to_string(i) + "\" {}\n";
    selfChildren += "}\n";
    std::string climb;
    for (int i = 0; i < 1300; ++i)
        climb += "../";
    std::string materials = header + "def Mesh \"M\" {\n" + kTriangle +
                            "}\ndef Material \"Base\" {\n token outputs:surface.connect = </Base/S.outputs:surface>\n"
                            " def Shader \"S\" {\n  uniform token info:id = \"UsdPreviewSurface\"\n"
                            "  color3f inputs:diffuseColor.connect = </Base/T.outputs:rgb>\n }\n"
                            " def Shader \"T\" {\n  uniform token info:id = \"UsdUVTexture\"\n  asset inputs:file = @" +
                            climb + "missing.png@\n }\n}\n";
    for (int i = 0; i < 1000; ++i)
        materials += "def Material \"m" + std::to_string(i) + "\" ( references = </Base> ) {}\ndef \"g" +
                     std::to_string(i) + "\" ( references = </M> ) { rel material:binding = </m" + std::to_string(i) +
                     "> }\n";
    // Prims taking in one order of 10,000 operations: alike, or each with an
    // operation of its own.
    const std::string order = header +
                              "def Xform \"T\" {\n double3 xformOp:translate = (0,0,0)\n"
                              " uniform token[] xformOpOrder = [" +
                              joined("\"xformOp:translate\"", 10000) + "]\n}\n";
    std::string sameOrder = order, ownOperations = order;
    for (int i = 0; i < 20000; ++i)
        sameOrder += "def \"p" + std::to_string(i) + "\" ( references = </T> ) {}\n";
    for (int i = 0; i < 1000; ++i)
        ownOperations += "def \"p" + std::to_string(i) + "\" ( references = </T> ) { double3 xformOp:translate = (" +
                         std::to_string(i) + ", 0, 0) }\n";
    // 500 prims each referencing the same 500 prims, which take in 500
    // properties each: the first reference gives them, the other 499 look
    // at each again.
    std::string looked = header + "def \"B\" {\n";
    for (int i = 0; i < 500; ++i)
        looked += " int a" + std::to_string(i) + "\n";
    looked += "}\n";
    std::string targets;
    for (int j = 0; j < 500; ++j) {
        looked += "def \"T" + std::to_string(j) + "\" ( references = </B> ) {}\n";
        targets += std::string(j ? "," : "") + "</T" + std::to_string(j) + ">";
    }
    for (int i = 0; i < 500; ++i)
        looked += "def \"P" + std::to_string(i) + "\" ( references = [" + targets + "] ) {}\n";
    // A mesh whose counts do not match its 300,000 faces of indices, taken
    // in by 20,000 prims that each add a property of their own.
    std::string mismatched = header +
                             "def Mesh \"M\" {\n point3f[] points = [(0,0,0),(1,0,0),(0,1,0)]\n"
                             " int[] faceVertexCounts = [" +
                             joined("3", 300000) + ",4]\n int[] faceVertexIndices = [" + joined("0,1,2", 300000) +
                             "]\n}\n";
    for (int i = 0; i < 20000; ++i)
        mismatched +=
            "def Mesh \"p" + std::to_string(i) + "\" ( references = </M> ) { uniform bool doubleSided = 1 }\n";
    // A mesh of 1,000,000 faces without corners and one triangle, taken in
    // by 39,000 prims: every place walks every face.
    std::string faceLoop =
        header + "def Mesh \"M\" {\n int[] faceVertexCounts = [" + joined("0", 1000000) +
        ",3]\n int[] faceVertexIndices = [0,1,2]\n point3f[] points = [(0,0,0),(1,0,0),(0,1,0)]\n}\n";
    for (int i = 0; i < 39000; ++i)
        faceLoop += "def \"R" + std::to_string(i) + "\" ( references = </M> ) {}\n";
    const std::string noMesh = "holds no mesh this reader can take";
    const std::string kept = "reading it would keep more than 128 MB";
    const struct {
        const char* name;
        std::string text;
        std::string outcome; // empty: read
    } rows[] = {
        {"one triangle in 87,381 places", diamond(8, "Mesh", kTriangle), ""},
        {"10,000 triangles beyond a float in 87,381 places", diamond(8, "Mesh", strip(10000, "(1e39, 0, 0)")),
         "beyond the range of a float once moved into place; it was left out in all 87381 places"},
        {"a prim referencing its own 20,000 children", selfChildren, noMesh},
        {"1,000 materials whose texture climbs 1,300 folders", materials, ""},
        {"20,000 prims taking in an order of 10,000 operations", sameOrder, noMesh},
        {"a mismatched mesh of 300,000 faces under 20,000 prims of their own", mismatched,
         "has face counts or indices that do not match its points; it was left out in all 20001 places"},
        {"500 prims referencing 500 prims of 500 properties", looked,
         "references take in more than 4194304 properties, counted at every reference"},
        {"1,000 prims with operations of their own in an order of 10,000", ownOperations,
         "the transforms of the prims come to more than 4194304 operations"},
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
        {"2,000,000 strings", header + "def Xform \"x\" {\n string[] a = [" + joined("\"\"", 1999990) + "]\n}\n", kept},
        {"2,000,000 properties", properties, kept},
        {"a prim of 100 children referenced 200,000 times", kids, noMesh},
        {"a prim of 1,000 properties referenced 100,000 times", props, noMesh},
        {"100,000 top prims, the last referenced 100,000 times", roots, noMesh},
        {"1,000,000 faces without corners in 39,001 places", faceLoop,
         "the file asks for more work than its size allows"},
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
// references keeps up to four times the meshes of the 7-level one, and the
// work counted for each mesh kept stays the same (their square, as when
// every geometry was cleaned against every mesh, grew twentyfold).
TEST(UsdaReaderTest, TheWorkOfADiamondOfReferencesGrowsWithTheMeshesKept) {
    const auto read = [](int levels, size_t& meshes) {
        const std::string text = diamond(levels, "Mesh", kTriangle);
        const std::filesystem::path file = writeTemporary("diamond.usda", text);
        std::string errors;
        size_t work = 0;
        auto model = UsdaReader::readFile(file.string(), errors, &work);
        std::filesystem::remove(file);
        meshes = model ? model->meshArray().size() : 0;
        EXPECT_LE(work, UsdaReader::workLimit(text.size()));
        return work;
    };
    size_t fewer = 0, more = 0;
    const size_t small = read(7, fewer);
    const size_t large = read(8, more);
    ASSERT_EQ(fewer, 21845u);
    ASSERT_EQ(more, std::min<size_t>(87381, UsdaReader::kMaxMeshes));
    EXPECT_GT(small, 0u);
    EXPECT_LE(double(large) / double(more), 1.25 * double(small) / double(fewer))
        << small << " steps for " << fewer << " meshes, " << large << " for " << more;
}

// Every loop a file can repeat charges the one meter of its read. Each kind
// of loop below, done twice as often, counts at least that many more steps;
// and a file that asks for just the work its size allows is read, while one
// byte less (a comment, which costs no work) is refused with the reason.
// The work comes mostly from a mesh of 20,000 faces without corners taken
// in by 1,000 prims, which walk them all at each place.
TEST(UsdaReaderTest, AReadIsRefusedOnceItsWorkPassesTheLimitOfTheFilesSizeWhateverLoopDoesIt) {
    const auto joined = [](const std::string& item, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + item;
        return text;
    };
    const auto faceLoop = [&](const std::string& name, size_t faces, size_t places) {
        std::string text =
            "def Mesh \"" + name + "\" {\n int[] faceVertexCounts = [" + joined("0", faces) +
            ",3]\n int[] faceVertexIndices = [0,1,2]\n point3f[] points = [(0,0,0),(1,0,0),(0,1,0)]\n}\n";
        for (size_t i = 0; i < places; ++i)
            text += "def \"" + name + std::to_string(i) + "\" ( references = </" + name + "> ) {}\n";
        return text;
    };
    const auto numbered = [](const std::string& item, size_t count, const std::string& after = "") {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += " " + item + std::to_string(i) + after + "\n";
        return text;
    };
    const auto referencing = [](const std::string& target, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "def \"" + target + "r" + std::to_string(i) + "\" ( references = </" + target + "> ) {}\n";
        return text;
    };
    const std::string longName(160, 'n');
    const struct {
        const char* kind;
        std::function<std::string(size_t)> text;
        size_t steps; // at least, for each count more
    } rows[] = {
        {"faces walked at each place", [&](size_t n) { return faceLoop("Q", 1000, n); }, 1000},
        {"tokens parsed", [&](size_t n) { return "def \"T\" {\n token[] t = [" + joined("a", n) + "]\n}\n"; }, 1},
        {"children taken in",
         [&](size_t n) { return "def \"K\" {\n" + numbered("def \"k", 100, "\" {}") + "}\n" + referencing("K", n); },
         100},
        {"properties taken in",
         [&](size_t n) { return "def \"P\" {\n" + numbered("int a", 100) + "}\n" + referencing("P", n); }, 100},
        {"transform operations",
         [&](size_t n) {
             return "def Xform \"O\" {\n double3 xformOp:translate = (0,0,0)\n uniform token[] xformOpOrder = [" +
                    joined("\"xformOp:translate\"", n) + "]\n}\n";
         },
         2},
        {"prims walked, their paths built",
         [&](size_t n) {
             std::string text;
             for (size_t i = 0; i < n; ++i)
                 text += "def \"" + longName + std::to_string(i) + "\" {}\n";
             return text;
         },
         10},
        {"a mesh's properties looked up at each place",
         [&](size_t n) {
             return "def Mesh \"E\" {\n int[] faceVertexCounts = []\n int[] faceVertexIndices = []\n"
                    " point3f[] points = []\n}\n" +
                    referencing("E", n);
         },
         16},
        {"counts checked",
         [&](size_t n) {
             return "def Mesh \"C\" {\n int[] faceVertexCounts = [" + joined("0", n) +
                    "]\n int[] faceVertexIndices = []\n point3f[] points = []\n}\n";
         },
         3},
        {"vertices built", [&](size_t n) { return "def Mesh \"V\" {\n" + strip(int(n), "(0, 0, 0)") + "}\n"; }, 9},
        {"textures resolved",
         [&](size_t n) {
             std::string text;
             for (size_t i = 0; i < n; ++i) {
                 const std::string m = "/X" + std::to_string(i);
                 text += "def Material \"X" + std::to_string(i) + "\" {\n token outputs:surface.connect = <" + m +
                         "/S.outputs:surface>\n def Shader \"S\" {\n  uniform token info:id = \"UsdPreviewSurface\"\n"
                         "  color3f inputs:diffuseColor.connect = <" +
                         m + "/T.outputs:rgb>\n }\n def Shader \"T\" {\n  asset inputs:file = @t" + std::to_string(i) +
                         ".png@\n }\n}\ndef Mesh \"Y" + std::to_string(i) + "\" {\n rel material:binding = <" + m +
                         ">\n" + kTriangle + "}\n";
             }
             return text;
         },
         UsdaReader::kStepsPerTextureFile},
    };
    // A triangle, so that every file holds a mesh to read.
    const std::string header = "#usda 1.0\ndef Mesh \"Z\" {\n" + std::string(kTriangle) + "}\n";
    const std::string base = faceLoop("F", 20000, 1000);
    // The work of a read, or 0 when it was refused; its errors in errors.
    const auto workOf = [](const std::string& text, std::string& errors) {
        const std::filesystem::path file = writeTemporary("work.usda", text);
        errors.clear();
        size_t work = 0;
        auto read = UsdaReader::readFile(file.string(), errors, &work);
        std::filesystem::remove(file);
        return read ? work : size_t(0);
    };
    const auto padding = [](size_t bytes) { return bytes ? "#" + std::string(bytes - 1, ' ') : std::string(); };
    const std::string refusal = "the file asks for more work than its size allows: more than ";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        std::string errors;
        const size_t once = workOf(header + row.text(200), errors);
        ASSERT_GT(once, 0u) << errors;
        const size_t twice = workOf(header + row.text(400), errors);
        ASSERT_GT(twice, 0u) << errors;
        EXPECT_GE(twice - once, 200 * row.steps) << once << " steps, then " << twice;

        // Read with room to spare, the work is what the file asks for.
        const std::string text = header + base + row.text(200) + "\n";
        const size_t work = workOf(text + padding(size_t(4) << 20), errors);
        ASSERT_GT(work, UsdaReader::workLimit(text.size())) << errors;
        const size_t fits = (work - UsdaReader::kWorkFloor + UsdaReader::kWorkPerByte - 1) / UsdaReader::kWorkPerByte;
        ASSERT_GT(fits, text.size());
        EXPECT_EQ(workOf(text + padding(fits - text.size()), errors), work) << errors;
        EXPECT_EQ(workOf(text + padding(fits - text.size() - 1), errors), 0u);
        EXPECT_NE(errors.find("The USD file could not be read: " + refusal +
                              std::to_string(UsdaReader::workLimit(fits - 1)) + " steps, 16 for each of its " +
                              std::to_string(fits - 1) + " bytes and 16777216 more.\n"),
                  std::string::npos)
            << errors;
    }
}

} // namespace UsdaReaderTestCases
