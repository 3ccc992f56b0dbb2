// The stage entries drag payload: its byte layout, and refusal of every
// payload another program could put into a drag that is not exactly ours.

#include "UI/Palettes/StageEntriesDragPayload.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace StageEntriesDragPayloadTestCases {

namespace {

// Taking ints lets values such as 0xff be listed without a narrowing error; the cast then keeps
// the low eight bits.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(StageEntriesDragPayloadTest, WritesACountThenNulTerminatedUuidsInOrder) {
    EXPECT_EQ(StageEntriesDragPayload::write({"{b}", "{a}"}),
              bytes({2, 0, 0, 0, '{', 'b', '}', 0, '{', 'a', '}', 0}));
    // The old element shows that read() replaces the contents instead of appending. The empty uuid
    // in the next line takes up a lone NUL and still comes back as an entry.
    std::deque<std::string> uuids{"stale"};
    ASSERT_TRUE(StageEntriesDragPayload::read(StageEntriesDragPayload::write({"{b}", "{a}", ""}), uuids));
    EXPECT_EQ(uuids, (std::deque<std::string>{"{b}", "{a}", ""}));
    ASSERT_TRUE(StageEntriesDragPayload::read(bytes({0, 0, 0, 0}), uuids));
    EXPECT_TRUE(uuids.empty());
}

TEST(StageEntriesDragPayloadTest, EveryTruncationIsRefused) {
    const QByteArray full = StageEntriesDragPayload::write({"{11111111-2222-3333-4444-555555555555}", "{x}"});
    std::deque<std::string> uuids;
    // The full payload is 4 + 39 + 4 = 47 bytes. At n = 43 the first uuid is complete with its
    // NUL, yet the count of 2 still makes read() refuse it and hand back nothing.
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(StageEntriesDragPayload::read(full.left(n), uuids));
        EXPECT_TRUE(uuids.empty());
    }
    EXPECT_TRUE(StageEntriesDragPayload::read(full, uuids));
}

TEST(StageEntriesDragPayloadTest, MalformedPayloadsAreRefusedWhole) {
    QByteArray longUuid = bytes({1, 0, 0, 0});
    // One character over the limit, with a correct count and NUL, so that length is the one thing
    // wrong; longestUuid below sits exactly on the limit and has to pass.
    longUuid.append(QByteArray(StageEntriesDragPayload::kMaxUuidLength + 1, 'u'));
    longUuid.append(char(0));
    QByteArray longestUuid = bytes({1, 0, 0, 0});
    longestUuid.append(QByteArray(StageEntriesDragPayload::kMaxUuidLength, 'u'));
    longestUuid.append(char(0));
    // Enough NULs for the count, which is still above the cap.
    QByteArray overCap = bytes({0x01, 0x00, 0x01, 0x00});
    overCap.append(QByteArray(int(StageEntriesDragPayload::kMaxEntries) + 1, '\0'));
    const struct {
        const char* what;
        QByteArray payload;
        bool accepted;
    } cases[] = {
        {"count 3 with two uuids", bytes({3, 0, 0, 0, 'a', 0, 'b', 0}), false},
        {"count far beyond the bytes", bytes({0xff, 0xff, 0xff, 0x7f, 'a', 0}), false},
        {"a byte after the last uuid", bytes({1, 0, 0, 0, 'a', 0, 9}), false},
        {"a uuid without its NUL", bytes({1, 0, 0, 0, 'a', 'b'}), false},
        {"a uuid longer than ours", longUuid, false},
        {"a count above the cap", overCap, false},
        {"a uuid as long as allowed", longestUuid, true},
        {"three bytes", bytes({1, 0, 0}), false},
    };
    for (const auto& c : cases) {
        std::deque<std::string> uuids;
        EXPECT_EQ(StageEntriesDragPayload::read(c.payload, uuids), c.accepted) << c.what;
        // Works for both outcomes because the one accepted payload holds a uuid, so an empty list
        // can only mean refusal.
        EXPECT_EQ(uuids.empty(), !c.accepted) << c.what;
    }
}

} // namespace StageEntriesDragPayloadTestCases
