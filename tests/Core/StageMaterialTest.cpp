/*
 * Checks that a StageMaterial keeps its own fields, its engine material and its serialised record
 * in step. A writer builds records in the layouts of versions 1 to 5, and streamIn has to accept
 * or refuse them. The map tests drive a texture read as two calls joined by a ticket: beginMapRead
 * hands it out, and finishMapRead or abandonMapRead gives it back. Results are read both from the
 * getters and from universalMaterial(), as the two drift apart if a change reaches only one of
 * them.
 */
#include "Core/StageMaterial.h"

#include <gtest/gtest.h>

#include <fstream>

namespace StageMaterialTestCases {

namespace {
// The amounts and the colour differ from what a new material holds, so a value taken from the
// record can be told from one left alone. Version 5 gets the same fields as version 4.
std::vector<G3D::uint8> materialRecord(G3D::uint32 v) {
    G3D::BinaryOutput o;
    o.writeUInt32(v);
    o.writeString("old");
    o.writeString("{m}");
    if (v >= 4)
        o.writeFloat32(0.5f);
    o.writeColor3(G3D::Color3(1, 0, 0));
    if (v >= 2) {
        o.writeString("lib");
        o.writeString("d.png");
    }
    o.writeFloat32(0.2f);
    o.writeFloat32(0.3f);
    o.writeFloat32(0.4f);
    if (v >= 2) {
        o.writeString("lib");
        o.writeString("s.png");
    }
    // This amount sits between the specular and normal names. A reader that expected it in a
    // version 2 record would take string bytes for a float and misread the rest.
    if (v >= 3)
        o.writeFloat32(0.7f);
    if (v >= 2) {
        o.writeString("lib");
        o.writeString("n.png");
    }
    o.writeFloat32(0.9f);
    return o.buffer();
}
} // namespace

TEST(StageMaterialTest, NewMaterialDefaultsAndEngineDiffuse) {
    StageMaterial m("m");
    EXPECT_EQ(m.diffuseAmount(), 1.0f);
    EXPECT_EQ(m.diffuseColor(), G3D::Color3(1, 1, 1));
    EXPECT_EQ(m.specularAmount(), 0.0f);
    EXPECT_EQ(m.specularRoughness(), 0.1f);
    EXPECT_EQ(m.specularSharpness(), 0.0f);
    EXPECT_EQ(m.normalAmount(), 1.0f);
    EXPECT_EQ(m.reflectAmount(), 0.0f);
    ASSERT_TRUE(m.universalMaterial());
    EXPECT_EQ(m.universalMaterial()->name(), m.uuid());
    EXPECT_EQ(m.universalMaterial()->materialSpecification().lambertianConstant, G3D::Color4(1, 1, 1, 1));
    m.setDiffuseColor(G3D::Color3(1, 0, 0));
    m.setDiffuseAmount(0.5f);
    // The constant is colour times amount with alpha left at 1: (1, 0, 0) at 0.5 gives (0.5, 0, 0,
    // 1).
    EXPECT_EQ(m.universalMaterial()->materialSpecification().lambertianConstant, G3D::Color4(0.5f, 0, 0, 1));
    m.setUuid("{renamed}");
    EXPECT_EQ(m.universalMaterial()->name(), "{renamed}");
}

TEST(StageMaterialTest, OlderRecordsKeepMissingFields) {
    struct Case {
        G3D::uint32 version;
        float diffuseAmount, normalAmount;
        const char* normalFilename;
    };
    // A field the version lacks must keep its constructed value. Version 2 brings the normal map's
    // name but no amount, so the amount stays 1.0; version 3 brings 0.7, and version 4 also brings
    // the diffuse 0.5.
    const Case cases[] = {
        {1, 1.0f, 1.0f, ""}, {2, 1.0f, 1.0f, "n.png"}, {3, 1.0f, 0.7f, "n.png"}, {4, 0.5f, 0.7f, "n.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const auto bytes = materialRecord(c.version);
        G3D::BinaryInput in(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_LITTLE_ENDIAN);
        StageMaterial m("new");
        std::string errors;
        ASSERT_TRUE(m.streamIn(in, errors)) << errors;
        // Nothing may be left over, because in a stage block the next record starts right behind
        // this one.
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(m.uuid(), "{m}");
        EXPECT_EQ(m.diffuseAmount(), c.diffuseAmount);
        EXPECT_EQ(m.normalAmount(), c.normalAmount);
        EXPECT_EQ(m.normalFilename(), c.normalFilename);
        EXPECT_EQ(m.reflectAmount(), 0.9f);
        EXPECT_EQ(m.universalMaterial()->materialSpecification().reflectionAmount, 0.9f);
    }
}

TEST(StageMaterialTest, RoundTripAndNewerVersionRefused) {
    StageMaterial m("m");
    m.setSpecularSharpness(0.6f);
    m.setDiffuseFilename("x.png");
    G3D::BinaryOutput o;
    std::string errors;
    ASSERT_TRUE(m.streamOut(o, errors));
    G3D::BinaryInput in(o.getCArray(), o.size(), G3D::G3D_LITTLE_ENDIAN);
    StageMaterial read("r");
    ASSERT_TRUE(read.streamIn(in, errors));
    EXPECT_TRUE(read.compare(m, true, true));

    // These bytes differ from a readable version 4 record only in the version number, so the
    // refusal rests on that number alone.
    const auto newer = materialRecord(5);
    G3D::BinaryInput bad(newer.data(), static_cast<G3D::int64>(newer.size()), G3D::G3D_LITTLE_ENDIAN);
    EXPECT_FALSE(read.streamIn(bad, errors));
}

TEST(StageMaterialTest, MapChecksAndClearingMissingFiles) {
    StageMaterial m("m");
    // With no normal file name set there is nothing to load, so the map counts as loaded whatever
    // path is asked about.
    EXPECT_TRUE(m.loadedNormal("/anything"));
    m.setSpecularFilename("specs.png");
    m.loadSpecular("/no/such/file.png");
    EXPECT_FALSE(m.specularTexture());
    EXPECT_FALSE(m.diffuseTexture());
    EXPECT_EQ(m.universalMaterial()->materialSpecification().glossyFilename, "");
    EXPECT_FALSE(m.loadedSpecular("/no/such/file.png"));
}

// The load in two steps, as the stage views read maps off the interface
// thread: no map shows while its read is under way; only the newest read's
// answer is taken, once; a refusal is not read again, a cancelled read is;
// a map cleared drops the answer of the read it replaced.
TEST(StageMaterialTest, AMapReadTakesOnlyTheNewestAnswer) {
    using Map = StageMaterial::Map;
    const std::string a = testing::TempDir() + "stage-material-read-a.png";
    const std::string b = testing::TempDir() + "stage-material-read-b.png";
    // The files have to exist, since beginMapRead answers 0 for a missing path. Their content does
    // not matter, as the test supplies the uploads itself.
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    // The material only holds what an upload hands back: a texture is
    // stood for by a token's address, never used as one.
    static char tokens[4];
    // The empty deleter keeps the last owner from deleting a static char. Two calls with the same
    // index compare equal because shared pointers compare by address.
    const auto texture = [](int i) {
        return std::shared_ptr<G3D::Texture>(reinterpret_cast<G3D::Texture*>(&tokens[i]), [](G3D::Texture*) {});
    };
    const auto made = [&](int i) { return G3D::UniversalMaterial::TextureUpload([=] { return texture(i); }); };
    const auto mapped = [](const StageMaterial& m) {
        return m.universalMaterial()->defines().find("HAS_LAMBERTIAN_MAP") != std::string::npos;
    };
    StageMaterial m("m");
    m.setDiffuseFilename("a.png");

    const std::uint64_t first = m.beginMapRead(Map::Diffuse, a);
    ASSERT_NE(first, 0u);
    EXPECT_FALSE(m.diffuseTexture());
    EXPECT_FALSE(m.loadedDiffuse(a));
    EXPECT_TRUE(m.mapReadOf(Map::Diffuse, a));
    const std::uint64_t second = m.beginMapRead(Map::Diffuse, b);
    EXPECT_FALSE(m.mapReadOf(Map::Diffuse, a));
    // The older ticket died when the second read began, so its answer is dropped even though it
    // arrives first.
    EXPECT_FALSE(m.finishMapRead(Map::Diffuse, first, made(0)));
    EXPECT_FALSE(m.diffuseTexture());
    EXPECT_FALSE(mapped(m));
    EXPECT_TRUE(m.finishMapRead(Map::Diffuse, second, made(1)));
    ASSERT_TRUE(m.diffuseTexture());
    EXPECT_EQ(m.diffuseTexture(), texture(1));
    EXPECT_TRUE(m.loadedDiffuse(b));
    EXPECT_TRUE(mapped(m));
    EXPECT_FALSE(m.finishMapRead(Map::Diffuse, second, made(2)));
    EXPECT_EQ(m.diffuseTexture(), texture(1));

    m.setSpecularFilename("a.png");
    const std::uint64_t refused = m.beginMapRead(Map::Specular, a);
    // An empty upload is a refusal. It still counts as the answer, hence true, and the path stays
    // on record so that the same file is not tried again.
    EXPECT_TRUE(m.finishMapRead(Map::Specular, refused, {}));
    EXPECT_FALSE(m.specularTexture());
    EXPECT_FALSE(m.loadedSpecular(a));
    EXPECT_TRUE(m.mapReadOf(Map::Specular, a));
    const std::uint64_t cancelled = m.beginMapRead(Map::Normal, a);
    m.abandonMapRead(Map::Normal, cancelled);
    EXPECT_FALSE(m.mapReadOf(Map::Normal, a));
    EXPECT_FALSE(m.finishMapRead(Map::Normal, cancelled, made(3)));
    EXPECT_FALSE(m.normalTexture());

    // Starting a read takes down the texture shown so far, here texture 1, before any answer
    // arrives.
    const std::uint64_t replaced = m.beginMapRead(Map::Diffuse, a);
    EXPECT_FALSE(m.diffuseTexture());
    // A missing file starts no read, but it still ends the one under way, so the ticket in
    // replaced is dead afterwards.
    EXPECT_EQ(m.beginMapRead(Map::Diffuse, "/no/such/file.png"), 0u);
    EXPECT_FALSE(m.finishMapRead(Map::Diffuse, replaced, made(0)));
    EXPECT_FALSE(m.diffuseTexture());
    EXPECT_FALSE(mapped(m));
}

TEST(StageMaterialTest, CompareIgnoresLabelUnlessAsked) {
    StageMaterial m("m");
    m.setReflectAmount(0.3f);
    // Passing false gives a copy without an engine material, so compare has to work from the
    // fields alone.
    StageMaterial copy(m, false);
    EXPECT_FALSE(copy.universalMaterial());
    EXPECT_TRUE(copy.compare(m, false, false));
    copy.setLabel("other");
    EXPECT_TRUE(copy.compare(m, false, true));
    EXPECT_FALSE(copy.compare(m, true, false));
    // NaN is unequal to itself, so even a comparison with the same object fails. A shortcut on
    // equal addresses would break this.
    copy.setReflectAmount(NAN);
    EXPECT_FALSE(copy.compare(copy, false, false));
    copy.addMappedObject("{e}");
    EXPECT_EQ(copy.mappedOjects().size(), 1u);
    copy.removeMappedObject("{e}");
    EXPECT_TRUE(copy.mappedOjects().empty());
}

} // namespace StageMaterialTestCases
