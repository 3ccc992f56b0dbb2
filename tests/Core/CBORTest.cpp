/*
 * Checks CBOROutput and CBORInput byte by byte and against each other. Writers are compared with
 * exact encodings, and readers are fed hand-made bytes, including truncated and unsupported ones.
 * Reading takes two steps: readHeader consumes the initial byte, then a typed reader or skipValue
 * consumes the rest of the item. A typed reader that doesn't fit the header leaves the position
 * alone, so another can still be tried. Byte strings need a further step, as readBytesSize
 * announces the length that readBytes or skipBytes then uses up.
 */
#include "Core/CBOR.h"

#include "Base/FileSystem.h"
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

namespace CBORTestCases {

using Bytes = std::vector<G3D::uint8>;

namespace {

// Runs one writer on a fresh output, so the result holds that writer's bytes and nothing else.
Bytes written(const std::function<void(CBOROutput&)>& write) {
    CBOROutput output;
    write(output);
    return output.buffer();
}

// The destructor puts the saved stream back before text goes away, so later log output never
// reaches a destroyed stream.
struct LogCapture {
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
};

} // namespace

TEST(CBORTest, WritersUseTheirDocumentedWidths) {
    struct Case {
        const char* name;
        std::function<void(CBOROutput&)> write;
        Bytes expected;
    };
    // The top three bits of a head hold the major type and the low five a small value or the width
    // of what follows. Negative n is stored as -1 - n, so -300 becomes 299, or 0x01 0x2B. writeInt
    // picks the shortest form, as 255 takes two bytes and 500 three, while writeInt16(5) keeps its
    // full two-byte argument. The integer 24 is the first that no longer fits in the head.
    const std::vector<Case> cases = {
        {"null", [](CBOROutput& o) { o.writeNull(); }, {0xF6}},
        {"false", [](CBOROutput& o) { o.writeBool(false); }, {0xF4}},
        {"true", [](CBOROutput& o) { o.writeBool8(true); }, {0xF5}},
        {"int8 -1", [](CBOROutput& o) { o.writeInt8(-1); }, {0x20}},
        {"int8 -25", [](CBOROutput& o) { o.writeInt8(-25); }, {0x38, 0x18}},
        {"int8 24", [](CBOROutput& o) { o.writeInt8(24); }, {0x18, 0x18}},
        {"int8 23", [](CBOROutput& o) { o.writeInt8(23); }, {0x17}},
        {"uint8 200", [](CBOROutput& o) { o.writeUInt8(200); }, {0x18, 0xC8}},
        {"int16 5", [](CBOROutput& o) { o.writeInt16(5); }, {0x19, 0x00, 0x05}},
        {"int16 -300", [](CBOROutput& o) { o.writeInt16(-300); }, {0x39, 0x01, 0x2B}},
        {"uint32 7", [](CBOROutput& o) { o.writeUInt32(7); }, {0x1A, 0, 0, 0, 7}},
        {"int32 -1", [](CBOROutput& o) { o.writeInt32(-1); }, {0x3A, 0, 0, 0, 0}},
        {"uint64 1", [](CBOROutput& o) { o.writeUInt64(1); }, {0x1B, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"int64 -2", [](CBOROutput& o) { o.writeInt64(-2); }, {0x3B, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"int 500", [](CBOROutput& o) { o.writeInt(500, CBORMajorUnsignedInt); }, {0x19, 0x01, 0xF4}},
        {"int 255", [](CBOROutput& o) { o.writeInt(255, CBORMajorUnsignedInt); }, {0x18, 0xFF}},
        {"int 65536", [](CBOROutput& o) { o.writeInt(65536, CBORMajorUnsignedInt); }, {0x1A, 0, 1, 0, 0}},
        {"int 2^32",
         [](CBOROutput& o) { o.writeInt(4294967296ull, CBORMajorUnsignedInt); },
         {0x1B, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"float 1", [](CBOROutput& o) { o.writeFloat(1.0f); }, {0xFA, 0x3F, 0x80, 0x00, 0x00}},
        {"double 1", [](CBOROutput& o) { o.writeDouble(1.0); }, {0xFB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"string abc", [](CBOROutput& o) { o.writeString("abc"); }, {0x63, 0x61, 0x62, 0x63}},
        {"string stops at NUL", [](CBOROutput& o) { o.writeString(std::string("ab\0c", 4)); }, {0x62, 0x61, 0x62}},
        {"string count", [](CBOROutput& o) { o.writeString(std::string("abcdef"), 2); }, {0x62, 0x61, 0x62}},
        {"bytes", [](CBOROutput& o) { o.writeBytes("\x01\x02", 2); }, {0x42, 0x01, 0x02}},
        {"list 24", [](CBOROutput& o) { o.writeListStart(24); }, {0x98, 0x18}},
        {"map 2", [](CBOROutput& o) { o.writeMapStart(2); }, {0xA2}},
        {"vector2",
         [](CBOROutput& o) { o.writeVector2(G3D::Vector2(1, 1)); },
         {0x82, 0xFA, 0x3F, 0x80, 0, 0, 0xFA, 0x3F, 0x80, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.write), c.expected) << c.name;
}

// A commit with wrong counts reports the mismatch but still succeeds and resets both counters.
TEST(CBORTest, CommitLogsCountMismatchAndStillWritesFile) {
    const std::string path = (std::filesystem::temp_directory_path() / "cbor_commit_test.cbor").string();
    LogCapture log;
    {
        CBOROutput output(path);
        // A map of two pairs announces four items, five with the map itself. Only the map, one key
        // and one value are written, which gives the logged "5 3".
        output.writeMapStart(2);
        output.writeString("key");
        output.writeInt(1, CBORMajorUnsignedInt);
        EXPECT_TRUE(output.commit(true));
        EXPECT_EQ(output.expectedItems(), 0u);
        EXPECT_EQ(output.writtenItems(), 0u);
    }
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(log.text.str().rfind("5 3  FAIL!", 0), 0u) << log.text.str();
    // One byte for the map head, four for "key" with its head, and one for the integer 1.
    EXPECT_EQ(G3D::FileSystem::size(path), 6);
    std::remove(path.c_str());
}

TEST(CBORTest, BalancedCommitLogsNothing) {
    LogCapture log;
    CBOROutput output;
    output.writeMapStart(1);
    output.writeString("v");
    output.writeColor3(G3D::Color3(1, 2, 3));
    // Nothing announces the outermost item, so in a balanced output the written count is one ahead
    // of the expected count.
    EXPECT_EQ(output.expectedItems() + 1, output.writtenItems());
    Bytes bytes(static_cast<size_t>(output.size()));
    output.commit(bytes.data());
    EXPECT_EQ(bytes, output.buffer());
    EXPECT_TRUE(log.text.str().empty());
}

TEST(CBORTest, TypedReadersNarrowAndSign) {
    {
        // An unsigned item holding 2^64 - 5. Narrowing keeps the low 32 bits, 0xFFFFFFFB, which is
        // -5 as a signed value.
        const Bytes b = {0x1B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB};
        CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
        in.readHeader();
        EXPECT_EQ(in.readInt32(), -5);
        EXPECT_FALSE(in.hasMore());
    }
    {
        // 0x24 is a negative integer with argument 4 in the head itself, so the value is -1 - 4 =
        // -5.
        const Bytes b = {0x24};
        CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
        in.readHeader();
        EXPECT_EQ(in.readInt32(), -5);
    }
    {
        // The argument is 65541, or 0x00010005, and its low 16 bits are 5. All four bytes are
        // consumed although the result needs two. Arguments are big-endian whatever byte order the
        // input was opened with; reversed bytes would give 256 here.
        const Bytes b = {0x1A, 0x00, 0x01, 0x00, 0x05};
        CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
        in.readHeader();
        EXPECT_EQ(in.readUInt16(), 5);
        EXPECT_FALSE(in.hasMore());
    }
    {
        const Bytes b = {0x19, 0x00, 0x05};
        CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
        in.readHeader();
        EXPECT_EQ(in.readUInt8(), 5);
    }
    {
        const Bytes b = {0x3B, 0, 0, 0, 0, 0, 0, 0, 4};
        CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
        in.readHeader();
        EXPECT_EQ(in.readInt64(), -5);
    }
    {
        // A negative head is not unsigned: nothing read.
        const Bytes b = {0x38, 0x10};
        CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
        in.readHeader();
        EXPECT_EQ(in.readUInt32(), 0u);
        EXPECT_EQ(in.readUInt64(true), 0u);
        EXPECT_EQ(in.getPosition(), 1);
        // The refused reads left the position just after the head, so the signed reader still
        // finds argument 16 and returns -1 - 16 = -17.
        EXPECT_EQ(in.readInt8(), -17);
    }
}

TEST(CBORTest, NegativeValueWrittenAsSignExtendedUnsignedReadsBack) {
    CBOROutput output;
    // The cast turns -7 into 2^64 - 7, written as an unsigned item with an eight-byte argument.
    // The signed reader gets -7 back by dropping the upper half.
    output.writeInt(static_cast<G3D::uint64>(static_cast<G3D::int64>(-7)), CBORMajorUnsignedInt);
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    EXPECT_EQ(in.readInt32(), -7);
}

TEST(CBORTest, MismatchedReadsConsumeNothing) {
    // The unsigned integer 100, with its value in the second byte. Every mismatched reader returns
    // an empty or zero result and stays at position 1, so the last read still succeeds.
    const Bytes b = {0x18, 0x64};
    CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    EXPECT_EQ(in.readString(), "");
    EXPECT_EQ(in.readFloat(), 0.0f);
    EXPECT_EQ(in.readBytesSize(), 0u);
    EXPECT_EQ(in.readMapSize(), 0u);
    EXPECT_EQ(in.readListSize(), 0u);
    EXPECT_EQ(in.getPosition(), 1);
    EXPECT_EQ(in.readInt32(), 100);
}

TEST(CBORTest, FloatReadersReadEveryWidth) {
    // The floating-point examples of RFC 8949, Appendix A.
    struct Case {
        Bytes bytes;
        double value;
    } cases[] = {
        {{0xF9, 0x00, 0x00}, 0.0},
        {{0xF9, 0x80, 0x00}, -0.0},
        {{0xF9, 0x3C, 0x00}, 1.0},
        {{0xF9, 0x3E, 0x00}, 1.5},
        {{0xF9, 0x7B, 0xFF}, 65504.0},
        {{0xF9, 0x00, 0x01}, 5.960464477539063e-8},
        {{0xF9, 0x04, 0x00}, 0.00006103515625},
        {{0xF9, 0xC4, 0x00}, -4.0},
        {{0xF9, 0x7C, 0x00}, std::numeric_limits<double>::infinity()},
        {{0xF9, 0xFC, 0x00}, -std::numeric_limits<double>::infinity()},
        {{0xFA, 0x47, 0xC3, 0x50, 0x00}, 100000.0},
        {{0xFA, 0x7F, 0x7F, 0xFF, 0xFF}, 3.4028234663852886e+38},
        {{0xFB, 0x3F, 0xF1, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}, 1.1},
        {{0xFB, 0xC0, 0x10, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}, -4.1},
    };
    // Each encoding is read twice from the start, as double and as float, since a read uses up the
    // item. Both must accept all three widths and end exactly at the end of the input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CBORInput asDouble(c.bytes.data(), c.bytes.size(), G3D::G3D_LITTLE_ENDIAN);
        asDouble.readHeader();
        EXPECT_TRUE(asDouble.isFloat());
        EXPECT_EQ(asDouble.readDouble(), c.value);
        EXPECT_EQ(asDouble.getPosition(), asDouble.getLength());
        CBORInput asFloat(c.bytes.data(), c.bytes.size(), G3D::G3D_LITTLE_ENDIAN);
        asFloat.readHeader();
        const float value = asFloat.readFloat();
        // The expected value is narrowed as well, because 1.1 and -4.1 have no exact float form.
        EXPECT_EQ(value, static_cast<float>(c.value));
        // -0.0 compares equal to 0.0, so only the sign bit shows whether the negative zero
        // survived.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        EXPECT_EQ(asFloat.getPosition(), asFloat.getLength());
    }
    // NaN is unequal even to itself, so it can't go through the equality checks of the table.
    const Bytes nan = {0xF9, 0x7E, 0x00};
    CBORInput in(nan.data(), nan.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    EXPECT_TRUE(std::isnan(in.readFloat()));
}

TEST(CBORTest, IndefiniteLengthsAndReservedSizesAreRefused) {
    // Byte string, text string, list and map of indefinite length, each with
    // its break; reserved argument sizes; a stray break.
    const Bytes cases[] = {
        {0x5F, 0x41, 0x01, 0xFF}, {0x7F, 0x61, 0x61, 0xFF}, {0x9F, 0x01, 0xFF},
        {0xBF, 0x61, 0x61, 0x01, 0xFF}, {0x1C, 0, 0, 0, 0}, {0x3D, 0}, {0xFF}, {0xFC},
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        CBORInput read(bytes.data(), bytes.size(), G3D::G3D_LITTLE_ENDIAN);
        read.readHeader();
        // 0xFF and 0xFC belong to major type 7, which none of the readers below handles. They
        // would return without throwing, so these two are tested through skipValue alone.
        const bool scalar = bytes[0] >= 0xF0;
        if (!scalar) {
            // Readers of another type consume nothing, so control falls through to the one that
            // matches the head, and that one throws. For 0x5F this is readBytesSize.
            EXPECT_THROW(
                {
                    read.readInt64();
                    read.readString();
                    read.readBytesSize();
                    read.readListSize();
                    read.readMapSize();
                },
                CBORInput::UnsupportedItem);
        }
        CBORInput skip(bytes.data(), bytes.size(), G3D::G3D_LITTLE_ENDIAN);
        skip.readHeader();
        EXPECT_THROW(skip.skipValue(), CBORInput::UnsupportedItem);
    }
}

TEST(CBORTest, ValuesRoundTrip) {
    CBOROutput output;
    output.writeListStart(7);
    // The escape \xA9 ends at the letter l, which is no hex digit. The two escaped bytes are a
    // single character in UTF-8.
    output.writeString("h\xC3\xA9llo");
    output.writeFloat(-2.5f);
    output.writeDouble(0.125);
    output.writeInt32(-100000);
    output.writeBool(true);
    // The count is passed explicitly, so the leading zero byte is data and does not end the value.
    output.writeBytes("\x00\xFF\x10", 3);
    output.writeNull();
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    ASSERT_TRUE(in.isList());
    EXPECT_EQ(in.readListSize(), 7u);
    in.readHeader();
    EXPECT_EQ(in.readString(), "h\xC3\xA9llo");
    in.readHeader();
    EXPECT_EQ(in.readFloat(), -2.5f);
    in.readHeader();
    EXPECT_EQ(in.readDouble(), 0.125);
    in.readHeader();
    EXPECT_TRUE(in.isNegativeInt());
    EXPECT_EQ(in.readInt32(), -100000);
    in.readHeader();
    EXPECT_TRUE(in.isBool());
    EXPECT_TRUE(in.readBool());
    in.readHeader();
    // This call has to come before readBytes, which takes its length from it. ASSERT keeps a
    // longer value from overrunning the three-byte array.
    ASSERT_EQ(in.readBytesSize(), 3u);
    G3D::uint8 bytes[3] = {};
    in.readBytes(bytes);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x10);
    in.readHeader();
    EXPECT_TRUE(in.isNull());
    EXPECT_FALSE(in.hasMore());
}

TEST(CBORTest, ReadStringStopsAtNul) {
    const Bytes b = {0x63, 'a', 0x00, 'b'};
    CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    EXPECT_EQ(in.readString(), "a");
    // The result is cut at the NUL, but all three announced bytes are consumed, so the next item
    // would be read from the right place.
    EXPECT_FALSE(in.hasMore());
}

TEST(CBORTest, SkipValueLandsAfterNestedList) {
    // {"a": 1, "b": [1, 2, 3]} then a marker byte.
    const Bytes b = {0xA2, 0x61, 'a', 0x01, 0x61, 'b', 0x83, 0x01, 0x02, 0x03, 0xF6};
    CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    in.skipValue();
    // The map fills bytes 0 to 9, which puts the marker at 10.
    EXPECT_EQ(in.getPosition(), 10);
    in.readHeader();
    EXPECT_TRUE(in.isNull());
}

TEST(CBORTest, SkipValuePassesEveryItemKind) {
    // tag(1) 1000, half float, one-byte simple, float, double, bytes, text.
    const Bytes b = {0x86, 0xC1, 0x19, 0x03, 0xE8, 0xF9, 0x3C, 0x00, 0xF8, 0x20, 0x82, 0xFA, 0,    0,   0,   0,
                     0xFB, 0,    0,    0,    0,    0,    0,    0,    0,    0x42, 1,    2,    0x61, 'x', 0xF6};
    CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    in.skipValue();
    EXPECT_EQ(in.getPosition(), static_cast<G3D::int64>(b.size()) - 1);
}

TEST(CBORTest, DeepNestingIsSkippedWithoutRecursion) {
    // 0x81 is a list with one element, so this is 200000 lists inside each other around a single
    // 0. A skip using one stack frame per level could exhaust the stack.
    Bytes b(200000, 0x81);
    b.push_back(0x00);
    CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    in.skipValue();
    EXPECT_FALSE(in.hasMore());
}

TEST(CBORTest, OversizedLengthsAreRefusedBeforeReading) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(CBORInput&)> read;
    };
    // The lengths are chosen to break careless arithmetic. The string claims 2^64 - 1 bytes, which
    // is -1 when taken as signed, and the map claims 2^63 - 1 pairs, whose doubled item count no
    // longer fits a signed 64-bit integer. The other cases simply end too early, like the list of
    // three with two elements.
    const std::vector<Case> cases = {
        {"string", {0x7B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](CBORInput& in) { in.readString(); }},
        {"bytes", {0x5A, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2}, [](CBORInput& in) { in.readBytesSize(); }},
        {"skip map",
         {0xBB, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
         [](CBORInput& in) { in.skipValue(); }},
        {"skip list", {0x83, 0x01, 0x02}, [](CBORInput& in) { in.skipValue(); }},
        {"skip text", {0x65, 'a'}, [](CBORInput& in) { in.skipValue(); }},
        {"truncated argument", {0x1A, 0x00, 0x01}, [](CBORInput& in) { in.readInt32(); }},
        {"truncated float", {0xFA, 0x3F}, [](CBORInput& in) { in.readFloat(); }},
    };
    for (const Case& c : cases) {
        CBORInput in(c.bytes.data(), c.bytes.size(), G3D::G3D_LITTLE_ENDIAN);
        in.readHeader();
        EXPECT_THROW(c.read(in), G3D::BinaryInput::EndOfData) << c.name;
    }
    const Bytes empty;
    // With no input at all, readHeader itself is the call that throws.
    CBORInput in(empty.data(), 0, G3D::G3D_LITTLE_ENDIAN);
    EXPECT_THROW(in.readHeader(), G3D::BinaryInput::EndOfData);
}

TEST(CBORTest, BytesWithoutAnnouncedLengthReadNothing) {
    const Bytes b = {0x42, 1, 2};
    CBORInput in(b.data(), b.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    // The nines are markers: if they are unchanged, readBytes wrote nothing to the target.
    G3D::uint8 target[2] = {9, 9};
    in.readBytes(target);
    in.skipBytes();
    EXPECT_EQ(in.getPosition(), 1);
    EXPECT_EQ(target[0], 9);
    ASSERT_EQ(in.readBytesSize(), 2u);
    in.skipBytes();
    EXPECT_FALSE(in.hasMore());
    // skipBytes has used up the announced length, so a further read is again without effect.
    in.readBytes(target);
    EXPECT_EQ(target[0], 9);
}

TEST(CBORTest, FileReaderReadsWhatFileWriterWrote) {
    const std::string path = (std::filesystem::temp_directory_path() / "cbor_file_roundtrip.cbor").string();
    {
        CBOROutput output(path);
        output.writeMapStart(1);
        output.writeString("n");
        output.writeInt16(-2);
        ASSERT_TRUE(output.commit(true));
    }
    CBORInput in(path);
    in.readHeader();
    ASSERT_TRUE(in.isMap());
    EXPECT_EQ(in.readMapSize(), 1u);
    in.readHeader();
    EXPECT_EQ(in.readString(), "n");
    in.readHeader();
    EXPECT_EQ(in.readInt16(), -2);
    std::remove(path.c_str());
}

} // namespace CBORTestCases
