/*
 * Feeds hand-made bytes to a Reader and checks which messages, faults and requests for more data
 * come out. Each test appends bytes first and then calls next, whose Result says whether a
 * message, a fault text or nothing yet was produced. The cases build on a 16-byte header that
 * carries the tag and, in bytes 8 to 15 with the low byte first, the length of the payload that
 * follows.
 */
#include "Connect/TransmitMessages.h"
#include "tests/Connect/TransmitTestBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace TransmitMessagesTestCases {

using namespace TransmitMessages;

namespace {

using namespace transmittest;

void feed(Reader& reader, const std::vector<char>& bytes) { reader.append(bytes.data(), bytes.size()); }

} // namespace

TEST(TransmitMessages, FlagThenPoseArriveAsSentAndExtraPayloadIsSkipped)
{
    Reader reader;
    feed(reader, encode(TagCameraActive, {1}));
    // 80 bytes: the pose, then 16 that are ignored.
    std::vector<char> pose = floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, -1, 1});
    // The 16 floats fill 64 bytes. The tail is 0x7f bytes, so a reader that stopped at 64 would
    // take them for a header and miss the image request behind them.
    pose.resize(80, char(0x7f));
    feed(reader, encode(TagDevicePose, pose));
    feed(reader, encode(TagImageRequest, ints({90, 640, 480})));

    Message message;
    std::string fault;
    ASSERT_EQ(reader.next(message, fault), Result::Message);
    EXPECT_EQ(message.tag, TagCameraActive);
    EXPECT_TRUE(message.cameraActive);
    ASSERT_EQ(reader.next(message, fault), Result::Message);
    EXPECT_EQ(message.tag, TagDevicePose);
    EXPECT_EQ(message.pose[12], 0.5f);
    EXPECT_EQ(message.pose[13], 0.25f);
    EXPECT_EQ(message.pose[14], -1.0f);
    // The header after the 80 bytes is read as one.
    ASSERT_EQ(reader.next(message, fault), Result::Message) << fault;
    EXPECT_EQ(message.tag, TagImageRequest);
    EXPECT_EQ(message.quality, 90);
    EXPECT_EQ(message.width, 640);
    EXPECT_EQ(message.height, 480);
    EXPECT_EQ(reader.next(message, fault), Result::NeedMore);
    EXPECT_EQ(reader.pending(), size_t(0));
}

TEST(TransmitMessages, BytesMayArriveOneAtATimeAndATagZeroWrapsTheNextHeader)
{
    std::vector<char> bytes = encode(TagHeader, encode(TagCameraActive, {}));
    // The wrapped header announces one byte, which follows.
    bytes.back() = 0;
    // Byte 24 is the low byte of the inner length: 16 for the outer header plus 8. The outer
    // length stays 16, since it covers the inner header alone and not the flag byte added next.
    bytes[16 + 8] = 1;
    bytes.push_back(0);
    Reader reader;
    Message message;
    std::string fault;
    // 32 of the 33 bytes go in here one by one, and each has to give NeedMore and not a fault,
    // even while a header is cut short.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        reader.append(&bytes[i], 1);
        ASSERT_EQ(reader.next(message, fault), Result::NeedMore) << i << " " << fault;
    }
    reader.append(&bytes.back(), 1);
    ASSERT_EQ(reader.next(message, fault), Result::Message) << fault;
    EXPECT_EQ(message.tag, TagCameraActive);
    EXPECT_FALSE(message.cameraActive);
}

TEST(TransmitMessages, BrokenMessagesAreFaultsThatStay)
{
    auto withLength = [](uint32_t tag, uint64_t length) {
        std::vector<char> bytes = encode(tag, {});
        // Only the length is overwritten and no payload is added. 2^63, for example, sets byte 15
        // to 0x80 and leaves the other seven at 0.
        for (int i = 0; i < 8; ++i)
            bytes[size_t(8 + i)] = char((length >> (8 * i)) & 0xff);
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"length 2^63", withLength(TagDevicePose, uint64_t(1) << 63)},
        {"pose too long", withLength(TagDevicePose, kMaxPayload + 1)},
        {"pose too short", encode(TagDevicePose, floats({1, 2, 3}))},
        {"request too short", encode(TagImageRequest, ints({90, 640}))},
        {"empty flag", encode(TagCameraActive, {})},
        {"tag 0 of 15", withLength(TagHeader, 15)},
        {"tag 0 of 17", withLength(TagHeader, 17)},
        {"tag 9", encode(9, {1})},
        {"reply tag 2", encode(TagImageSize, std::vector<char>(8))},
        {"width 100000", encode(TagImageRequest, ints({90, 100000, 480}))},
        {"height 0", encode(TagImageRequest, ints({90, 640, 0}))},
        {"quality 0", encode(TagImageRequest, ints({0, 640, 480}))},
        {"quality 101", encode(TagImageRequest, ints({101, 640, 480}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader;
        feed(reader, c.bytes);
        // A good message after the bad one is never reached.
        feed(reader, encode(TagCameraActive, {1}));
        Message message;
        std::string fault;
        // NeedMore would not do even for the two oversized lengths, whose payloads never arrive in
        // full.
        ASSERT_EQ(reader.next(message, fault), Result::Fault);
        EXPECT_FALSE(fault.empty());
        // This starts empty, so the second call has to write the same text itself.
        std::string again;
        EXPECT_EQ(reader.next(message, again), Result::Fault);
        EXPECT_EQ(again, fault);
    }
}

} // namespace TransmitMessagesTestCases
