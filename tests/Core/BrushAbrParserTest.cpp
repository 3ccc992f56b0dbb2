/*
 * Tests the ABR brush parser on files that are built in memory, so that the exact bytes behind
 * each expectation are known. Writer lays down big-endian fields, Desc collects descriptor items,
 * and tipEntry, patternEntry and section are joined by abrFile into a whole file in the order
 * samp, patt, desc. The import helper loads such a file and, when that succeeds, applies it to a
 * new BrushPresets and folder whose presets the tests then inspect. Fault tests instead change
 * bytes at computed offsets or write entries by hand, so a change to the layout written by the
 * builders must be carried into those offsets.
 */
#include "Core/BrushAbrParser.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/BrushTextures.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace BrushAbrParserTestCases {

namespace {

using G3D::uint8;
using Bytes = std::vector<uint8>;

// Big-endian byte writer for the generated files.
class Writer {
public:
    Writer& u8(unsigned v) {
        // Keeps just the low 8 bits. The wider writers rely on this, since u16 passes v >> 8
        // without masking it.
        b.push_back(static_cast<uint8>(v));
        return *this;
    }
    // High byte first: 0x0102 gives 01 02. A value above 0xFFFF loses its upper bits, so callers
    // must keep counts and sizes within 16 bits.
    Writer& u16(unsigned v) { return u8(v >> 8).u8(v & 0xFF); }
    Writer& u32(G3D::uint32 v) { return u16(v >> 16).u16(v & 0xFFFF); }
    // Negative numbers go out in two's complement, which the negative tip rectangle and the
    // texture contrast of -25 depend on.
    Writer& i32(int v) { return u32(static_cast<G3D::uint32>(v)); }
    Writer& u64(G3D::uint64 v) { return u32(static_cast<G3D::uint32>(v >> 32)).u32(static_cast<G3D::uint32>(v)); }
    Writer& f64(double v) {
        G3D::uint64 bits;
        // Copies the bit pattern of the double, where a cast would convert its value. u64 then
        // puts the sign and exponent byte first.
        std::memcpy(&bits, &v, 8);
        return u64(bits);
    }
    Writer& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Writer& raw(const Bytes& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Writer& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // Name-style string: count of 16-bit units.
    Writer& unicode(const std::string& s) {
        // The count is in units, not bytes, and no terminator follows: "Paper" takes 4 + 5 x 2 =
        // 14 bytes.
        u32(static_cast<G3D::uint32>(s.size()));
        // Reading through unsigned char keeps a byte above 0x7F from being sign-extended into a
        // 16-bit unit such as 0xFFE9.
        for (unsigned char c : s)
            u16(c);
        return *this;
    }
    // A length and bytes, or a four-character code after a length of 0.
    Writer& id(const std::string& s) {
        // The form depends on the length alone, so a four-letter name cannot be written with a
        // length of 4. "Nm  " needs its two trailing spaces to be taken as a code, while "tip-a"
        // would go out as length 5 and five bytes.
        if (s.size() == 4)
            return u32(0).raw(s);
        return u32(static_cast<G3D::uint32>(s.size())).raw(s);
    }
    // Aligns to the start of this buffer, not of the file, so it pads an entry correctly where the
    // buffer itself starts on an entry boundary, as the section body does.
    void padTo4() {
        while (b.size() % 4)
            b.push_back(0);
    }
    Bytes b;
};

// An ABR descriptor built item by item.
class Desc {
public:
    // A plain double without a unit code. The parser files it with the unit floats, under the type
    // AbrNone.
    Desc& f(const std::string& key, double v) {
        item(key, "doub").f64(v);
        return *this;
    }
    // The unit code must be exactly four characters, because it is written raw with no length in
    // front of the value.
    Desc& unit(const std::string& key, const std::string& unitCode, double v) {
        item(key, "UntF").raw(unitCode).f64(v);
        return *this;
    }
    Desc& i(const std::string& key, int v) {
        item(key, "long").i32(v);
        return *this;
    }
    Desc& flag(const std::string& key, bool v) {
        item(key, "bool").u8(v ? 1 : 0);
        return *this;
    }
    Desc& text(const std::string& key, const std::string& v) {
        item(key, "TEXT").unicode(v);
        return *this;
    }
    // An enum item holds two ids after its type: the enumeration, here BlnM, and the chosen value.
    // A long value such as "linearBurn" gets a length, a short one such as "Mltp" goes out as a
    // code.
    Desc& blend(const std::string& key, const std::string& v) {
        item(key, "enum").id("BlnM").id(v);
        return *this;
    }
    Desc& data(const std::string& key, const std::string& v) {
        item(key, "tdta").u32(static_cast<G3D::uint32>(v.size())).raw(v);
        return *this;
    }
    // Takes the child's bytes at the time of the call, so items added to the child afterwards do
    // not appear in the parent.
    Desc& obj(const std::string& key, const Desc& child) {
        item(key, "Objc").raw(child.bytes());
        return *this;
    }
    // Any item as raw bytes after its key.
    Desc& custom(const std::string& key, const Bytes& rest) {
        // No type code is written here, so rest must begin with one unless the test is about a key
        // that has none. The item still counts, even when rest is empty.
        items.id(key).raw(rest);
        ++count;
        return *this;
    }
    // Puts the header in front of the collected items. The item count comes before the items,
    // which is why they are kept in a buffer of their own until this point. Nothing is consumed,
    // so it can be called again after more items are added.
    Bytes bytes(const std::string& name = "", const std::string& classId = "null") const {
        Writer w;
        w.unicode(name).id(classId).u32(count).raw(items.b);
        return w.b;
    }

private:
    // Counts the item and writes its key and type, then hands back the item buffer so that the
    // caller can append the value. Going through here or custom keeps count in step with the
    // items.
    Writer& item(const std::string& key, const std::string& type) {
        ++count;
        return items.id(key).raw(type);
    }
    Writer items;
    G3D::uint32 count = 0;
};

// Encodes one row as PackBits. For example 7 7 7 1 2 becomes FE 07 (three copies of 7) and 01 01
// 02 (two literal bytes).
Bytes packBits(const uint8* row, size_t n) {
    Bytes out;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        // A run stops at 128 because that is the longest a header byte can express: 1 - 128 =
        // -127, stored as 0x81. One more would give -128, the no-op.
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8>(1 - static_cast<int>(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        const size_t start = i;
        // Literals end before the next pair of equal bytes, so that the pair becomes a repeat. The
        // first test always passes, because a run of 1 was just found at i, so at least one byte
        // is taken and the outer loop advances.
        while (i < n && i - start < 128 && !(i + 1 < n && row[i + 1] == row[i]))
            ++i;
        // The header is the literal count less one: 0 means one byte and 127 means 128.
        out.push_back(static_cast<uint8>(i - start - 1));
        out.insert(out.end(), row + start, row + i);
    }
    return out;
}

// Height rows of rowBytes: the row counts, then the rows. Every row starts
// with a no-op header (-128) so that it is read too.
Bytes packBitsImage(const Bytes& pixels, size_t rowBytes, size_t height) {
    std::vector<Bytes> rows;
    for (size_t r = 0; r < height; ++r) {
        // The no-op byte is part of the row and so is included in its row count below.
        Bytes row = {0x80};
        const Bytes packed = packBits(pixels.data() + r * rowBytes, rowBytes);
        row.insert(row.end(), packed.begin(), packed.end());
        rows.push_back(row);
    }
    Writer w;
    // The counts for the whole image come before any row data, hence the two passes over the rows.
    for (const Bytes& row : rows)
        w.u16(static_cast<unsigned>(row.size()));
    for (const Bytes& row : rows)
        w.raw(row);
    return w.b;
}

// Describes a tip to be written. tipEntry does not check that samples matches the width, height
// and depth, which lets a test make them disagree.
struct Tip {
    std::string id;
    int width = 0;
    int height = 0;
    int depth = 8;
    bool packed = false;
    Bytes samples; // width x height samples of depth / 8 bytes, big-endian
};

// Describes a pattern to be written. In mode 1 it has one grey plane; the tests use mode 3 with
// three planes for red, green and blue.
struct Pattern {
    std::string id;
    int mode = 1;
    int width = 0;
    int height = 0;
    bool packed = false;
    std::vector<Bytes> planes;    // an empty plane is an absent record
    G3D::uint32 channelCount = 0; // 0: 8 per mode channel
};

// Writes a tip as id, filler, rectangle, depth, compression flag and samples. The entry's own size
// is not included, because section adds it.
Bytes tipEntry(const Tip& t, unsigned subVersion) {
    Writer w;
    w.u8(static_cast<unsigned>(t.id.size())).raw(t.id);
    // The filler between id and rectangle depends on the subversion: 10 bytes for 1 and 264 for 2.
    // Reading with the wrong one would take the rectangle from the wrong place.
    w.zeros(subVersion == 1 ? 10 : subVersion == 2 ? 264 : 0);
    // The origin is deliberately not zero, so size must come from differences: a width of 5 is
    // stored as left 3 and right 8, and a reader that took right as the width would get 8.
    const int top = 2, left = 3;
    w.i32(top).i32(left).i32(top + t.height).i32(left + t.width);
    w.u16(static_cast<unsigned>(t.depth)).u8(t.packed ? 1 : 0);
    const size_t rowBytes = static_cast<size_t>(t.width) * static_cast<size_t>(t.depth / 8);
    w.raw(t.packed ? packBitsImage(t.samples, rowBytes, static_cast<size_t>(t.height)) : t.samples);
    return w.b;
}

// Writes a pattern as header, name, id, a channel list header and then one record per plane. The
// fault tests patch this layout by offset, so a field added or resized here moves them all.
Bytes patternEntry(const Pattern& p) {
    Writer w;
    w.u32(1).u32(static_cast<G3D::uint32>(p.mode));
    w.u16(static_cast<unsigned>(p.height)).u16(static_cast<unsigned>(p.width));
    w.unicode("Paper " + p.id);
    w.u8(static_cast<unsigned>(p.id.size())).raw(p.id);
    w.u32(3).u32(0);
    w.i32(0).i32(0).i32(p.height).i32(p.width);
    // The count is in bits per pixel summed over the channels: 8 for one grey channel, 24 for
    // three. A nonzero channelCount overrides it to make a mismatch.
    const G3D::uint32 channels = p.channelCount ? p.channelCount : (p.mode == 1 ? 8u : 24u);
    w.u32(channels);
    for (const Bytes& plane : p.planes) {
        if (plane.empty()) {
            // An absent record is just its zero flag, with no length, rectangle or data after it.
            w.u32(0);
            continue;
        }
        const Bytes data =
            p.packed ? packBitsImage(plane, static_cast<size_t>(p.width), static_cast<size_t>(p.height)) : plane;
        // The 23 covers what follows the length apart from the pixel data: depth 4, rectangle 16,
        // second depth 2 and compression 1. A plain plane of 6 bytes therefore has a length of 29.
        w.u32(1).u32(static_cast<G3D::uint32>(23 + data.size())).u32(8);
        w.i32(0).i32(0).i32(p.height).i32(p.width);
        w.u16(8).u8(p.packed ? 1 : 0).raw(data);
    }
    return w.b;
}

// Wraps entries in a tagged section. With no entries it is still written, with a size of 0, so the
// sections after it can be found.
Bytes section(const std::string& tag, const std::vector<Bytes>& entries) {
    Writer body;
    for (const Bytes& e : entries) {
        // The entry size leaves out the padding, but the section size includes it: an entry of 5
        // bytes is stored as size 5, takes 4 + 5 + 3 bytes and adds 12 to the section.
        body.u32(static_cast<G3D::uint32>(e.size())).raw(e);
        body.padTo4();
    }
    Writer w;
    w.raw("8BIM").raw(tag).u32(static_cast<G3D::uint32>(body.b.size())).raw(body.b);
    return w.b;
}

Bytes abrFile(unsigned version, unsigned subVersion, const std::vector<Tip>& tips, const std::vector<Pattern>& patterns,
              const std::vector<Bytes>& descriptions) {
    Writer w;
    w.u16(version).u16(subVersion);
    std::vector<Bytes> tipEntries, patternEntries;
    for (const Tip& t : tips)
        tipEntries.push_back(tipEntry(t, subVersion));
    for (const Pattern& p : patterns)
        patternEntries.push_back(patternEntry(p));
    w.raw(section("samp", tipEntries)).raw(section("patt", patternEntries));
    // Unlike the other two, this section carries no computed size: 30 zero bytes stand between its
    // tag and the brush list.
    w.raw("8BIM").raw("desc").zeros(30).raw("Brsh").raw("VlLs").u32(static_cast<G3D::uint32>(descriptions.size()));
    for (const Bytes& d : descriptions)
        w.raw("Objc").raw(d);
    return w.b;
}

bool loadBytes(BrushAbrParser& parser, const Bytes& bytes, std::string& errors) {
    G3D::BinaryInput input(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_BIG_ENDIAN);
    return parser.abrLoad(input, errors);
}

// The grey picture every generated tip shows: a flat run then a ramp.
uint8 tipPixel(int x, int y, int width) { return x < width / 2 ? 200 : static_cast<uint8>((x * 37 + y * 11) & 0xFF); }

Tip makeTip(const std::string& id, int width, int height, int depth, bool packed) {
    Tip t{id, width, height, depth, packed, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The high byte comes first, and it is the one the decoded 8-bit image must keep. This
            // is why 8-bit and 16-bit tips can share one expected picture.
            t.samples.push_back(tipPixel(x, y, width));
            // The low byte differs from the high one, so the wrong choice shows.
            if (depth == 16)
                t.samples.push_back(static_cast<uint8>(0x5A ^ (x + y)));
        }
    }
    return t;
}

// Copies image.size bytes, so comparing with an expected vector also checks that the image has one
// byte per pixel and no row padding.
Bytes bytesOf(const SimpleImage& image) { return Bytes(image.data, image.data + image.size); }

Bytes expectedTip(int width, int height) {
    Bytes expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            expected.push_back(tipPixel(x, y, width));
    return expected;
}

// The brush description that exercises every mapped key.
Desc fullDescription() {
    Desc brush;
    // "tip-a" here and "pat-g" below are links by id: a test that expects textures must put a tip
    // and a pattern with these ids in the same file.
    brush.text("sampledData", "tip-a").unit("Dmtr", "#Pxl", 50).unit("Hrdn", "#Prc", 100).unit("Angl", "#Ang", 90);
    brush.unit("Rndn", "#Prc", 40).unit("Spcn", "#Prc", 2).flag("flipX", true).flag("flipY", true);
    Desc size, angle, roundness, scatter, pressure, texture;
    size.i("bVTy", 2).unit("jitter", "#Prc", 10);
    angle.i("bVTy", 3).unit("jitter", "#Prc", 20);
    roundness.i("bVTy", 2).unit("jitter", "#Prc", 30);
    scatter.i("bVTy", 2).unit("jitter", "#Prc", 150);
    pressure.i("bVTy", 2).unit("jitter", "#Prc", 60);
    texture.text("Idnt", "pat-g").text("Nm  ", "Paper");
    Desc d;
    d.text("Nm  ", "Full Brush").obj("Brsh", brush).flag("useTipDynamics", true);
    d.unit("minimumDiameter", "#Prc", 25).unit("minimumRoundness", "#Prc", 35);
    d.obj("szVr", size).obj("angleDynamics", angle).obj("roundnessDynamics", roundness);
    d.obj("scatterDynamics", scatter).flag("bothAxes", true);
    // These texture keys sit on the outer descriptor, not inside Txtr, which just names the
    // pattern.
    d.blend("textureBlendMode", "CBrn").unit("textureDepth", "#Prc", 80).obj("Txtr", texture);
    d.unit("textureScale", "#Prc", 50).flag("InvT", true).i("textureBrightness", 50).i("textureContrast", -25);
    d.obj("prVr", pressure).flag("useScatter", true).data("tdta", "skip");
    return d;
}

// The outcome of one import. It owns the presets and the folder, so both can be inspected after
// the parser is gone.
struct Imported {
    bool loaded = false;
    std::string errors;
    std::unique_ptr<BrushPresets> presets = std::make_unique<BrushPresets>();
    std::shared_ptr<BrushFolder> folder = std::make_shared<BrushFolder>("ABR");

    std::shared_ptr<BrushPreset> preset(size_t i) const {
        // Gives null when the entry is not a BrushPreset, for instance a subfolder, so a test
        // should check the pointer if that is in doubt.
        return std::dynamic_pointer_cast<BrushPreset>(folder->getBrushPresetBase(static_cast<int>(i)));
    }
};

Imported import(const Bytes& file, BrushAbrParser& parser) {
    Imported result;
    result.loaded = loadBytes(parser, file, result.errors);
    // A failed load is not applied, so the folder stays empty and errors holds just what the load
    // reported.
    if (result.loaded)
        parser.apply(*result.presets, *result.folder, result.errors);
    return result;
}

// Uses subversion 2 with empty samp and patt sections, so tip or pattern ids named in the
// descriptions have nothing to match in the file.
Imported importDescriptions(const std::vector<Bytes>& descriptions) {
    BrushAbrParser parser;
    return import(abrFile(6, 2, {}, {}, descriptions), parser);
}

Pattern greyPattern(const std::string& id, int width, int height, bool packed) {
    Pattern p{id, 1, width, height, packed, {}, 0};
    Bytes plane;
    // The first column is 9 and the rest is 10 x y + x, so 3 x 2 gives 9 1 2 / 9 11 12. A flipped,
    // mirrored or transposed image would not match.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane.push_back(static_cast<uint8>(x == 0 ? 9 : 10 * y + x));
    p.planes.push_back(plane);
    return p;
}

} // namespace

struct TipCase {
    unsigned subVersion;
    int depth;
    bool packed;
};

class BrushAbrTipTest : public ::testing::TestWithParam<TipCase> {};

TEST_P(BrushAbrTipTest, TipsDecodeToTheirGreyImage) {
    const TipCase c = GetParam();
    BrushAbrParser parser;
    std::string errors;
    // The wide tip makes packed rows exceed one PackBits header: at 8 bits its 150 flat pixels
    // become repeats of 128 and 22, and its 150 ramp pixels become literals of 128 and 22.
    const std::vector<Tip> tips = {makeTip("tip-a", 5, 3, c.depth, c.packed),
                                   makeTip("tip-b", 300, 2, c.depth, c.packed)};
    ASSERT_TRUE(loadBytes(parser, abrFile(6, c.subVersion, tips, {}, {}), errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(parser.version(), 6);
    EXPECT_EQ(parser.subVersion(), c.subVersion);
    ASSERT_EQ(parser.tips().size(), 2u);
    for (const Tip& t : tips) {
        const auto& image = parser.tips().at(t.id);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, t.width);
        EXPECT_EQ(image->height, t.height);
        EXPECT_EQ(bytesOf(*image), expectedTip(t.width, t.height)) << t.id;
    }
}

// Runs both subversions with both depths, plain and packed, since the filler, the sample size and
// the compression are read independently of each other.
INSTANTIATE_TEST_SUITE_P(Layouts, BrushAbrTipTest,
                         ::testing::Values(TipCase{1, 8, false}, TipCase{1, 8, true}, TipCase{1, 16, false},
                                           TipCase{1, 16, true}, TipCase{2, 8, false}, TipCase{2, 8, true},
                                           TipCase{2, 16, false}, TipCase{2, 16, true}));

TEST(BrushAbrParserTest, GreyPatternsKeepRowsAsStored) {
    for (const bool packed : {false, true}) {
        BrushAbrParser parser;
        std::string errors;
        ASSERT_TRUE(loadBytes(parser, abrFile(6, 1, {}, {greyPattern("pat-g", 3, 2, packed)}, {}), errors)) << errors;
        EXPECT_EQ(errors, "");
        const auto& image = parser.patterns().at("pat-g");
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(bytesOf(*image), (Bytes{9, 1, 2, 9, 11, 12})) << "packed " << packed;
    }
}

// The five pixels come to 54.2, 182.4, 18.4, 255 and 0. Swapped planes would exchange the first
// three results, and white staying at 255 shows that the weights add up to 1.
TEST(BrushAbrParserTest, RgbPatternsBecomeLuminance) {
    for (const bool packed : {false, true}) {
        Pattern p{"pat-rgb", 3, 5, 1, packed, {}, 0};
        // Red, green, blue, white, black; weights 0.2126, 0.7152, 0.0722 of 255.
        p.planes = {{255, 0, 0, 255, 0}, {0, 255, 0, 255, 0}, {0, 0, 255, 255, 0}};
        BrushAbrParser parser;
        std::string errors;
        ASSERT_TRUE(loadBytes(parser, abrFile(6, 2, {}, {p}, {}), errors)) << errors;
        const auto& image = parser.patterns().at("pat-rgb");
        EXPECT_EQ(image->width, 5);
        EXPECT_EQ(image->height, 1);
        EXPECT_EQ(bytesOf(*image), (Bytes{54, 182, 18, 255, 0})) << "packed " << packed;
    }
}

TEST(BrushAbrParserTest, PatternChannelCounts) {
    // One present record of three is the image; two present is refused.
    Pattern one{"one", 3, 2, 1, false, {{}, {7, 8}, {}}, 0};
    Pattern none{"none", 3, 2, 1, false, {{}, {}, {}}, 0};
    Pattern two{"two", 3, 2, 1, false, {{1, 2}, {3, 4}, {}}, 0};
    BrushAbrParser parser;
    std::string errors;
    ASSERT_TRUE(loadBytes(parser, abrFile(6, 2, {}, {one, none, two}, {}), errors));
    EXPECT_EQ(bytesOf(*parser.patterns().at("one")), (Bytes{7, 8}));
    // A pattern with no present record is dropped without a message, unlike one with two.
    EXPECT_EQ(parser.patterns().count("none"), 0u);
    EXPECT_EQ(parser.patterns().count("two"), 0u);
    // The index counts from 0 over all entries in the file, including those that were dropped, so
    // the third one is reported as 2. The load still returns true.
    EXPECT_EQ(errors, "Pattern unsupported Actual Channel amount: 2 \nProblem loading Pattern 2\n");
}

TEST(BrushAbrParserTest, DescriptionMapsOntoPreset) {
    BrushAbrParser parser;
    const Bytes file = abrFile(6, 2, {makeTip("tip-a", 4, 4, 8, true)}, {greyPattern("pat-g", 3, 2, false)},
                               {fullDescription().bytes("brush", "brushPreset")});
    const Imported r = import(file, parser);
    ASSERT_TRUE(r.loaded) << r.errors;
    EXPECT_EQ(r.errors, "");
    ASSERT_EQ(r.folder->sizeBrushPresetBase(), 1);
    const auto p = r.preset(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(r.presets->brushes().count(p->uuid()), 1u);
    EXPECT_EQ(p->label(), "Full Brush");
    // A diameter of 50 becomes a radius of 25, and a hardness of 100 percent becomes a fall-off of
    // 0.
    EXPECT_FLOAT_EQ(p->radius(), 25.0f);
    EXPECT_FLOAT_EQ(p->fallOff(), 0.0f);
    EXPECT_FLOAT_EQ(p->rotation(), static_cast<float>(3.1415926535898 / 2));
    EXPECT_FLOAT_EQ(p->shape(), 0.4f);
    EXPECT_FLOAT_EQ(p->spacing(), 0.02f);
    // Flow is not read from a key but derived from spacing: 2 percent is 0.02, and 0.02 x 20 =
    // 0.4.
    EXPECT_FLOAT_EQ(p->flow(), 0.4f);
    EXPECT_TRUE(p->rotationFlipX());
    EXPECT_TRUE(p->rotationFlipY());
    EXPECT_FLOAT_EQ(p->radiusMin(), 0.25f);
    EXPECT_FLOAT_EQ(p->shapeMin(), 0.35f);
    EXPECT_EQ(p->radiusDynamics(), BrushDynamicsPressure);
    EXPECT_FLOAT_EQ(p->radiusJitter(), 0.1f);
    EXPECT_EQ(p->rotationDynamics(), BrushDynamicsTilt);
    EXPECT_FLOAT_EQ(p->rotationJitter(), 0.2f);
    EXPECT_EQ(p->shapeDynamics(), BrushDynamicsPressure);
    EXPECT_FLOAT_EQ(p->shapeJitter(), 0.3f);
    EXPECT_EQ(p->positionDynamics(), BrushDynamicsPressure);
    EXPECT_FLOAT_EQ(p->positionXJitter(), 1.5f);
    // The file has a single scatter jitter of 150 percent. It reaches the Y axis as well because
    // bothAxes is true.
    EXPECT_FLOAT_EQ(p->positionYJitter(), 1.5f);
    EXPECT_EQ(p->patternTextureMode(), BrushPatternColorBurn);
    EXPECT_FLOAT_EQ(p->patternTextureOpacity(), 0.8f);
    EXPECT_FLOAT_EQ(p->patternTextureScale(), 0.5f);
    EXPECT_TRUE(p->patternTextureInvert());
    EXPECT_FLOAT_EQ(p->patternTextureBrightness(), 0.5f);
    EXPECT_FLOAT_EQ(p->patternTextureContrast(), -0.25f);
    EXPECT_EQ(p->flowDynamics(), BrushDynamicsPressure);
    EXPECT_FLOAT_EQ(p->flowJitter(), 0.6f);
    // Texture flags are the preset's defaults: the import never sets them.
    EXPECT_TRUE(p->sampleTextureActive());
    EXPECT_TRUE(p->patternTextureActive());

    ASSERT_TRUE(p->sampleTexture());
    EXPECT_EQ(bytesOf(*p->sampleTexture()), expectedTip(4, 4));
    // Compares pointers, not pixels: the preset must share the very image that the texture store
    // holds under its uuid.
    EXPECT_EQ(p->sampleTexture(), r.presets->textures()->get(p->sampleTextureUuid()));
    // The store holds copies: the parser's images stay its own.
    EXPECT_NE(p->sampleTexture(), parser.tips().at("tip-a"));
    std::string label;
    ASSERT_TRUE(r.presets->textures()->getLabel(p->sampleTextureUuid(), label));
    EXPECT_EQ(label, "tip-a");
    ASSERT_TRUE(p->patternTexture());
    EXPECT_EQ(bytesOf(*p->patternTexture()), (Bytes{9, 1, 2, 9, 11, 12}));
    ASSERT_TRUE(r.presets->textures()->getLabel(p->patternTextureUuid(), label));
    EXPECT_EQ(label, "pat-g");
}

TEST(BrushAbrParserTest, DiameterHardnessSpacingAndFlow) {
    const struct {
        double spacing;
        float expectedSpacing;
        float expectedFlow;
    } cases[] = {{25, 0.25f, 1.0f}, {2, 0.02f, 0.4f}};
    for (const auto& c : cases) {
        Desc brush;
        brush.f("Dmtr", 50).f("Hrdn", 100).f("Spcn", c.spacing);
        const Imported r = importDescriptions({Desc().obj("Brsh", brush).bytes()});
        ASSERT_TRUE(r.loaded) << r.errors;
        const auto p = r.preset(0);
        EXPECT_FLOAT_EQ(p->radius(), 25.0f);
        EXPECT_FLOAT_EQ(p->fallOff(), 0.0f);
        EXPECT_FLOAT_EQ(p->spacing(), c.expectedSpacing);
        EXPECT_FLOAT_EQ(p->flow(), c.expectedFlow);
    }
}

TEST(BrushAbrParserTest, AbsentKeysKeepDefaultsAndUnnamedLabel) {
    const Imported r = importDescriptions({Desc().bytes()});
    ASSERT_TRUE(r.loaded) << r.errors;
    const auto p = r.preset(0);
    const BrushPreset defaults;
    EXPECT_EQ(p->label(), "Unnamed Brush");
    EXPECT_FLOAT_EQ(p->radius(), defaults.radius());
    EXPECT_FLOAT_EQ(p->spacing(), defaults.spacing());
    // Flow always follows the spacing: 0.2 x 20 capped at 1.
    EXPECT_FLOAT_EQ(p->flow(), 1.0f);
    EXPECT_FALSE(p->sampleTexture());
    EXPECT_FALSE(p->patternTexture());
}

// Controls 4 and 5 have no counterpart and must fall back to none, just as 0 does.
TEST(BrushAbrParserTest, RotationControls) {
    const std::pair<int, BrushDynamicsMode> cases[] = {
        {0, BrushDynamicsNone},
        {2, BrushDynamicsPressure},
        {3, BrushDynamicsTilt},
        {4, BrushDynamicsNone},
        {5, BrushDynamicsNone},
        {6, BrushDynamicsDirection},
        {7, BrushDynamicsInitialDirection},
    };
    std::vector<Bytes> descriptions;
    for (const auto& c : cases)
        descriptions.push_back(Desc().obj("angleDynamics", Desc().i("bVTy", c.first)).bytes());
    const Imported r = importDescriptions(descriptions);
    ASSERT_TRUE(r.loaded) << r.errors;
    // Relies on presets being added to the folder in the order of the descriptions.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(r.preset(i)->rotationDynamics(), cases[i].second) << "bVTy " << cases[i].first;
}

TEST(BrushAbrParserTest, TipDynamicsOffIgnoresSizeAngleRoundnessOnly) {
    // Starts from a description whose tip dynamics all differ from the defaults, so a value that
    // slipped through with the flag off would be noticed.
    Desc d = fullDescription();
    d.flag("useTipDynamics", false); // a repeated key replaces the earlier value
    const Imported r = importDescriptions({d.bytes()});
    ASSERT_TRUE(r.loaded) << r.errors;
    const auto p = r.preset(0);
    const BrushPreset defaults;
    EXPECT_FLOAT_EQ(p->radiusMin(), defaults.radiusMin());
    EXPECT_FLOAT_EQ(p->shapeMin(), defaults.shapeMin());
    EXPECT_EQ(p->radiusDynamics(), BrushDynamicsNone);
    EXPECT_FLOAT_EQ(p->radiusJitter(), defaults.radiusJitter());
    EXPECT_EQ(p->rotationDynamics(), BrushDynamicsNone);
    EXPECT_FLOAT_EQ(p->rotationJitter(), defaults.rotationJitter());
    EXPECT_EQ(p->shapeDynamics(), BrushDynamicsNone);
    EXPECT_FLOAT_EQ(p->shapeJitter(), defaults.shapeJitter());
    // The brush object, scatter, texture and flow still apply.
    EXPECT_FLOAT_EQ(p->radius(), 25.0f);
    EXPECT_FLOAT_EQ(p->positionXJitter(), 1.5f);
    EXPECT_FLOAT_EQ(p->patternTextureOpacity(), 0.8f);
    EXPECT_FLOAT_EQ(p->flowJitter(), 0.6f);
}

TEST(BrushAbrParserTest, BothAxesCopiesScatterOnlyWhenTrue) {
    const Desc scatter = Desc().unit("jitter", "#Prc", 40);
    // Both brushes carry the same scatter and differ in the flag alone. With false, X must still
    // get 0.4 while Y keeps its default.
    const Imported r = importDescriptions({Desc().obj("scatterDynamics", scatter).flag("bothAxes", true).bytes(),
                                           Desc().obj("scatterDynamics", scatter).flag("bothAxes", false).bytes()});
    ASSERT_TRUE(r.loaded) << r.errors;
    EXPECT_FLOAT_EQ(r.preset(0)->positionYJitter(), 0.4f);
    EXPECT_FLOAT_EQ(r.preset(1)->positionXJitter(), 0.4f);
    EXPECT_FLOAT_EQ(r.preset(1)->positionYJitter(), BrushPreset().positionYJitter());
}

TEST(BrushAbrParserTest, BlendModeNames) {
    // The number is the expected texture mode, and -1 means that the preset must keep its default
    // mode.
    const std::pair<const char*, int> cases[] = {
        {"Mltp", 0},       {"Sbtr", 1},    {"Drkn", 2},          {"Ovrl", 3},    {"CDdg", 4},  {"CBrn", 5},
        {"linearBurn", 6}, {"hardMix", 7}, {"linearHeight", -1}, {"height", -1}, {"Dslv", -1},
    };
    std::vector<Bytes> descriptions;
    for (const auto& c : cases)
        descriptions.push_back(Desc().blend("textureBlendMode", c.first).bytes());
    std::ostringstream log;
    std::ostream* previous = out;
    // Sends the log to a local stream for the import, so the report of an unknown name can be read
    // back.
    out = &log;
    const Imported r = importDescriptions(descriptions);
    // Must come before the assertion below: ASSERT_TRUE returns on failure, which would leave the
    // global pointer aimed at a destroyed stream.
    out = previous;
    ASSERT_TRUE(r.loaded) << r.errors;
    const auto defaultMode = BrushPreset().patternTextureMode();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int expected = cases[i].second < 0 ? defaultMode : cases[i].second;
        EXPECT_EQ(r.preset(i)->patternTextureMode(), expected) << cases[i].first;
    }
    // Only the unknown name is reported.
    const std::string text = log.str();
    const size_t first = text.find("UNKNOWN BLEND MODE!");
    ASSERT_NE(first, std::string::npos);
    // Three names keep the default mode, but a second search finding nothing shows that just one
    // of them was logged.
    EXPECT_EQ(text.find("UNKNOWN BLEND MODE!", first + 1), std::string::npos);
}

TEST(BrushAbrParserTest, UnitKindsAndRepeatedKeys) {
    Desc d;
    // Covers the known unit codes, then one unknown code and a plain double. An unknown unit must
    // not lose the number, so h is later checked for 7.
    d.unit("a", "#Ang", 1).unit("b", "#Rsl", 2).unit("c", "#Rlt", 3).unit("e", "#Prc", 4).unit("f", "#Pxl", 5);
    d.unit("g", "#Nne", 6).unit("h", "#Foo", 7).f("k", 8).i("n", 1).i("n", 2);
    BrushAbrParser parser;
    std::string errors;
    ASSERT_TRUE(loadBytes(parser, abrFile(6, 1, {}, {}, {d.bytes()}), errors)) << errors;
    const auto& floats = parser.descriptions().at(0).floats;
    const std::pair<const char*, BrushAbrParser::AbrFloatType> kinds[] = {
        {"a", BrushAbrParser::AbrAngle},   {"b", BrushAbrParser::AbrResolution}, {"c", BrushAbrParser::AbrRelative},
        {"e", BrushAbrParser::AbrPercent}, {"f", BrushAbrParser::AbrPixels},     {"g", BrushAbrParser::AbrNone},
        {"h", BrushAbrParser::AbrNone},    {"k", BrushAbrParser::AbrNone},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(floats.at(k.first).first, k.second) << k.first;
    EXPECT_EQ(floats.at("h").second, 7.0);
    EXPECT_EQ(parser.descriptions().at(0).integers.at("n"), 2);
}

// Some keys carry no type or value, or an unusual one, and the next key follows at once. If the
// parser read a byte too many or too few for any of them, it would be out of step and would not
// reach the name "After".
TEST(BrushAbrParserTest, KeysThatEndTheirItemEarly) {
    Desc d;
    d.custom("Txt ", {});
    d.custom("anyTxt here", {});
    // An enumeration key: a string, three more, the 'enum' code and one more.
    Writer e;
    e.id("Ornt").id("a").id("b").id("c").raw("enum").id("Hrzn");
    d.custom("enumKey", e.b);
    // This variant has a fixed block of 56 bytes after its first id instead of further strings.
    Writer grid;
    grid.id("textGridding").zeros(56);
    d.custom("enumGrid", grid.b);
    for (const char* key : {"longKey", "doubKey", "ObjcKey", "Ornt", "AntA", "nullKey"})
        d.custom(key, {});
    d.text("Nm  ", "After");
    const Imported r = importDescriptions({d.bytes()});
    ASSERT_TRUE(r.loaded) << r.errors;
    EXPECT_EQ(r.preset(0)->label(), "After");
}

TEST(BrushAbrParserTest, DescriptionFaults) {
    Writer badEnum;
    // Correct up to the place where the 'enum' code must stand, so the fault is found after four
    // ids have been read.
    badEnum.id("x").id("a").id("b").id("c").raw("long");
    // Each case breaks one item, and the whole message is compared. In the fourth, the key starts
    // with a NUL byte, so std::string needs the explicit 4; the added letter makes it five bytes
    // and thus written with a length. The last shows that a fault inside a nested object stops the
    // load too.
    const std::pair<Bytes, std::string> cases[] = {
        {Desc().custom("Nm  ", Writer().raw("alis").b).bytes(), "Unknown tag: alis\n"},
        {Desc().custom("mode", Writer().raw("enum").id("Shp ").id("Rnd ").b).bytes(), "Unknown enum attKey: Shp \n"},
        {Desc().custom("enumKey", badEnum.b).bytes(), "Incorect enum: \n"},
        {Desc().custom(std::string("\0abc", 4) + "x", Writer().raw("long").i32(1).b).bytes(), "Unknown key: \n"},
        {Desc().obj("Brsh", Desc().custom("Dmtr", Writer().raw("VlLs").b)).bytes(), "Unknown tag: VlLs\n"},
    };
    for (const auto& c : cases) {
        const Imported r = importDescriptions({c.first});
        EXPECT_FALSE(r.loaded) << c.second;
        EXPECT_EQ(r.errors, c.second);
        EXPECT_TRUE(r.folder->sizeBrushPresetBase() == 0);
    }
}

TEST(BrushAbrParserTest, DeeplyNestedDescriptionIsRefused) {
    Desc d = Desc().i("leaf", 1);
    // Each pass wraps the previous descriptor in another object, which puts the leaf 40 levels
    // down, beyond the 32 that the message allows.
    for (int level = 0; level < 40; ++level)
        d = Desc().obj("o", d);
    const Imported r = importDescriptions({d.bytes()});
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.errors, "Description nesting deeper than 32 levels\n");
}

TEST(BrushAbrParserTest, OldVersionIsRefused) {
    BrushAbrParser parser;
    const Imported r = import(abrFile(5, 2, {makeTip("t", 2, 2, 8, false)}, {}, {Desc().bytes()}), parser);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.errors, "File format version to old: 5\n");
    // The file has a valid tip and description, so empty results show that the version is checked
    // before the contents are read.
    EXPECT_TRUE(parser.tips().empty());
    EXPECT_TRUE(parser.descriptions().empty());
}

TEST(BrushAbrParserTest, TipFaultsStopTheImport) {
    Tip deep = makeTip("t", 2, 2, 8, false);
    // Changes the stored depth alone; the samples remain one byte per pixel.
    deep.depth = 12;
    Bytes compression = tipEntry(makeTip("t", 2, 2, 8, false), 2);
    // The offset of the compression byte: id length 1, id 1, filler 264, rectangle 16, depth 2.
    compression[1 + 1 + 264 + 16 + 2] = 2;
    // A row count of 2 x width + 1 bytes.
    Writer longRow;
    longRow.u8(1).raw("t").zeros(264).i32(0).i32(0).i32(1).i32(2).u16(8).u8(1).u16(5).raw(Bytes{0x04, 1, 2, 3, 4, 5});
    // A repeat of 3 into a row of 2.
    Writer overflow;
    // 0xFE is -2, which means 1 + 2 = 3 copies, one more than the row has room for.
    overflow.u8(1).raw("t").zeros(264).i32(0).i32(0).i32(1).i32(2).u16(8).u8(1).u16(2).raw(Bytes{0xFE, 7});
    Writer huge;
    // The rectangle claims 900 million bytes while 16 follow.
    huge.u8(1).raw("t").zeros(264).i32(0).i32(0).i32(30000).i32(30000).u16(8).u8(0).zeros(16);
    Writer hugePacked;
    // Two rows of 30000 16-bit pixels need 60000 bytes each, but each packed row has 2 bytes. 0x81
    // yields at most 128 bytes, so the data cannot fill the image, and the message compares the
    // packed size with the image size.
    hugePacked.u8(1).raw("t").zeros(264).i32(0).i32(0).i32(2).i32(30000).u16(16).u8(1).u16(2).u16(2).raw(
        Bytes{0x81, 1, 0x81, 1});
    Writer negative;
    // Top 5 and bottom 0 give a height of -5.
    negative.u8(1).raw("t").zeros(264).i32(5).i32(0).i32(0).i32(2).u16(8).u8(0);
    const std::pair<Bytes, std::string> cases[] = {
        {tipEntry(deep, 2), "Texture Sample Depth incorrect: 12\nProblem loading brush 1\n"},
        {compression, "Texture Compression type Incorrect: 2\nProblem loading brush 1\n"},
        {longRow.b, "PackBits RLE line to long: 5 4\nProblem loading brush 1\n"},
        {overflow.b, "PackBits RLE line overflows row 0\nProblem loading brush 1\n"},
        {huge.b, "Brush entry is damaged: read past the end of the data\nProblem loading brush 1\n"},
        {hugePacked.b, "PackBits data does not fit the image: 4 bytes for 60000 x 2\nProblem loading brush 1\n"},
        {negative.b, "Texture Sample size incorrect: 2 x -5\nProblem loading brush 1\n"},
    };
    for (const auto& c : cases) {
        Writer file;
        file.u16(6).u16(2);
        // A good tip comes first, so the faulty one has index 1 in the messages.
        const Bytes good = tipEntry(makeTip("ok", 2, 2, 8, false), 2);
        Writer body;
        body.u32(static_cast<G3D::uint32>(good.size())).raw(good);
        body.padTo4();
        body.u32(static_cast<G3D::uint32>(c.first.size())).raw(c.first);
        body.padTo4();
        file.raw("8BIM").raw("samp").u32(static_cast<G3D::uint32>(body.b.size())).raw(body.b);
        // The rest of the file is valid, so the empty descriptions checked below show that the
        // load stopped at the tip and did not go on.
        file.raw(section("patt", {})).raw("8BIM").raw("desc").zeros(30).raw("Brsh").raw("VlLs").u32(1).raw("Objc");
        file.raw(Desc().bytes());
        BrushAbrParser parser;
        const Imported r = import(file.b, parser);
        EXPECT_FALSE(r.loaded) << c.second;
        EXPECT_EQ(r.errors, c.second);
        EXPECT_TRUE(parser.descriptions().empty());
    }
}

// Unlike a bad tip, a bad pattern is reported and skipped, and the brushes are still imported.
TEST(BrushAbrParserTest, PatternFaultsKeepTheBrushes) {
    Pattern wrongMode = greyPattern("p", 2, 1, false);
    wrongMode.mode = 4;
    Pattern channels = greyPattern("p", 2, 1, false);
    // 16 bits over one grey channel is 16 per channel, where 8 is required.
    channels.channelCount = 16;
    const Bytes good = patternEntry(greyPattern("ok", 2, 1, false));
    // Takes the entry by value, so base stays intact for the next case. Fields are big-endian, so
    // the offsets aim at the last byte of a field to set a small number.
    const auto patchAt = [](Bytes entry, size_t offset, uint8 value) {
        entry[offset] = value;
        return entry;
    };
    // Offsets within a grey entry of id "p" with name "Paper p" (7 units):
    // header 8, size 4, name 18, id 2, list version 4, length 4, rect 16,
    // count 4, then the record: flag 4, length 4, depth 4, rect 16, depth 2, compression 1.
    const size_t list = 8 + 4 + 18 + 2;
    const size_t record = list + 8 + 16 + 4;
    const Bytes base = patternEntry(greyPattern("p", 2, 1, false));
    const std::pair<Bytes, std::string> cases[] = {
        {patchAt(base, 3, 2), "Pattern Version incorrect: 2 \n"},
        {patternEntry(wrongMode), "Pattern imageMode unsupported: 4 \n"},
        {patchAt(base, list + 3, 2), "Pattern mem Version incorrect: 2\n"},
        {patternEntry(channels), "Pattern Channel Depth Unsupported: 16/1 = 16 != 8 \n \n"},
        {patchAt(base, record + 11, 16), "Pattern unsupported pixel depth A: 16 \n"},
        {patchAt(base, record + 12 + 15, 3), "Pattern pixel width missmatch: 2 3 \n"},
        {patchAt(base, record + 12 + 11, 4), "Pattern pixel height missmatch: 1 4 \n"},
        {patchAt(base, record + 12 + 16 + 1, 16), "Pattern unsupported pixel depth B: 16 \n"},
        {patchAt(base, record + 12 + 16 + 2, 2), "Pattern unsupported compression: 2 \n"},
        {patchAt(base, record + 7, 30), "Pattern unsupported uncompressed data: 7 != 2 \n"},
    };
    for (const auto& c : cases) {
        Writer file;
        file.u16(6).u16(1).raw(section("samp", {}));
        // The bad entry sits between good ones, so the parser must move on by the stored entry
        // size. If it lost its place, the last entry or the desc section would add further errors.
        file.raw(section("patt", {good, c.first, good}));
        file.raw("8BIM").raw("desc").zeros(30).raw("Brsh").raw("VlLs").u32(1).raw("Objc");
        file.raw(Desc().text("Nm  ", "Kept").bytes());
        BrushAbrParser reader;
        const Imported imported = import(file.b, reader);
        EXPECT_TRUE(imported.loaded) << c.second;
        EXPECT_EQ(imported.errors, c.second + "Problem loading Pattern 1\n");
        EXPECT_EQ(reader.patterns().count("ok"), 1u);
        ASSERT_EQ(imported.folder->sizeBrushPresetBase(), 1);
        EXPECT_EQ(imported.preset(0)->label(), "Kept");
    }
}

TEST(BrushAbrParserTest, MissingSignatures) {
    const Bytes file = abrFile(6, 2, {makeTip("t", 2, 2, 8, false)}, {greyPattern("p", 2, 2, false)}, {Desc().bytes()});
    // Rounds up to a multiple of 4 as padTo4 does: the tip entry of 289 bytes takes 292.
    const auto padded = [](size_t n) { return (n + 3) & ~size_t(3); };
    const size_t samp = 4;
    // Skips the section's two codes and size (12), the entry size (4) and the padded entry. With
    // the 289-byte tip this gives 4 + 12 + 4 + 292 = 312.
    const size_t patt = samp + 12 + 4 + padded(tipEntry(makeTip("t", 2, 2, 8, false), 2).size());
    const size_t desc = patt + 12 + 4 + padded(patternEntry(greyPattern("p", 2, 2, false)).size());
    // Offsets of one byte inside a signature. After desc come 8 bytes of codes and 30 of filler,
    // then Brsh, VlLs and the count, so 'Objc' starts 12 bytes later.
    const std::pair<size_t, std::string> cases[] = {
        {samp + 4, "'8BIM''samp' not found\n"},     {patt, "'8BIM''patt' not found\n"},
        {desc + 4, "'8BIM''desc' not found\n"},     {desc + 8 + 30 + 4, "'Brsh''VlLs' not found\n"},
        {desc + 8 + 30 + 12, "'Objc' not found\n"},
    };
    for (const auto& c : cases) {
        Bytes broken = file;
        // Flips a single bit, which for a letter changes its case, so signatures must match
        // exactly.
        broken[c.first] ^= 0x20;
        BrushAbrParser parser;
        std::string errors;
        EXPECT_FALSE(loadBytes(parser, broken, errors)) << c.second;
        EXPECT_EQ(errors, c.second);
    }
}

// A file with every section filled, for the damage loops.
Bytes sampleFile() {
    return abrFile(6, 2, {makeTip("tip-a", 6, 3, 8, true), makeTip("tip-b", 4, 2, 16, false)},
                   {greyPattern("pat-g", 3, 2, true), Pattern{"pat-rgb", 3, 2, 1, false, {{1, 2}, {3, 4}, {5, 6}}, 0}},
                   {fullDescription().bytes("one"), Desc().text("Nm  ", "two").bytes()});
}

TEST(BrushAbrParserTest, EveryTruncationIsRefused) {
    const Bytes full = sampleFile();
    {
        // First makes sure that the uncut file loads; otherwise the refusals below would prove
        // nothing.
        BrushAbrParser parser;
        std::string errors;
        ASSERT_TRUE(loadBytes(parser, full, errors)) << errors;
        ASSERT_EQ(parser.descriptions().size(), 2u);
    }
    // Runs from an empty file to one that lacks just its last byte. A new parser each time keeps
    // results of an earlier cut from mattering.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        BrushAbrParser parser;
        std::string errors;
        const Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_FALSE(loadBytes(parser, part, errors)) << "cut at " << cut;
        EXPECT_FALSE(errors.empty()) << "cut at " << cut;
    }
}

TEST(BrushAbrParserTest, CorruptedBytesAreHandledCleanly) {
    const Bytes full = sampleFile();
    for (size_t at = 0; at < full.size(); ++at) {
        // Sets all bits, clears all bits and flips the lowest. The first two can equal the
        // original byte, so some variants load as the intact file does.
        for (const uint8 value : {uint8(0xFF), uint8(0x00), uint8(full[at] ^ 0x01)}) {
            Bytes broken = full;
            broken[at] = value;
            BrushAbrParser parser;
            Imported r = import(broken, parser);
            if (!r.loaded)
                EXPECT_FALSE(r.errors.empty()) << "byte " << at;
            else
                EXPECT_LE(r.folder->sizeBrushPresetBase(), 2);
        }
    }
}

TEST(BrushAbrParserTest, LoadsFromFileAndReportsMissingFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarvel-abr-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "brushes.abr").string();
    const Bytes file = sampleFile();
    {
        G3D::BinaryOutput output(path, G3D::G3D_BIG_ENDIAN);
        output.writeBytes(file.data(), static_cast<G3D::int64>(file.size()));
        // Commit writes the buffered bytes to disk, so it must succeed before the parser opens the
        // path.
        ASSERT_TRUE(output.commit());
    }
    BrushAbrParser parser;
    std::string errors;
    EXPECT_TRUE(parser.load(path, errors)) << errors;
    EXPECT_EQ(parser.tips().size(), 2u);
    EXPECT_EQ(parser.patterns().size(), 2u);
    // Cleans up and also sets up the next step, in which the same path no longer exists.
    std::filesystem::remove_all(dir);

    BrushAbrParser missing;
    std::string missingErrors;
    EXPECT_FALSE(missing.load(path, missingErrors));
    EXPECT_EQ(missingErrors, "ABR file could not be read: " + path + "\n");
}

TEST(BrushAbrParserTest, LibraryLoadsAbrFilesAndWrapsTheirErrors) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "quarvel_abr_library_test";
    fs::create_directories(dir);
    const std::string good = (dir / "Set.abr").string();
    const std::string bad = (dir / "Bad.abr").string();
    auto write = [](const std::string& path, const Bytes& bytes) {
        // The stream is a temporary that is closed at the end of this statement, so the data is on
        // disk before the load that follows.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // The description names the pattern "pat-g", which this file does not contain; the load must
    // succeed all the same.
    write(good, abrFile(6, 2, {makeTip("tip-a", 8, 6, 8, false)}, {}, {fullDescription().bytes()}));
    write(bad, abrFile(5, 2, {}, {}, {}));

    BrushPresets presets;
    std::string errors;
    ASSERT_TRUE(presets.load(good, errors, BrushPresetsLoadAsNewFolder)) << errors;
    auto& root = presets.rootFolder();
    ASSERT_EQ(root->sizeBrushPresetBase(), 1);
    // The brushes go into a folder of their own, so the root's single entry is that folder and not
    // the preset.
    auto folder = std::dynamic_pointer_cast<BrushFolder>(root->getBrushPresetBase(0));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->sizeBrushPresetBase(), 1);

    // A refused file changes nothing, whatever the mode.
    errors.clear();
    // Replace is the mode that would discard the current brushes, so the root still having its one
    // entry shows that the file is parsed before anything is removed.
    EXPECT_FALSE(presets.load(bad, errors, BrushPresetsLoadReplace));
    // rfind with position 0 can match just at the start, so this tests for a prefix; the parser's
    // own message may follow it.
    EXPECT_EQ(errors.rfind("ARB Brush file Loading Error: ", 0), 0u) << errors;
    EXPECT_EQ(root->sizeBrushPresetBase(), 1);
    fs::remove_all(dir);
}

} // namespace BrushAbrParserTestCases
