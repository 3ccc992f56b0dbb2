/*
 * Feeds small hand-made buffers to the PSD helpers and checks results, guard bytes and reader
 * positions. A write outside the room given to the run-length decoder shows as a changed 0xEE
 * byte. The string readers must also stop at the right position, because the next field would be
 * read from there, and must throw EndOfData when a length exceeds the data.
 */
#include "Core/PSDUtils.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace PSDUtilsTestCases {

namespace {

struct RleCase {
    std::vector<G3D::uint8> src;
    std::vector<G3D::uint8> expected;
};

} // namespace

TEST(PSDUtilsTest, CheckSigComparesMostSignificantByteFirst) {
    EXPECT_TRUE(FMPSDUtils::checkSig("8BIM", 0x3842494Du));
    // 0x73616D70 spells samp; characters after the fourth do not count.
    EXPECT_TRUE(FMPSDUtils::checkSig("sampler", 0x73616D70u));
    EXPECT_FALSE(FMPSDUtils::checkSig("MIB8", 0x3842494Du));
    EXPECT_FALSE(FMPSDUtils::checkSig("8BI", 0x3842494Du));
}

TEST(PSDUtilsTest, StringFromTypeCodeHasFourCharactersAndZero) {
    std::string s = "previous";
    FMPSDUtils::stringFromTypeCode(0x70617474u, s);
    // The explicit length 5 keeps the closing zero, which a plain literal would lose in the
    // conversion to std::string.
    EXPECT_EQ(s, std::string("patt\0", 5));
}

TEST(PSDUtilsTest, DecodeRleRuns) {
    // A control byte below 0x80 copies that number plus one bytes, so 0x02 copies three. Above
    // 0x80 the next byte is repeated 257 minus control times: 0xFE gives 3, 0x81 gives 128. 0x80
    // produces nothing and takes no further byte.
    const std::vector<RleCase> cases = {
        {{0x02, 0x41, 0x42, 0x43, 0xFE, 0x44}, {0x41, 0x42, 0x43, 0x44, 0x44, 0x44}},
        {{0xFE, 0x07, 0x01, 0x0A, 0x0B}, {0x07, 0x07, 0x07, 0x0A, 0x0B}},
        {{0x80, 0x00, 0x09, 0x80}, {0x09}},
        {{0x81, 0x05}, std::vector<G3D::uint8>(128, 0x05)},
        {{}, {}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const auto& rle = cases[c];
        // One guard byte on each side; decoding starts at index 1.
        std::vector<G3D::uint8> dst(rle.expected.size() + 2, 0xEE);
        const int produced = FMPSDUtils::decodeRLE(rle.src.data(), 0, static_cast<int>(rle.src.size()), dst.data(), 1,
                                                   static_cast<int>(rle.expected.size()));
        EXPECT_EQ(produced, static_cast<int>(rle.expected.size())) << "case " << c;
        EXPECT_EQ(std::vector<G3D::uint8>(dst.begin() + 1, dst.end() - 1), rle.expected) << "case " << c;
        EXPECT_EQ(dst.front(), 0xEE);
        EXPECT_EQ(dst.back(), 0xEE);
    }
}

TEST(PSDUtilsTest, DecodeRleStartsAtSourceIndex) {
    const G3D::uint8 src[] = {0xFF, 0xFF, 0x00, 0x33};
    G3D::uint8 dst[1] = {0};
    // The third argument counts bytes from the start index: 2 bytes from index 2 are 0x00 0x33, a
    // copy of one.
    EXPECT_EQ(FMPSDUtils::decodeRLE(src, 2, 2, dst, 0, 1), 1);
    EXPECT_EQ(dst[0], 0x33);
}

TEST(PSDUtilsTest, DecodeRleNeverWritesPastItsRoomOrReadsPastItsSource) {
    // A repeat of 3 into a room of 2, a copy of 3 into a room of 2, and a copy
    // whose bytes end early.
    const std::vector<std::vector<G3D::uint8>> broken = {{0xFE, 0x07}, {0x02, 1, 2, 3}, {0x05, 1, 2}, {0xFE}};
    for (size_t c = 0; c < broken.size(); ++c) {
        std::vector<G3D::uint8> dst(4, 0xEE);
        // The fourth case is a repeat code without its value byte. Bytes inside the room are not
        // checked, only the two after it.
        EXPECT_EQ(FMPSDUtils::decodeRLE(broken[c].data(), 0, static_cast<int>(broken[c].size()), dst.data(), 0, 2), -1)
            << "case " << c;
        EXPECT_EQ(dst[2], 0xEE) << "case " << c;
        EXPECT_EQ(dst[3], 0xEE) << "case " << c;
    }
}

TEST(PSDUtilsTest, ReadString16KeepsLowBytesUpToFirstZero) {
    // A big-endian count of 4, then the units 0x0141, 0x0042, 0 and 0x0043. The zero ends the
    // text, yet all units are consumed: 4 + 4 * 2 = 12.
    const G3D::uint8 bytes[] = {0, 0, 0, 4, 0x01, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43};
    G3D::BinaryInput input(bytes, sizeof(bytes), G3D::G3D_BIG_ENDIAN);
    std::string out = "old";
    FMPSDUtils::readString16(input, out);
    EXPECT_EQ(out, "AB");
    EXPECT_EQ(input.getPosition(), 12);
}

TEST(PSDUtilsTest, ReadString16RefusesCountBeyondData) {
    const G3D::uint8 bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x41};
    G3D::BinaryInput input(bytes, sizeof(bytes), G3D::G3D_BIG_ENDIAN);
    std::string out;
    EXPECT_THROW(FMPSDUtils::readString16(input, out), G3D::BinaryInput::EndOfData);
}

TEST(PSDUtilsTest, WritePascalStringPadsToAlignment) {
    struct Case {
        std::string text;
        size_t alignment;
        std::vector<G3D::uint8> expected;
    };
    // Length byte and text together are padded with zeros to a multiple of the alignment: abcd
    // takes 1 + 4 = 5, so 8 bytes.
    const Case cases[] = {
        {"abc", 4, {3, 'a', 'b', 'c'}},
        {"ab", 4, {2, 'a', 'b', 0}},
        {"abcd", 4, {4, 'a', 'b', 'c', 'd', 0, 0, 0}},
        {"", 2, {0, 0}},
        {"a", 2, {1, 'a'}},
    };
    for (const Case& c : cases) {
        G3D::BinaryOutput out;
        FMPSDUtils::writePascalString(out, c.text, c.alignment);
        EXPECT_EQ(out.buffer(), c.expected) << c.text;
    }
}

TEST(PSDUtilsTest, ReadPascalStringTakesAnEvenNumberOfBytes) {
    struct Case {
        std::vector<G3D::uint8> bytes;
        std::string expected;
        G3D::int64 consumed;
    };
    // The 9 belongs to the next field and must stay unread. In the last case the text ends at its
    // inner zero, but the stored length 3 still decides that 4 bytes are consumed.
    const Case cases[] = {
        {{0, 0, 9}, "", 2},
        {{1, 'a', 9}, "a", 2},
        {{2, 'a', 'b', 0, 9}, "ab", 4},
        {{3, 'a', 0, 'c', 9}, "a", 4},
    };
    for (const Case& c : cases) {
        G3D::BinaryInput in(c.bytes.data(), G3D::int64(c.bytes.size()), G3D::G3D_BIG_ENDIAN);
        std::string text = "stale";
        FMPSDUtils::readPascalString(in, text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(in.getPosition(), c.consumed);
    }
    const std::vector<G3D::uint8> truncated = {5, 'a', 'b'};
    G3D::BinaryInput in(truncated.data(), G3D::int64(truncated.size()), G3D::G3D_BIG_ENDIAN);
    std::string text;
    EXPECT_THROW(FMPSDUtils::readPascalString(in, text), G3D::BinaryInput::EndOfData);
}

} // namespace PSDUtilsTestCases
