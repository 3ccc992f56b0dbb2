/*
 * Checks the byte form of dragged layer entries: a 32-bit count, then for each entry two NUL-ended
 * strings and a flag byte. Small helpers build payloads by hand, independently of the writer, so
 * that its output can be compared and the reader can be given damaged input. The last test reads
 * through QMimeData, with the source object and a panel as filters.
 */
#include "UI/Palettes/LayersDragPayload.h"


#include <gtest/gtest.h>

#include <QMimeData>

namespace LayersDragPayloadTestCases {

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Puts the count in front, lowest byte first. It is not derived from rest, so a test can claim
// more or fewer entries than really follow.
QByteArray withCount(uint32_t count, const QByteArray& rest) {
    QByteArray out = bytes({int(count & 0xff), int((count >> 8) & 0xff), int((count >> 16) & 0xff),
                            int((count >> 24) & 0xff)});
    return out + rest;
}

// The flag is an int rather than a bool so that a value such as 2 can be written.
// QByteArray(panel) stops at the terminating NUL, which is why each NUL is appended separately.
QByteArray entryBytes(const char* panel, const char* layer, int flag) {
    QByteArray out(panel);
    out.append('\0');
    out.append(layer);
    out.append('\0');
    out.append(char(flag));
    return out;
}

} // namespace

TEST(LayersDragPayloadTest, WrittenEntriesReadBackAndCountTheRecords) {
    const std::vector<LayersDragPayload::Entry> entries = {{"{p1}", "{a}", true}, {"{p1}", "{b}", false}};
    const QByteArray payload = LayersDragPayload::write(entries);
    // Comparing with hand-built bytes before reading back catches a layout change made alike in
    // the writer and the reader, which a round trip alone would miss.
    EXPECT_EQ(payload, withCount(2, entryBytes("{p1}", "{a}", 1) + entryBytes("{p1}", "{b}", 0)));
    std::vector<LayersDragPayload::Entry> read;
    ASSERT_TRUE(LayersDragPayload::read(payload, read));
    EXPECT_EQ(read, entries);
}

TEST(LayersDragPayloadTest, MalformedPayloadsAreRefusedWhole) {
    const QByteArray one = entryBytes("{p}", "{a}", 1);
    struct Case {
        const char* name;
        QByteArray payload;
    };
    // The lengths 6 and 8 are given explicitly because the literals contain NULs, at which
    // QByteArray would otherwise stop. 0x80000000 would turn negative if the count were taken as a
    // signed 32-bit number.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"short count", bytes({1, 0})},
        {"count beyond the bytes", withCount(2, one)},
        {"huge count", withCount(0x80000000u, one)},
        {"count above the cap", withCount(LayersDragPayload::kMaxEntries + 1, QByteArray())},
        {"layer string without NUL", withCount(1, QByteArray("{p}\0{a", 6))},
        {"missing flag", withCount(1, QByteArray("{p}\0{a}\0", 8))},
        {"flag neither 0 nor 1", withCount(1, entryBytes("{p}", "{a}", 2))},
        {"bytes after the last entry", withCount(1, one + bytes({0}))},
        {"string over the length limit",
         withCount(1, entryBytes("{p}", std::string(LayersDragPayload::kMaxStringLength + 1, 'x').c_str(), 1))},
    };
    for (const Case& c : cases) {
        // A refused payload must also empty the output, so entries left from an earlier read
        // cannot be mistaken for its contents.
        std::vector<LayersDragPayload::Entry> entries = {{"stale", "stale", true}};
        EXPECT_FALSE(LayersDragPayload::read(c.payload, entries)) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
    std::vector<LayersDragPayload::Entry> entries;
    // A count of zero with nothing after it is valid, and so is a string of exactly
    // kMaxStringLength characters; one more is refused above.
    EXPECT_TRUE(LayersDragPayload::read(withCount(0, QByteArray()), entries));
    EXPECT_TRUE(LayersDragPayload::read(
        withCount(1, entryBytes("{p}", std::string(LayersDragPayload::kMaxStringLength, 'x').c_str(), 1)), entries));
}

TEST(LayersDragPayloadTest, OnlyDragsOfThisApplicationAreTaken) {
    QMimeData data;
    data.setData(QString::fromLatin1(LayersDragPayload::kMimeType),
                 LayersDragPayload::write({{"{p1}", "{a}", true}, {"{p2}", "{b}", true}, {"{p1}", "{c}", false}}));
    QObject source;
    EXPECT_FALSE(LayersDragPayload::accepts(&data, nullptr));
    EXPECT_TRUE(LayersDragPayload::flaggedLayerUuids(&data, nullptr, std::string()).empty());
    // With no panel given, flagged entries of both panels come back in payload order; {c} is left
    // out because its flag is false. Naming {p1} drops {b} as well.
    EXPECT_EQ(LayersDragPayload::flaggedLayerUuids(&data, &source, std::string()),
              (std::vector<std::string>{"{a}", "{b}"}));
    EXPECT_EQ(LayersDragPayload::flaggedLayerUuids(&data, &source, "{p1}"), (std::vector<std::string>{"{a}"}));
    QMimeData other;
    other.setText(QStringLiteral("layers"));
    EXPECT_FALSE(LayersDragPayload::accepts(&other, &source));
}

} // namespace LayersDragPayloadTestCases
