/*
 * Checks the byte format that carries dragged panels: a four-byte count, low byte first, then a
 * uuid, a NUL and a flag byte for each entry. The round trip goes through write, while the other
 * payloads are spelled out by hand, so a change of layout has to be made in both places.
 */
#include "UI/Palettes/PanelDragPayload.h"

#include <gtest/gtest.h>

namespace PanelDragPayloadTestCases {

namespace {

// Takes ints because 0xff in a braced list of char would be a narrowing error. Appending one char
// at a time also keeps the zeros, where a string literal would end at the first.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(PanelDragPayloadTest, RoundTripKeepsOrder)
{
    const std::vector<std::string> uuids{"{b}", "{a}", "{c}"};
    EXPECT_EQ(PanelDragPayload::flaggedUuids(PanelDragPayload::write(uuids)), uuids);
    EXPECT_EQ(PanelDragPayload::allUuids(PanelDragPayload::write({})), std::vector<std::string>{});
}

TEST(PanelDragPayloadTest, EveryTruncationIsRejected)
{
    const QByteArray full = PanelDragPayload::write({"{11111111-2222-3333-4444-555555555555}", "{x}"});
    std::vector<PanelDragPayload::Entry> entries;
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(PanelDragPayload::read(full.left(n), entries));
        // A cut in the second entry must not leave the first one behind.
        EXPECT_TRUE(entries.empty());
    }
    EXPECT_TRUE(PanelDragPayload::read(full, entries));
}

TEST(PanelDragPayloadTest, MalformedPayloadsAreRejected)
{
    std::vector<PanelDragPayload::Entry> entries;
    // A count far beyond the bytes that follow.
    EXPECT_FALSE(PanelDragPayload::read(bytes({0xff, 0xff, 0xff, 0x7f, 'a', 0, 1}), entries));
    // A byte after the last entry.
    EXPECT_FALSE(PanelDragPayload::read(bytes({1, 0, 0, 0, 'a', 0, 1, 9}), entries));
    // A uuid without its NUL.
    EXPECT_FALSE(PanelDragPayload::read(bytes({1, 0, 0, 0, 'a', 'b', 1}), entries));
    // A uuid longer than any of ours.
    QByteArray longUuid = bytes({1, 0, 0, 0});
    // The NUL and flag still follow, so only the length can cause the refusal.
    longUuid.append(QByteArray(PanelDragPayload::kMaxUuidLength + 1, 'u'));
    longUuid.append(bytes({0, 1}));
    EXPECT_FALSE(PanelDragPayload::read(longUuid, entries));
}

TEST(PanelDragPayloadTest, EntriesWithAClearFlagAreNotMoved)
{
    const QByteArray payload = bytes({2, 0, 0, 0, 'a', 0, 0, 'b', 0, 1});
    EXPECT_EQ(PanelDragPayload::flaggedUuids(payload), std::vector<std::string>{"b"});
    EXPECT_EQ(PanelDragPayload::allUuids(payload), (std::vector<std::string>{"a", "b"}));
}

} // namespace PanelDragPayloadTestCases
