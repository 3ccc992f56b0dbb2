/*
 * Checks the preset values of a ProjectDefaults record and the byte block it is saved as. One
 * helper compares a record with a preset's expected values, another streams a record out to bytes,
 * and a third builds a record whose stored fields all differ from the metre preset. The tests
 * combine these: presets are compared directly, while blocks are read back whole, altered or cut
 * short.
 */
#include "Core/ProjectDefaults.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ProjectDefaultsTestCases {

namespace {

// scale is a factor on the metre values, while positionOffset is the finished value and is
// compared unmultiplied.
struct Column {
    float scale;
    float positionOffset;
};

void expectColumn(const ProjectDefaults& d, const Column& c) {
    EXPECT_EQ(d.lightDisplayScale, 1.0f * c.scale);
    // Shadow, resolution, focal length, aperture and the flag take no scale, so they must be the
    // same under every preset.
    EXPECT_FALSE(d.lightShadow);
    EXPECT_EQ(d.lightShadowResolution, 1024);
    EXPECT_EQ(d.lightNearClip, 1.0f * c.scale);
    EXPECT_EQ(d.lightFarClip, 1000.0f * c.scale);
    EXPECT_EQ(d.nullDisplaySize, 1.0f * c.scale);
    EXPECT_EQ(d.cameraPositionOffset, c.positionOffset);
    EXPECT_EQ(d.cameraDisplayScale, 1.0f * c.scale);
    EXPECT_EQ(d.cameraFocalLength, 35.0f);
    EXPECT_EQ(d.cameraAperture, G3D::Vector2(1.417f * 25.4f, 0.797f * 25.4f));
    EXPECT_TRUE(d.presetFlag);
    EXPECT_EQ(d.cameraNearClip, 1.0f * c.scale);
    EXPECT_EQ(d.cameraFarClip, 10000.0f * c.scale);
}

std::vector<G3D::uint8> blockOf(const ProjectDefaults& d) {
    G3D::BinaryOutput output;
    std::string errors;
    // EXPECT, since ASSERT cannot return from a function with a result; a failed write still hands
    // back whatever bytes were written.
    EXPECT_TRUE(d.streamOut(output, errors));
    EXPECT_TRUE(errors.empty());
    return output.buffer();
}

ProjectDefaults unusualDefaults() {
    ProjectDefaults d(nullptr);
    d.lightDisplayScale = 2.5f;
    d.lightShadow = true;
    d.lightShadowResolution = 4096;
    d.lightNearClip = 0.25f;
    d.lightFarClip = 123.0f;
    d.nullDisplaySize = 7.0f;
    d.cameraDisplayScale = 3.0f;
    d.cameraFocalLength = 50.0f;
    d.cameraAperture = G3D::Vector2(24.0f, 18.0f);
    d.presetFlag = false;
    d.cameraNearClip = 0.5f;
    d.cameraFarClip = 999.0f;
    return d;
}

} // namespace

TEST(ProjectDefaults, NewRecordHoldsTheMetrePreset) {
    ProjectDefaults d(nullptr);
    expectColumn(d, {1.0f, 20.0f});
}

TEST(ProjectDefaults, PresetsSetTheirColumnAndMetreRestoresExactly) {
    ProjectDefaults d(nullptr);
    d.setCentimeterScale();
    expectColumn(d, {10.0f, 200.0f});
    d.setMillimeterScale();
    expectColumn(d, {100.0f, 2000.0f});
    // Dirties two fields that do not scale, to show that a preset resets these as well.
    d.lightShadow = true;
    d.lightShadowResolution = 256;
    d.setMeterScale();
    expectColumn(d, {1.0f, 20.0f});
}

TEST(ProjectDefaults, BlockIsFiftyBytesInTheStoredLayout) {
    const ProjectDefaults d = unusualDefaults();
    const std::vector<G3D::uint8> block = blockOf(d);
    // Must stop the test on a mismatch, because the lambdas below index the block unchecked.
    ASSERT_EQ(block.size(), 50u);
    auto u32At = [&](size_t offset) {
        return G3D::uint32(block[offset]) | G3D::uint32(block[offset + 1]) << 8 | G3D::uint32(block[offset + 2]) << 16 |
               G3D::uint32(block[offset + 3]) << 24;
    };
    auto f32At = [&](size_t offset) {
        const G3D::uint32 bits = u32At(offset);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    };
    EXPECT_EQ(u32At(0), 1u);
    EXPECT_EQ(f32At(4), 2.5f);
    // The flag takes one byte with no padding, so the resolution follows at offset 9 and later
    // fields are unaligned.
    EXPECT_EQ(block[8], 1);
    EXPECT_EQ(u32At(9), 4096u);
    EXPECT_EQ(f32At(21), 7.0f);
    EXPECT_EQ(f32At(33), 24.0f);
    EXPECT_EQ(f32At(37), 18.0f);
    EXPECT_EQ(block[41], 0);
    EXPECT_EQ(f32At(46), 999.0f);
}

TEST(ProjectDefaults, BlockRoundTripsAndIgnoresItsVersion) {
    std::vector<G3D::uint8> block = blockOf(unusualDefaults());
    block[0] = 7; // a later version number is read and ignored
    ProjectDefaults read(nullptr);
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.streamIn(input, errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(input.getPosition(), 50);
    // The writer always stores version 1, so the altered byte is put back before comparing.
    block[0] = 1;
    EXPECT_EQ(blockOf(read), block);
    EXPECT_EQ(read.lightShadowResolution, 4096);
}

TEST(ProjectDefaults, ImportKeepsTheCameraPositionOffset) {
    ProjectDefaults exported(nullptr);
    exported.cameraPositionOffset = 55.0f;
    const std::vector<G3D::uint8> block = blockOf(exported);
    ProjectDefaults imported(nullptr);
    imported.setCentimeterScale();
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(imported.streamIn(input, errors));
    // The offset is not in the block: the exporter's 55 is lost and the centimetre preset's 200
    // stays, while the far clip drops from 10000 to the block's 1000.
    EXPECT_EQ(imported.cameraPositionOffset, 200.0f);
    EXPECT_EQ(imported.lightFarClip, 1000.0f);
}

TEST(ProjectDefaults, TruncatedBlockFailsAndChangesNothing) {
    const std::vector<G3D::uint8> block = blockOf(unusualDefaults());
    // Even at 49 bytes, with only the last field incomplete, the fields already read must not
    // reach the record.
    for (size_t cut = 0; cut < block.size(); ++cut) {
        ProjectDefaults read(nullptr);
        G3D::BinaryInput input(block.data(), cut, G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        EXPECT_FALSE(read.streamIn(input, errors)) << cut;
        EXPECT_FALSE(errors.empty());
        expectColumn(read, {1.0f, 20.0f});
    }
}

} // namespace ProjectDefaultsTestCases
