#include "Core/ColorSwatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace ColorSwatchTestCases {

using Bytes = std::vector<unsigned char>;

namespace {

class ColorSwatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("colorswatch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string path(const char* name) const { return (m_folder / name).string(); }

    std::string writeFile(const char* name, const Bytes& bytes) const {
        const std::string p = path(name);
        std::ofstream file(p, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    static Bytes readFile(const std::string& p) {
        std::ifstream file(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
};

// Big-endian fixture builders.
void u16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}
void u32(Bytes& b, unsigned long v) {
    u16(b, static_cast<unsigned>(v >> 16));
    u16(b, static_cast<unsigned>(v & 0xFFFF));
}
void record(Bytes& b, unsigned space, unsigned w, unsigned x, unsigned y, unsigned z) {
    u16(b, space);
    u16(b, w);
    u16(b, x);
    u16(b, y);
    u16(b, z);
}
void name(Bytes& b, const std::vector<unsigned>& units) {
    u32(b, units.size() + 1);
    for (unsigned unit : units)
        u16(b, unit);
    u16(b, 0);
}

ColorSwatches listOf(std::initializer_list<const char*> names) {
    ColorSwatches list;
    for (const char* n : names)
        list.push_back(std::make_shared<ColorSwatch>(n, G3D::Color3(0.25f, 0.5f, 0.75f)));
    return list;
}

void expectColor(const G3D::Color3& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

} // namespace

TEST_F(ColorSwatchTest, SwatchGetsBracedUuidAndCopyKeepsIt) {
    ColorSwatch a("A", G3D::Color3(1, 0, 0));
    ColorSwatch b("A", G3D::Color3(1, 0, 0));
    ASSERT_EQ(a.uuid().size(), 38u);
    EXPECT_EQ(a.uuid().front(), '{');
    EXPECT_NE(a.uuid(), b.uuid());
    ColorSwatch copy(a);
    EXPECT_EQ(copy.uuid(), a.uuid());
    EXPECT_EQ(copy.name(), "A");
}

TEST_F(ColorSwatchTest, EmptyListWritesEightBytesAndLoadingItKeepsList) {
    const std::string p = path("empty.aco");
    ASSERT_TRUE(ColorSwatches().save(p));
    EXPECT_EQ(readFile(p), (Bytes{0, 1, 0, 0, 0, 2, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(p + ".temp"));
    for (bool append : {false, true}) {
        ColorSwatches list = listOf({"keep"});
        EXPECT_TRUE(list.load(p, append));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->name(), "keep");
    }
}

TEST_F(ColorSwatchTest, SaveWritesBothSectionsBigEndian) {
    ColorSwatches list;
    list.push_back(std::make_shared<ColorSwatch>("Sky", G3D::Color3(1.0f, 0.5f, 0.0f)));
    const std::string p = path("sky.aco");
    ASSERT_TRUE(list.save(p));
    Bytes expected;
    u16(expected, 1);
    u16(expected, 1);
    record(expected, 0, 65535, 32767, 0, 0);
    u16(expected, 2);
    u16(expected, 1);
    record(expected, 0, 65535, 32767, 0, 0);
    u32(expected, 4);
    for (unsigned unit : {0x53u, 0x6Bu, 0x79u, 0u})
        u16(expected, unit);
    EXPECT_EQ(readFile(p), expected);

    ColorSwatches back;
    ASSERT_TRUE(back.load(p, false));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->name(), "Sky");
    expectColor(back[0]->color(), 1.0f, 32767.0f / 65535.0f, 0.0f);
}

TEST_F(ColorSwatchTest, VersionOneOnlyGetsGeneratedLabels) {
    Bytes b;
    u16(b, 1);
    u16(b, 2);
    record(b, 0, 65535, 32768, 0, 0);
    record(b, 0, 0, 0, 65535, 0);
    ColorSwatches list = listOf({"old"});
    ASSERT_TRUE(list.load(writeFile("v1.aco", b), false));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name(), "Red: 1.00, Green: 0.50, Blue: 0.00");
    EXPECT_EQ(list[1]->name(), "Red: 0.00, Green: 0.00, Blue: 1.00");
    expectColor(list[1]->color(), 0, 0, 1);
}

TEST_F(ColorSwatchTest, SecondSectionReplacesFirstAndAppendKeepsOld) {
    Bytes b;
    u16(b, 1);
    u16(b, 2);
    record(b, 0, 65535, 0, 0, 0);
    record(b, 0, 0, 65535, 0, 0);
    u16(b, 2);
    u16(b, 2);
    record(b, 0, 65535, 0, 0, 0);
    name(b, {'R', 'e', 'd'});
    record(b, 0, 0, 65535, 0, 0);
    name(b, {'G'});
    const std::string p = writeFile("both.aco", b);

    ColorSwatches replaced = listOf({"x", "y"});
    ASSERT_TRUE(replaced.load(p, false));
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0]->name(), "Red");
    EXPECT_EQ(replaced[1]->name(), "G");
    expectColor(replaced[1]->color(), 0, 1, 0);

    ColorSwatches appended = listOf({"x"});
    ASSERT_TRUE(appended.load(p, true));
    ASSERT_EQ(appended.size(), 3u);
    EXPECT_EQ(appended[0]->name(), "x");
    EXPECT_EQ(appended[2]->name(), "G");
}

TEST_F(ColorSwatchTest, ColourSpacesAreConverted) {
    Bytes b;
    u16(b, 2);
    u16(b, 4);
    record(b, 2, 0, 65535, 65535, 65535);
    name(b, {'c'});
    record(b, 8, 2500, 0, 0, 0);
    name(b, {'g'});
    record(b, 7, 1, 2, 3, 4);
    name(b, {'l', 'a', 'b'});
    record(b, 2, 65535, 32768, 0, 32768);
    name(b, {'h'});
    ColorSwatches list;
    std::string errors;
    ASSERT_TRUE(list.load(writeFile("spaces.aco", b), false, errors));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->name(), "c");
    expectColor(list[0]->color(), 0, 1, 1);
    EXPECT_EQ(list[1]->name(), "g");
    expectColor(list[1]->color(), 0.75f, 0.75f, 0.75f);
    EXPECT_EQ(list[2]->name(), "h");
    const float half = 32768.0f / 65535.0f;
    expectColor(list[2]->color(), half, half * half, 0);
    EXPECT_EQ(errors, "Colour swatch \"lab\" uses colour space 7, which cannot be read.\n");
}

TEST_F(ColorSwatchTest, HsbSwatchesAreConvertedToRgb) {
    // Hue as a fraction of the circle, saturation and brightness 0 ... 65535.
    struct Case {
        unsigned hue, saturation, brightness;
        float r, g, b;
    } cases[] = {
        {0, 65535, 65535, 1, 0, 0},                       // red
        {21845, 65535, 65535, 0, 1, 0},                   // 120 degrees: green
        {43690, 65535, 65535, 0, 0, 1},                   // 240 degrees: blue
        {10923, 65535, 65535, 1, 1, 0},                   // 60 degrees: yellow
        {54613, 65535, 65535, 1, 0, 1},                   // 300 degrees: magenta
        {65535, 65535, 65535, 1, 0, 0},                   // the full circle is red again
        {30000, 0, 32768, 0.5f, 0.5f, 0.5f},              // no saturation: grey
        {0, 32768, 65535, 1, 0.5f, 0.5f},                 // half saturated red
    };
    Bytes b;
    u16(b, 1);
    u16(b, std::size(cases));
    for (const Case& c : cases)
        record(b, 1, c.hue, c.saturation, c.brightness, 0);
    ColorSwatches list;
    std::string errors;
    ASSERT_TRUE(list.load(writeFile("hsb.aco", b), false, errors));
    EXPECT_EQ(errors, "");
    ASSERT_EQ(list.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const G3D::Color3 c = list[i]->color();
        EXPECT_NEAR(c.r, cases[i].r, 1e-3f);
        EXPECT_NEAR(c.g, cases[i].g, 1e-3f);
        EXPECT_NEAR(c.b, cases[i].b, 1e-3f);
    }
}

TEST_F(ColorSwatchTest, NamesAreUtf16BothWays) {
    // U+0141 and a surrogate pair (U+1F600) as another program writes them.
    Bytes b;
    u16(b, 2);
    u16(b, 1);
    record(b, 0, 0, 0, 0, 0);
    name(b, {0x0141, 0x41, 0xD83D, 0xDE00});
    ColorSwatches list;
    ASSERT_TRUE(list.load(writeFile("wide.aco", b), false));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name(), "\xC5\x81\x41\xF0\x9F\x98\x80");

    const std::string utf8 = "Gr\xC3\xBCn \xE6\x97\xA5";
    ColorSwatches out;
    out.push_back(std::make_shared<ColorSwatch>(utf8, G3D::Color3(0, 1, 0)));
    const std::string p = path("utf8.aco");
    ASSERT_TRUE(out.save(p));
    std::ifstream file(p, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Version 1 (4 + 10 bytes), version 2 header and record (4 + 10), then
    // the name: 7 units (6 characters and the terminator), big-endian.
    const Bytes expected = {0, 0, 0, 7, 0, 'G', 0, 'r', 0, 0xFC, 0, 'n', 0, ' ', 0x65, 0xE5, 0, 0};
    ASSERT_EQ(written.size(), 28u + expected.size());
    EXPECT_EQ(Bytes(written.begin() + 28, written.end()), expected);
    ColorSwatches back;
    ASSERT_TRUE(back.load(p, false));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->name(), utf8);
}

TEST_F(ColorSwatchTest, UnknownVersionWordsAreSkipped) {
    Bytes b;
    u16(b, 7);
    u16(b, 1);
    u16(b, 0);
    u16(b, 2);
    u16(b, 1);
    record(b, 0, 0, 65535, 0, 0);
    name(b, {'n'});
    ColorSwatches list;
    ASSERT_TRUE(list.load(writeFile("skip.aco", b), false));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name(), "n");
}

TEST_F(ColorSwatchTest, MalformedFilesLeaveListUnchanged) {
    Bytes truncatedRecord;
    u16(truncatedRecord, 1);
    u16(truncatedRecord, 3);
    record(truncatedRecord, 0, 1, 2, 3, 4);
    u16(truncatedRecord, 0);

    Bytes hugeName;
    u16(hugeName, 2);
    u16(hugeName, 1);
    record(hugeName, 0, 1, 2, 3, 4);
    u32(hugeName, 0xFFFFFFFFul);
    u16(hugeName, 'a');

    Bytes goodThenTruncated;
    u16(goodThenTruncated, 1);
    u16(goodThenTruncated, 1);
    record(goodThenTruncated, 0, 1, 2, 3, 4);
    u16(goodThenTruncated, 2);
    u16(goodThenTruncated, 1);
    record(goodThenTruncated, 0, 1, 2, 3, 4);
    u32(goodThenTruncated, 3);
    u16(goodThenTruncated, 'a');

    const Bytes oddByte = {0, 1, 0, 0, 7};

    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"truncated.aco", truncatedRecord},
        {"hugename.aco", hugeName},
        {"goodthentruncated.aco", goodThenTruncated},
        {"odd.aco", oddByte},
    };
    for (const auto& [file, bytes] : cases) {
        ColorSwatches list = listOf({"keep"});
        EXPECT_FALSE(list.load(writeFile(file, bytes), false)) << file;
        ASSERT_EQ(list.size(), 1u) << file;
        EXPECT_EQ(list[0]->name(), "keep") << file;
    }
    ColorSwatches list = listOf({"keep"});
    EXPECT_FALSE(list.load(path("missing.aco"), false));
    EXPECT_FALSE(list.load("", false));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(ColorSwatchTest, FailedSaveKeepsPreviousFile) {
    const std::string p = path("keep.aco");
    ASSERT_TRUE(listOf({"one"}).save(p));
    const Bytes before = readFile(p);
    // The temporary path is taken by a folder, so the new file cannot be written.
    std::filesystem::create_directory(p + ".temp");
    EXPECT_FALSE(listOf({"one", "two"}).save(p));
    EXPECT_EQ(readFile(p), before);
    EXPECT_FALSE(ColorSwatches().save(""));
}

} // namespace ColorSwatchTestCases
