/*
 * Checks the byte form of a dragged colour in both directions: a swatch is written, the bytes are
 * compared or damaged, and the reader's answer and its effect on the output swatch are checked.
 * The last test goes through QMimeData, where the drag's source object also decides whether a
 * payload is taken.
 */
#include "UI/Palettes/ColorDragPayload.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QObject>

#include <cstring>

namespace ColorDragPayloadTestCases {

namespace {

const std::string kUuid = "{0f8fad5b-d9cb-469f-a165-70867728950e}";

} // namespace

TEST(ColorDragPayloadTest, MidGreyIsSixtyBytesInFieldOrder) {
    const QByteArray payload = ColorDragPayload::write(kUuid, "Mid Grey", G3D::Color3(0.5f, 0.5f, 0.5f));
    // 38 uuid characters and a NUL make 39, 8 name characters and a NUL bring it to 48, and three
    // 4-byte floats end at 60.
    ASSERT_EQ(payload.size(), 60);
    EXPECT_EQ(payload.left(38).toStdString(), kUuid);
    EXPECT_EQ(payload[38], '\0');
    EXPECT_EQ(payload.mid(39, 8), "Mid Grey");
    EXPECT_EQ(payload[47], '\0');
    // 0.5f is 0x3f000000, and its bytes are expected lowest first.
    const char half[4] = {0x00, 0x00, 0x00, 0x3f};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(payload.mid(48 + 4 * i, 4), QByteArray(half, 4)) << i;

    ColorDragPayload::Swatch swatch;
    ASSERT_TRUE(ColorDragPayload::read(payload, swatch));
    EXPECT_EQ(swatch.uuid, kUuid);
    EXPECT_EQ(swatch.name, "Mid Grey");
    EXPECT_EQ(swatch.color, G3D::Color3(0.5f, 0.5f, 0.5f));
}

TEST(ColorDragPayloadTest, ShortOrOverlongPayloadsAreRefusedWhole) {
    const QByteArray payload = ColorDragPayload::write(kUuid, "Red", G3D::Color3(1.0f, 0.0f, 0.0f));
    // Recognisable values show that a refused read leaves the caller's swatch alone, even when
    // both strings were complete and only the floats are cut short.
    ColorDragPayload::Swatch kept{"kept", "kept", G3D::Color3(0.1f, 0.2f, 0.3f)};
    for (int length = 0; length < payload.size(); ++length) {
        ColorDragPayload::Swatch swatch = kept;
        EXPECT_FALSE(ColorDragPayload::read(payload.left(length), swatch)) << length;
        EXPECT_EQ(swatch.name, "kept") << length;
        EXPECT_EQ(swatch.color, kept.color) << length;
    }
    ColorDragPayload::Swatch swatch = kept;
    EXPECT_FALSE(ColorDragPayload::read(payload + '\0', swatch));
    // Strings without their NUL run into the floats and past the end.
    EXPECT_FALSE(ColorDragPayload::read(QByteArray(64, 'x'), swatch));
    EXPECT_EQ(swatch.uuid, "kept");
}

TEST(ColorDragPayloadTest, ANameEndsAtItsFirstNul) {
    // The explicit length 8 puts the NUL inside the name. Were all eight characters written, 17
    // bytes instead of 12 would follow the first NUL and the payload would be too long.
    const QByteArray payload =
        ColorDragPayload::write(kUuid, std::string("Sky\0Blue", 8), G3D::Color3(0.0f, 0.5f, 1.0f));
    ColorDragPayload::Swatch swatch;
    ASSERT_TRUE(ColorDragPayload::read(payload, swatch));
    EXPECT_EQ(swatch.name, "Sky");
}

TEST(ColorDragPayloadTest, OnlyColourDragsFromThisApplicationAreRead) {
    QObject source;
    QMimeData colour;
    colour.setData(ColorDragPayload::kMimeType, ColorDragPayload::write(kUuid, "A", G3D::Color3(0.2f, 0.4f, 0.6f)));
    QMimeData text;
    text.setText("application/x-quarvel-color");
    ColorDragPayload::Swatch swatch;
    EXPECT_TRUE(ColorDragPayload::accepts(&colour, &source));
    // Qt reports a null source for a drop whose drag began in another application.
    EXPECT_FALSE(ColorDragPayload::accepts(&colour, nullptr));
    EXPECT_FALSE(ColorDragPayload::accepts(&text, &source));
    EXPECT_FALSE(ColorDragPayload::read(&colour, nullptr, swatch));
    ASSERT_TRUE(ColorDragPayload::read(&colour, &source, swatch));
    EXPECT_EQ(swatch.color, G3D::Color3(0.2f, 0.4f, 0.6f));
}

} // namespace ColorDragPayloadTestCases
