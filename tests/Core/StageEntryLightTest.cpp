/*
 * Checks how a stage light's public fields reach its engine light and how its saved records are
 * read back. The tests set fields, call updateLight or updateShadowMap, then read the engine light
 * or its shadow map. For records, lightRecord writes the layout of a chosen version by hand, and
 * streamIn must fill the fields that version has and leave the others at their defaults.
 */
#include "Core/StageEntryLight.h"

#include <gtest/gtest.h>

namespace StageEntryLightTestCases {

namespace {
// Header of the current version, then a light record of version v.
std::vector<G3D::uint8> lightRecord(const StageEntryLight& header, G3D::uint32 v) {
    G3D::BinaryOutput o;
    std::string errors;
    // The qualified call writes the base class's header alone, so the light's own record can
    // follow in whatever version is asked for.
    header.StageEntry::streamOut(o, errors);
    o.writeUInt32(v);
    // Fields of later versions sit between older ones, so the order of these writes is the layout
    // itself. A version 1 record ends after its number; version 4 puts the display size and the
    // active flag ahead of the type.
    if (v >= 3)
        o.writeFloat32(9.0f);
    if (v >= 4)
        o.writeBool8(false);
    if (v >= 2) {
        // The values checked later differ from a new light's defaults (type 2 against 0, far clip
        // 20 against 1000), so a field that was not read shows up.
        o.writeInt32(2);
        o.writeBool8(true);
    }
    if (v >= 3)
        o.writeFloat32(3.0f);
    if (v >= 2) {
        o.writeColor3(G3D::Color3(0, 1, 0));
        o.writeFloat32(0.5f);
        o.writeFloat32(0.25f);
        o.writeVector3(G3D::Vector3(1, 2, 3));
        o.writeBool8(true);
        o.writeInt32(512);
    }
    if (v >= 3) {
        o.writeFloat32(2.0f);
        o.writeFloat32(20.0f);
    }
    return o.buffer();
}
} // namespace

TEST(StageEntryLightTest, NewLightMatchesDefaults) {
    StageEntryLight l("light");
    EXPECT_EQ(l.type(), StageEntryTypeLight);
    EXPECT_EQ(l.typeString(), "Light");
    EXPECT_EQ(l.lightDisplaySize, 5.0f);
    EXPECT_TRUE(l.lightActive);
    EXPECT_EQ(l.lightType, 0);
    EXPECT_FALSE(l.lightSquare);
    EXPECT_EQ(l.lightIntensity, 1.0f);
    EXPECT_EQ(l.lightColor, G3D::Color3(1, 1, 1));
    EXPECT_EQ(l.lightAngle, 0.7853982f);
    EXPECT_EQ(l.lightPenumbra, 0.5f);
    EXPECT_EQ(l.lightAttenuation, G3D::Vector3(0.01f, 0, 0));
    EXPECT_FALSE(l.lightShadow);
    EXPECT_EQ(l.lightShadowResolution, 1024);
    EXPECT_EQ(l.lightShadowNearClip, 1.0f);
    EXPECT_EQ(l.lightShadowFarClip, 1000.0f);
    auto e = l.light();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name(), l.uuid());
    EXPECT_EQ(e->type(), G3D::Light::SPOT);
    EXPECT_EQ(e->type(), 1);
    // The entry holds the full cone angle and the engine light half of it: 0.7853982 / 2 = 0.3927.
    EXPECT_FLOAT_EQ(e->spotHalfAngle(), 0.7853982f / 2.0f);
    EXPECT_EQ(e->attenuation(0), 0.01f);
}

TEST(StageEntryLightTest, UpdateLightMapsTypesAndScalesColour) {
    StageEntryLight l("light");
    // Indexed by the entry's type: 0 becomes engine type 1 (SPOT), 1 becomes 2 and 2 becomes 0.
    const int expected[] = {1, 2, 0};
    for (int type = 0; type < 3; ++type) {
        l.lightType = type;
        l.updateLight();
        EXPECT_EQ(l.light()->type(), expected[type]);
    }
    l.lightType = 9;
    l.updateLight();
    EXPECT_EQ(l.light()->type(), 0);
    l.lightIntensity = 2.0f;
    l.lightColor = G3D::Color3(0.5f, 0.25f, 1);
    l.lightShadowNearClip = 3.0f;
    l.updateLight();
    // Each channel is multiplied by the intensity of 2 and may pass 1: blue ends at 2.
    EXPECT_EQ(l.light()->color(), G3D::Color3(1, 0.5f, 2));
    // The clip distance is positive on the entry, but the engine looks down negative z, so 3
    // becomes the plane at -3.
    EXPECT_EQ(l.light()->nearPlaneZLimit(), -3.0f);
}

TEST(StageEntryLightTest, ShadowMapIsMadeResizedAndKept) {
    StageEntryLight l("light");
    l.lightShadow = true;
    l.updateShadowMap();
    auto map = l.light()->shadowMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->name(), l.uuid() + "ShadowMap");
    EXPECT_EQ(map->depthTextureWidth(), 1024);
    EXPECT_TRUE(l.light()->castsShadows());
    // A new resolution resizes the map in place: the pointer taken above must stay the engine
    // light's map.
    l.lightShadowResolution = 2048;
    l.updateShadowMap();
    EXPECT_EQ(l.light()->shadowMap(), map);
    EXPECT_EQ(map->depthTextureWidth(), 2048);
    // Turning shadows off stops the casting but keeps the map.
    l.lightShadow = false;
    l.updateShadowMap();
    EXPECT_EQ(l.light()->shadowMap(), map);
    EXPECT_FALSE(l.light()->castsShadows());
    EXPECT_EQ(map->projection().farPlaneZ, -1000.0f);
}

TEST(StageEntryLightTest, OlderRecordsKeepMissingFields) {
    const StageEntryLight source("light");
    struct Case {
        G3D::uint32 version;
        float displaySize, intensity, farClip;
        bool active;
        int type;
    };
    const Case cases[] = {{1, 5.0f, 1.0f, 1000.0f, true, 0},
                          {2, 5.0f, 1.0f, 1000.0f, true, 2},
                          {3, 9.0f, 3.0f, 20.0f, true, 2},
                          {4, 9.0f, 3.0f, 20.0f, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const auto bytes = lightRecord(source, c.version);
        G3D::BinaryInput in(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_LITTLE_ENDIAN);
        StageEntryLight l("read");
        std::string errors;
        ASSERT_TRUE(l.streamIn(in, errors)) << errors;
        // The whole record must be used up; a field skipped or read at the wrong size would leave
        // bytes over.
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(l.lightDisplaySize, c.displaySize);
        EXPECT_EQ(l.lightIntensity, c.intensity);
        EXPECT_EQ(l.lightShadowFarClip, c.farClip);
        EXPECT_EQ(l.lightActive, c.active);
        EXPECT_EQ(l.lightType, c.type);
    }
    // Version 5 gets the same fields as version 4, so the refusal rests on the version number
    // alone.
    const auto newer = lightRecord(source, 5);
    G3D::BinaryInput in(newer.data(), static_cast<G3D::int64>(newer.size()), G3D::G3D_LITTLE_ENDIAN);
    StageEntryLight l("read");
    std::string errors;
    EXPECT_FALSE(l.streamIn(in, errors));
    EXPECT_EQ(errors, "Light record version 5 is not supported\n");
}

TEST(StageEntryLightTest, BoundingBoxIsItsPositionAndCopyOwnsItsLight) {
    StageEntryLight l("light");
    l.setTranslation(G3D::Vector3(1, 2, 3));
    G3D::AABox box;
    l.boundingBox(box, true, false, true);
    EXPECT_EQ(box.low(), G3D::Vector3(1, 2, 3));
    // A light has no extent here: both corners are its position.
    EXPECT_EQ(box.high(), G3D::Vector3(1, 2, 3));
    StageEntryLight copy(l);
    ASSERT_TRUE(copy.light());
    EXPECT_NE(copy.light(), l.light());
    copy.lightColor = G3D::Color3(0, 0, 1);
    // Updating the copy must not colour the original's engine light, which stays white.
    copy.updateLight();
    EXPECT_EQ(l.light()->color(), G3D::Color3(1, 1, 1));
}

} // namespace StageEntryLightTestCases
