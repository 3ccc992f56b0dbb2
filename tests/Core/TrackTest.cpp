/*
 * Checks a track's fresh state, its two uuid lists and the block it is stored as. The list tests
 * compare whole deques, so order and duplicates count as well as content. The stream tests write a
 * block with streamOut, or by hand where streamOut would not produce it, and read the bytes into a
 * second track to show which values came from the block and which were kept.
 */
#include "Core/Track.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/Clip.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>

namespace TrackTestCases {

namespace {

std::deque<std::string> listOf(std::initializer_list<const char*> uuids) {
    std::deque<std::string> list;
    for (const char* uuid : uuids)
        list.push_back(uuid);
    return list;
}

// A stand-in owner answering clip(uuid) as the project does.
struct ClipOwner {
    std::map<std::string, std::shared_ptr<Clip>> clips;

    // An unknown uuid gives a null pointer, which is how updateClipOrder learns that a clip is
    // gone.
    std::shared_ptr<Clip> clip(const std::string& uuid) const {
        auto found = clips.find(uuid);
        return found == clips.end() ? nullptr : found->second;
    }
    void add(const std::string& uuid, long long timelineIn) {
        auto clip = std::make_shared<Clip>("library", uuid + ".wav");
        clip->setUuid(uuid);
        clip->setTimelineIn(timelineIn);
        clips[uuid] = clip;
    }
};

// Little-endian has to match the bytes streamOut writes: version 2 is stored as 2, 0, 0, 0 and
// would read as 33554432 the other way round.
std::unique_ptr<G3D::BinaryInput> inputOf(const G3D::BinaryOutput& output) {
    return std::make_unique<G3D::BinaryInput>(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
}

} // namespace

TEST(TrackTest, NewTrackHasDefaultsAndABracelessUuid) {
    Track track("Dialogue");
    EXPECT_TRUE(
        std::regex_match(track.uuid(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    EXPECT_EQ(track.label(), "Dialogue");
    EXPECT_TRUE(track.enabled());
    EXPECT_FALSE(track.locked());
    EXPECT_EQ(track.volume(), 1.0f);
    EXPECT_TRUE(track.clips().empty());
    EXPECT_TRUE(track.selectedClips().empty());
    EXPECT_NE(Track("Dialogue").uuid(), track.uuid());
}

TEST(TrackTest, RemoveTakesOnlyTheFirstEqualEntry) {
    Track track("t");
    for (const char* uuid : {"a", "b", "a", "c"}) {
        track.addClip(uuid);
        track.addSelectedClip(uuid);
    }
    // Of a, b, a, c the front a goes and the later one stays; removing every match would leave b,
    // c.
    track.removeClip("a");
    track.removeSelectedClip("a");
    EXPECT_EQ(track.clips(), listOf({"b", "a", "c"}));
    EXPECT_EQ(track.selectedClips(), listOf({"b", "a", "c"}));
    track.removeClip("missing");
    EXPECT_EQ(track.clips(), listOf({"b", "a", "c"}));
    track.clearSelection();
    EXPECT_TRUE(track.selectedClips().empty());
    EXPECT_EQ(track.clips().size(), 3u);
}

TEST(TrackTest, UpdateClipOrderSortsStablyAndDropsMissingClips) {
    ClipOwner owner;
    owner.add("late", 5000);
    owner.add("tieFirst", 1000);
    owner.add("early", 10);
    owner.add("tieSecond", 1000);
    Track track("t");
    for (const char* uuid : {"late", "tieFirst", "gone", "early", "tieSecond"})
        track.addClip(uuid);
    // The reorder drops this uuid from the clips but leaves the selection alone, so the two lists
    // may disagree afterwards.
    track.addSelectedClip("gone");
    track.updateClipOrder(&owner);
    // The starts are 10, 1000, 1000 and 5000; the two at 1000 stay in the order they were added.
    EXPECT_EQ(track.clips(), listOf({"early", "tieFirst", "tieSecond", "late"}));
    EXPECT_EQ(track.selectedClips(), listOf({"gone"}));

    // Equal starts keep their previous order, whichever it was.
    Track swapped("t");
    for (const char* uuid : {"tieSecond", "tieFirst"})
        swapped.addClip(uuid);
    swapped.updateClipOrder(&owner);
    EXPECT_EQ(swapped.clips(), listOf({"tieSecond", "tieFirst"}));
}

TEST(TrackTest, BlockLayoutByteByByte) {
    Track track("T");
    track.setEnabled(false);
    track.setLocked(true);
    track.setVolume(0.5f);
    track.addClip("c1");
    track.addClip("c2");
    track.addSelectedClip("s1");
    track.addSelectedClip("s2");
    G3D::BinaryOutput output;
    std::string errors;
    ASSERT_TRUE(track.streamOut(output, errors));
    EXPECT_TRUE(errors.empty());

    // Numbers are little-endian and strings end in a zero byte. The uuid differs from track to
    // track, so its bytes are taken from the track itself.
    std::vector<uint8_t> expected = {2, 0, 0, 0};
    for (char c : track.uuid())
        expected.push_back(uint8_t(c));
    expected.push_back(0);
    // After the label come enabled 0 and locked 1, then 0.5f as 0x3f000000, low byte first. The
    // selection is a single string without a count, so s2 is not written, while the clips follow
    // their four-byte count of 2.
    for (uint8_t b : std::initializer_list<uint8_t>{'T', 0, 0, 1, 0x00, 0x00, 0x00, 0x3f, 's', '1', 0,
                                                    2,   0, 0, 0, 'c',  '1',  0,    'c',  '2', 0})
        expected.push_back(b);
    EXPECT_EQ(output.buffer(), expected);
}

TEST(TrackTest, RoundTripKeepsOnlyTheFirstSelectedClip) {
    Track track("Music");
    track.setLocked(true);
    track.setVolume(0.25f);
    for (const char* uuid : {"c1", "c2", "c3"}) {
        track.addClip(uuid);
        track.addSelectedClip(uuid);
    }
    G3D::BinaryOutput output;
    std::string errors;
    ASSERT_TRUE(track.streamOut(output, errors));

    Track read("other");
    auto input = inputOf(output);
    ASSERT_TRUE(read.streamIn(*input, errors));
    EXPECT_TRUE(errors.empty());
    // streamIn has to stop exactly at the end of its block, or data placed after it would be read
    // from the wrong position.
    EXPECT_EQ(input->remaining(), 0);
    EXPECT_EQ(read.uuid(), track.uuid());
    EXPECT_EQ(read.label(), "Music");
    EXPECT_TRUE(read.locked());
    EXPECT_EQ(read.volume(), 0.25f);
    EXPECT_EQ(read.clips(), listOf({"c1", "c2", "c3"}));
    EXPECT_EQ(read.selectedClips(), listOf({"c1"}));
}

TEST(TrackTest, EmptySelectionIsStoredEmptyAndReadsAsNone) {
    Track track("t");
    track.addClip("c1");
    G3D::BinaryOutput output;
    std::string errors;
    track.streamOut(output, errors);
    Track read("other");
    auto input = inputOf(output);
    ASSERT_TRUE(read.streamIn(*input, errors));
    // The empty string stored for the selection must not turn into a list holding one empty uuid.
    EXPECT_TRUE(read.selectedClips().empty());
}

TEST(TrackTest, VersionOneBlockHasNoLockedByte) {
    G3D::BinaryOutput output;
    output.writeUInt32(1);
    output.writeString("id");
    output.writeString("Old");
    output.writeBool8(true);
    // Version 1 goes from enabled straight to the volume; a reader expecting a locked byte here
    // would swallow the float's first byte and shift all that follows.
    output.writeFloat32(0.75f);
    output.writeString("");
    output.writeInt32(-3); // a negative count reads no uuids
    Track read("other");
    // Set to the opposite of the default, so the check below tells keeping the track's own flag
    // from resetting it.
    read.setLocked(true);
    std::string errors;
    auto input = inputOf(output);
    ASSERT_TRUE(read.streamIn(*input, errors));
    EXPECT_EQ(input->remaining(), 0);
    EXPECT_EQ(read.uuid(), "id");
    EXPECT_EQ(read.volume(), 0.75f);
    EXPECT_TRUE(read.locked());
    EXPECT_TRUE(read.clips().empty());
}

TEST(TrackTest, TruncatedOrNewerBlockIsRefusedAndLeavesTheTrack) {
    Track track("Source");
    track.addClip("c1");
    G3D::BinaryOutput output;
    std::string errors;
    track.streamOut(output, errors);

    // Tries every length from 0 to one byte short of the whole. For the label and clips to survive
    // each cut, streamIn may change them only once the whole block has been read.
    for (int64_t cut = 0; cut < output.size(); ++cut) {
        Track read("Untouched");
        G3D::BinaryInput input(output.getCArray(), cut, G3D::G3D_LITTLE_ENDIAN);
        std::string readErrors;
        EXPECT_FALSE(read.streamIn(input, readErrors)) << cut;
        EXPECT_EQ(readErrors, "Track block is truncated.\n");
        EXPECT_EQ(read.label(), "Untouched");
        EXPECT_TRUE(read.clips().empty());
    }

    G3D::BinaryOutput newer;
    // The current version is 2, which gives the 3 in the message below; raising fileVersion means
    // changing that text too.
    newer.writeUInt32(Track::fileVersion + 1);
    newer.writeString("x");
    Track read("Untouched");
    auto input = inputOf(newer);
    std::string readErrors;
    EXPECT_FALSE(read.streamIn(*input, readErrors));
    EXPECT_EQ(readErrors, "Track block version 3 is newer than this program can read.\n");
    EXPECT_EQ(read.label(), "Untouched");
}

TEST(TrackTest, HugeClipCountInAShortBlockFailsWithoutAllocating) {
    G3D::BinaryOutput output;
    output.writeUInt32(2);
    for (const char* s : {"id", "label"})
        output.writeString(s);
    output.writeBool8(true);
    output.writeBool8(false);
    output.writeFloat32(1.0f);
    output.writeString("");
    // Promises 2147483647 uuids where one follows. Reserving room for the stated count before
    // reading would ask for memory the block's size does not justify.
    output.writeInt32(INT32_MAX);
    output.writeString("only");
    Track read("t");
    std::string errors;
    auto input = inputOf(output);
    EXPECT_FALSE(read.streamIn(*input, errors));
    EXPECT_TRUE(read.clips().empty());
}

} // namespace TrackTestCases
