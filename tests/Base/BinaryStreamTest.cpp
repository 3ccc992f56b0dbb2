/*
 * Checks BinaryOutput and BinaryInput against each other: values go into an output's buffer, and
 * an input opened on those bytes, or on a file committed from them, takes them back in the order
 * they were written. Each side holds its own byte order, so the two have to agree. compress()
 * replaces the output's contents with a packed block, which an input expands when its fourth
 * argument is true. A block or file that cannot be used shows as ok() false and length 0, while a
 * read past the end throws EndOfData.
 */
#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/Color4.h"
#include "Base/Vector4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace BinaryStreamTestCases {

using namespace G3D;

namespace {

// Returns a vector of its own, so a result can be compared with a literal list of bytes.
std::vector<uint8> bytesOf(const BinaryOutput& o) { return o.buffer(); }

} // namespace

class BinaryStreamEndianTest : public ::testing::TestWithParam<G3DEndian> {};

// The reads must mirror the writes in order and width, since the bytes carry no type marks. The
// values set high bits and signs, so a swapped byte or a lost sign extension shows.
TEST_P(BinaryStreamEndianTest, EveryWidthRoundTrips) {
    BinaryOutput o;
    o.setEndian(GetParam());
    o.writeUInt8(0xAB);
    o.writeInt8(-5);
    o.writeBool8(true);
    o.writeUInt16(0xBEEF);
    o.writeInt16(-12345);
    o.writeUInt32(0xDEADBEEF);
    o.writeInt32(std::numeric_limits<int32>::min());
    o.writeUInt64(0x0123456789ABCDEFull);
    o.writeInt64(-1);
    o.writeFloat32(-1.5f);
    o.writeFloat64(3.25);
    o.writeVector2(Vector2(1, 2));
    o.writeVector3(Vector3(3, 4, 5));
    o.writeColor3(Color3(0.1f, 0.2f, 0.3f));
    o.writeColor4(Color4(0.4f, 0.5f, 0.6f, 0.7f));

    BinaryInput in(o.getCArray(), o.size(), GetParam());
    EXPECT_EQ(in.readUInt8(), 0xAB);
    EXPECT_EQ(in.readInt8(), -5);
    EXPECT_TRUE(in.readBool8());
    EXPECT_EQ(in.readUInt16(), 0xBEEF);
    EXPECT_EQ(in.readInt16(), -12345);
    EXPECT_EQ(in.readUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(in.readInt32(), std::numeric_limits<int32>::min());
    EXPECT_EQ(in.readUInt64(), 0x0123456789ABCDEFull);
    EXPECT_EQ(in.readInt64(), -1);
    EXPECT_EQ(in.readFloat32(), -1.5f);
    EXPECT_EQ(in.readFloat64(), 3.25);
    EXPECT_EQ(in.readVector2(), Vector2(1, 2));
    EXPECT_EQ(in.readVector3(), Vector3(3, 4, 5));
    EXPECT_EQ(in.readColor3(), Color3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(in.readColor4(), Color4(0.4f, 0.5f, 0.6f, 0.7f));
    // Nothing left over means the reads consumed exactly the widths written; one more byte must
    // throw.
    EXPECT_FALSE(in.hasMore());
    EXPECT_THROW(in.readUInt8(), BinaryInput::EndOfData);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, BinaryStreamEndianTest, ::testing::Values(G3D_LITTLE_ENDIAN, G3D_BIG_ENDIAN));

// The first stream sets no order, which pins little endian as the default: 0x01020304 is stored as
// 4, 3, 2, 1.
TEST(BinaryStreamTest, ByteOrderIsTheOneAsked) {
    BinaryOutput little;
    little.writeUInt32(0x01020304);
    EXPECT_EQ(bytesOf(little), (std::vector<uint8>{4, 3, 2, 1}));
    BinaryOutput big;
    big.setEndian(G3D_BIG_ENDIAN);
    big.writeUInt32(0x01020304);
    big.writeUInt16(0x0506);
    EXPECT_EQ(bytesOf(big), (std::vector<uint8>{1, 2, 3, 4, 5, 6}));
}

TEST(BinaryStreamTest, StringsEndAtTheirNul) {
    BinaryOutput o;
    o.writeString("abc");
    o.writeString("");
    o.writeFixedLengthString("xy");
    // "abc" takes three bytes and a NUL, the empty string a lone NUL, and the fixed-length "xy"
    // two bytes without one.
    EXPECT_EQ(o.size(), 4 + 1 + 2);
    BinaryInput in(o.getCArray(), o.size(), G3D_LITTLE_ENDIAN);
    EXPECT_EQ(in.readString(), "abc");
    EXPECT_EQ(in.readString(), "");
    EXPECT_EQ(in.getPosition(), 5);
    // "xy" has no terminator: reading it as a string is refused, not run past the end.
    EXPECT_THROW(in.readString(), BinaryInput::EndOfData);
    // The refused read has not moved the position, so the same two bytes can still be read by
    // length.
    EXPECT_EQ(in.getPosition(), 5);
    EXPECT_EQ(in.readFixedLengthString(2), "xy");
}

TEST(BinaryStreamTest, ReadsPastTheEndAreRefusedBeforeTouchingBytes) {
    const uint8 data[3] = {1, 2, 3};
    BinaryInput in(data, 3, G3D_LITTLE_ENDIAN, false, false);
    EXPECT_THROW(in.readUInt32(), BinaryInput::EndOfData);
    EXPECT_EQ(in.getPosition(), 0);
    uint8 dst[8] = {};
    EXPECT_THROW(in.readBytes(dst, 4), BinaryInput::EndOfData);
    // A negative length is refused too, not taken as a request that trivially fits.
    EXPECT_THROW(in.readBytes(dst, -1), BinaryInput::EndOfData);
    EXPECT_THROW(in.skip(4), BinaryInput::EndOfData);
    EXPECT_THROW(in.setPosition(-1), BinaryInput::EndOfData);
    EXPECT_THROW(in.prepareToRead(std::numeric_limits<int64>::max()), BinaryInput::EndOfData);
    // Skipping exactly to the end is allowed. It fits only because the refused calls above left
    // the position at 0.
    EXPECT_NO_THROW(in.skip(3));
    EXPECT_EQ(in.remaining(), 0);
}

TEST(BinaryStreamTest, OverwritingAtAnEarlierPositionKeepsTheRest) {
    BinaryOutput o;
    o.writeUInt32(0);
    o.writeUInt32(7);
    o.setPosition(0);
    o.writeUInt32(42);
    // The overwrite leaves the position at 4 of 8 bytes, so it is put back at the end first.
    o.setPosition(o.size());
    BinaryInput in(o.getCArray(), o.size(), G3D_LITTLE_ENDIAN);
    EXPECT_EQ(in.readUInt32(), 42u);
    EXPECT_EQ(in.readUInt32(), 7u);
}

TEST(BinaryStreamTest, CompressedBlockRoundTrips) {
    BinaryOutput o;
    // 10000 values of 4 bytes make 40000. They repeat every 97 values, which gives the compressor
    // something to shorten.
    for (int i = 0; i < 10000; ++i)
        o.writeUInt32(static_cast<uint32>(i % 97));
    ASSERT_TRUE(o.compress("", 6));
    EXPECT_LT(o.size(), 40000);
    BinaryInput in(o.getCArray(), o.size(), G3D_LITTLE_ENDIAN, true);
    ASSERT_TRUE(in.ok());
    ASSERT_EQ(in.getLength(), 40000);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(in.readUInt32(), static_cast<uint32>(i % 97));
}

// Growth passes from small blocks to mapped ones and reuses mappings that
// were given back; none of it may lose or shift a byte.
TEST(BinaryStreamTest, ContentsSurviveGrowthReserveCopyAndReuse) {
    // The product alone repeats every 256 bytes; the shifted index changes it every 2048. Byte 0
    // is 0 and byte 2048 is 1, so a block copied to the wrong place there is noticed.
    auto pattern = [](size_t i) { return static_cast<uint8>((i * 131) ^ (i >> 11)); };
    constexpr size_t kBytes = (size_t(5) << 20) + 123;
    for (bool reserved : {false, true}) {
        BinaryOutput o;
        if (reserved)
            o.reserve(1000);
        for (size_t i = 0; i < kBytes; ++i)
            o.writeUInt8(pattern(i));
        // Reserving with data already present must carry the written bytes over to the larger
        // block.
        if (reserved)
            o.reserve(int64(kBytes) * 3);
        o.setPosition(3);
        o.writeUInt8(0xEE);
        o.setPosition(o.size());
        // The copy has to come before the move, which may leave o without its contents.
        BinaryOutput copy(o);
        BinaryOutput moved(std::move(o));
        for (const BinaryOutput* stream : {&copy, &moved}) {
            ASSERT_EQ(stream->size(), int64(kBytes));
            const uint8* data = stream->getCArray();
            for (size_t i = 0; i < kBytes; ++i)
                ASSERT_EQ(data[i], i == 3 ? 0xEE : pattern(i)) << i << (reserved ? " reserved" : " grown");
        }
    }
}

TEST(BinaryStreamTest, EveryLevelRoundTripsAndUnknownLevelsAreRefused) {
    BinaryOutput plain;
    for (int i = 0; i < 50000; ++i)
        plain.writeUInt32(static_cast<uint32>(i % 1013) * 2654435761u);
    for (int level : {-1, 0, 1, 6, 9, 12}) {
        // compress() works in place, so every level starts from a fresh copy of the plain bytes.
        BinaryOutput o(plain);
        ASSERT_TRUE(o.compress("", level)) << level;
        BinaryInput in(o.getCArray(), o.size(), G3D_LITTLE_ENDIAN, true);
        ASSERT_TRUE(in.ok()) << level;
        // The lengths are compared first, so std::equal does not run past a shorter expanded
        // block.
        EXPECT_TRUE(in.getLength() == plain.size() &&
                    std::equal(plain.getCArray(), plain.getCArray() + plain.size(), in.getCArray()))
            << level;
    }
    BinaryOutput o(plain);
    EXPECT_FALSE(o.compress("", 13));
    // A refused level must leave the uncompressed contents as they were.
    EXPECT_EQ(o.buffer(), plain.buffer());
}

TEST(BinaryStreamTest, EmptyCompressedBlockRoundTrips) {
    BinaryOutput o;
    ASSERT_TRUE(o.compress("", 6));
    BinaryInput in(o.getCArray(), o.size(), G3D_LITTLE_ENDIAN, true);
    // A failed block also has length 0, so ok() is what tells an empty block from a bad one.
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.getLength(), 0);
}

TEST(BinaryStreamTest, BadCompressedBlocksHoldNoData) {
    BinaryOutput o;
    for (int i = 0; i < 1000; ++i)
        o.writeUInt32(static_cast<uint32>(i * 2654435761u));
    ASSERT_TRUE(o.compress("", 6));
    // A block is a four-byte little-endian size, then the packed stream. Here the size is 4000,
    // 0x0FA0, so changing the first byte by one declares 4001 or 3999 without a carry.
    const std::vector<uint8> good = o.buffer();

    struct Case {
        const char* name;
        std::vector<uint8> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", std::vector<uint8>(good.begin(), good.begin() + good.size() / 2)});
    std::vector<uint8> corrupt = good;
    // Starting at 10 keeps the size prefix intact, so the damage lies in the packed stream alone.
    for (size_t i = 10; i < corrupt.size(); i += 7)
        corrupt[i] ^= 0x5A;
    cases.push_back({"corrupted", corrupt});
    std::vector<uint8> lying = good;
    lying[0] += 1; // declares one byte more than the stream holds
    cases.push_back({"size one too large", lying});
    std::vector<uint8> shorter = good;
    shorter[0] -= 1;
    cases.push_back({"size one too small", shorter});
    cases.push_back({"4 GiB declared in 8 bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C, 0x03, 0x00}});
    // More than deflate can expand so few bytes to, though under the limit.
    cases.push_back({"64 MiB declared in 8 bytes", {0x00, 0x00, 0x00, 0x04, 0x78, 0x9C, 0x03, 0x00}});
    cases.push_back({"only a size prefix", {4, 0, 0, 0}});
    cases.push_back({"fewer bytes than the prefix", {1, 0}});

    for (const Case& c : cases) {
        BinaryInput in(c.bytes.data(), static_cast<int64>(c.bytes.size()), G3D_LITTLE_ENDIAN, true);
        EXPECT_FALSE(in.ok()) << c.name;
        EXPECT_EQ(in.getLength(), 0) << c.name;
        EXPECT_THROW(in.readUInt8(), BinaryInput::EndOfData) << c.name;
    }
}

// Large expanded blocks are written into mappings that earlier blocks gave
// back, still holding those blocks' bytes (or zeros where the kernel took a
// page back): a block expanded there reads only its own bytes, also after a
// corrupt block failed in the same mapping.
TEST(BinaryStreamTest, ExpandedBlocksInReusedMappingsHoldOnlyTheirOwnBytes) {
    constexpr size_t kBytes = (size_t(3) << 20) + 4321;
    // For the same index, two seeds that differ modulo 256 always give different bytes (index 0
    // gives 1 or 2), so a byte left from the other block is caught wherever it lies.
    auto pattern = [](size_t i, uint8 seed) { return static_cast<uint8>((i * 7 + seed) ^ (i >> 13)); };
    auto packed = [&](uint8 seed) {
        BinaryOutput o;
        for (size_t i = 0; i < kBytes; ++i)
            o.writeUInt8(pattern(i, seed));
        EXPECT_TRUE(o.compress("", 1));
        return o.buffer();
    };
    const std::vector<uint8> first = packed(1);
    const std::vector<uint8> second = packed(2);
    std::vector<uint8> corrupt = second;
    // Damage from the middle on leaves the first half intact, so expansion can get under way
    // before it fails.
    for (size_t i = corrupt.size() / 2; i < corrupt.size(); i += 5)
        corrupt[i] ^= 0x5A;

    // Kept only to compare addresses; it must not be read through once the stream below is gone.
    const uint8* firstBytes = nullptr;
    {
        // The inner scope ends this stream before the next opens, which gives its mapping back for
        // reuse.
        BinaryInput in(first.data(), static_cast<int64>(first.size()), G3D_LITTLE_ENDIAN, true);
        ASSERT_TRUE(in.ok());
        firstBytes = in.getCArray();
    }
    {
        BinaryInput in(corrupt.data(), static_cast<int64>(corrupt.size()), G3D_LITTLE_ENDIAN, true);
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(in.getLength(), 0);
    }
    BinaryInput in(second.data(), static_cast<int64>(second.size()), G3D_LITTLE_ENDIAN, true);
    ASSERT_TRUE(in.ok());
    ASSERT_EQ(in.getLength(), int64(kBytes));
    // The mapping the first block gave back is the one that fits best.
    EXPECT_EQ(in.getCArray(), firstBytes);
    const uint8* data = in.getCArray();
    for (size_t i = 0; i < kBytes; ++i)
        ASSERT_EQ(data[i], pattern(i, 2)) << i;
}

TEST(BinaryStreamTest, FileStreamsRoundTripAndMissingFilesFail) {
    const std::string path = (std::filesystem::temp_directory_path() / "quarvel_binary_stream_test.bin").string();
    BinaryOutput o(path, G3D_BIG_ENDIAN);
    o.writeUInt16(0x1234);
    o.writeString("name");
    ASSERT_TRUE(o.commit(true));
    BinaryInput in(path, G3D_BIG_ENDIAN);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in.readUInt16(), 0x1234);
    EXPECT_EQ(in.readString(), "name");
    std::remove(path.c_str());

    // The same path, now removed, serves as the missing file.
    BinaryInput missing(path, G3D_LITTLE_ENDIAN);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.getLength(), 0);

    BinaryOutput unwritable("/nonexistent-folder/x.bin", G3D_LITTLE_ENDIAN);
    unwritable.writeUInt8(1);
    // Writing to the stream raises no error; the missing folder is reported by commit().
    EXPECT_FALSE(unwritable.commit(true));
}

} // namespace BinaryStreamTestCases
