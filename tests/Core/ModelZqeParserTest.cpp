/*
 * Builds engine model files in memory, writes them to a temporary path and checks what the parser
 * makes of them. A file is a padded 1024-byte header followed by a compressed body that holds one
 * streamed stage model entry, so most tests fill an entry, wrap it and load it. Good files give a
 * model, which may be empty. Refused ones give null and usually a message, and the order of the
 * header checks decides which message. The last test streams an entry out and back in without the
 * file around it.
 */
#include "Core/ModelZqeParser.h"

#include "ZQE/ZQEStageModelEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace ModelZqeParserTestCases {

using G3D::Vector3;

namespace {

namespace fs = std::filesystem;

// A small generator of engine model files: header text, uint16, body size,
// padding to 1024 bytes, then the compressed body.
std::vector<G3D::uint8> engineModelFile(const ZQEStageModelEntry& entry, const char* tag = "ZQE model",
                                        bool zeroBody = false) {
    // The body is a uint16 followed by the entry's record, compressed as a whole. compress() must
    // run before the header is written, because the header stores the compressed size.
    G3D::BinaryOutput body;
    body.writeUInt16(0x5a51);
    std::string errors;
    entry.streamOut(body, errors);
    body.compress();
    G3D::BinaryOutput file;
    file.writeString(tag);
    file.writeUInt16(1);
    // With zeroBody the size field says 0 although the body still follows, so a refusal can come
    // from that field alone.
    file.writeUInt32(zeroBody ? 0 : static_cast<G3D::uint32>(body.size()));
    // The padding makes the body start exactly at headerSize, however long the tag is.
    while (file.size() < ModelZqeParser::headerSize)
        file.writeUInt8(0);
    file.writeBytes(body.getCArray(), body.size());
    return file.buffer();
}

// Just vertex 2 gets a normal, a tangent and texture coordinates, so a test that looks at it would
// notice lost fields or mixed-up vertices. The bounds are stored as given and never computed from
// the vertices.
std::shared_ptr<ZQEStageGeometry> triangle(const G3D::AABox& bounds) {
    auto g = std::make_shared<ZQEStageGeometry>();
    g->vertexArray.resize(3);
    g->vertexArray[1].position = Vector3(1, 0, 0);
    g->vertexArray[2].position = Vector3(0, 1, 0);
    g->vertexArray[2].normal = Vector3(0, 0, 1);
    g->vertexArray[2].tangent = G3D::Vector4(1, 0, 0, 1);
    g->vertexArray[2].texCoord0 = G3D::Vector2(0.25f, 0.75f);
    g->indexArray = {0, 1, 2};
    g->bounds = bounds;
    return g;
}

class ModelZqeParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = (fs::temp_directory_path() /
                ("ModelZqeParserTest-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 ".zqe"))
                   .string();
    }
    void TearDown() override { fs::remove(path); }
    void write(const std::vector<G3D::uint8>& bytes) {
        // The temporary stream is closed at the end of this statement, so the whole file is
        // written before load opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::shared_ptr<G3D::ArticulatedModel> load(std::string& errors) { return ModelZqeParser().load(path, errors); }

    std::string path;
};

TEST_F(ModelZqeParserTest, OneTriangleKeepsItsStoredBoundsAndVertices) {
    ZQEStageModelEntry entry;
    const G3D::AABox bounds(Vector3(-5, -5, -5), Vector3(5, 5, 5)); // does not hug the vertices
    entry.addStageGeometry(triangle(bounds));
    // A null geometry leaves no trace in the file, since one mesh is expected below.
    entry.addStageGeometry(nullptr);
    write(engineModelFile(entry));
    std::string errors;
    auto model = load(errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(model->name(), entry.uuid);
    ASSERT_EQ(model->meshArray().size(), 1u);
    const auto& mesh = *model->meshArray()[0];
    EXPECT_EQ(mesh.indexArray, (G3D::Array<int>{0, 1, 2}));
    EXPECT_TRUE(mesh.twoSided);
    EXPECT_EQ(mesh.primitive, 4);
    // The bounds come from the file. Recomputing them from the vertices would give a box from (0,
    // 0, 0) to (1, 1, 0) instead.
    EXPECT_EQ(mesh.boundingBox, bounds);
    EXPECT_EQ(mesh.geometry->boundingBox, bounds);
    const G3D::uint8 flags[4] = {1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(mesh.geometry->vertexFormat, flags, 4), 0);
    const auto& v = mesh.geometry->vertexArray[2];
    EXPECT_EQ(v.position, Vector3(0, 1, 0));
    EXPECT_EQ(v.normal, Vector3(0, 0, 1));
    EXPECT_EQ(v.tangent.x, 1.0f);
    EXPECT_EQ(v.texCoord0.y, 0.75f);
    ASSERT_TRUE(mesh.material);
    EXPECT_EQ(mesh.material->materialSpecification().lambertianConstant, G3D::Color4(1, 1, 1, 1));
    // Part, mesh and geometry share one name, which ties the three together.
    EXPECT_EQ(mesh.logicalPart->name, mesh.name);
    EXPECT_EQ(mesh.geometry->name, mesh.name);
}

TEST_F(ModelZqeParserTest, EveryLoadNamesItsGeometryAfresh) {
    ZQEStageModelEntry entry;
    entry.addStageGeometry(triangle(G3D::AABox(Vector3(), Vector3(1, 1, 0))));
    write(engineModelFile(entry));
    std::string errors;
    auto a = load(errors), b = load(errors);
    ASSERT_TRUE(a && b);
    // Names are made up on each load, so a file loaded twice gives meshes that can be told apart.
    // Code must not store such a name to find the mesh again later.
    EXPECT_NE(a->meshArray()[0]->name, b->meshArray()[0]->name);
}

TEST_F(ModelZqeParserTest, NoGeometryGivesAnEmptyModel) {
    ZQEStageModelEntry entry;
    write(engineModelFile(entry));
    std::string errors;
    auto model = load(errors);
    // An entry without geometry is valid and gives a model with nothing in it. Null is kept for
    // files that were refused.
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->partArray().empty());
    EXPECT_TRUE(model->meshArray().empty());
}

TEST_F(ModelZqeParserTest, BadHeadersGiveTheirMessages) {
    ZQEStageModelEntry entry;
    struct Case {
        std::vector<G3D::uint8> bytes;
        const char* expected;
    };
    // The checks run in order: length, tag, body size. 1023 bytes fall one short of a header,
    // while 1024 bytes of Z pass the length check and fail on the tag. The bare tag "ZQE" is
    // accepted, since that case gets as far as the body size.
    const Case cases[] = {
        {std::vector<G3D::uint8>(1023, 'Z'), "Panel File Header could not load.\n"},
        {engineModelFile(entry, "ZQP panel"), "Panel File is not reconised as valid Panel file type.\n"},
        {engineModelFile(entry, "ZQE", true), "Panel File Preview could not load.\n"},
        {std::vector<G3D::uint8>(1024, 'Z'), "Panel File is not reconised as valid Panel file type.\n"},
    };
    for (const auto& c : cases) {
        write(c.bytes);
        std::string errors;
        EXPECT_FALSE(load(errors));
        EXPECT_EQ(errors, c.expected);
    }
    // A missing file gives null with no message at all, so callers cannot rely on errors to notice
    // it.
    fs::remove(path);
    std::string errors;
    EXPECT_FALSE(load(errors));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ModelZqeParserTest, BodySizeBeyondTheFileIsRefused) {
    ZQEStageModelEntry entry;
    auto bytes = engineModelFile(entry);
    // The header still states the full body size, so the file now ends one byte before the
    // promised end. The refusal has the same text as a size of 0.
    bytes.resize(bytes.size() - 1);
    write(bytes);
    std::string errors;
    EXPECT_FALSE(load(errors));
    EXPECT_EQ(errors, "Panel File Preview could not load.\n");
}

// Bodies whose counts promise more than they hold, or indices outside the
// vertices: no model, an error, no large allocation.
TEST_F(ModelZqeParserTest, HostileBodiesGiveNoModel) {
    const auto bodyWith = [](const std::function<void(G3D::BinaryOutput&)>& geometry, G3D::uint32 geometryCount) {
        ZQEStageModelEntry entry;
        G3D::BinaryOutput body;
        body.writeUInt16(0);
        std::string errors;
        // The qualified call writes the base part of the record and not the model entry's own
        // part, so the counts and the geometry after it can be written by hand.
        static_cast<const ZQEStageEntry&>(entry).ZQEStageEntry::streamOut(body, errors);
        body.writeUInt32(1);
        body.writeUInt32(geometryCount);
        geometry(body);
        body.compress();
        G3D::BinaryOutput file;
        file.writeString("ZQE");
        file.writeUInt16(1);
        file.writeUInt32(static_cast<G3D::uint32>(body.size()));
        while (file.size() < ModelZqeParser::headerSize)
            file.writeUInt8(0);
        file.writeBytes(body.getCArray(), body.size());
        return file.buffer();
    };
    // In order: a geometry count with no geometry behind it, a huge first count, a huge second
    // count, indices 0 to 2 in a geometry with no vertices, and two promised vertices with no
    // data. The third count, 0x40000000, times four bytes is 2^32, which wraps to 0 in 32-bit
    // arithmetic.
    const std::vector<std::vector<G3D::uint8>> files = {
        bodyWith([](G3D::BinaryOutput&) {}, 0xffffffffu),
        bodyWith([](G3D::BinaryOutput& o) { o.writeUInt32(0x10000000u); }, 1),
        bodyWith(
            [](G3D::BinaryOutput& o) {
                o.writeUInt32(0);
                o.writeUInt32(0x40000000u);
            },
            1),
        bodyWith(
            [](G3D::BinaryOutput& o) {
                o.writeUInt32(0);
                o.writeUInt32(3);
                for (int i = 0; i < 3; ++i)
                    o.writeUInt32(i);
                o.writeVector3(Vector3());
                o.writeVector3(Vector3());
            },
            1),
        bodyWith([](G3D::BinaryOutput& o) { o.writeUInt32(2); }, 1),
    };
    for (size_t i = 0; i < files.size(); ++i) {
        write(files[i]);
        std::string errors;
        // The index in the message tells which of the files was accepted.
        EXPECT_FALSE(load(errors)) << i;
        EXPECT_FALSE(errors.empty()) << i;
    }
}

TEST_F(ModelZqeParserTest, RecordsRoundTripFieldByField) {
    ZQEStageModelEntry entry;
    entry.label = "box";
    entry.visible = false;
    entry.scale = Vector3(1, 2, 3);
    entry.rotationOrder = 4;
    entry.translation = Vector3(7, 8, 9);
    entry.parentUuid = "{p}";
    entry.childUuids = {"{a}", "{b}"};
    entry.addStageGeometry(triangle(G3D::AABox(Vector3(), Vector3(1, 1, 0))));
    G3D::BinaryOutput out;
    std::string errors;
    ASSERT_TRUE(entry.streamOut(out, errors));
    // The byte order must be the one the entry was written in.
    G3D::BinaryInput in(out.getCArray(), out.size(), G3D::G3D_LITTLE_ENDIAN);
    ZQEStageModelEntry read;
    // The old child must be gone after reading: streamIn replaces the list and does not append to
    // it.
    read.childUuids = {"{stale}"};
    ASSERT_TRUE(read.streamIn(in, errors));
    // Nothing may be left over, or a record that follows in the same stream would be read from the
    // wrong place.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(read.label, "box");
    EXPECT_EQ(read.uuid, entry.uuid);
    EXPECT_FALSE(read.visible);
    EXPECT_EQ(read.scale, Vector3(1, 2, 3));
    EXPECT_EQ(read.rotationOrder, 4u);
    EXPECT_EQ(read.translation, Vector3(7, 8, 9));
    EXPECT_EQ(read.parentUuid, "{p}");
    EXPECT_EQ(read.childUuids, (std::deque<std::string>{"{a}", "{b}"}));
    ASSERT_EQ(read.stageGeometry().size(), 1u);
    // The geometry's name is not restored from the stream, so the copy has a different one, while
    // the entry's uuid is kept.
    EXPECT_NE(read.stageGeometry()[0]->name, entry.stageGeometry()[0]->name);
    std::string type;
    read.typeString(type);
    EXPECT_EQ(type, "ZQEStageModelEntry");
}

} // namespace

} // namespace ModelZqeParserTestCases
