/*
 * Checks a new Clip's defaults and label rule, its copying, and the binary block it writes and
 * reads. The block tests run streamOut into a BinaryOutput, or write the fields by hand, and then
 * feed the bytes to streamIn through a BinaryInput. Together they fix version 2 byte for byte,
 * keep version 1 readable and require a refused read to leave the clip's label and timeline start
 * unchanged.
 */
#include "Core/Clip.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

#include <memory>

namespace ClipTestCases {

namespace {

// A BinaryOutput made without arguments writes the low byte first, as the byte layout test shows,
// so the reader has to be given the same order.
std::unique_ptr<G3D::BinaryInput> inputOf(const G3D::BinaryOutput& output) {
    return std::make_unique<G3D::BinaryInput>(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
}

// The values set here differ from those of a new clip, so a field lost in a copy or a round trip
// shows up. The label is not the file name, and the negative clipIn needs a signed field.
Clip sampleClip() {
    Clip clip("{lib}", "sounds/voice.aiff");
    clip.setEnabled(false);
    clip.setVolume(0.5f);
    clip.setLabel("Line 1");
    clip.setClipIn(-7);
    clip.setTimelineIn(1000000);
    clip.setTimelineOut(3500000);
    clip.setDuration(4000000);
    clip.setFullFilepath("/media/sounds/voice.aiff");
    return clip;
}

} // namespace

TEST(ClipTest, NewClipTakesItsLabelFromTheFileName) {
    Clip clip("{lib}", "sounds/voice.aiff");
    EXPECT_EQ(clip.label(), "voice.aiff");
    EXPECT_EQ(clip.referenceLibraryUuid(), "{lib}");
    EXPECT_EQ(clip.referenceFilename(), "sounds/voice.aiff");
    EXPECT_EQ(clip.uuid().size(), 36u);
    EXPECT_TRUE(clip.enabled());
    EXPECT_TRUE(clip.stereo());
    EXPECT_EQ(clip.volume(), 1.0f);
    EXPECT_EQ(clip.clipIn(), 0);
    EXPECT_EQ(clip.duration(), 0);
    EXPECT_TRUE(clip.fullFilepath().empty());
}

TEST(ClipTest, FullPathNamesOnlyAClipWithoutLabel) {
    Clip unnamed("lib", "");
    ASSERT_TRUE(unnamed.label().empty());
    unnamed.setFullFilepath("/media/voice.aiff");
    EXPECT_EQ(unnamed.label(), "voice.aiff");
    EXPECT_EQ(unnamed.fullFilepath(), "/media/voice.aiff");

    Clip named("lib", "music.wav");
    named.setFullFilepath("/media/voice.aiff");
    EXPECT_EQ(named.label(), "music.wav");
}

TEST(ClipTest, CopyKeepsOrRenewsTheUuid) {
    const Clip source = sampleClip();
    // The flag doubles as the expected result of the uuid comparison: true must give the same
    // uuid, false a different one that still has 36 characters.
    for (bool keepUuid : {true, false}) {
        Clip copy(source, keepUuid);
        EXPECT_EQ(copy.uuid() == source.uuid(), keepUuid);
        EXPECT_EQ(copy.uuid().size(), 36u);
        EXPECT_EQ(copy.fullFilepath(), "/media/sounds/voice.aiff");
        EXPECT_EQ(copy.label(), "Line 1");
        EXPECT_EQ(copy.clipIn(), -7);
        EXPECT_EQ(copy.timelineIn(), 1000000);
        EXPECT_EQ(copy.timelineOut(), 3500000);
        EXPECT_EQ(copy.duration(), 4000000);
        EXPECT_FALSE(copy.enabled());
        EXPECT_EQ(copy.volume(), 0.5f);
    }
}

TEST(ClipTest, BlockLayoutByteByByte) {
    Clip clip("L", "f.wav");
    // A new clip gets a generated uuid, so a fixed one is needed to make the bytes predictable.
    clip.setUuid("u");
    clip.setLabel("x");
    // 258 is 0x0102, so its first two bytes must be 2 and 1. This catches a wrong byte order,
    // which a value such as 0 would hide.
    clip.setTimelineIn(258);
    clip.setDuration(-1);
    G3D::BinaryOutput output;
    std::string errors;
    ASSERT_TRUE(clip.streamOut(output, errors));
    EXPECT_TRUE(errors.empty());
    // Strings end in a zero byte and have no length prefix, flags take one byte, and volume 1.0f
    // is 0x3f800000, low byte first. The part up to stereo takes 22 bytes and the four 64-bit
    // times 32, so 54 in all.
    const std::vector<uint8_t> expected = {2,    0,    0,    0,    'u',  0,    'L',  0,    'f', '.', 'w',
                                           'a',  'v',  0,    1,    0x00, 0x00, 0x80, 0x3f, 'x', 0,   1, // up to stereo
                                           0,    0,    0,    0,    0,    0,    0,    0,                 // clipIn
                                           2,    1,    0,    0,    0,    0,    0,    0,     // timelineIn 258
                                           0,    0,    0,    0,    0,    0,    0,    0,     // timelineOut
                                           0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}; // duration -1
    EXPECT_EQ(output.buffer(), expected);
}

TEST(ClipTest, RoundTripRestoresEveryStoredFieldButNotThePath) {
    const Clip source = sampleClip();
    G3D::BinaryOutput output;
    std::string errors;
    ASSERT_TRUE(source.streamOut(output, errors));
    Clip read("", "");
    auto input = inputOf(output);
    ASSERT_TRUE(read.streamIn(*input, errors));
    EXPECT_TRUE(errors.empty());
    // Nothing may be left over, which shows that the reader consumes exactly what the writer
    // produced.
    EXPECT_EQ(input->remaining(), 0);
    EXPECT_EQ(read.uuid(), source.uuid());
    EXPECT_EQ(read.referenceLibraryUuid(), "{lib}");
    EXPECT_EQ(read.referenceFilename(), "sounds/voice.aiff");
    EXPECT_FALSE(read.enabled());
    EXPECT_EQ(read.volume(), 0.5f);
    EXPECT_EQ(read.label(), "Line 1");
    EXPECT_EQ(read.clipIn(), -7);
    EXPECT_EQ(read.timelineIn(), 1000000);
    EXPECT_EQ(read.timelineOut(), 3500000);
    EXPECT_EQ(read.duration(), 4000000);
    // The full path is not part of the block, so it has to be set again after reading.
    EXPECT_TRUE(read.fullFilepath().empty());
}

TEST(ClipTest, VersionOneBlockKeepsLabelStereoAndDuration) {
    G3D::BinaryOutput output;
    // Written by hand because streamOut produces version 2. A version 1 block goes straight from
    // volume to the three times and has no label, stereo flag or duration.
    output.writeUInt32(1);
    for (const char* s : {"id", "lib", "old.wav"})
        output.writeString(s);
    output.writeBool8(true);
    output.writeFloat32(2.0f);
    output.writeInt64(11);
    output.writeInt64(22);
    output.writeInt64(33);
    Clip read("", "");
    std::string errors;
    auto input = inputOf(output);
    ASSERT_TRUE(read.streamIn(*input, errors));
    EXPECT_EQ(input->remaining(), 0);
    EXPECT_EQ(read.uuid(), "id");
    EXPECT_EQ(read.referenceFilename(), "old.wav");
    EXPECT_EQ(read.volume(), 2.0f);
    EXPECT_EQ(read.clipIn(), 11);
    EXPECT_EQ(read.timelineIn(), 22);
    EXPECT_EQ(read.timelineOut(), 33);
    EXPECT_EQ(read.duration(), 0);
    EXPECT_TRUE(read.stereo());
    // The label stays empty although the block supplies old.wav as file name: reading does not
    // derive a label as the constructor does.
    EXPECT_TRUE(read.label().empty());
}

TEST(ClipTest, TruncatedOrNewerBlockIsRefusedAndLeavesTheClip) {
    const Clip source = sampleClip();
    G3D::BinaryOutput output;
    std::string errors;
    source.streamOut(output, errors);
    // Tries each shorter length, from an empty block to one lacking only its last byte. The full
    // block has 110 bytes and timelineIn ends at byte 94, so from a cut of 94 on its value is
    // present, yet the clip must still report 0. Fields may therefore be assigned only once the
    // whole block has been read.
    for (int64_t cut = 0; cut < output.size(); ++cut) {
        Clip read("lib", "kept.wav");
        G3D::BinaryInput input(output.getCArray(), cut, G3D::G3D_LITTLE_ENDIAN);
        std::string readErrors;
        EXPECT_FALSE(read.streamIn(input, readErrors)) << cut;
        EXPECT_EQ(readErrors, "Clip block is truncated.\n");
        EXPECT_EQ(read.label(), "kept.wav");
        EXPECT_EQ(read.timelineIn(), 0);
    }
    G3D::BinaryOutput newer;
    // The block holds nothing but the version number, so the version must be checked before the
    // missing fields are noticed; otherwise the error would be the truncation message. The
    // expected text contains the number 3 and has to change whenever fileVersion is raised.
    newer.writeUInt32(Clip::fileVersion + 1);
    Clip read("lib", "kept.wav");
    auto input = inputOf(newer);
    std::string readErrors;
    EXPECT_FALSE(read.streamIn(*input, readErrors));
    EXPECT_EQ(readErrors, "Clip block version 3 is newer than this program can read.\n");
}

} // namespace ClipTestCases
