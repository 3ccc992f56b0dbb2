#include "Base/AnswerStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using G3D::AnswerStream::Reader;
using G3D::AnswerStream::Writer;

std::string u32Bytes(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

struct Row {
    const char* name;
    std::string bytes;
    std::function<bool(Reader&)> read;
    bool taken;
};

} // namespace

// Each read of outside bytes either takes what it reads whole or refuses,
// taking nothing, when what remains does not hold it: a cut value, a count
// of more than the rest could hold, a length past the end or past its most.
TEST(AnswerStreamTest, ReadsRefuseWhatTheRemainingBytesDoNotHold) {
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    bool flag = false;
    std::string text;
    const uint8_t* at = nullptr;
    const Row rows[] = {
        {"u32 cut", std::string(3, '\1'), [&](Reader& in) { return in.u32(u32); }, false},
        {"u32 whole", std::string(4, '\1'), [&](Reader& in) { return in.u32(u32); }, true},
        {"u64 cut", std::string(7, '\1'), [&](Reader& in) { return in.u64(u64); }, false},
        {"flag of 2", std::string(1, '\2'), [&](Reader& in) { return in.flag(flag); }, false},
        {"flag of 1", std::string(1, '\1'), [&](Reader& in) { return in.flag(flag); }, true},
        {"count cut", std::string(3, '\0'), [&](Reader& in) { return in.count(u32, 1); }, false},
        {"count past the rest", u32Bytes(3) + std::string(8, '\0'), [&](Reader& in) { return in.count(u32, 4); },
         false},
        {"count within the rest", u32Bytes(2) + std::string(8, '\0'), [&](Reader& in) { return in.count(u32, 4); },
         true},
        {"count of the most a u32 holds", u32Bytes(UINT32_MAX) + "ab", [&](Reader& in) { return in.count(u32, 1); },
         false},
        {"text length cut", std::string(2, '\0'), [&](Reader& in) { return in.text(text, 16); }, false},
        {"text past the end", u32Bytes(5) + "abcd", [&](Reader& in) { return in.text(text, 16); }, false},
        {"text past its most", u32Bytes(5) + "abcde", [&](Reader& in) { return in.text(text, 4); }, false},
        {"text of the most a u32 holds", u32Bytes(UINT32_MAX) + "abcde",
         [&](Reader& in) { return in.text(text, UINT32_MAX); }, false},
        {"text whole", u32Bytes(5) + "abcde", [&](Reader& in) { return in.text(text, 5); }, true},
        {"terminated without its zero", "abcd", [&](Reader& in) { return in.terminated(text, 16); }, false},
        {"terminated past its most", std::string("abcde\0", 6), [&](Reader& in) { return in.terminated(text, 4); },
         false},
        {"terminated whole", std::string("abcd\0", 5), [&](Reader& in) { return in.terminated(text, 4); }, true},
        {"view past the end", "abc", [&](Reader& in) { return in.view(4, at); }, false},
        {"skip past the end", "abc", [&](Reader& in) { return in.skip(4); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reader in(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size());
        EXPECT_EQ(row.read(in), row.taken);
        // A refusal takes nothing; a read whole, its bytes.
        if (!row.taken) {
            EXPECT_EQ(in.remaining(), row.bytes.size());
        }
    }
}

// What the writer writes the reader reads back, field by field, to the
// last byte; a string is cut to its most.
TEST(AnswerStreamTest, WrittenValuesReadBackAndStringsAreCutToTheirMost) {
    std::string bytes;
    Writer out(bytes);
    out.u8(7);
    out.u16(0xBEEF);
    out.i32(-5);
    out.u64(uint64_t(1) << 40);
    out.i64(-1);
    out.f64(2.5);
    out.flag(true);
    out.text("abcdef", 4);
    out.terminated(std::string("xyz\0tail", 8), 16);
    out.terminated("long name", 4);
    ASSERT_TRUE(out.ok());

    Reader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    double f64 = 0;
    bool flag = false;
    std::string text, stopped, cut;
    ASSERT_TRUE(in.u8(u8) && in.u16(u16) && in.i32(i32) && in.u64(u64) && in.i64(i64) && in.f64(f64) && in.flag(flag) &&
                in.text(text, 4) && in.terminated(stopped, 16) && in.terminated(cut, 4));
    EXPECT_EQ(u8, 7);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, -5);
    EXPECT_EQ(u64, uint64_t(1) << 40);
    EXPECT_EQ(i64, -1);
    EXPECT_EQ(f64, 2.5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(stopped, "xyz");
    EXPECT_EQ(cut, "long");
    EXPECT_EQ(in.remaining(), 0u);
}

// A sink that refuses a write stops the writer: nothing is written after.
TEST(AnswerStreamTest, ASinkThatRefusesStopsTheWriting) {
    int writes = 0;
    Writer out([&](const void*, size_t) { return ++writes < 2; });
    out.u32(1);
    out.u32(2);
    out.u32(3);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(writes, 2);
}
