/*
 * Checks the byte form of an asset list by writing entries and reading them back, then by feeding
 * read damaged or oversized bytes. The form is a four-byte count, low byte first, followed by a
 * zero-terminated type name and path for each entry. A refused payload must leave the output list
 * empty, and strings exactly at the length limits must still be accepted.
 */
#include "UI/Workspaces/CanvasAssetsPayload.h"

#include <gtest/gtest.h>

namespace CanvasAssetsPayloadTestCases {

using namespace CanvasAssetsPayload;

namespace {

// Builds the count by hand so that it can disagree with the entries behind it; 3 becomes the bytes
// 03 00 00 00.
QByteArray countBytes(uint32_t count) {
    QByteArray out;
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((count >> shift) & 0xff));
    return out;
}

} // namespace

TEST(CanvasAssetsPayload, WrittenEntriesReadBack) {
    const std::vector<Entry> entries = {{"Image", "/L/a.png"}, {"Panel", "{b2}"}, {"Layered Image", ""}};
    std::vector<Entry> got;
    ASSERT_TRUE(read(write(entries), got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].typeName, "Image");
    EXPECT_EQ(got[1].path, "{b2}");
    EXPECT_EQ(got[2].typeName, "Layered Image");
    EXPECT_TRUE(got[2].path.empty());
    // Reuses the list that still holds three entries, so an empty payload has to clear it.
    ASSERT_TRUE(read(write({}), got));
    EXPECT_TRUE(got.empty());
}

TEST(CanvasAssetsPayload, HostilePayloadsAreRefusedWhole) {
    // Four count bytes plus 11 per entry make 26, and good.mid(4) below is the entries without
    // their count.
    const QByteArray good = write({{"Image", "{a1}"}, {"Image", "{b2}"}});
    struct Row {
        const char* what;
        QByteArray bytes;
    };
    // Each row aims at one rule. The row above the cap carries two zero bytes per entry, enough
    // for that many empty name and path pairs, so its length gives no reason to refuse it.
    const std::vector<Row> rows = {
        {"empty", QByteArray()},
        {"short count", QByteArray("\x01\x00", 2)},
        {"count 2^31 over two entries", countBytes(0x80000000u) + good.mid(4)},
        {"count above the cap", countBytes(kMaxEntries + 1) + QByteArray(int(kMaxEntries + 1) * 2, '\0')},
        {"count larger than the entries", countBytes(3) + good.mid(4)},
        {"truncated path", good.left(good.size() - 2)},
        {"missing last terminator", good.left(good.size() - 1)},
        {"string without terminator", countBytes(1) + QByteArray("Image")},
        {"overlong type name", countBytes(1) + QByteArray(int(kMaxTypeNameLength) + 1, 'x') + QByteArray(2, '\0')},
        {"overlong path", countBytes(1) + QByteArray("Image", 6) + QByteArray(int(kMaxPathLength) + 1, 'p') +
                              QByteArray(1, '\0')},
        {"bytes after the last entry", good + QByteArray("junk", 4)},
    };
    for (const Row& r : rows) {
        // The stale entry shows that a refusal empties the list.
        std::vector<Entry> got = {{"stale", "stale"}};
        EXPECT_FALSE(read(r.bytes, got)) << r.what;
        EXPECT_TRUE(got.empty()) << r.what;
    }
    // Strings of exactly the limits are still ours: a library path may be
    // far longer than a type name.
    std::vector<Entry> got;
    EXPECT_TRUE(read(countBytes(1) + QByteArray(int(kMaxTypeNameLength), 'x') + QByteArray(2, '\0'), got));
    const std::string longPath = "/" + std::string(kMaxPathLength - 1, 'p');
    ASSERT_TRUE(read(write({{"Image", longPath}}), got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, longPath);
}

} // namespace CanvasAssetsPayloadTestCases
