/*
 * Checks the defaults of an overlay text and its binary record: write an object to bytes, read the
 * bytes back, compare the fields. Alignments and units are ints in memory but 16-bit values in the
 * record, so larger numbers lose their upper bits and negative ones survive. A record that ends
 * early must leave the target as it was.
 */
#include "Core/OverlayText.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

namespace OverlayTextTestCases {

namespace {

// EXPECT is used because gtest's ASSERT macros work just in functions that return void.
std::vector<G3D::uint8> recordOf(const OverlayText& text) {
    G3D::BinaryOutput output;
    std::string errors;
    EXPECT_TRUE(text.streamOut(output, errors));
    return output.buffer();
}

// Each field differs from its default, so one that is not written or not read back shows up in the
// comparison.
OverlayText unusualText() {
    OverlayText text;
    text.prefix = "Scene: ";
    text.textSize = 4.25f;
    text.textSizeUnits = 0;
    text.textColor = G3D::Color4(0.5f, 0.25f, 1.0f, 0.75f);
    text.backgroundColor = G3D::Color4(0.1f, 0.2f, 0.3f, 0.9f);
    text.horizontalAlignment = 2;
    text.verticalAlignment = 1;
    text.horizontalOffset = 3.0f;
    text.verticalOffset = 4.0f;
    text.horizontalOffsetUnits = -1;
    text.verticalOffsetUnits = 0;
    return text;
}

// Exact comparison works for the floats too, as the record keeps their bits.
void expectSame(const OverlayText& a, const OverlayText& b) {
    EXPECT_EQ(a.prefix, b.prefix);
    EXPECT_EQ(a.textSize, b.textSize);
    EXPECT_EQ(a.textSizeUnits, b.textSizeUnits);
    EXPECT_EQ(a.textColor, b.textColor);
    EXPECT_EQ(a.backgroundColor, b.backgroundColor);
    EXPECT_EQ(a.horizontalAlignment, b.horizontalAlignment);
    EXPECT_EQ(a.verticalAlignment, b.verticalAlignment);
    EXPECT_EQ(a.horizontalOffset, b.horizontalOffset);
    EXPECT_EQ(a.verticalOffset, b.verticalOffset);
    EXPECT_EQ(a.horizontalOffsetUnits, b.horizontalOffsetUnits);
    EXPECT_EQ(a.verticalOffsetUnits, b.verticalOffsetUnits);
}

} // namespace

TEST(OverlayText, Defaults) {
    OverlayText text;
    EXPECT_TRUE(text.prefix.empty());
    EXPECT_EQ(text.textSize, 2.3f);
    EXPECT_EQ(text.textSizeUnits, 2);
    EXPECT_EQ(text.textColor, G3D::Color4(1, 1, 1, 1));
    EXPECT_EQ(text.backgroundColor, G3D::Color4(0, 0, 0, 0.4f));
    EXPECT_EQ(text.horizontalAlignment, 0);
    EXPECT_EQ(text.verticalAlignment, 0);
    EXPECT_EQ(text.horizontalOffset, 10.0f);
    EXPECT_EQ(text.verticalOffset, 10.0f);
    EXPECT_EQ(text.horizontalOffsetUnits, 1);
    EXPECT_EQ(text.verticalOffsetUnits, 2);
}

TEST(OverlayText, RecordRoundTripsWithSixteenBitFieldsSignExtended) {
    const OverlayText source = unusualText();
    const std::vector<G3D::uint8> record = recordOf(source);
    // version 4, prefix 7 + 1, size 4, units 2, two colours 32, four u16 8, two f32 8
    ASSERT_EQ(record.size(), 4u + 8 + 4 + 2 + 32 + 2 + 2 + 4 + 4 + 2 + 2);
    OverlayText read;
    G3D::BinaryInput input(record.data(), record.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.streamIn(input, errors));
    EXPECT_EQ(input.getPosition(), input.getLength());
    expectSame(read, source);
    // -1 is stored as 0xFFFF. Reading it without sign extension would give 65535.
    EXPECT_EQ(read.horizontalOffsetUnits, -1);
}

TEST(OverlayText, OnlyTheLowSixteenBitsAreStored) {
    OverlayText source;
    // 0x12345 needs 17 bits. The low 16 are 0x2345, whose top bit is clear, so the value read back
    // stays positive.
    source.horizontalAlignment = 0x12345;
    const std::vector<G3D::uint8> record = recordOf(source);
    OverlayText read;
    G3D::BinaryInput input(record.data(), record.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.streamIn(input, errors));
    EXPECT_EQ(read.horizontalAlignment, 0x2345);
}

TEST(OverlayText, TruncatedRecordFailsAndChangesNothing) {
    const std::vector<G3D::uint8> record = recordOf(unusualText());
    // Each proper prefix of the record is tried, the empty one included. The comparison with a
    // default object means streamIn may not assign fields until the whole record has been read.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        OverlayText read;
        G3D::BinaryInput input(record.data(), cut, G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        EXPECT_FALSE(read.streamIn(input, errors)) << cut;
        EXPECT_FALSE(errors.empty());
        expectSame(read, OverlayText());
    }
}

} // namespace OverlayTextTestCases
