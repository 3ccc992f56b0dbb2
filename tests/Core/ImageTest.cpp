/*
 * Checks that pictures are read with the right pixels, or refused with the right message, before a
 * bad header can cost memory or time. A fixture gives each test an empty temporary folder, which
 * the tests fill through ImageMagick's convert command or byte by byte. The same file is then put
 * to the header checks and to the checked decode, and the pixels are compared with FreeImage's
 * plain decode, with ImageMagick's, or with values worked out by hand. Decodes that might run away
 * happen in a child process with bounded memory and time, whose exit code carries the verdict: 0
 * is a pass.
 */
#include "Base/Image.h"

#include "tests/Support/BoundedChild.h"
#include "tests/Support/HostilePictures.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ImageTestCases {

namespace {

namespace fs = std::filesystem;

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// A limit in pixels of four bytes, not in bytes: 67108864 pixels stand for 256 MiB of bitmap.
constexpr unsigned long long kCap = 64ull * 1024 * 1024;

// A file that cannot be opened gives an empty vector and no error, so a size check on the result
// is what tells a missing file from a read one.
std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The 32-bit pixels of a decoded bitmap, rows bottom first as FreeImage keeps them.
std::vector<unsigned char> pixels32(FIBITMAP* bitmap) {
    // The result is empty for a null bitmap or a failed conversion. It holds no dimensions either:
    // 7 x 3 and 3 x 7 both give 84 bytes, so the width has to be compared separately.
    std::vector<unsigned char> out;
    FIBITMAP* converted = bitmap ? FreeImage_ConvertTo32Bits(bitmap) : nullptr;
    if (!converted)
        return out;
    const unsigned width = FreeImage_GetWidth(converted);
    for (unsigned y = 0; y < FreeImage_GetHeight(converted); ++y) {
        // Rows are fetched one at a time through FreeImage, and only the width * 4 bytes of pixels
        // are taken from each.
        const BYTE* line = FreeImage_GetScanLine(converted, int(y));
        out.insert(out.end(), line, line + size_t(width) * 4);
    }
    // The conversion made a new bitmap that belongs to this function; the one passed in stays the
    // caller's to unload.
    FreeImage_Unload(converted);
    return out;
}

// What FreeImage's own decode of the file makes, as the program did before
// the checks (a JPEG with the accurate transform, 16-bit grey taken to 8
// bits): the reference the checked decode must match.
std::vector<unsigned char> plainPixels(const std::string& path) {
    // The format comes from the file's bytes, not from its extension, so the reference also holds
    // for a file with a misleading name.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    FIBITMAP* bitmap = FreeImage_Load(format, path.c_str(), format == FIF_JPEG ? JPEG_ACCURATE : 0);
    if (bitmap && FreeImage_GetImageType(bitmap) == FIT_UINT16) {
        // The 8-bit copy takes the place of the 16-bit bitmap, which is unloaded here. If the
        // conversion fails, bitmap becomes null and the result is empty.
        FIBITMAP* grey = FreeImage_ConvertTo8Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = grey;
    }
    // pixels32 copies the bytes out, so the bitmap can be unloaded before they are returned.
    std::vector<unsigned char> out = pixels32(bitmap);
    if (bitmap)
        FreeImage_Unload(bitmap);
    return out;
}

// GoogleTest makes a new object for each test and runs SetUp before and TearDown after it, so no
// test sees the files of another and names such as small.png can be used again.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test programs running at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("quarvel-image-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The library is made ready here because the test bodies also call FreeImage directly, not
        // only through G3D::Image.
        G3D::Image::initFreeImage();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    // An existing file of that name is replaced, which the tests use to damage a picture in place.
    // The stream closes on return, so the bytes are in the file before the next call reads it.
    void write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A hostile file as found by the fuzzer, whose first byte chose the format.
    std::string hostile(const std::string& name, const std::string& as) const {
        std::vector<unsigned char> bytes =
            readBytes(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + name);
        EXPECT_GT(bytes.size(), 1u) << name;
        write(as, std::vector<unsigned char>(bytes.begin() + (bytes.empty() ? 0 : 1), bytes.end()));
        return path(as);
    }
    // Makes a 7 x 3 picture whose format follows from the name's extension. The source and the
    // extra options go to the shell unquoted so that they split into words; only the path is
    // quoted. The ASSERT leaves this helper alone: after a failed command the calling test goes
    // on.
    void convert(const std::string& name, const std::string& extra = "", const std::string& source = "xc:red") const {
        const std::string command = "convert -size 7x3 " + source + " " + extra + " '" + path(name) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    fs::path folder;
};

} // namespace

// Each picture must pass three stages that have to agree: no refusal, the declared size of 7 x 3,
// and a decode whose pixels equal the plain one. The list has both spellings of the JPEG and TIFF
// extensions and one name in capitals.
TEST_F(ImageTest, EachFormatTheRoadsAdmitIsReadWithFreeImagesPixels) {
    // ImageMagick's own BMP is of the version 5 header, which FreeImage's
    // loader refuses by itself; "BMP3:" writes the 40-byte one it reads.
    const struct {
        const char* name;
        const char* extra;
    } cases[] = {{"small.png", ""},      {"small.jpg", ""}, {"small.jpeg", ""},
                 {"small.bmp", "BMP3:"}, {"small.gif", ""}, {"small.tif", ""},
                 {"small.tiff", ""},     {"small.tga", ""}, {"small.dds", "-define dds:compression=none"},
                 {"SMALL.PNG", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "BMP3:" is a prefix of the output name, not an option, so convert() cannot place it and
        // the command is written out for that case.
        const std::string extra = c.extra;
        if (extra == "BMP3:")
            ASSERT_EQ(std::system(("convert -size 7x3 gradient:red-blue BMP3:'" + path(c.name) + "'").c_str()), 0);
        else
            convert(c.name, extra, "gradient:red-blue");
        // An empty string means the picture is admitted.
        EXPECT_EQ(G3D::Image::pictureRefusal(path(c.name)), "");
        unsigned long long width = 0;
        unsigned long long height = 0;
        ASSERT_TRUE(G3D::Image::declaredSize(path(c.name), width, height));
        EXPECT_EQ(width, 7u);
        EXPECT_EQ(height, 3u);
        fipImage image;
        std::string error;
        ASSERT_TRUE(G3D::Image::loadWithin(image, path(c.name), kCap, error)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(image.getWidth(), 7u);
        EXPECT_EQ(pixels32(image), plainPixels(path(c.name)));
    }
}

// Guards against the checks changing or refusing a picture that is already in use: each file must
// load under the limit and match FreeImage's plain decode byte for byte.
TEST_F(ImageTest, ShippedPicturesReadWithTheSamePixelsAsBefore) {
    // The program's own pictures and the tests' plain picture files; the
    // hostile fixtures and the fuzz seeds led by a type byte are not pictures.
    const fs::path source = QUARVEL_SOURCE_DIR;
    int read = 0;
    for (const char* top : {"Resources", "UI", "tests/fuzz/seeds/BrushTextureImportFuzz"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / top)) {
            if (!entry.is_regular_file())
                continue;
            const std::string file = entry.path().string();
            const std::string extension = entry.path().extension().string();
            // The comparison is exact, so files with other extensions, or with these in capitals,
            // are passed over.
            if (extension != ".png" && extension != ".jpg" && extension != ".tif" && extension != ".tga")
                continue;
            SCOPED_TRACE(file);
            fipImage image;
            std::string error;
            ASSERT_TRUE(G3D::Image::loadWithin(image, file, kCap, error)) << error;
            EXPECT_EQ(pixels32(image), plainPixels(file));
            ++read;
        }
    }
    // Without a lower bound the test would pass after reading nothing, for example if the
    // extension filter stopped matching.
    EXPECT_GT(read, 400);
}

// Builds a JPEG with an embedded thumbnail by hand, proves with a plain decode that the thumbnail
// is there, then expects the checked decode to drop it and leave the main picture unchanged.
TEST_F(ImageTest, AnOrdinaryExifThumbnailIsLeftOutAndThePictureKeepsItsPixels) {
    // A camera's layout: the picture's JPEG, and an Exif block after its
    // start whose second directory points at a small JPEG thumbnail.
    convert("main.jpg", "-resize 64x48!", "gradient:red-blue");
    // The thumbnail has its own size and a reversed gradient, so it cannot be mistaken for the
    // main picture. convert() starts from 7 x 3, hence the separate command.
    const std::string thumbnailCommand = "convert -size 16x12 gradient:blue-red '" + path("thumb.jpg") + "'";
    ASSERT_EQ(std::system(thumbnailCommand.c_str()), 0);
    const std::vector<unsigned char> picture = readBytes(path("main.jpg"));
    const std::vector<unsigned char> thumbnail = readBytes(path("thumb.jpg"));
    ASSERT_GT(picture.size(), 2u);
    // The low byte goes first, as the "II" mark at the head of the TIFF block promises.
    auto le16 = [](std::vector<unsigned char>& out, unsigned value) {
        out.push_back(value & 0xFF);
        out.push_back((value >> 8) & 0xFF);
    };
    auto le32 = [&](std::vector<unsigned char>& out, unsigned value) {
        le16(out, value & 0xFFFF);
        le16(out, value >> 16);
    };
    std::vector<unsigned char> tiff = {'I', 'I', 42, 0};
    // Offsets in this block count from its own first byte. The first directory is at 8 and takes 2
    // bytes of count and 4 of link, so the second one starts at 14.
    le32(tiff, 8);
    le16(tiff, 0); // the first directory: no entries
    le32(tiff, 14);
    le16(tiff, 3); // the second: compression 6 (JPEG), offset and length of the thumbnail
    // The second directory starts at 14 and holds a 2-byte count, three 12-byte entries and a
    // 4-byte link, so the thumbnail begins at 56. Adding an entry means changing both this sum and
    // the count above.
    const unsigned thumbnailAt = 14 + 2 + 3 * 12 + 4;
    // An entry is tag, type, count and value. Type 3 is a 16-bit number, whose value still fills a
    // 4-byte field; type 4 is a 32-bit one.
    le16(tiff, 0x103), le16(tiff, 3), le32(tiff, 1), le32(tiff, 6);
    le16(tiff, 0x201), le16(tiff, 4), le32(tiff, 1), le32(tiff, thumbnailAt);
    le16(tiff, 0x202), le16(tiff, 4), le32(tiff, 1), le32(tiff, unsigned(thumbnail.size()));
    // A link of zero ends the chain of directories and brings the block to exactly 56 bytes, where
    // the thumbnail must follow.
    le32(tiff, 0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    std::vector<unsigned char> exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    // A JPEG segment's length counts its own two bytes but not the marker. It has only 16 bits, so
    // the Exif block with its thumbnail must stay below 65536.
    const unsigned length = unsigned(exif.size()) + 2;
    ASSERT_LT(length, 65536u);
    // The first two bytes are the start-of-image marker, which must stay first; the Exif segment
    // goes right behind it, and then the rest of the picture unchanged. The segment length is
    // written high byte first, unlike the numbers inside the TIFF block.
    std::vector<unsigned char> file(picture.begin(), picture.begin() + 2);
    file.insert(file.end(), {0xFF, 0xE1, (unsigned char)(length >> 8), (unsigned char)(length & 0xFF)});
    file.insert(file.end(), exif.begin(), exif.end());
    file.insert(file.end(), picture.begin() + 2, picture.end());
    write("camera.jpg", file);

    // FreeImage's own decode finds the thumbnail: the fixture is what it claims.
    FIBITMAP* plain = FreeImage_Load(FIF_JPEG, path("camera.jpg").c_str(), 0);
    ASSERT_NE(plain, nullptr);
    // The thumbnail belongs to the bitmap it came with, so unloading plain releases both.
    FIBITMAP* found = FreeImage_GetThumbnail(plain);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(found), 16u);
    FreeImage_Unload(plain);

    fipImage image;
    std::string error;
    ASSERT_TRUE(G3D::Image::loadWithin(image, path("camera.jpg"), kCap, error)) << error;
    EXPECT_EQ(FreeImage_GetThumbnail(image), nullptr);
    EXPECT_EQ(image.getWidth(), 64u);
    // main.jpg has the same compressed data without the added Exif segment, so equal pixels show
    // that leaving out the thumbnail did not touch the picture.
    EXPECT_EQ(pixels32(image), plainPixels(path("main.jpg")));
}

// A case with a nonzero width must be read at that width and without a thumbnail; one with a width
// of zero must be refused with its message.
TEST_F(ImageTest, TheHostilePicturesAreRefusedOrReadWithinTheirBounds) {
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        SCOPED_TRACE(c.file);
        const std::string file = HostilePictures::path(c.file);
        unsigned long long width = 0;
        unsigned long long height = 0;
        // The header is read here in the test's own process; only the full decode needs the
        // child's bounds.
        const bool declared = G3D::Image::declaredSize(file, width, height);
        // 256 MB and two seconds of processor time, in a child of the test.
        const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 2, [&] {
            fipImage image;
            std::string error;
            const bool loaded = G3D::Image::loadWithin(image, file, HostilePictures::kLayerPixels, error);
            // The exit code tells the failures apart: 1 is a picture that should have been read
            // properly, 2 one that was not refused as expected.
            if (c.width != 0)
                return loaded && image.getWidth() == c.width && FreeImage_GetThumbnail(image) == nullptr ? 0 : 1;
            return !loaded && error.find(c.message) != std::string::npos && error.back() == '\n' ? 0 : 2;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
        // A refused picture may still have a readable size in its header, which sizeKnown records.
        EXPECT_EQ(declared, c.width != 0 || c.sizeKnown);
    }
}

// Each file is sound in one part and extreme in another, so a check has to follow the header just
// as the decoder would. Some must be refused before the decode, and others must still be read
// within the same bounds.
TEST_F(ImageTest, TheHeaderCheckReadsAsTheDecodersRead) {
    // A progressive CMYK JPEG whose frame says 16384 x 16384: 2 GiB of
    // coefficients beside the bitmap.
    convert("cmyk.jpg", "-colorspace CMYK -interlace JPEG -sampling-factor 1x1");
    std::vector<unsigned char> cmyk = readBytes(path("cmyk.jpg"));
    for (size_t at = 2; at + 9 < cmyk.size(); ++at)
        if (cmyk[at] == 0xFF && cmyk[at + 1] == 0xC2) {
            // After the two marker bytes come the segment length (2 bytes) and the sample
            // precision (1), so the height is at 5 and the width at 7, high byte first: 0x4000 is
            // 16384. Four components of 16384 x 16384 two-byte coefficients make 2147483648 bytes.
            cmyk[at + 5] = cmyk[at + 7] = 0x40;
            cmyk[at + 6] = cmyk[at + 8] = 0;
            break;
        }
    write("cmyk-16384.jpg", cmyk);
    // A progressive JPEG whose first scan is given again 300 times.
    convert("scans.jpg", "-interlace JPEG");
    std::vector<unsigned char> scans = readBytes(path("scans.jpg"));
    // Zero stands for "not found yet", which is unambiguous because the search starts at 2. The
    // loop stores the first start-of-scan marker in first, the second in next, and then stops.
    size_t first = 0;
    size_t next = 0;
    for (size_t at = 2; at + 1 < scans.size() && !next; ++at)
        if (scans[at] == 0xFF && scans[at + 1] == 0xDA)
            (first ? next : first) = at;
    ASSERT_GT(next, first);
    // The piece runs from one scan marker to the next, with any segments between them. It is a
    // separate copy because a vector cannot be given a range of itself to insert.
    const std::vector<unsigned char> scan(scans.begin() + std::ptrdiff_t(first), scans.begin() + std::ptrdiff_t(next));
    // With the original this makes 301 copies of the first scan, beyond the limit of 200 named in
    // the refusal expected below.
    for (int i = 0; i < 300; ++i)
        scans.insert(scans.begin() + std::ptrdiff_t(next), scan.begin(), scan.end());
    write("scans-300.jpg", scans);
    // A GIF whose image is followed by a million one-byte comments (5 MB,
    // which FreeImage's loader kept at 90 times their size), and a JPEG
    // whose file goes on for 3 GiB past its end (a hole, on disk nothing).
    convert("small.gif");
    std::vector<unsigned char> gif = readBytes(path("small.gif"));
    // 0x3B is the trailer that ends a GIF. The comments must go in before it, or a decoder would
    // stop before reaching them.
    ASSERT_EQ(gif.back(), 0x3B);
    std::vector<unsigned char> comments;
    // One comment block is the extension mark 0x21, the comment label 0xFE, a length of 1, the one
    // byte of text and a zero that ends the block.
    for (int i = 0; i < 1000000; ++i)
        comments.insert(comments.end(), {0x21, 0xFE, 0x01, 'x', 0x00});
    gif.insert(gif.end() - 1, comments.begin(), comments.end());
    write("comments.gif", gif);
    convert("lab16.tif", "-colorspace Lab -depth 16");
    // A JPEG whose frame follows 2.6 MB of colour profile segments.
    convert("profiled.jpg");
    std::vector<unsigned char> profiled = readBytes(path("profiled.jpg"));
    std::vector<unsigned char> profile;
    // A segment length of 0xFFFF counts its own two bytes, so 65533 bytes of filling follow. With
    // the marker a segment takes 65537 bytes, and forty of them take 2621480. A search for the
    // frame has to step over them by their lengths.
    for (int i = 0; i < 40; ++i) {
        profile.insert(profile.end(), {0xFF, 0xE2, 0xFF, 0xFF});
        profile.resize(profile.size() + 65533, 'p');
    }
    profiled.insert(profiled.begin() + 2, profile.begin(), profile.end());
    write("profiled.jpg", profiled);
    convert("sparse.jpg");
    // Growing a file this way fills it with zeros. At 3 GiB it could not be held whole in the
    // child's 256 MB, so the read must stop at the end of the picture.
    fs::resize_file(path("sparse.jpg"), 3ull << 30);

    const struct {
        std::string file;
        // Part of the refusal; empty when the picture is read.
        std::string message;
        // The width that declaredSize reports, expected for the refused pictures as well as for
        // the read ones.
        unsigned long long width;
    } cases[] = {
        // Width and height given twice: 16384 x 16384 float RGBA as libtiff reads it, 1 x 1 after.
        {HostilePictures::path("picture-tiff-size-given-twice-458b.tif"), "16384 x 16384 pixels of 16 bytes each",
         16384},
        {HostilePictures::path("picture-tiff-tile-65520-150b.tif"), "tiles of 65520 x 65520 pixels", 1},
        {HostilePictures::path("picture-tga-rle-cut-23b.tga"), "run-length data end before its 64 x 64 pixels do", 64},
        {HostilePictures::path("picture-png-text-chunk-2gib-103b.png"),
         "The picture's tEXt chunk declares 2147483647 bytes, more than the file holds", 1},
        // Its Exif segment, after the first scan, holds a 65500 x 65500 thumbnail.
        {HostilePictures::path("picture-jpeg-exif-after-first-scan-494b.jpg"), "", 8},
        {path("cmyk-16384.jpg"), "16384 x 16384 pixels whose coefficients take 2147483648 bytes", 16384},
        {path("scans-300.jpg"), "The picture is made of more than 200 scans, more than can be read", 7},
        {path("lab16.tif"), "The picture's colours are 16-bit CIELab, which cannot be read", 7},
        {path("comments.gif"), "", 7},
        {path("profiled.jpg"), "", 7},
        {path("sparse.jpg"), "", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        unsigned long long width = 0;
        unsigned long long height = 0;
        EXPECT_TRUE(G3D::Image::declaredSize(c.file, width, height));
        EXPECT_EQ(width, c.width);
        // The bound check must turn down the refused files here, including the 7 x 3 CIELab one
        // whose size is small. The exception is the file with too many scans, which passes this
        // check and is refused only by loadWithin.
        EXPECT_EQ(G3D::Image::declaredSizeWithin(c.file, HostilePictures::kLayerPixels),
                  c.message.empty() || c.message.find("scans") != std::string::npos);
        // 256 MB and two seconds of processor time, in a child of the test.
        const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 2, [&] {
            fipImage image;
            std::string error;
            const bool loaded = G3D::Image::loadWithin(image, c.file, HostilePictures::kLayerPixels, error);
            if (c.message.empty())
                return loaded && image.getWidth() == c.width && FreeImage_GetThumbnail(image) == nullptr ? 0 : 1;
            return !loaded && error.find(c.message) != std::string::npos && error.back() == '\n' ? 0 : 2;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
    }
}

// Compares loadRGBA with a second, independent reader. For each case ImageMagick writes a file,
// then decodes that same file to raw bytes, so losses in the writing, as with JPEG, affect both
// sides alike.
TEST_F(ImageTest, WhatImageMagickWritesReadsWithItsPixels) {
    // Files of many kinds as ImageMagick writes them, each read here and by
    // ImageMagick to 8-bit RGBA: the same pixels within one level (colour
    // where a pixel is not fully transparent).
    const std::string colour = "-size 33x17 gradient:#ff8000-#0040c0 -swirl 120";
    // The alpha grows from 0.15 at the left edge to about 0.97 at the right (i is at most 32 of
    // 33). It does not reach zero, so the colours stay comparable unless a case applies a
    // threshold to it.
    const std::string alpha = colour + " -alpha set -channel A -fx '0.15+0.85*i/w' +channel";
    const std::string grey = colour + " -colorspace Gray";
    const std::string greyAlpha = alpha + " -colorspace Gray";
    const struct {
        // The extension chooses the format ImageMagick writes, unless kind gives a prefix that
        // overrides it.
        const char* name;
        std::string make;
        // ImageMagick's name of the file's own kind, when not its default.
        const char* kind = "";
        // ImageMagick 6 writes a TGA's rows top first under a header that
        // says bottom first, and reads it back the same way: FreeImage
        // reads the header, so its rows come out the other way up.
        bool upsideDown = false;
        // ImageMagick 6 reads a 4-bit field f of a BMP as 16 f, not 17 f
        // (so 15 is 240, not white): its levels are scaled by 17 / 16.
        bool fourBitFields = false;
    } cases[] = {
        {"rgb.png", colour},
        {"rgb16.png", colour + " -depth 16"},
        {"rgba.png", alpha},
        {"rgba16.png", alpha + " -depth 16"},
        {"grey.png", grey},
        {"grey16.png", grey + " -depth 16"},
        {"grey-alpha.png", greyAlpha},
        {"grey-alpha16.png", greyAlpha + " -depth 16"},
        {"palette.png", colour, "PNG8:"},
        {"mono.png", colour + " -monochrome"},
        // Grey of 1, 2 and 4 bits whose black is transparent (a tRNS chunk).
        {"grey1-transparent.png", grey + " -depth 1 -transparent black -define png:color-type=0 -define png:bit-depth=1"},
        {"grey2-transparent.png", grey + " -depth 2 -transparent black -define png:color-type=0 -define png:bit-depth=2"},
        {"grey4-transparent.png", grey + " -depth 4 -transparent black -define png:color-type=0 -define png:bit-depth=4"},
        {"interlaced.png", alpha + " -interlace PNG"},
        {"plain.jpg", colour},
        {"444.jpg", colour + " -sampling-factor 1x1"},
        {"progressive.jpg", colour + " -interlace JPEG"},
        {"grey.jpg", grey},
        {"v5.bmp", colour},
        {"v5-alpha.bmp", alpha},
        {"v4.bmp", colour + " -define bmp:format=bmp4"},
        {"v4-alpha.bmp", alpha + " -define bmp:format=bmp4"},
        {"v3.bmp", colour, "BMP3:"},
        {"v2.bmp", colour, "BMP2:"},
        {"palette.bmp", colour + " -type Palette"},
        {"rle.bmp", colour + " -type Palette -compress RLE"},
        {"mono.bmp", colour + " -monochrome"},
        {"v3-alpha.bmp", alpha, "BMP3:"},
        {"rgb.tif", colour},
        {"lzw.tif", colour + " -compress LZW"},
        {"zip.tif", colour + " -compress Zip"},
        {"packbits.tif", colour + " -compress RLE"},
        {"jpeg.tif", colour + " -compress JPEG -quality 95"},
        {"rgb16.tif", colour + " -depth 16"},
        {"rgba.tif", alpha},
        {"grey.tif", grey},
        {"grey16.tif", grey + " -depth 16"},
        {"grey2.tif", grey + " -depth 2"},
        {"grey2-tiled.tif", grey + " -depth 2 -define tiff:tile-geometry=16x16"},
        {"grey-alpha.tif", greyAlpha},
        {"grey-alpha16.tif", greyAlpha + " -depth 16"},
        {"palette.tif", colour + " -type Palette"},
        {"fax.tif", colour + " -monochrome -compress Group4"},
        {"tiled.tif", alpha + " -define tiff:tile-geometry=16x16"},
        {"planar.tif", alpha + " -interlace Plane"},
        {"grey-alpha-associated.tif", greyAlpha + " -define tiff:alpha=associated"},
        {"rgba-associated.tif", alpha + " -define tiff:alpha=associated -depth 8"},
        {"rgba16-associated.tif", alpha + " -define tiff:alpha=associated -depth 16"},
        {"grey-alpha-tiled.tif", greyAlpha + " -define tiff:tile-geometry=16x16 -compress LZW"},
        {"grey-alpha-planar.tif", greyAlpha + " -interlace Plane -compress Zip"},
        {"grey-alpha-white.tif", greyAlpha + " -define tiff:photometric=min-is-white"},
        {"cmyk.tif", colour + " -colorspace CMYK"},
        {"float.tif", colour + " -define quantum:format=floating-point -depth 32 -compress Zip"},
        {"float-rgba.tif", alpha + " -define quantum:format=floating-point -depth 32 -compress Zip"},
        {"float-grey.tif", grey + " -define quantum:format=floating-point -depth 32 -compress Zip"},
        {"cmyk.jpg", colour + " -colorspace CMYK"},
        {"palette-alpha.png", alpha + " -channel A -threshold 50% +channel", "PNG8:"},
        {"transparent.gif", alpha + " -channel A -threshold 50% +channel"},
        {"rgb565.bmp", colour + " -define bmp:subtype=RGB565"},
        {"rgb555.bmp", colour + " -define bmp:subtype=RGB555"},
        {"argb4444.bmp", alpha + " -define bmp:subtype=ARGB4444", "", false, true},
        {"plain.gif", colour},
        {"interlaced.gif", colour + " -interlace GIF"},
        {"commented.gif", colour + " -set comment 'made here'"},
        {"rgb.tga", colour, "", true},
        {"rle.tga", alpha + " -compress RLE", "", true},
        {"rgba.tga", alpha, "", true},
        {"grey.tga", grey, "", true},
        {"palette.tga", colour, "", true},
        {"plain.dds", alpha + " -define dds:compression=none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        // The kind stands directly against the quoted path, so the shell joins the two into one
        // word such as PNG8:/folder/name.
        const std::string make = "convert " + c.make + " " + c.kind + "'" + file + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        const std::string theirs = file + ".rgba";
        // Raw RGBA has no header: 33 x 17 pixels of 4 bytes make 2244 bytes, top row first.
        // ImageMagick's messages are dropped; a failed command still shows in its exit status.
        const std::string read = "convert '" + file + "' -depth 8 RGBA:'" + theirs + "' 2>/dev/null";
        ASSERT_EQ(std::system(read.c_str()), 0) << read;
        std::vector<unsigned char> expected = readBytes(theirs);
        // Whole rows of 132 bytes are exchanged from the outside in. With 17 rows the pairs are 0
        // and 16 up to 7 and 9, and row 8 stays where it is.
        if (c.upsideDown)
            for (size_t top = 0, bottom = expected.size() / (33 * 4) - 1; top < bottom; ++top, --bottom)
                std::swap_ranges(expected.begin() + std::ptrdiff_t(top * 33 * 4),
                                 expected.begin() + std::ptrdiff_t((top + 1) * 33 * 4),
                                 expected.begin() + std::ptrdiff_t(bottom * 33 * 4));
        // A field of 15 arrives as 240: divided by 16 it is 15 again, and times 17 it is 255. The
        // alpha bytes are scaled in the same way.
        if (c.fourBitFields)
            for (unsigned char& level : expected)
                level = (unsigned char)(level / 16 * 17);
        std::vector<unsigned char> rgba;
        unsigned width = 0;
        unsigned height = 0;
        std::string error;
        // A failure here is recorded and the loop goes on, so one run shows all the kinds that
        // cannot be read.
        if (!G3D::Image::loadRGBA(file, kCap, rgba, width, height, error)) {
            ADD_FAILURE() << error;
            continue;
        }
        EXPECT_EQ(width, 33u);
        EXPECT_EQ(height, 17u);
        // The loop below indexes both vectors with one counter, so unequal lengths must be ruled
        // out first.
        if (rgba.size() != expected.size()) {
            ADD_FAILURE() << rgba.size() << " bytes here, " << expected.size() << " by ImageMagick";
            continue;
        }
        // Only the largest difference is kept, so a wrong file gives one message with its worst
        // place instead of one for each byte.
        int worst = 0;
        size_t worstAt = 0;
        for (size_t at = 0; at < rgba.size(); ++at) {
            // The index expression finds the alpha byte of the same pixel: for byte 9 it is 9 - 1
            // + 3 = 11. Where ImageMagick's alpha is zero the three colour bytes are skipped, but
            // the alpha itself is still compared.
            if (at % 4 != 3 && expected[at - at % 4 + 3] == 0)
                continue;
            const int off = std::abs(int(rgba[at]) - int(expected[at]));
            if (off > worst) {
                worst = off;
                worstAt = at;
            }
        }
        EXPECT_LE(worst, 1) << "pixel " << worstAt / 4 << " channel " << worstAt % 4 << ": " << int(rgba[worstAt])
                            << " here, " << int(expected[worstAt]) << " by ImageMagick";
    }
}

// The files are put together by hand so that each code of the run-length scheme is met with a
// known result, including pixels that are skipped and never written.
TEST_F(ImageTest, RunLengthBmpsReadAsTheirCodesSay) {
    // 4 x 2 pictures of 16 colours (colour i is red 16 i, green 255 - 16 i,
    // blue 8 i), rows bottom first; pixels no code reaches are colour 0.
    auto bmp = [](unsigned bits, unsigned compression, const std::vector<unsigned char>& codes) {
        auto le = [](std::vector<unsigned char>& out, uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.push_back((unsigned char)(value >> (8 * i)));
        };
        std::vector<unsigned char> file = {'B', 'M'};
        // The file header takes 14 bytes, the information header 40 and the palette 16 * 4, so the
        // codes start at byte 118. The palette size must agree with the colour count written
        // further down.
        const uint32_t pixelsAt = 14 + 40 + 16 * 4;
        le(file, pixelsAt + uint32_t(codes.size()), 4);
        le(file, 0, 4);
        le(file, pixelsAt, 4);
        // From here the information header follows in its fixed order: its size, width 4, height 2
        // (positive, so the bottom row comes first), one plane, bits per pixel, compression, the
        // length of the codes, the resolution across and down, and the colours used and important.
        le(file, 40, 4);
        le(file, 4, 4);
        le(file, 2, 4);
        le(file, 1, 2);
        le(file, bits, 2);
        le(file, compression, 4);
        le(file, uint32_t(codes.size()), 4);
        le(file, 2835, 4);
        le(file, 2835, 4);
        le(file, 16, 4);
        le(file, 0, 4);
        // Palette entries are stored blue, green, red and a spare byte, the reverse of the order
        // in which loadRGBA returns them.
        for (unsigned i = 0; i < 16; ++i)
            file.insert(file.end(),
                        {(unsigned char)(8 * i), (unsigned char)(255 - 16 * i), (unsigned char)(16 * i), 0});
        file.insert(file.end(), codes.begin(), codes.end());
        return file;
    };
    const struct {
        const char* name;
        std::vector<unsigned char> file;
        // Colour indices, top row first.
        std::vector<unsigned> indices;
    } cases[] = {
        // A run of 1, 2, 1, 2; an end of line; three literal pixels 3, 4, 5
        // and a run of one 7; the end.
        {"rle4.bmp",
         bmp(4, 2, {0x04, 0x12, 0x00, 0x00, 0x00, 0x03, 0x34, 0x50, 0x01, 0x77, 0x00, 0x01}),
         {3, 4, 5, 7, 1, 2, 1, 2}},
        // A run of two 5s, a move of one across and one up, a 9, the end.
        {"rle8.bmp", bmp(8, 1, {0x02, 0x05, 0x00, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00, 0x01}), {0, 0, 0, 9, 5, 5, 0, 0}},
        // Three literal pixels, padded to a whole word, an end of line, then
        // the end.
        {"literal8.bmp", bmp(8, 1, {0x00, 0x03, 0x0A, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x01}),
         {0, 0, 0, 0, 10, 11, 12, 0}},
    };
    // In rle8.bmp the run of two leaves the position at column 2 of the bottom row; the move of
    // one across and one up leads to column 3 of the top row, where the 9 lands. The six pixels
    // passed over stay colour 0, apart from the two 5s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.file);
        std::vector<unsigned char> rgba;
        unsigned width = 0;
        unsigned height = 0;
        std::string error;
        ASSERT_TRUE(G3D::Image::loadRGBA(path(c.name), kCap, rgba, width, height, error)) << error;
        ASSERT_EQ(rgba.size(), 4u * 2 * 4);
        // Index 9 must come out as red 144, green 111 and blue 72. The three formulas repeat those
        // of the palette above and have to change with them; the alpha is not compared.
        for (size_t i = 0; i < c.indices.size(); ++i) {
            const unsigned index = c.indices[i];
            EXPECT_EQ(rgba[4 * i], 16 * index) << "pixel " << i;
            EXPECT_EQ(rgba[4 * i + 1], 255 - 16 * index) << "pixel " << i;
            EXPECT_EQ(rgba[4 * i + 2], 8 * index) << "pixel " << i;
        }
    }
}

// The limit is given in pixels of four bytes but compared in bytes, so a deeper pixel type uses it
// up sooner. A picture that fills the limit exactly is still accepted.
TEST_F(ImageTest, TheBoundCountsTheBytesOfTheFilesOwnPixelType) {
    // 7 x 3 pixels of 16-bit RGBA, 8 bytes each: 168 bytes, the bytes of 42
    // pixels of 32 bits.
    const std::string deep = "convert -size 7x3 xc:red -alpha on PNG64:'" + path("deep.png") + "'";
    ASSERT_EQ(std::system(deep.c_str()), 0);
    EXPECT_TRUE(G3D::Image::declaredSizeWithin(path("deep.png"), 42));
    EXPECT_FALSE(G3D::Image::declaredSizeWithin(path("deep.png"), 41));
    fipImage image;
    std::string error;
    // 41 pixels allow 41 * 4 = 164 bytes, four fewer than the 168 needed; the message names both
    // the pixel size and that limit.
    EXPECT_FALSE(G3D::Image::loadWithin(image, path("deep.png"), 41, error));
    EXPECT_NE(error.find("The picture declares 7 x 3 pixels of 8 bytes each, more than the 164 bytes"),
              std::string::npos)
        << error;
    // An 8-bit picture is counted at 4 bytes a pixel: 21 pixels, not 20.
    convert("small.png");
    EXPECT_TRUE(G3D::Image::declaredSizeWithin(path("small.png"), 21));
    EXPECT_FALSE(G3D::Image::declaredSizeWithin(path("small.png"), 20));
    // A DDS whose header declares 65535 x 65535 in its 128 bytes.
    convert("huge.dds", "-define dds:compression=none");
    std::vector<unsigned char> dds = readBytes(path("huge.dds"));
    ASSERT_GE(dds.size(), 128u);
    // In a DDS file the height is at byte 12 and the width at 16, low byte first. Filling the two
    // low bytes gives 65535; the upper two are already zero because the picture was 7 x 3.
    for (size_t at : {12, 16})
        dds[at] = dds[at + 1] = 0xFF;
    write("huge.dds", dds);
    // At four bytes a pixel the declared picture would need about 17 GB. Inside 64 MB the refusal
    // can only come from the header, before any bitmap of that size is made.
    const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 2, [&] {
        fipImage decoded;
        std::string refused;
        return !G3D::Image::loadWithin(decoded, path("huge.dds"), kCap, refused) &&
                       refused.find("The picture declares 65535 x 65535 pixels, more than the") != std::string::npos
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 0);
}

// The content decides how a picture is read: a PNG named .jpg, or with no extension, decodes as
// PNG. The name matters only in the wording of a refusal, which mentions the format the extension
// promised.
TEST_F(ImageTest, APictureIsReadAsItsBytesSayWhateverItsName) {
    convert("real.png", "", "gradient:red-blue");
    convert("real.jpg", "", "gradient:red-blue");
    convert("real.tif", "", "gradient:red-blue");
    convert("real.sgi");
    convert("real.pcx");
    fs::copy_file(path("real.png"), path("png-named.jpg"));
    fs::copy_file(path("real.png"), path("png-unnamed"));
    fs::copy_file(path("real.jpg"), path("jpeg-named.tif"));
    fs::copy_file(path("real.tif"), path("tiff-named.png"));
    const struct {
        std::string file;
        // The same bytes under their true name, which give the reference pixels.
        std::string as;
    } read[] = {
        {path("png-named.jpg"), path("real.png")},
        {path("png-unnamed"), path("real.png")},
        {path("jpeg-named.tif"), path("real.jpg")},
        {path("tiff-named.png"), path("real.tif")},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(G3D::Image::pictureRefusal(c.file), "");
        unsigned long long width = 0;
        unsigned long long height = 0;
        EXPECT_TRUE(G3D::Image::declaredSize(c.file, width, height));
        EXPECT_EQ(width, 7u);
        fipImage image;
        std::string error;
        ASSERT_TRUE(G3D::Image::loadWithin(image, c.file, kCap, error)) << error;
        EXPECT_EQ(pixels32(image), plainPixels(c.as));
    }

    fs::copy_file(path("real.sgi"), path("sgi-named.tga"));
    fs::copy_file(path("real.pcx"), path("pcx-named.png"));
    // A layered image goes to the program's own reader, never to FreeImage's.
    fs::copy_file(HostilePictures::path("picture-psd-named-png-thumbnail-243b.png"), path("thumbnail.psd"));
    const struct {
        std::string file;
        // The refusal as pictureRefusal returns it, without the newline that loadWithin puts after
        // it.
        std::string refusal;
    } refused[] = {
        {path("sgi-named.tga"), "sgi-named.tga is not a TGA picture; it was not read."},
        {path("pcx-named.png"), "pcx-named.png is not a PNG picture; it was not read."},
        {path("real.sgi"), "real.sgi is not a picture this program reads; it was not read."},
        {path("real.pcx"), "real.pcx is not a picture this program reads; it was not read."},
        {path("thumbnail.psd"), "thumbnail.psd is not a picture this program reads; it was not read."},
        {path("missing.png"), "missing.png cannot be opened (No such file or directory); it was not read."},
        {folder.string(), fileName(folder.string()) + " is not a regular file; it was not read."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(G3D::Image::pictureRefusal(c.file), c.refusal);
        // The entry points must agree: what pictureRefusal turns down is also unreadable, has no
        // declared size and does not load, even where the bytes are a sound picture of another
        // format.
        EXPECT_FALSE(G3D::Image::isReadableImageFile(c.file));
        unsigned long long width = 0;
        unsigned long long height = 0;
        EXPECT_FALSE(G3D::Image::declaredSize(c.file, width, height));
        fipImage image;
        std::string error;
        EXPECT_FALSE(G3D::Image::loadWithin(image, c.file, kCap, error));
        EXPECT_EQ(error, c.refusal + "\n");
    }
}

// Opening a FIFO for reading normally blocks until something opens it for writing, so the kind of
// file has to be settled without such a wait in each of the four functions tried here.
TEST_F(ImageTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    ASSERT_EQ(::mkfifo(path("pipe.png").c_str(), 0600), 0);
    // No writer ever opens the FIFO: a check that waited would be stopped
    // by the child's clock.
    const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 1, [&] {
        const std::string line = "pipe.png is not a regular file; it was not read.";
        unsigned long long width = 0;
        unsigned long long height = 0;
        fipImage image;
        std::string error;
        // The calls are chained, so the first wrong answer ends the check; the exit code 1 does
        // not say which of them it was.
        const bool refused = G3D::Image::pictureRefusal(path("pipe.png")) == line &&
                             !G3D::Image::declaredSize(path("pipe.png"), width, height) &&
                             !G3D::Image::declaredSizeWithin(path("pipe.png"), kCap) &&
                             !G3D::Image::loadWithin(image, path("pipe.png"), kCap, error) && error == line + "\n";
        return refused ? 0 : 1;
    });
    EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 0);
}

// Each header is cut short or points outside its file. Such a file must give no size and must fail
// to load with some message, whose wording is left open.
TEST_F(ImageTest, DamagedHeadersSayNoSize) {
    convert("real.png");
    convert("real.jpg");
    convert("real.tif");
    std::vector<unsigned char> png = readBytes(path("real.png"));
    // The signature takes 8 bytes, the chunk's length and type another 8, and the width 4, so a
    // cut at 20 leaves a width but no height.
    png.resize(20);
    std::vector<unsigned char> tiff = readBytes(path("real.tif"));
    // The first directory said to start far past the end of the file.
    tiff[4] = tiff[5] = tiff[6] = 0xF0;
    // These four bytes are the offset of the first directory. Read in either byte order they give
    // a number of hundreds of millions or more, far beyond this small file.
    tiff[7] = 0x0F;
    // A JPEG whose first segment runs past the end, then one with no frame before its scan.
    const std::vector<unsigned char> runaway = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0, 'J', 'F', 'I', 'F', 0};
    // The first segment has a length of 4, which covers itself and two zero bytes. The scan marker
    // follows directly, so a walk by segment lengths meets the scan before any frame could give a
    // size.
    const std::vector<unsigned char> frameless = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9};
    // loop.gif announces a global table of 256 colours, 768 bytes, and ends before it. short.bmp
    // holds the 14-byte file header and only two bytes of the 40-byte one, and short.dds stops
    // before its height and width.
    const std::vector<std::pair<std::string, std::vector<unsigned char>>> files = {
        {"short.dds", {'D', 'D', 'S', ' ', 124, 0, 0, 0}},
        {"loop.gif", {'G', 'I', 'F', '8', '9', 'a', 7, 0, 3, 0, 0x80 | 7, 0, 0}},
        {"short.png", png},
        {"runaway.jpg", runaway},
        {"frameless.jpg", frameless},
        {"far.tif", tiff},
        {"short.bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}},
    };
    for (const auto& [name, bytes] : files) {
        write(name, bytes);
        unsigned long long width = 0;
        unsigned long long height = 0;
        EXPECT_FALSE(G3D::Image::declaredSize(path(name), width, height)) << name;
        fipImage image;
        std::string error;
        EXPECT_FALSE(G3D::Image::loadWithin(image, path(name), kCap, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

} // namespace ImageTestCases
