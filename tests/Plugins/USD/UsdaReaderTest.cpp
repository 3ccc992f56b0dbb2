// The USD text reader on what files can do to it: references composed once
// however often they are taken in, chains of references bounded apart from
// plain nesting, operations named without their prefix, repeated properties
// and files beyond the reader's bounds.

#include "Plugins/USD/UsdaReader.h"
#include "tests/Support/BoundedChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

} // namespace

TEST(UsdaReaderTest, ReferencesAreTakenInThroughOtherReferencesAndOncePerReference) {
    // B takes in C's mesh, A takes in B (with its mesh from C) twice: four
    // meshes, three of them moved by B's translation, which A takes in too.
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
    ASSERT_EQ(read->meshArray().size(), 4u);
    int raised = 0;
    for (const auto& mesh : read->meshArray())
        raised += mesh->geometry->vertexArray[mesh->indexArray[0]].position.y > 5.0f;
    EXPECT_EQ(raised, 3);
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
    std::string values = "#usda 1.0\ndef Xform \"X\" {\n token[] t = [";
    for (size_t i = 0; i <= UsdaReader::kMaxValues; ++i)
        values += "a,";
    values += "]\n}\n";
    // Few prims with long names, each level taking in the one below four
    // times: 4^8 prims, each path eight long names deep.
    std::string longNames = "#usda 1.0\ndef \"L0\" { def \"" + std::string(2000, 'n') + "\" {} }\n";
    for (int level = 1; level <= 8; ++level) {
        const std::string below = "</L" + std::to_string(level - 1) + ">";
        longNames += "def \"L" + std::to_string(level) + "\" { def \"" + std::string(2000, 'n') +
                     "\" ( references = [" + below + ", " + below + ", " + below + ", " + below + "] ) {} }\n";
    }
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } rows[] = {
        {"long names taken in", longNames, "references make the paths of the prims longer than 67108864 characters"},
        {"loop", "#usda 1.0\ndef \"A\" ( references = </B> ) {}\ndef \"B\" ( references = </A> ) {}\n",
         "leads back to a prim that references it"},
        {"ancestor", "#usda 1.0\ndef \"A\" {\n def \"B\" ( references = </A> ) {}\n}\n",
         "leads back to a prim that references it"},
        {"value objects", values, "more than 2000000 properties and entries other than numbers"},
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

} // namespace UsdaReaderTestCases
