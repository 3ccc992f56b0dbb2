// The track and clips drag payloads: what is written reads back, and a
// malformed or oversized payload is refused whole.

#include "UI/Palettes/TimelineDragPayload.h"

#include <gtest/gtest.h>

namespace TimelineDragPayloadTestCases {

using namespace TimelineDragPayload;

TEST(TimelineDragPayloadTest, TrackAndClipsReadBackWhatWasWritten)
{
    const QByteArray track = writeTrack("{track}");
    // The length of 8 is given so that the NUL after the seven characters is part of the
    // comparison.
    EXPECT_EQ(track, QByteArray("{track}\0", 8));
    std::string uuid;
    ASSERT_TRUE(readTrack(track, uuid));
    EXPECT_EQ(uuid, "{track}");

    // The repeated track uuid and the empty clip uuid are both legal, and entries must come back
    // in the same order without merging.
    const std::vector<ClipEntry> entries{{"{t1}", "{c1}"}, {"{t1}", ""}, {"{t2}", "{c3}"}};
    const QByteArray clips = writeClips(entries);
    // The count is little-endian and counts entries, not strings: 3 here, although six uuids
    // follow.
    EXPECT_EQ(clips.left(4), QByteArray("\x03\x00\x00\x00", 4));
    std::vector<ClipEntry> read;
    ASSERT_TRUE(readClips(clips, read));
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].trackUuid, entries[i].trackUuid);
        EXPECT_EQ(read[i].clipUuid, entries[i].clipUuid);
    }
}

TEST(TimelineDragPayloadTest, MalformedPayloadsAreRefusedWhole)
{
    // Two entries that read correctly, from which most bad payloads are made by one change;
    // good.mid(4) drops the count so that another can be put in front.
    const QByteArray good = writeClips({{"{t1}", "{c1}"}, {"{t2}", "{c2}"}});
    const QByteArray clips[] = {
        QByteArray(),
        QByteArray("\x01\x00", 2),
        good.chopped(1),                                  // the last NUL missing
        good + QByteArray("x", 1),                        // bytes after the last entry
        QByteArray("\xff\xff\xff\x7f", 4) + good.mid(4),  // a count far beyond the bytes
        QByteArray("\x03\x00\x00\x00", 4) + good.mid(4),  // one entry more than there is
        writeClips({{std::string(65, 'a'), "{c}"}}),     // a uuid too long to be ours
    };
    for (const QByteArray& payload : clips) {
        // Starting with an old entry shows that a refused read clears the output instead of
        // leaving earlier data in it.
        std::vector<ClipEntry> read{{"stale", "stale"}};
        EXPECT_FALSE(readClips(payload, read)) << payload.toHex().toStdString();
        EXPECT_TRUE(read.empty());
    }
    // In order: no bytes, a uuid without its NUL, a second uuid after the first, and a uuid of 65
    // characters.
    const QByteArray tracks[] = {QByteArray(), QByteArray("{t}", 3), QByteArray("{t}\0{u}\0", 8),
                                 writeTrack(std::string(65, 'a'))};
    for (const QByteArray& payload : tracks) {
        std::string uuid = "stale";
        EXPECT_FALSE(readTrack(payload, uuid)) << payload.toHex().toStdString();
        EXPECT_TRUE(uuid.empty());
    }
}

TEST(TimelineDragPayloadTest, AnAssetKeyEndsAtItsNulAndNothingFollows)
{
    std::string key;
    ASSERT_TRUE(readAssetKey(writeAssetKey("{asset}"), key));
    EXPECT_EQ(key, "{asset}");
    // The closing NUL is optional for an asset key, unlike for a track: without one, the whole
    // payload is the key.
    ASSERT_TRUE(readAssetKey(QByteArray("{asset}"), key));
    EXPECT_EQ(key, "{asset}");
    // Refused are an empty payload, an empty key before a NUL, bytes after the NUL, and a key of
    // 257 characters.
    for (const QByteArray& payload : {QByteArray(), QByteArray("\0", 1), QByteArray("{a}\0{b}", 7),
                                      QByteArray(257, 'k')}) {
        key = "stale";
        EXPECT_FALSE(readAssetKey(payload, key)) << payload.toHex().toStdString();
        EXPECT_TRUE(key.empty());
    }
}

} // namespace TimelineDragPayloadTestCases
