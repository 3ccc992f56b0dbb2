/*
 * Tests reading and writing of layered PSD files from both sides. For writing, small canvases are
 * saved and then checked byte by byte, through the record reader, by loading them again and, where
 * it is installed, with psd_tools. For reading, Builder and RecordSpec assemble files by hand so
 * that single fields can be odd, short or wrong, and a few stored files come from other programs.
 * Canvases list layers top-most first while the file stores them bottom-most first, so the order
 * flips between the two.
 */
#include "Core/PSD.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/PsdFile.h"
#include "Base/PsdLayerRecords.h"
#include "Base/PsdTypeTool.h"
#include "Base/Random.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/LayerTextTypes.h"
#include "Core/PSDLayer.h"
#include "PixelFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace PSDTestCases {

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian byte building for hand-made files.
struct Builder {
    Bytes b;
    // The cast keeps the low 8 bits, which lets u16 and u32 pass shifted values without masking
    // them.
    Builder& u8(unsigned v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Builder& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Builder& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Builder& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Builder& bytes(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // The length in front counts the body alone and not its own four bytes.
    Builder& section(const Bytes& body) { return u32(uint32_t(body.size())).bytes(body); }
};

using G3D::PsdLayerRecords::Record;

// The records of a written file, read one after another by the reading
// library from the sections on.
struct WrittenRecords {
    // input reads through source, so source must be declared, and thus built, first. The header
    // and section walks run here and leave the records to next(). count stays -1 if either walk
    // fails or finds no layer section, so tests assert it before they read records.
    explicit WrittenRecords(const Bytes& file) : source(file.data(), file.size()), input(source) {
        G3D::PsdFile::Header header;
        G3D::PsdFile::Sections sections;
        if (G3D::PsdFile::readHeader(source, header) &&
            G3D::PsdFile::readSections(source, sections) == G3D::PsdFile::Walk::Read)
            count = sections.layerCount;
    }
    bool next(Record& record, std::string& errors) {
        std::string log;
        // The reader throws when the data runs out. Turning that into false lets a test fail at
        // its ASSERT instead of ending in an exception.
        try {
            return G3D::PsdLayerRecords::readRecord(input, record, errors, log);
        } catch (const G3D::PsdFile::Input::EndOfData&) {
            return false;
        }
    }
    G3D::PsdFile::MemorySource source;
    G3D::PsdFile::Input input;
    int count = -1;
};

// The header takes 26 bytes and stores the height before the width, the reverse of the parameters
// here. The channel count is always 4, whatever channels the records have.
Bytes header(uint32_t width, uint32_t height, unsigned version = 1, unsigned depth = 8, unsigned mode = 3) {
    Builder h;
    h.text("8BPS").u16(version).u16(0).u16(0).u16(0).u16(4).u32(height).u32(width).u16(depth).u16(mode);
    return h.b;
}

// One record with raw channels of the given ids (every plane filled with value
// (id + 2) * 40) and the extra blocks given.
struct RecordSpec {
    // The defaults make a 2 x 2 layer with alpha (-1), red, green and blue. By the fill rule these
    // planes hold 40, 80, 120 and 160, which is why many tests expect the pixel {80, 120, 160,
    // 40}.
    int top = 0, left = 0, bottom = 2, right = 2;
    std::vector<int> channels = {-1, 0, 1, 2};
    std::string blend = "norm";
    unsigned opacity = 255;
    unsigned flags = 0;
    std::string name = "A";
    Bytes blocks;
    // When set, each channel is just its compression code with no pixels behind it, whatever the
    // rectangle says.
    bool twoByteChannels = false;
};

// Two bytes of compression code plus one byte per pixel, so 6 for the default 2 x 2 layer. It must
// agree with what recordData writes, or the channels after it are read from the wrong place.
uint32_t channelLength(const RecordSpec& r) {
    return r.twoByteChannels ? 2u : uint32_t(2 + (r.right - r.left) * (r.bottom - r.top));
}

Bytes recordHeader(const RecordSpec& r) {
    Builder rec;
    rec.u32(uint32_t(r.top)).u32(uint32_t(r.left)).u32(uint32_t(r.bottom)).u32(uint32_t(r.right));
    rec.u16(unsigned(r.channels.size()));
    // Channel -1 becomes 0xFFFF, its 16-bit two's complement form.
    for (int id : r.channels)
        rec.u16(unsigned(id) & 0xFFFF).u32(channelLength(r));
    rec.text("8BIM").text(r.blend).u8(r.opacity).u8(0).u8(r.flags).u8(0);
    Builder extra;
    // The two zero lengths are an empty mask and empty blending ranges. The length byte and the
    // name together are padded to a multiple of 4, so "A" takes 2 bytes and 2 zeros, and the
    // blocks follow directly.
    extra.u32(0).u32(0).u8(unsigned(r.name.size())).text(r.name);
    for (size_t i = r.name.size() + 1; i % 4 != 0; ++i)
        extra.u8(0);
    extra.bytes(r.blocks);
    rec.section(extra.b);
    return rec.b;
}

Bytes recordData(const RecordSpec& r) {
    Builder data;
    // The area is 64-bit because a test uses a rectangle of 100000 x 100000, whose product does
    // not fit in an int.
    const int64_t area = r.twoByteChannels ? 0 : int64_t(r.right - r.left) * (r.bottom - r.top);
    for (int id : r.channels) {
        data.u16(0);
        if (!r.twoByteChannels)
            for (int i = 0; i < area; ++i)
                data.u8(unsigned((id + 2) * 40));
    }
    return data.b;
}

Bytes block(const std::string& key, const Bytes& body) {
    Builder b;
    b.text("8BIM").text(key).section(body);
    return b.b;
}

// count is separate from the number of records so that a test can pass a negative one. No
// composite image is written after the layer section.
Bytes psdFile(const std::vector<RecordSpec>& records, int count, const Bytes& resources = {}) {
    Builder info;
    info.u16(unsigned(count) & 0xFFFF);
    // The format puts the headers of all records first and the channel data of all records after
    // them, in the same order, hence two loops.
    for (const RecordSpec& r : records)
        info.bytes(recordHeader(r));
    for (const RecordSpec& r : records)
        info.bytes(recordData(r));
    // The layer info is padded to an even length before its size is taken, so the size includes
    // the pad byte.
    if (info.b.size() & 1)
        info.u8(0);
    Builder layerMask;
    layerMask.section(info.b).u32(0);
    Builder file;
    file.bytes(header(4, 4)).u32(0).section(resources).section(layerMask.b);
    return file.b;
}

class PSDTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's folder.
        m_folder =
            std::filesystem::temp_directory_path() / ("psd-test-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    std::string writeFile(const std::string& name, const Bytes& bytes) const {
        const std::string p = path(name);
        std::ofstream file(p, std::ios::binary);
        // The stream closes when the function returns, so callers can open the file at once.
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

    static Bytes readFile(const std::string& p) {
        std::ifstream file(p, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // PSD::load hands over a raw pointer that the caller owns. errors is passed through without
    // being cleared, so tests that load several files clear it themselves.
    std::unique_ptr<Canvas> load(const Bytes& bytes, std::string& errors) const {
        PSD psd;
        return std::unique_ptr<Canvas>(psd.load(writeFile("in.psd", bytes), errors));
    }

    std::filesystem::path m_folder;
};

// A canvas whose root holds exactly the given layers (top-most first).
std::unique_ptr<Canvas> canvasWith(int width, int height, const std::vector<std::shared_ptr<Layer>>& layers) {
    auto canvas = std::make_unique<Canvas>(width, height);
    auto root = canvas->getRootLayerGroup();
    // The children a new canvas starts with are removed, so layer counts and indices depend on the
    // given layers alone.
    root->children().clear();
    for (const auto& layer : layers) {
        root->children().push_back(layer);
        layer->setParent(root);
    }
    // getLayer(i) uses a flat order that does not follow from editing the children lists. It has
    // to be rebuilt after the tree is complete, nested groups included.
    canvas->updateLayersOrderFromHierarchy();
    return canvas;
}

std::shared_ptr<Layer> pixelLayer(const std::string& label, int x, int y, int w, int h, const Pixel& p) {
    auto layer = std::make_shared<Layer>(label, LayerType::Bitmap);
    fillRect(*layer, x, y, w, h, p);
    // The box is made after the fill so that it covers the pixels just drawn.
    layer->generateBoundingBox();
    return layer;
}

std::shared_ptr<Layer> group(const std::string& label, const std::vector<std::shared_ptr<Layer>>& children) {
    auto layer = std::make_shared<Layer>(label, LayerType::Group);
    // Both directions must be linked, since the tests walk down through children and up through
    // parent.
    for (const auto& child : children) {
        layer->children().push_back(child);
        child->setParent(layer);
    }
    return layer;
}

// The tree as text: label, type, visibility, opacity x 255, blend type, nesting.
void describe(const std::shared_ptr<Layer>& layer, int depth, std::string& out) {
    // The given layer itself is not printed, so the root leaves no line. Adding 0.5 before the
    // cast rounds the opacity: 102 / 255 comes out as 102 even if the float product falls slightly
    // short.
    for (const auto& child : layer->children()) {
        out += std::string(size_t(depth) * 2, ' ') + child->label() + " t" + std::to_string(int(child->type())) +
               (child->visible() ? " v" : " h") + " o" + std::to_string(int(child->opacity() * 255.0f + 0.5f)) + " b" +
               std::to_string(int(child->blendType())) + "\n";
        describe(child, depth + 1, out);
    }
}

// Holds UTF-8 sequences of two, three and four bytes. The four-byte one needs a surrogate pair in
// UTF-16.
const std::string kNonAscii = "Gr\xC3\xBCn \xE6\x97\xA5 \xF0\x9F\x98\x80";

// Nested groups, hidden and locked layers, blend modes, partial opacity and
// a name outside ASCII, on a 6 x 5 canvas.
std::unique_ptr<Canvas> richCanvas() {
    auto top = pixelLayer(kNonAscii, 0, 0, 3, 2, {200, 100, 50, 255});
    top->setBlendType(LayerBlendType::Screen);
    auto multiplied = pixelLayer("Multiplied", 1, 1, 4, 3, {10, 200, 30, 255});
    multiplied->setBlendType(LayerBlendType::Multiply);
    // A whole number of 255ths fits the file's one-byte opacity exactly and can be compared after
    // a round trip.
    multiplied->setOpacity(102.0f / 255.0f);
    auto hidden = pixelLayer("Hidden", 2, 2, 2, 2, {0, 0, 255, 128});
    hidden->setVisible(false);
    auto locked = pixelLayer("Locked", 0, 3, 6, 2, {1, 2, 3, 255});
    locked->setEditable(false);
    locked->setBlendType(LayerBlendType::Difference);
    auto bottom = pixelLayer("Bottom", 0, 0, 6, 5, {255, 255, 255, 255});
    auto inner = group("Inner", {hidden, locked});
    // A layer after the inner group checks that the reader returns to the outer group once the
    // inner one ends.
    auto outer = group("Outer", {multiplied, inner, pixelLayer("After", 5, 4, 1, 1, {9, 9, 9, 255})});
    return canvasWith(6, 5, {top, outer, bottom});
}

// The exit status is 0 just when the import works, and the output is thrown away.
bool havePsdTools() { return std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") == 0; }

// Runs a Python snippet under Debian's interpreter and returns its output.
std::string runPython(const std::string& script, const std::string& argument) {
    // The quotes around PYEOF stop the shell from expanding anything in the script. The argument
    // stands in single quotes and so must not contain one. Python's error text goes into the same
    // pipe, so a traceback shows up in the failed comparison.
    const std::string command = "/usr/bin/python3 - '" + argument + "' 2>&1 <<'PYEOF'\n" + script + "\nPYEOF\n";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::string fixture(const std::string& name) { return std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/psd/" + name; }

} // namespace

// --- PackBits and blend keys ---

TEST(PSDLayerTest, PackBitsRowsEncodeAsDocumented) {
    struct Case {
        Bytes row;
        Bytes encoded;
    };
    // A run of n bytes is coded as 257 - n and the byte, a literal of n bytes as n - 1 and the
    // bytes. Five equal bytes give 0xFC. 200 exceed the maximum of 128, so they split into 128
    // (0x81) and 72 (0xB9). Two equal bytes are not worth a run and stay literal, and the one byte
    // left over from 129 becomes a literal of one.
    std::vector<Case> cases = {
        {{0x41, 0x41, 0x41, 0x41, 0x41}, {0xFC, 0x41}},
        {{0x41, 0x42, 0x43}, {0x02, 0x41, 0x42, 0x43}},
        {{0x41, 0x41, 0x42, 0x42}, {0x03, 0x41, 0x41, 0x42, 0x42}},
        {{0x41, 0x41, 0x41, 0x42}, {0xFE, 0x41, 0x00, 0x42}},
        {Bytes(200, 0x41), {0x81, 0x41, 0xB9, 0x41}},
        {{0x41, 0x42, 0x41, 0x41, 0x41, 0x43}, {0x01, 0x41, 0x42, 0xFE, 0x41, 0x00, 0x43}},
        {Bytes(129, 0x41), {0x81, 0x41, 0x00, 0x41}},
    };
    // 131 distinct-neighbour bytes: a literal of 128 and one of 3.
    Case literal;
    // Neighbours differ throughout, so no run can start and the literal has to split at its own
    // limit of 128: the codes are 127 and then 2 for the remaining three.
    for (int i = 0; i < 131; ++i)
        literal.row.push_back(uint8_t(i & 1 ? 0x10 : 0x20));
    literal.encoded.push_back(127);
    literal.encoded.insert(literal.encoded.end(), literal.row.begin(), literal.row.begin() + 128);
    literal.encoded.push_back(2);
    literal.encoded.insert(literal.encoded.end(), literal.row.begin() + 128, literal.row.end());
    cases.push_back(literal);
    for (const Case& c : cases) {
        Bytes out;
        PSDLayer::packBitsRow(out, c.row.data(), c.row.size());
        EXPECT_EQ(out, c.encoded) << "row of " << c.row.size();
    }
}

TEST(PSDLayerTest, BlendKeysMapBothWaysAndUnknownKeysReadNormal) {
    // The position of each key is the numeric value of its blend type, so a new type in the middle
    // of the enum would shift the rest of this list.
    const char* keys[] = {"norm", "dark", "mul ", "idiv", "lbrn", "lite", "scrn", "div ", "over",
                          "sLit", "hLit", "vLit", "lLit", "pLit", "hMix", "diff", "smud", "fsub"};
    for (int i = 0; i < 18; ++i) {
        // Packs the four characters with the first in the top byte, so "norm" becomes 0x6E6F726D.
        const uint32_t key = (uint32_t(uint8_t(keys[i][0])) << 24) | (uint32_t(uint8_t(keys[i][1])) << 16) |
                             (uint32_t(uint8_t(keys[i][2])) << 8) | uint32_t(uint8_t(keys[i][3]));
        EXPECT_EQ(PSDLayer::blendMode(LayerBlendType(i)), key) << keys[i];
        EXPECT_EQ(PSDLayer::blendMode(key), LayerBlendType(i)) << keys[i];
    }
    // 18 is one past the last known type and is written as normal.
    EXPECT_EQ(PSDLayer::blendMode(LayerBlendType(18)), 0x6E6F726Du);
    for (uint32_t key : {0x70617373u /* pass */, 0x64697373u /* diss */, 0x68756520u /* hue */, 0x6D726F6Eu /* mron */})
        EXPECT_EQ(PSDLayer::blendMode(key), LayerBlendType::Normal);
}

// --- Writing and reading back ---

TEST_F(PSDTest, RichCanvasRoundTripsTreeAttributesAndPixels) {
    auto canvas = richCanvas();
    std::string errors;
    PSD writer;
    ASSERT_TRUE(writer.save(path("rich.psd"), errors, canvas.get(), PSD::Settings()));
    EXPECT_EQ(errors, "");
    // The file is built under a .temp name, which must be gone after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path("rich.psd.temp")));

    PSD reader;
    std::unique_ptr<Canvas> back(reader.load(path("rich.psd"), errors));
    ASSERT_TRUE(back) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(back->width(), 6);
    EXPECT_EQ(back->height(), 5);
    EXPECT_FLOAT_EQ(reader.resolution(), 72.0f);
    std::string expected, actual;
    describe(canvas->getRootLayerGroup(), 0, expected);
    describe(back->getRootLayerGroup(), 0, actual);
    EXPECT_EQ(actual, expected);
    // The current layer is one of the layers read, not the dropped first layer.
    EXPECT_TRUE(back->getLayer(back->getCurrentLayerUuid()));
    // Checked before the loop, since the loop uses one index for both canvases.
    ASSERT_EQ(back->layerCount(), canvas->layerCount());
    for (int i = 0; i < canvas->layerCount(); ++i) {
        const auto a = canvas->getLayer(i);
        const auto b = back->getLayer(i);
        EXPECT_EQ(b->parent().lock()->label(), a->parent().lock()->label());
        // Groups have no pixels to compare. They come back expanded.
        if (a->type() == LayerType::Group) {
            EXPECT_TRUE(b->groupExpand());
            continue;
        }
        // The loop covers the whole canvas and not just each layer's box, so pixels that appear
        // outside the box are caught too.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(pixelAt(*b, x, y), pixelAt(*a, x, y)) << a->label() << " at " << x << "," << y;
    }
}

TEST_F(PSDTest, NonAsciiNamesAreWrittenAsUtf16) {
    auto canvas = canvasWith(2, 2, {pixelLayer(kNonAscii, 0, 0, 1, 1, {1, 2, 3, 255})});
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("name.psd"), errors, canvas.get(), PSD::Settings()));
    const Bytes file = readFile(path("name.psd"));
    // G r u-umlaut n space U+65E5 space and the pair D83D DE00: 9 units.
    const Bytes luni = {'8', 'B', 'I', 'M', 'l',  'u', 'n', 'i', 0,   0,    0,    22, 0,   0,    0,    9,    0,
                        'G', 0,   'r', 0,   0xFC, 0,   'n', 0,   ' ', 0x65, 0xE5, 0,  ' ', 0xD8, 0x3D, 0xDE, 0x00};
    // The block length of 22 is the 4-byte unit count plus 9 units of 2 bytes.
    EXPECT_NE(std::search(file.begin(), file.end(), luni.begin(), luni.end()), file.end());
}

TEST_F(PSDTest, UnicodeNamesAreReadAsUtf8) {
    // U+0100 has a zero low byte; U+00E9 and a pair outside the BMP follow.
    RecordSpec r;
    // The count of 4 is in UTF-16 units, so the pair counts twice. A reader that looked at single
    // bytes could take the zero half of U+0100 for an end of the text.
    r.blocks = block("luni", Builder().u32(4).u16(0x0100).u16(0x00E9).u16(0xD83D).u16(0xDE00).b);
    // A second block after the name checks that the reader finds its place again behind it.
    r.blocks = Builder().bytes(r.blocks).bytes(block("lyid", Builder().u32(7).b)).b;
    std::string errors;
    auto canvas = load(psdFile({r}, 1), errors);
    ASSERT_TRUE(canvas) << errors;
    ASSERT_EQ(canvas->layerCount(), 1);
    EXPECT_EQ(canvas->getLayer(0)->label(), "\xC4\x80\xC3\xA9\xF0\x9F\x98\x80");
}

TEST_F(PSDTest, HeaderAndResourceBytes) {
    auto canvas = canvasWith(3, 2, {pixelLayer("A", 0, 0, 1, 1, {1, 2, 3, 255}), group("G", {})});
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("h.psd"), errors, canvas.get(), PSD::Settings()));
    EXPECT_EQ(psd.channels(), 4);
    EXPECT_EQ(psd.depth(), 8);
    const Bytes file = readFile(path("h.psd"));
    const Bytes head = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0,
                        0,   0,   2,   0,   0, 0, 3, 0, 8, 0, 3, 0, 0, 0, 0};
    ASSERT_GT(file.size(), head.size() + 4);
    // The 26 header bytes and the zero length of the colour data section. Height 2 comes before
    // width 3.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 30), head);
    G3D::BinaryInput in(file.data(), G3D::int64(file.size()), G3D::G3D_BIG_ENDIAN);
    in.setPosition(30);
    const uint32_t resourcesLength = in.readUInt32();
    // ICC profile block.
    EXPECT_EQ(in.readUInt32(), 0x3842494Du);
    EXPECT_EQ(in.readUInt16(), 1039);
    EXPECT_EQ(in.readUInt16(), 0);
    ASSERT_EQ(in.readUInt32(), 552u);
    const G3D::int64 profileStart = in.getPosition();
    // An ICC profile starts with its own size, so the resource's length is repeated here.
    EXPECT_EQ(in.readUInt32(), 552u);
    in.setPosition(profileStart + 8);
    EXPECT_EQ(in.readUInt32(), 0x02100000u);        // version 2.1
    EXPECT_EQ(in.readFixedLengthString(4), "mntr"); // display class
    EXPECT_EQ(in.readFixedLengthString(4), "RGB ");
    EXPECT_EQ(in.readFixedLengthString(4), "XYZ ");
    in.setPosition(profileStart + 36);
    // An ICC profile has this signature at offset 36 of its header.
    EXPECT_EQ(in.readFixedLengthString(4), "acsp");
    // The tone curves hold the one gamma 461/256 as u8.8 fixed point.
    const Bytes curve = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 1, 0x01, 0xCD};
    const auto profile = PSD::appleRGBProfile();
    ASSERT_EQ(profile.size(), 552u);
    // 461 is 0x01CD, and 461 / 256 is about 1.80.
    EXPECT_NE(std::search(profile.begin(), profile.end(), curve.begin(), curve.end()), profile.end());
    in.setPosition(profileStart + 552);
    // Resolution block.
    const Bytes resolution = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0,    0, 0, 0, 16, 0, 0x48,
                              0,   0,   0,   1,   0,    1,    0, 0x48, 0, 0, 0, 1,  0, 1};
    // 0x48 is 72 dots per inch, given for both directions as 16.16 fixed point. The 28 bytes are
    // 12 of block header and 16 of data.
    EXPECT_EQ(Bytes(file.begin() + in.getPosition(), file.begin() + in.getPosition() + 28), resolution);
    in.skip(28);
    // Layer groups: N = 1 + 2 records.
    const Bytes groups = {'8', 'B', 'I', 'M', 0x04, 0x02, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
    // One 16-bit zero for each of the 3 records gives a length of 6. The group counts twice
    // because it has an end marker as well as its own record.
    EXPECT_EQ(Bytes(file.begin() + in.getPosition(), file.begin() + in.getPosition() + 18), groups);
    // The ICC block, the resolution block and the group block fill the section exactly, 610 bytes
    // in all.
    EXPECT_EQ(resourcesLength, 12u + 552u + 28u + 18u);
}

TEST_F(PSDTest, GroupRecordsCarryPassDividerAndEndMarker) {
    auto canvas = canvasWith(4, 4, {group("G", {pixelLayer("In", 0, 0, 2, 2, {5, 5, 5, 255})})});
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("g.psd"), errors, canvas.get(), PSD::Settings()));
    const Bytes file = readFile(path("g.psd"));
    // The file is kept in a variable because written reads from its memory.
    WrittenRecords written(file);
    ASSERT_EQ(written.count, 3);
    Record marker, child, own;
    ASSERT_TRUE(written.next(marker, errors)) << errors;
    ASSERT_TRUE(written.next(child, errors)) << errors;
    ASSERT_TRUE(written.next(own, errors)) << errors;
    // Records run from the bottom up, so a group starts with its end marker (divider type 3), then
    // come its children, and the record with its name and divider type 1 closes it.
    EXPECT_EQ(marker.name, "</Layer group>");
    EXPECT_EQ(marker.blendKey, 0x6E6F726Du);
    EXPECT_EQ(marker.opacity, 255);
    EXPECT_EQ(marker.sectionDividerType, 3);
    EXPECT_EQ(child.name, "In");
    EXPECT_EQ(child.width, 2);
    EXPECT_EQ(own.name, "G");
    // This is "pass": a group is written as pass-through although its layer's blend type is
    // normal.
    EXPECT_EQ(own.blendKey, 0x70617373u);
    EXPECT_EQ(own.sectionDividerType, 1);
    // A group's record still lists four channels, but its rectangle is empty.
    EXPECT_EQ(own.channelCount, 4);
    EXPECT_EQ(own.width, 0);
    EXPECT_EQ(own.height, 0);
}

TEST_F(PSDTest, LockedLayersAreWrittenTransparencyProtected) {
    auto locked = pixelLayer("L", 0, 0, 1, 1, {1, 1, 1, 255});
    locked->setEditable(false);
    auto hidden = pixelLayer("H", 0, 0, 1, 1, {1, 1, 1, 255});
    hidden->setVisible(false);
    auto canvas = canvasWith(2, 2, {locked, hidden});
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("l.psd"), errors, canvas.get(), PSD::Settings()));
    const Bytes file = readFile(path("l.psd"));
    WrittenRecords written(file);
    ASSERT_EQ(written.count, 2);
    Record first, second;
    ASSERT_TRUE(written.next(first, errors));
    ASSERT_TRUE(written.next(second, errors));
    // H is the lower of the two layers and so comes first in the file.
    EXPECT_EQ(first.name, "H");
    EXPECT_FALSE(first.visible);
    EXPECT_FALSE(first.transparencyProtected);
    EXPECT_EQ(second.name, "L");
    EXPECT_TRUE(second.visible);
    EXPECT_TRUE(second.transparencyProtected);
}

TEST_F(PSDTest, ChosenLayersSkipUnchosenGroups) {
    auto inside = pixelLayer("Inside", 0, 0, 1, 1, {1, 1, 1, 255});
    auto free = pixelLayer("Free", 0, 0, 1, 1, {2, 2, 2, 255});
    auto canvas = canvasWith(2, 2, {group("G", {inside}), free});
    PSD::Settings settings;
    // Inside is chosen but its group is not, and the group is skipped with all it holds. Free is
    // listed twice and still written once.
    settings.layerUuids = {inside->uuid(), free->uuid(), free->uuid()};
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("c.psd"), errors, canvas.get(), settings));
    std::unique_ptr<Canvas> back(psd.load(path("c.psd"), errors));
    ASSERT_TRUE(back) << errors;
    std::string tree;
    describe(back->getRootLayerGroup(), 0, tree);
    EXPECT_EQ(tree, "Free t0 v o255 b0\n");
}

TEST_F(PSDTest, EmptyCanvasWritesOneTransparentEmptyLayer) {
    auto canvas = canvasWith(3, 2, {});
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("e.psd"), errors, canvas.get(), PSD::Settings()));
    const Bytes file = readFile(path("e.psd"));
    // The raw composite ends the file: four planes of 6 bytes, alpha 0.
    ASSERT_GT(file.size(), 24u);
    // 3 x 2 pixels in four planes make 24 bytes: 18 of white colour, then 6 of zero alpha.
    const Bytes composite(file.end() - 24, file.end());
    Bytes expected(18, 255);
    expected.insert(expected.end(), 6, 0);
    EXPECT_EQ(composite, expected);
    std::unique_ptr<Canvas> back(psd.load(path("e.psd"), errors));
    ASSERT_TRUE(back) << errors;
    ASSERT_EQ(back->layerCount(), 1);
    // A canvas without layers still gets a record, so reading the file back gives one layer and
    // not none.
    EXPECT_EQ(back->getLayer(0)->label(), "Empty Layer");
    EXPECT_EQ(pixelAt(*back->getLayer(0), 2, 1), (Pixel{255, 255, 255, 0}));
}

TEST_F(PSDTest, BackgroundLayerColoursLayerAndCompositeAndIsDroppedOnRead) {
    auto canvas = canvasWith(2, 2, {pixelLayer("Dot", 0, 0, 1, 1, {200, 0, 0, 255})});
    PSD::Settings settings;
    settings.backgroundLayer = true;
    settings.backgroundRed = 10;
    settings.backgroundGreen = 20;
    settings.backgroundBlue = 30;
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("b.psd"), errors, canvas.get(), settings));
    const Bytes file = readFile(path("b.psd"));
    // Composite planes R, G, B, A of 4 pixels; only (0, 0) is the dot.
    const Bytes composite(file.end() - 16, file.end());
    const Bytes expected = {200, 10, 10, 10, 0, 20, 20, 20, 0, 30, 30, 30, 255, 255, 255, 255};
    EXPECT_EQ(composite, expected);
    // The background record: its pixels and its solid colour block.
    WrittenRecords written(file);
    ASSERT_EQ(written.count, 2);
    Record background, dot;
    ASSERT_TRUE(written.next(background, errors)) << errors;
    ASSERT_TRUE(written.next(dot, errors)) << errors;
    EXPECT_EQ(background.name, "Background Color Layer");
    EXPECT_TRUE(background.fill);
    std::string log;
    // Pixel data starts after the last record, so both records must be read first. The background
    // is the bottom-most layer, so its data is the first to come.
    ASSERT_TRUE(G3D::PsdLayerRecords::readImageData(written.input, background, errors, log)) << errors;
    ASSERT_EQ(background.pixels.size(), 2u * 2u * 4u);
    const Bytes lastPixel(background.pixels.end() - 4, background.pixels.end());
    EXPECT_EQ(lastPixel, (Bytes{10, 20, 30, 255}));

    std::unique_ptr<Canvas> back(psd.load(path("b.psd"), errors));
    ASSERT_TRUE(back) << errors;
    // The background record is recognised and left out on reading, so saving and loading again and
    // again does not pile up background layers.
    ASSERT_EQ(back->layerCount(), 1);
    EXPECT_EQ(back->getLayer(0)->label(), "Dot");
}

TEST_F(PSDTest, CroppedLayersStayInsideTheCanvasAndTheSourceIsUnchanged) {
    // The fill spans x from -3 to 7 and y from -2 to 6, past the 4 x 3 canvas on all sides.
    auto wide = pixelLayer("Wide", -3, -2, 10, 8, {7, 8, 9, 255});
    auto canvas = canvasWith(4, 3, {wide});
    PSD::Settings settings;
    settings.cropLayers = true;
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("crop.psd"), errors, canvas.get(), settings));
    // Cropping must work on a copy: the pixel outside the canvas is still there after the save.
    EXPECT_EQ(pixelAt(*wide, -3, -2), (Pixel{7, 8, 9, 255}));
    std::unique_ptr<Canvas> back(psd.load(path("crop.psd"), errors));
    ASSERT_TRUE(back) << errors;
    // The box is exactly the canvas, with its right and bottom edges exclusive.
    const G3D::Rect2D& box = back->getLayer(0)->boundingBox();
    EXPECT_EQ(box.x0(), 0.0f);
    EXPECT_EQ(box.y0(), 0.0f);
    EXPECT_EQ(box.x1(), 4.0f);
    EXPECT_EQ(box.y1(), 3.0f);
}

TEST_F(PSDTest, SaveReportsFilesThatCannotBeWrittenAndKeepsTheOldFile) {
    auto canvas = richCanvas();
    std::string errors;
    PSD psd;
    EXPECT_FALSE(psd.save(path("missing/folder/x.psd"), errors, canvas.get(), PSD::Settings()));
    EXPECT_NE(errors.find("Could not write"), std::string::npos);

    const std::string target = writeFile("old.psd", Bytes{1, 2, 3});
    // A folder in the place of the .temp file makes the save fail before the target is touched, so
    // the old three bytes must survive.
    std::filesystem::create_directories(target + ".temp");
    errors.clear();
    EXPECT_FALSE(psd.save(target, errors, canvas.get(), PSD::Settings()));
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(readFile(target), (Bytes{1, 2, 3}));

    errors.clear();
    // A null canvas is refused before a file is created.
    EXPECT_FALSE(psd.save(path("null.psd"), errors, nullptr, PSD::Settings()));
    EXPECT_FALSE(std::filesystem::exists(path("null.psd")));
}

// --- Reading hand-made and foreign files ---

TEST_F(PSDTest, RecordsReadPixelsMissingChannelsAndCounts) {
    RecordSpec colour; // all four channels
    colour.name = "Colour";
    colour.top = 1;
    colour.left = 1;
    colour.bottom = 3;
    colour.right = 4;
    RecordSpec opaque; // no alpha channel
    opaque.name = "Opaque";
    // With no alpha channel the layer reads as fully opaque.
    opaque.channels = {0, 1, 2};
    RecordSpec white; // channels of only a compression code
    white.name = "White";
    white.twoByteChannels = true;
    std::string errors;
    // A count of -3 reads three records (the sign marks a merged alpha).
    auto canvas = load(psdFile({colour, opaque, white}, 0x10000 - 3), errors);
    ASSERT_TRUE(canvas) << errors;
    ASSERT_EQ(canvas->layerCount(), 3);
    const auto top = canvas->getLayer(0);
    // The last record in the file is the top-most layer and gets index 0.
    EXPECT_EQ(top->label(), "White");
    // Channels without pixel data leave their planes at 255, which gives opaque white.
    EXPECT_EQ(pixelAt(*top, 1, 1), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*canvas->getLayer(1), 0, 0), (Pixel{80, 120, 160, 255}));
    const auto bottom = canvas->getLayer(2);
    EXPECT_EQ(pixelAt(*bottom, 1, 1), (Pixel{80, 120, 160, 40}));
    // The rectangle runs from (1, 1) to (4, 3) exclusive, so (3, 2) is its last pixel and (0, 0)
    // lies outside and is fully transparent.
    EXPECT_EQ(pixelAt(*bottom, 3, 2), (Pixel{80, 120, 160, 40}));
    EXPECT_EQ(pixelAt(*bottom, 0, 0), (Pixel{0, 0, 0, 0}));
}

TEST_F(PSDTest, SectionDividerOfSixteenBytesReplacesTheBlendKey) {
    RecordSpec end;
    end.name = "</Layer group>";
    end.twoByteChannels = true;
    // The short form of the divider has four bytes with just the type. 3 marks the end of a group
    // and comes before the layers inside it.
    end.blocks = block("lsct", Builder().u32(3).b);
    RecordSpec inside;
    inside.name = "Inside";
    RecordSpec folder;
    folder.name = "Folder";
    folder.twoByteChannels = true;
    folder.blocks = Builder()
                        .bytes(block("lsct", Builder().u32(2).text("8BIMmul ").u32(1).b))
                        .bytes(block("lyid", Builder().u32(9).b))
                        .b;
    std::string errors;
    auto canvas = load(psdFile({end, inside, folder}, 3), errors);
    ASSERT_TRUE(canvas) << errors;
    std::string tree;
    describe(canvas->getRootLayerGroup(), 0, tree);
    // The record's own key is "norm", but the group comes out as blend type 2, multiply, because
    // the longer divider holds "mul ".
    EXPECT_EQ(tree, "Folder t1 v o255 b2\n  Inside t0 v o255 b0\n");
    // Divider type 2 is a closed group, type 1 an open one.
    EXPECT_FALSE(canvas->getLayer(0)->groupExpand());
}

TEST_F(PSDTest, ResolutionBlocksAreReadAndOtherLengthsSkipped) {
    Builder resources;
    // Same resource id but 20 bytes long, so it must be stepped over by its length without
    // disturbing the next block.
    resources.text("8BIM").u16(1005).u16(0).u32(20).bytes(Bytes(20, 0x11));
    resources.text("8BIM").u16(1005).u16(0).u32(16).u32(0x012C0000).u16(1).u16(1).u32(0x012C0000).u16(1).u16(1);
    RecordSpec r;
    std::string errors;
    PSD psd;
    std::unique_ptr<Canvas> canvas(psd.load(writeFile("res.psd", psdFile({r}, 1, resources.b)), errors));
    ASSERT_TRUE(canvas) << errors;
    // 0x012C0000 in 16.16 fixed point is 0x012C = 300.
    EXPECT_FLOAT_EQ(psd.resolution(), 300.0f);
}

TEST_F(PSDTest, MalformedFilesAreRefusedWithTheirMessages) {
    struct Case {
        Bytes bytes;
        std::string message;
    };
    RecordSpec r;
    // Overwrites the first bytes of a good file, so the header field under test is the one thing
    // wrong with it.
    auto withHeader = [&](const Bytes& head) {
        Bytes b = psdFile({r}, 1);
        std::copy(head.begin(), head.end(), b.begin());
        return b;
    };
    RecordSpec many;
    // One channel over the limit of 10.
    many.channels = std::vector<int>(11, 0);
    RecordSpec badBlend;
    Bytes badRecord = recordHeader(badBlend);
    RecordSpec huge;
    // Two-byte channels keep this file tiny although its rectangle claims 10^10 pixels. The size
    // must be refused from the rectangle, before pixels are allocated.
    huge.bottom = 100000;
    huge.right = 100000;
    huge.twoByteChannels = true;
    RecordSpec badBlock;
    badBlock.blocks = Builder().text("8BIX").text("lyid").u32(4).u32(0).b;
    Builder badResources;
    badResources.text("8BIX").u16(1000).u16(0).u32(0);
    const std::vector<Case> cases = {
        {{'8', 'B', 'P'}, "Empty file  3."},
        {withHeader({'8', 'B', 'P', 'X'}), "Invalid start signature '8BPS' not found.\n"},
        {withHeader(header(4, 4, 2)), "File format version incorrect: 2\n"},
        {withHeader(header(4, 4, 1, 8, 4)), "Unsupported Colour Space Mode (4), only 'RGB' supported.\n"},
        {withHeader(header(4, 4, 1, 16)), "Unsupported Colour Depth '16bit', only '8bit' Colour Supported.\n"},
        {psdFile({r}, 1, badResources.b), "Invalid start signature '8BIM' not found.\n"},
        {psdFile({many}, 1), "Layers with more than 10 channels unsupported\nCould not read layer 0\n"},
        {psdFile({r, huge}, 2), "Invalid layer size 100000 100000\nCould not read layer 1\n"},
        {psdFile({badBlock}, 1), "Invalid layer part start signature '8BIM' not found.\nCould not read layer 0\n"},
    };
    for (const Case& c : cases) {
        // The three-byte file starts with old text in errors and still expects the bare message,
        // so that message replaces what was there. The other cases start from an empty string. A
        // fault inside a record adds a second line that names the layer.
        std::string errors = "stale";
        if (c.message.rfind("Empty", 0) != 0)
            errors.clear();
        EXPECT_FALSE(load(c.bytes, errors)) << c.message;
        EXPECT_EQ(errors, c.message);
    }
}

TEST_F(PSDTest, FilesWithoutLayersLoadTheirCompositeAsOneLayer) {
    // A 2 x 2 image of four channels (header() declares four): red, green,
    // blue and alpha planes, raw and as PackBits rows.
    const Bytes planes[4] = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {255, 255, 0, 128}};
    Builder raw;
    raw.u16(0);
    for (const Bytes& plane : planes)
        raw.bytes(plane);
    Builder packed;
    packed.u16(1);
    // PackBits images list the packed length of each row before any pixels: 4 channels of 2 rows
    // give 8 lengths. Each is 3, for the code 1 and the two literal bytes it announces.
    for (int row = 0; row < 8; ++row)
        packed.u16(3);
    for (const Bytes& plane : planes)
        for (int row = 0; row < 2; ++row)
            packed.u8(1).u8(plane[size_t(row) * 2]).u8(plane[size_t(row) * 2 + 1]);
    auto small = [](const Bytes& image) {
        Builder file;
        file.bytes(header(2, 2)).u32(0).u32(0).u32(0).bytes(image);
        return file.b;
    };
    Builder zeroCount;
    // This layer section is present but counts 0 layers, which must lead to the composite just
    // like a missing section.
    zeroCount.bytes(header(2, 2)).u32(0).u32(0).section(Builder().section(Builder().u16(0).b).u32(0).b).bytes(raw.b);
    for (const Bytes& bytes : {small(raw.b), small(packed.b), zeroCount.b}) {
        std::string errors;
        auto canvas = load(bytes, errors);
        ASSERT_TRUE(canvas) << errors;
        ASSERT_EQ(canvas->layerCount(), 1);
        const Layer& layer = *canvas->getLayer(0);
        EXPECT_EQ(layer.label(), "Background");
        // Pixel (0, 0) takes the first byte of each plane and (1, 1) the fourth.
        EXPECT_EQ(pixelAt(layer, 0, 0), (Pixel{10, 50, 90, 255}));
        EXPECT_EQ(pixelAt(layer, 1, 1), (Pixel{40, 80, 120, 128}));
        // The layer made from the composite must also be selected as the current one.
        EXPECT_EQ(canvas->getCurrentLayer().get(), &layer);
    }
    // Without its image data the file is refused with a message.
    Builder noImage;
    noImage.bytes(header(2, 2)).u32(0).u32(0).u32(0);
    std::string errors;
    EXPECT_FALSE(load(noImage.b, errors));
    EXPECT_EQ(errors, "Unexpected end of file.\n");
    errors.clear();
    // 7 is not a compression code the reader knows. The image data is there, so the message
    // differs from the one for a file that ends too soon.
    EXPECT_FALSE(load(small(Builder().u16(7).b), errors));
    EXPECT_EQ(errors, "The file holds no layers and its composite image could not be read.\n");
}

TEST_F(PSDTest, ZipChannelsWithAndWithoutPredictionAreDecoded) {
    // ImageMagick writes ZIP channels: a red 4 x 3 layer and a lime 3 x 2
    // layer at (2, 1).
    {
        std::string errors;
        PSD psd;
        std::unique_ptr<Canvas> canvas(psd.load(fixture("imagemagick-zip-layers.psd"), errors));
        ASSERT_TRUE(canvas) << errors;
        ASSERT_EQ(canvas->layerCount(), 2);
        // Top-most first.
        EXPECT_EQ(pixelAt(*canvas->getLayer(1), 3, 2), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(pixelAt(*canvas->getLayer(0), 2, 1), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(pixelAt(*canvas->getLayer(0), 4, 2), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(pixelAt(*canvas->getLayer(0), 1, 1), (Pixel{0, 0, 0, 0}));
    }
    // A hand-made 3 x 2 layer whose channels are ZIP with prediction: each
    // row stored as differences, so a ramp is a run of equal steps.
    const Bytes red = {10, 40, 70, 200, 150, 100};
    const Bytes green = {0, 0, 0, 255, 255, 255};
    const Bytes blue = {5, 6, 7, 8, 9, 10};
    auto predictedZip = [](const Bytes& plane) {
        // The first byte of a row is kept and the others become differences modulo 256: 10, 40, 70
        // is stored as 10, 30, 30, and 200, 150, 100 as 200, 206, 206. The prediction starts anew
        // in each row.
        Bytes deltas = plane;
        for (size_t row = 0; row < 2; ++row)
            for (size_t x = 2; x >= 1; --x)
                deltas[row * 3 + x] = uint8_t(plane[row * 3 + x] - plane[row * 3 + x - 1]);
        // compress needs room for the worst case and writes the real length back into size, so the
        // buffer is cut down afterwards.
        uLongf size = compressBound(uLong(deltas.size()));
        Bytes out(size);
        EXPECT_EQ(compress(out.data(), &size, deltas.data(), uLong(deltas.size())), Z_OK);
        out.resize(size);
        return out;
    };
    const Bytes streams[3] = {predictedZip(red), predictedZip(green), predictedZip(blue)};
    Builder info;
    // One record with the rectangle top 0, left 0, bottom 2, right 3 and three channels. It is
    // built by hand because recordHeader assumes raw channels of known length.
    info.u16(1).u32(0).u32(0).u32(2).u32(3).u16(3);
    for (int id = 0; id < 3; ++id)
        info.u16(unsigned(id)).u32(uint32_t(2 + streams[id].size()));
    info.text("8BIMnorm").u8(255).u8(0).u8(0).u8(0);
    info.section(Builder().u32(0).u32(0).u8(1).text("Z").u8(0).u8(0).b);
    // Compression code 3 is ZIP with prediction.
    for (const Bytes& stream : streams)
        info.u16(3).bytes(stream);
    if (info.b.size() & 1)
        info.u8(0);
    Builder file;
    file.bytes(header(4, 4)).u32(0).u32(0).section(Builder().section(info.b).u32(0).b);
    std::string errors;
    auto canvas = load(file.b, errors);
    ASSERT_TRUE(canvas) << errors;
    ASSERT_EQ(canvas->layerCount(), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const size_t i = size_t(y) * 3 + size_t(x);
            // There is no alpha channel, so alpha reads as 255.
            EXPECT_EQ(pixelAt(*canvas->getLayer(0), x, y), (Pixel{red[i], green[i], blue[i], 255})) << x << "," << y;
        }
}

TEST_F(PSDTest, EveryTruncationOfAWrittenFileIsRefusedCleanly) {
    auto canvas = richCanvas();
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("t.psd"), errors, canvas.get(), PSD::Settings()));
    const Bytes file = readFile(path("t.psd"));
    // Cut anywhere before the end of the layer records and their data (the
    // global mask length and the composite are not needed), the load fails.
    const size_t layerDataEnd = file.size() - (2 + 4 * 6 * 5) - 4;
    // Goes byte by byte through the first and last 64 lengths, where the cuts hit small fields,
    // and in steps of 5 between them to save time.
    for (size_t length = 0; length < layerDataEnd; length += length < 64 || length + 64 > layerDataEnd ? 1 : 5) {
        errors.clear();
        auto back = load(Bytes(file.begin(), file.begin() + G3D::int64(length)), errors);
        EXPECT_FALSE(back) << "length " << length;
        EXPECT_FALSE(errors.empty()) << "length " << length;
    }
}

TEST_F(PSDTest, DamagedLayerSectionsNeverReadOutsideTheFile) {
    auto canvas = richCanvas();
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("m.psd"), errors, canvas.get(), PSD::Settings()));
    const Bytes file = readFile(path("m.psd"));
    // Damage bytes after the resources (header 26, colour data 4, resources).
    const size_t layerStart = 26 + 4 + 4 + 12 + 552 + 28 + 18;
    // The seed is constant, so a failing round can be repeated.
    G3D::Random random(1234);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = file;
        for (int k = 0; k < 3; ++k)
            damaged[size_t(random.integer(int(layerStart), int(damaged.size()) - 1))] = uint8_t(random.integer(0, 255));
        errors.clear();
        // Each load may succeed or fail. What counts is that it returns, and a canvas that does
        // load keeps its width.
        auto back = load(damaged, errors);
        if (back) {
            ++loaded;
            EXPECT_EQ(back->width(), 6);
        }
    }
    // Most single-byte damage lands in pixel data, which still loads.
    EXPECT_GT(loaded, 0);
}

TEST_F(PSDTest, CorruptPackBitsRowsAreRefusedOrKeptInsideTheirRow) {
    // One 3 x 1 record whose red channel is PackBits.
    auto make = [](const Bytes& rowBytes) {
        Builder rec;
        // The channel length is made up of the compression code, one 16-bit row length and the
        // packed bytes. The layer is one row high, so there is one row length.
        rec.u32(0).u32(0).u32(1).u32(3).u16(1).u16(0).u32(uint32_t(2 + 2 + rowBytes.size()));
        rec.text("8BIMnorm").u8(255).u8(0).u8(0).u8(0);
        rec.section(Builder().u32(0).u32(0).u8(1).text("R").u16(0).b);
        Builder info;
        info.u16(1).bytes(rec.b).u16(1).u16(unsigned(rowBytes.size())).bytes(rowBytes);
        if (info.b.size() & 1)
            info.u8(0);
        Builder file;
        file.bytes(header(4, 4)).u32(0).u32(0).section(Builder().section(info.b).u32(0).b);
        return file.b;
    };
    std::string errors;
    // 0xFE repeats the next byte 257 - 254 = 3 times, which fills the row exactly. Green, blue and
    // alpha are missing and read as 255.
    auto good = load(make({0xFE, 0x07}), errors);
    ASSERT_TRUE(good) << errors;
    EXPECT_EQ(pixelAt(*good->getLayer(0), 2, 0), (Pixel{7, 255, 255, 255}));
    // A run longer than the row keeps to the row.
    auto overlong = load(make({0xFB, 0x09}), errors);
    ASSERT_TRUE(overlong) << errors;
    EXPECT_EQ(pixelAt(*overlong->getLayer(0), 2, 0), (Pixel{9, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*overlong->getLayer(0), 3, 0), (Pixel{0, 0, 0, 0}));
    errors.clear();
    // Seven packed bytes are more than the 6 that the reader allows for this row, so the file is
    // refused before anything is unpacked into it.
    EXPECT_FALSE(load(make(Bytes(7, 0x00)), errors));
    EXPECT_EQ(errors, "Layer data size buffer overflow 7 6\n");
}

// A type tool block: versions as given, a text descriptor holding items (raw
// key/type/value bytes) and an empty warp descriptor.
Bytes typeTool(unsigned version, unsigned textVersion, unsigned warpVersion, const Bytes& items, unsigned itemCount) {
    // itemCount must match the entries in items, since the descriptor has no other mark for its
    // end.
    Builder t;
    t.u16(version);
    for (double v : {1.0, 0.0, 0.0, 1.0, 100.0, 50.0}) {
        // Copying the double into an integer gives its bits, which then go out high half first.
        // The six values are an identity transform moved by (100, 50).
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        t.u32(uint32_t(bits >> 32)).u32(uint32_t(bits));
    }
    t.u16(textVersion).u32(16);
    t.u32(0).u32(0).text("TxLr").u32(itemCount).bytes(items);
    t.u16(warpVersion).u32(16);
    t.u32(0).u32(0).text("warp").u32(0);
    return block("TySh", t.b);
}

TEST_F(PSDTest, TypeToolBlocksWithoutEngineDataOrWithBadVersionsKeepPixelLayers) {
    // 'Txt ' as TEXT "Hi", and EngineData that is a string instead of raw bytes.
    const Bytes text = Builder().u32(0).text("Txt ").text("TEXT").u32(2).u16('H').u16('i').b;
    const Bytes engineText = Builder().u32(10).text("EngineData").text("TEXT").u32(1).u16('x').b;
    struct Case {
        Bytes block;
        std::string errors;
    };
    // Versions 1 and 50 are both accepted for the block itself. The three bad versions each leave
    // one message.
    const std::vector<Case> cases = {
        {typeTool(1, 50, 1, text, 1), ""},
        {typeTool(50, 50, 1, Builder().bytes(text).bytes(engineText).b, 2), ""},
        {typeTool(7, 50, 1, text, 1), "TySh: unsupported version\n"},
        {typeTool(50, 49, 1, text, 1), "Text Version: unsupported version\n"},
        {typeTool(50, 50, 2, text, 1), "Warp Version: unsupported version\n"},
    };
    for (const Case& c : cases) {
        RecordSpec r;
        r.name = "T";
        r.blocks = c.block;
        std::string errors;
        auto canvas = load(psdFile({r}, 1), errors);
        // A text block that cannot be used is no reason to refuse the file: the load succeeds even
        // when errors has text, and the layer keeps its name and pixels. A caller must therefore
        // test the canvas and not the string.
        ASSERT_TRUE(canvas) << errors;
        EXPECT_EQ(errors, c.errors);
        ASSERT_EQ(canvas->layerCount(), 1);
        EXPECT_EQ(canvas->getLayer(0)->type(), LayerType::Bitmap);
        EXPECT_EQ(canvas->getLayer(0)->label(), "T");
        EXPECT_EQ(pixelAt(*canvas->getLayer(0), 1, 1), (Pixel{80, 120, 160, 40}));
    }
}

TEST_F(PSDTest, TextPastTheFilesNodeBoundKeepsAPixelLayer) {
    std::string engine = "<<\n/EngineDict\n<<\n/AArray [ ";
    // The numbers alone use up the node limit, so the dictionaries and the array around them push
    // the text past it.
    for (uint64_t i = 0; i < G3D::PsdTypeTool::kMaxNodes; ++i)
        engine += "1 ";
    engine += "]\n>>\n>>\n";
    const Bytes item =
        Builder().u32(10).text("EngineData").text("tdta").u32(uint32_t(engine.size())).text(engine).b;
    RecordSpec r;
    r.name = "T";
    r.blocks = typeTool(50, 50, 1, item, 1);
    std::string errors;
    auto canvas = load(psdFile({r}, 1), errors);
    ASSERT_TRUE(canvas) << errors;
    EXPECT_EQ(errors, "TySh: the file's text layers hold too much text\n");
    EXPECT_EQ(canvas->getLayer(0)->type(), LayerType::Bitmap);
    EXPECT_EQ(pixelAt(*canvas->getLayer(0), 1, 1), (Pixel{80, 120, 160, 40}));
}

TEST_F(PSDTest, RectanglesBeyondTheTileRangeAreRefused) {
    RecordSpec far;
    // The layer is just 2 x 2 but lies five million pixels to the right. The message prints the
    // size and not the position, hence "2 2".
    far.left = 5000000;
    far.right = 5000002;
    std::string errors;
    EXPECT_FALSE(load(psdFile({far}, 1), errors));
    EXPECT_EQ(errors, "Invalid layer size 2 2\nCould not read layer 0\n");
}

TEST_F(PSDTest, ImageMagickLayersWithSwappedBlendKeysReadAsNormal) {
    std::string errors;
    PSD psd;
    std::unique_ptr<Canvas> canvas(psd.load(fixture("imagemagick-layers.psd"), errors));
    ASSERT_TRUE(canvas) << errors;
    std::string tree;
    describe(canvas->getRootLayerGroup(), 0, tree);
    // Without layers of other types or blend modes, this shows that the swapped keys fall back to
    // 0, normal, and do not stop the load.
    EXPECT_EQ(tree, "L2 t0 v o255 b0\nL1 t0 v o255 b0\n");
    // The blue layer does not reach (0, 0), which stays fully transparent there.
    EXPECT_EQ(pixelAt(*canvas->getLayer(0), 1, 1), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*canvas->getLayer(0), 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(*canvas->getLayer(1), 3, 2), (Pixel{255, 0, 0, 255}));
}

TEST_F(PSDTest, AgPsdGroupsImport) {
    std::string errors;
    PSD psd;
    std::unique_ptr<Canvas> canvas(psd.load(fixture("ag-psd-groups.psd"), errors));
    ASSERT_TRUE(canvas) << errors;
    EXPECT_EQ(errors, "");
    std::string tree;
    describe(canvas->getRootLayerGroup(), 0, tree);
    // Blend type 6 is screen and 2 is multiply, by their places in the key list. Indentation shows
    // that Multiplied belongs to Outer and not to Inner.
    EXPECT_EQ(tree, "Top \xC3\xA9t\xC3\xA9 t0 v o255 b6\n"
                    "Outer t1 v o255 b0\n"
                    "  Inner t1 v o255 b0\n"
                    "    Hidden t0 h o255 b0\n"
                    "  Multiplied t0 v o128 b2\n"
                    "Bottom t0 v o255 b0\n");
    const auto inner = canvas->getLayerViaLabel("Inner");
    ASSERT_TRUE(inner);
    EXPECT_FALSE(inner->groupExpand());
    EXPECT_TRUE(canvas->getLayerViaLabel("Outer")->groupExpand());
    EXPECT_EQ(pixelAt(*canvas->getLayerViaLabel("Hidden"), 3, 4), (Pixel{0, 0, 255, 128}));
    EXPECT_EQ(pixelAt(*canvas->getLayerViaLabel("Multiplied"), 3, 2), (Pixel{0, 255, 0, 255}));
}

TEST_F(PSDTest, AgPsdTextLayerBecomesATextLayer) {
    std::string errors;
    PSD psd;
    std::unique_ptr<Canvas> canvas(psd.load(fixture("ag-psd-text.psd"), errors));
    ASSERT_TRUE(canvas) << errors;
    EXPECT_EQ(errors, "");
    const auto caption = canvas->getLayerViaLabel("Caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->type(), LayerType::Text);
    ASSERT_TRUE(caption->layerText());
    EXPECT_EQ(caption->layerText()->apiVersion(), LayerTextAPIVersionPSD);
    EXPECT_NE(caption->layerText()->text().find("Hi there"), std::string::npos);
    // The last column holds the translation, so the text sits at (100, 50) without scaling or
    // rotation.
    const G3D::Matrix2D expected(1, 0, 100, 0, 1, 50, 0, 0, 1);
    EXPECT_EQ(caption->layerText()->transform(), expected);
    // Its fonts and its style come through the reader's answer too.
    const LayerText& text = *caption->layerText();
    ASSERT_EQ(text.fontSet().size(), 2u);
    EXPECT_EQ(text.fontSet()[1]->name(), "ArialMT");
    ASSERT_FALSE(text.characterStyleSheets().empty());
    // Index 1 points at the second entry of the font set, the ArialMT checked above.
    EXPECT_EQ(text.characterStyleSheets()[0]->fontIndex(), 1);
    EXPECT_EQ(text.characterStyleSheets()[0]->fontSize(), 12.0f);
    EXPECT_EQ(canvas->getLayerViaLabel("Paper")->type(), LayerType::Bitmap);

    // Written back, the text layer is a pixel layer.
    ASSERT_TRUE(psd.save(path("text.psd"), errors, canvas.get(), PSD::Settings()));
    std::unique_ptr<Canvas> back(psd.load(path("text.psd"), errors));
    ASSERT_TRUE(back) << errors;
    // The writer stores the pixels of a text layer but no type tool block, so an editable text
    // does not survive a save.
    EXPECT_EQ(back->getLayerViaLabel("Caption")->type(), LayerType::Bitmap);
    EXPECT_EQ(pixelAt(*back->getLayerViaLabel("Caption"), 9, 4), (Pixel{0, 0, 0, 255}));
}

TEST_F(PSDTest, WrittenFilesReadCorrectlyInPsdTools) {
    // The tool is optional, so its absence skips the test and does not fail it.
    if (!havePsdTools())
        GTEST_SKIP() << "python3-psd-tools is not installed for /usr/bin/python3";
    auto canvas = richCanvas();
    std::string errors;
    PSD psd;
    ASSERT_TRUE(psd.save(path("tools.psd"), errors, canvas.get(), PSD::Settings()));
    // The script prints the tree top-most first, as describe does, by reversing the order
    // psd_tools uses. Each line gives name, kind, blend mode, opacity, visibility and the
    // protection flag, and for pixel layers the box as well.
    const std::string script = R"(
import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
print(psd.width, psd.height)
# psd-tools gives one character per UTF-16 unit; join the surrogate pairs.
def text(name):
    return name.encode('utf-16-be', 'surrogatepass').decode('utf-16-be')
def walk(group, depth):
    for layer in reversed(list(group)):
        box = '' if layer.is_group() else ' ' + str(tuple(layer.bbox))
        print('  ' * depth + text(layer.name), layer.kind, layer.blend_mode.name, layer.opacity, layer.visible,
              str(layer._record.flags.transparency_protected) + box)
        if layer.is_group():
            walk(layer, depth + 1)
walk(psd, 0)
top = [l for l in psd.descendants() if l.name.startswith('Gr')][0]
print(top.topil().convert('RGBA').getpixel((2, 1)))
print(psd.composite().convert('RGBA').getpixel((0, 0)) is not None)
)";
    const std::string output = runPython(script, path("tools.psd"));
    // Boxes are left, top, right, bottom with exclusive ends: Multiplied starts at (1, 1) and is 4
    // x 3, so it ends at (5, 4). The one True in the protection column is the locked layer, and
    // the pixel line is the colour of the top layer at (2, 1).
    const std::string expected = "6 5\n"
                                 "Gr\xC3\xBCn \xE6\x97\xA5 \xF0\x9F\x98\x80 pixel SCREEN 255 True False (0, 0, 3, 2)\n"
                                 "Outer group PASS_THROUGH 255 True False\n"
                                 "  Multiplied pixel MULTIPLY 102 True False (1, 1, 5, 4)\n"
                                 "  Inner group PASS_THROUGH 255 True False\n"
                                 "    Hidden pixel NORMAL 255 False False (2, 2, 4, 4)\n"
                                 "    Locked pixel DIFFERENCE 255 True True (0, 3, 6, 5)\n"
                                 "  After pixel NORMAL 255 True False (5, 4, 6, 5)\n"
                                 "Bottom pixel NORMAL 255 True False (0, 0, 6, 5)\n"
                                 "(200, 100, 50, 255)\n"
                                 "True\n";
    EXPECT_EQ(output, expected);
}

} // namespace PSDTestCases
