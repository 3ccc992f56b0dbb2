// The merged picture of a PSD file: which channel is transparency, the
// colours of the transparent form, every compression, and files that
// declare more than they hold, refused before their picture is made.

#include "Base/PsdMergedImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace PsdMergedImageTestCases {

namespace fs = std::filesystem;
using G3D::PsdMergedImage;
using Bytes = std::vector<unsigned char>;

namespace {

// Assembles file bytes in writing order. The methods return the builder, so calls chain in the
// order of the fields.
struct Builder {
    Bytes b;
    Builder& u8(unsigned v) {
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    // PSD numbers are big-endian, so the high byte goes first: 1053 becomes 04 1D. u8 keeps only
    // the low eight bits, and u32 is built from two of these.
    Builder& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Builder& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Builder& bytes(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    Builder& text(const char* t) {
        while (*t)
            u8(static_cast<unsigned char>(*t++));
        return *this;
    }
    // A section led by its length.
    Builder& section(const Bytes& body) { return u32(uint32_t(body.size())).bytes(body); }
};

// Makes the fixed 26-byte PSD header. Height comes before width in the file, the reverse of the
// parameters. Mode 3 is RGB and 1 is greyscale. The version fills bytes 4 and 5, which the version
// test below relies on.
Bytes header(unsigned width, unsigned height, unsigned channels, unsigned depth = 8, unsigned mode = 3) {
    Builder h;
    h.text("8BPS").u16(1).u32(0).u16(0).u16(channels).u32(height).u32(width).u16(depth).u16(mode);
    return h.b;
}

// The alpha identifiers resource.
Bytes identifiers(const std::vector<uint32_t>& ids) {
    Builder data;
    for (uint32_t id : ids)
        data.u32(id);
    Builder resource;
    // The zero after the resource number is an empty name padded to two bytes. Each identifier
    // takes four bytes, so the data has an even length and needs no padding.
    resource.text("8BIM").u16(1053).u16(0).section(data.b);
    return resource.b;
}

// The layer section holding only a layer count (the reader reads no more).
Bytes layersCounting(int count) {
    Builder info;
    // A negative count is stored in two's complement: -1 becomes FF FF. The two zero bytes after
    // it fill the inner section to four bytes.
    info.u16(unsigned(uint16_t(int16_t(count)))).u16(0);
    Builder section;
    // The zero is the length of an empty global mask section. No outer length is written here,
    // because file() adds it; the body is 4 + 4 + 4 = 12 bytes.
    section.section(info.b).u32(0);
    return section.b;
}

// A whole file: header, no colour data, resources, layers, image data.
Bytes file(const Bytes& head, const Bytes& resources, const Bytes& layers, const Bytes& image) {
    Builder f;
    // The zero is the length of the empty colour data. Resources and layers get their lengths
    // here, while the image data runs to the end of the file without one.
    f.bytes(head).u32(0).section(resources).section(layers).bytes(image);
    return f.b;
}

// Compression 0: whole planes one after another, not interleaved by pixel.
Bytes rawImage(const std::vector<Bytes>& planes) {
    Builder image;
    image.u16(0);
    for (const Bytes& plane : planes)
        image.bytes(plane);
    return image.b;
}

// Every row one literal run.
Bytes packedImage(const std::vector<Bytes>& planes, unsigned width) {
    Builder image;
    image.u16(1);
    // The packed lengths of all rows in all planes come before the first row's data. Each is the
    // width plus one control byte, so a row of 5 pixels gives 6.
    for (const Bytes& plane : planes)
        for (size_t row = 0; row < plane.size() / width; ++row)
            image.u16(width + 1);
    // A control byte n announces n + 1 literal bytes, hence width - 1: 4 for a row of 5. One run
    // holds at most 128 bytes, so the width must be from 1 to 128.
    for (const Bytes& plane : planes)
        for (size_t row = 0; row < plane.size() / width; ++row)
            image.u8(width - 1).bytes(
                Bytes(plane.begin() + long(row * width), plane.begin() + long((row + 1) * width)));
    return image.b;
}

// Compression 2 is plain zip, 3 is zip over differences from the pixel to the left. All planes go
// into one zlib stream.
Bytes zipImage(const std::vector<Bytes>& planes, unsigned width, bool predicted) {
    Bytes all;
    for (const Bytes& plane : planes)
        for (size_t row = 0; row < plane.size() / width; ++row)
            for (size_t x = 0; x < width; ++x) {
                const unsigned char here = plane[row * width + x];
                // The difference starts afresh from 0 in each row and wraps at 256: a row 250, 10
                // is stored as 250, 16.
                const unsigned char before = x > 0 ? plane[row * width + x - 1] : 0;
                all.push_back(predicted ? static_cast<unsigned char>(here - before) : here);
            }
    // The buffer is sized for the worst case; compress then sets length to the bytes really used,
    // and the rest is cut off.
    uLongf length = compressBound(uLong(all.size()));
    Bytes packed(length);
    EXPECT_EQ(compress(packed.data(), &length, all.data(), uLong(all.size())), Z_OK);
    packed.resize(length);
    Builder image;
    image.u16(predicted ? 3 : 2).bytes(packed);
    return image.b;
}

// Counts the pictures made, so that a refusal is seen to make none.
struct Counting : PsdMergedImage::Rgba {
    int made = 0;
    bool make(unsigned w, unsigned h) override {
        // Counts the attempt before the base class allocates, so that a failed one would be seen
        // too.
        ++made;
        return Rgba::make(w, h);
    }
};

using Pixel = std::array<int, 4>;

Pixel pixelAt(const PsdMergedImage::Rgba& image, unsigned x, unsigned y) {
    // Pixels lie row by row, four bytes each, with no padding between rows. The cast keeps the
    // offset from being computed in 32 bits.
    const unsigned char* p = image.pixels.data() + (size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Gives each test an empty folder and removes it afterwards.
class PsdMergedImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Clearing it first removes what an aborted run with the same id may have left.
        dir = fs::temp_directory_path() / ("quarvel_psd_merged_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = (dir / name).string();
        // The stream is a temporary, so the file is flushed and closed before the path is returned
        // to a reader.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }
    // Overwrites the same still.psd on each call; the refusal tests look for that name in the
    // error. The default bound, 2^28 pixels, is exactly 16384 x 16384, so pictures of that size
    // pass the size check and are judged by their data.
    bool read(const Bytes& bytes, Counting& out, std::string& error, unsigned long long maxPixels = 1u << 28) {
        return PsdMergedImage::read(write("still.psd", bytes), maxPixels, out, error);
    }

    fs::path dir;
};

} // namespace

// Only the channel the file marks is transparency; a saved selection is
// not, and the colours are taken back from white only under a negative
// layer count.
TEST_F(PsdMergedImageTest, TransparencyIsTheChannelTheFileMarks) {
    // Each plane holds two pixels, so the first case's colours are (200, 150, 255) and (100, 50,
    // 30). The extra channels differ in both pixels, which shows which one was taken as
    // transparency.
    const Bytes red{200, 100}, green{150, 50}, blue{255, 30}, third{128, 0}, fourth{255, 64};
    struct Case {
        const char* what;
        std::vector<Bytes> planes;
        Bytes resources;
        int layerCount;
        Pixel first;
        Pixel second;
    };
    // Identifiers are matched to the extra channels by position: {7, 0} makes the second extra
    // channel transparency, so alpha is 255 and 64. In the last case the negative count makes the
    // first extra channel transparency although its identifier is 7.
    const std::vector<Case> cases = {
        {"no channel beyond the colours", {red, green, blue}, {}, 0, {200, 150, 255, 255}, {100, 50, 30, 255}},
        {"a saved selection", {red, green, blue, third}, identifiers({7}), 0, {200, 150, 255, 255}, {100, 50, 30, 255}},
        {"the identifier of transparency",
         {red, green, blue, third},
         identifiers({0}),
         0,
         {200, 150, 255, 128},
         {100, 50, 30, 0}},
        {"transparency after a selection",
         {red, green, blue, third, fourth},
         identifiers({7, 0}),
         0,
         {200, 150, 255, 255},
         {100, 50, 30, 64}},
        {"a selection after transparency",
         {red, green, blue, third, fourth},
         identifiers({0, 7}),
         0,
         {200, 150, 255, 128},
         {100, 50, 30, 0}},
        // As the program's own writer writes: no identifiers, four channels.
        {"no identifiers", {red, green, blue, third}, {}, 0, {200, 150, 255, 128}, {100, 50, 30, 0}},
        // (c + a - 255) * 255 / a: 200 -> 145, 150 -> 46, 255 -> 255; a
        // transparent pixel keeps its colour.
        {"a negative layer count",
         {red, green, blue, third},
         identifiers({7}),
         -1,
         {145, 46, 255, 128},
         {100, 50, 30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counting image;
        std::string error;
        // A count of 0 stands for an empty layer section, not for one that holds the number 0.
        ASSERT_TRUE(read(file(header(2, 1, unsigned(c.planes.size())), c.resources,
                              c.layerCount ? layersCounting(c.layerCount) : Bytes{}, rawImage(c.planes)),
                         image, error))
            << error;
        EXPECT_EQ(pixelAt(image, 0, 0), c.first);
        EXPECT_EQ(pixelAt(image, 1, 0), c.second);
    }
    // Grey with transparency: one colour given to all three.
    Counting grey;
    std::string error;
    // Two channels in mode 1: grey, then transparency. With a = 128, 200 gives 73 * 255 / 128 =
    // 145, and the fully transparent pixel keeps its 100.
    ASSERT_TRUE(read(file(header(2, 1, 2, 8, 1), {}, layersCounting(-1), rawImage({red, third})), grey, error))
        << error;
    EXPECT_EQ(pixelAt(grey, 0, 0), (Pixel{145, 145, 145, 128}));
    EXPECT_EQ(pixelAt(grey, 1, 0), (Pixel{100, 100, 100, 0}));
}

TEST_F(PsdMergedImageTest, EveryCompressionGivesTheSamePicture) {
    const unsigned w = 5;
    const unsigned h = 3;
    std::vector<Bytes> planes(4, Bytes(w * h));
    // Neighbouring pixels and planes all differ, so a swapped row or plane shows. The fourth plane
    // passes 255 and wraps, running from 55 to 209; it never reaches 0.
    for (unsigned c = 0; c < 4; ++c)
        for (unsigned i = 0; i < w * h; ++i)
            planes[c][i] = static_cast<unsigned char>(37 * c + 11 * i + (c == 3 ? 200 : 0));
    const Bytes head = header(w, h, 4);
    std::optional<Bytes> first;
    for (const Bytes& image :
         {rawImage(planes), packedImage(planes, w), zipImage(planes, w, false), zipImage(planes, w, true)}) {
        Counting out;
        std::string error;
        ASSERT_TRUE(read(file(head, {}, {}, image), out, error)) << error;
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        // The last pixel has index 2 * 5 + 4 = 14, here (154, 191, 228, 209). It comes out right
        // only if the whole picture was walked correctly.
        EXPECT_EQ(pixelAt(out, 4, 2), (Pixel{planes[0][14], planes[1][14], planes[2][14], planes[3][14]}));
        // The raw form comes first and becomes the measure for the three compressed ones.
        if (!first)
            first = out.pixels;
        EXPECT_EQ(out.pixels, *first);
    }
}

// A refused file says why and never has its picture made.
TEST_F(PsdMergedImageTest, RefusalsSayWhyAndMakeNoPicture) {
    const std::vector<Bytes> small{Bytes(4, 1), Bytes(4, 2), Bytes(4, 3)};
    // The table and the data agree: 3 x 16384 rows of one byte each, all present. Two packed bytes
    // yield at most 128 pixels, so a row of 16384 needs at least 256 bytes; the file is damaged
    // rather than cut short.
    Builder tooFewRowBytes;
    tooFewRowBytes.u16(1);
    for (int row = 0; row < 3 * 16384; ++row)
        tooFewRowBytes.u16(1);
    tooFewRowBytes.bytes(Bytes(3 * 16384, 0));
    // Deflate expands by about 1032 to 1 at most, so these 64 bytes could never fill three planes
    // of 268,435,456 bytes.
    Builder bomb;
    bomb.u16(2).bytes(Bytes(64, 0x78));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    };
    // Several files have more than one thing wrong, and the text expected tells which is reported.
    // The CMYK one declares four channels but holds three planes, yet its colour mode is named.
    // The one beyond the bound has 400,000,000 pixels and no data, yet its size is named.
    const std::vector<Case> cases = {
        // 16384 x 16384 pixels declared in 40 bytes.
        {"no image data", file(header(16384, 16384, 4), {}, {}, Builder().u16(0).b), "cut short"},
        {"rows without their bytes", file(header(16384, 16384, 4), {}, {}, Builder().u16(1).b), "cut short"},
        {"rows too short for the width", file(header(16384, 16384, 3), {}, {}, tooFewRowBytes.b),
         "its merged picture is damaged"},
        {"a zip stream too short for its planes", file(header(16384, 16384, 3), {}, {}, bomb.b), "cut short"},
        {"16 bits", file(header(2, 2, 3, 16), {}, {}, rawImage(small)),
         "it is a PSD picture of 16 bits per channel; only 8-bit PSD pictures are read; it was not read."},
        {"CMYK", file(header(2, 2, 4, 8, 4), {}, {}, rawImage(small)),
         "it is a PSD picture in CMYK colour; only RGB and greyscale PSD pictures are read"},
        {"Lab", file(header(2, 2, 3, 8, 9), {}, {}, rawImage(small)), "in Lab colour"},
        {"version 2",
         [] {
             Bytes b = file(header(2, 2, 3), {}, {}, rawImage({Bytes(4, 1), Bytes(4, 2), Bytes(4, 3)}));
             // Changes the low byte of the version, leaving the rest of the file valid.
             b[5] = 2;
             return b;
         }(),
         "of version 2; only version 1 is read"},
        {"an unknown compression", file(header(2, 2, 3), {}, {}, Builder().u16(7).bytes(Bytes(12, 0)).b),
         "compression 7"},
        {"no PSD", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0}, "it is not a PSD picture"},
        {"beyond the bound", file(header(20000, 20000, 3), {}, {}, Builder().u16(0).b),
         "Image has an unsupported size: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counting out;
        std::string error;
        EXPECT_FALSE(read(c.bytes, out, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("still.psd"), std::string::npos) << error;
        // Shows that the refusal came before the memory for the pixels was asked for.
        EXPECT_EQ(out.made, 0);
    }
}

// A file of 3 GiB that is a hole (4 KB on disk) is read in small steps:
// refused at once, its picture never made.
TEST_F(PsdMergedImageTest, SparseFilesOfGibibytesAreRefusedInSmallSteps) {
    const std::string zeros = (dir / "zeros.psd").string();
    // The header and compression are valid, and the hole that follows reads as row lengths of 0,
    // which cannot fill rows 16384 wide. The length of the file alone does not give it away.
    const std::string packed = write("packed.psd", file(header(16384, 16384, 4), {}, {}, Builder().u16(1).b));
    // Creates the file, since truncate only resizes one that exists.
    std::ofstream(zeros, std::ios::binary).put('\0');
    // The cast comes before the shift because 3 << 30 does not fit a 32-bit int.
    for (const std::string& path : {zeros, packed})
        ASSERT_EQ(::truncate(path.c_str(), off_t(3) << 30), 0);
    for (const auto& [path, says] :
         {std::pair{zeros, "it is not a PSD picture"}, std::pair{packed, "its merged picture is damaged"}}) {
        SCOPED_TRACE(path);
        Counting out;
        std::string error;
        // Calls the reader directly: the fixture's read would write its own file from bytes held
        // in memory.
        EXPECT_FALSE(PsdMergedImage::read(path, 1u << 28, out, error));
        EXPECT_NE(error.find(says), std::string::npos) << error;
        EXPECT_EQ(out.made, 0);
    }
}

// A path that is no regular file is refused without waiting for a writer.
TEST_F(PsdMergedImageTest, AFifoIsRefusedWithoutWaiting) {
    const std::string fifo = (dir / "pipe.psd").string();
    // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does here,
    // so a reader that waited would hang the test. The owner may read it, so permissions are not
    // the cause of the refusal.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Counting out;
    std::string error;
    EXPECT_FALSE(PsdMergedImage::read(fifo, 1u << 28, out, error));
    EXPECT_NE(error.find("not a file that can be read"), std::string::npos) << error;
}

} // namespace PsdMergedImageTestCases
