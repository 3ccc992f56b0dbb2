/*
 * Tests SimpleImage's buffer ownership, zlib and JPEG streams, file loading and saving, channel
 * conversions and per-pixel arithmetic. Stream tests pack an image, unpack the result in place and
 * compare it with the input; a failed unpacking has to leave the stream as it was. Where possible
 * the expected result comes from elsewhere: libdeflate called directly, a PNG put together by
 * hand, or FreeImage reading the saved pixels. File tests work in a directory that is removed when
 * the test ends, and log tests redirect the global log stream for the length of a scope.
 */
#include "Core/SimpleImage.h"

#include "Base/System.h"
#include "Core/Log.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace SimpleImageTestCases {

namespace {

using Bytes = std::vector<unsigned char>;

// The length is the image's size field, so for a packed image this gives the stream and not width
// x height pixels.
Bytes bytesOf(const SimpleImage& image) { return image.data ? Bytes(image.data, image.data + image.size) : Bytes(); }

// Callers often pass a temporary list that is gone after the statement, so this relies on the
// constructor copying the bytes.
SimpleImage imageOf(const Bytes& bytes, int w, int h) { return SimpleImage(bytes.data(), bytes.size(), w, h); }

// Points the log stream at a string for the life of the object.
class CapturedLog {
public:
    // The old stream is saved before the body replaces it. Objects that overlap must end in
    // reverse order, as scopes do, or the wrong stream is put back.
    CapturedLog() : m_saved(out) { out = &m_stream; }
    // Runs before m_stream is destroyed, so the log pointer does not outlive the string stream it
    // points at.
    ~CapturedLog() { out = m_saved; }
    std::string text() const { return m_stream.str(); }

private:
    // Borrowed, not owned: it is only put back, not deleted.
    std::ostream* m_saved;
    std::ostringstream m_stream;
};

// A directory of its own for the running test, deleted with the object. It can only be made inside
// a test, since the name comes from current_test_info(), which is null elsewhere.
class TempDir {
public:
    TempDir() {
        m_path = std::filesystem::temp_directory_path() /
                 ("SimpleImageTest-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted earlier run may have left under the same name; a directory that
        // does not exist is no error here.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A PNG written byte by byte from the format (8-bit RGBA, filter 0), so the
// loading test does not depend on the image library's own writer.
void writeRgbaPng(const std::string& path, int w, int h, const Bytes& rgba) {
    // PNG stores numbers with the highest byte first, so a width of 2 becomes 0, 0, 0, 2. The cast
    // keeps the low 8 bits of each shifted value.
    auto be32 = [](Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<unsigned char>(v >> s));
    };
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length field counts the body alone, while the checksum covers the type and the body but
    // not the length. That is why the two are joined in one buffer first.
    auto chunk = [&](const char* type, const Bytes& body) {
        be32(file, static_cast<uint32_t>(body.size()));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        file.insert(file.end(), typed.begin(), typed.end());
        be32(file, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    };
    Bytes ihdr;
    be32(ihdr, static_cast<uint32_t>(w));
    be32(ihdr, static_cast<uint32_t>(h));
    // The three zeros are the compression method, the filter method and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // depth 8, colour type RGBA
    chunk("IHDR", ihdr);
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        // Every row starts with its filter byte, 0 for unfiltered pixels, so a 2 x 2 image packs 2
        // x (1 + 8) = 18 bytes.
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4);
    }
    // packedSize goes in as the room available and comes back as the length used, so the buffer is
    // cut down afterwards; otherwise unused bytes would end up in the chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    // The temporary stream is closed at the end of this statement, so the test can load the file
    // straight away.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// A 2 x 1 image, red then blue, half-transparent blue.
const Bytes kRedBlue = {255, 0, 0, 255, 0, 0, 255, 128};

} // namespace

// --- Construction, copy, queries -------------------------------------------------------------

TEST(SimpleImageTest, EmptyImageHasNoBufferAndFixedMemSize) {
    SimpleImage empty;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    // The fixed part of memSize. The 24 byte image in the next test gives 144, which is 120 + 24.
    EXPECT_EQ(empty.memSize(), 120u);
    EXPECT_EQ(empty.channels(), 0);
    // There are no pixels to divide by, so the average of an empty image is defined as 0, and its
    // channels count as blank.
    EXPECT_EQ(empty.greyAverage(), 0);
    EXPECT_TRUE(empty.isChannelBlank(0));
}

TEST(SimpleImageTest, ConstructorsCopyOrTakeTheBuffer) {
    SimpleImage sized(3, 2, 4);
    EXPECT_EQ(sized.size, 24u);
    EXPECT_EQ(sized.channels(), 4);
    EXPECT_EQ(sized.memSize(), 144u);

    Bytes pixels = {1, 2, 3, 4, 5, 6};
    SimpleImage copied(pixels.data(), pixels.size(), 2, 1, true);
    // Changing the source afterwards shows that the image holds its own copy.
    pixels[0] = 99;
    EXPECT_EQ(bytesOf(copied), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(copied.channels(), 3);

    // With the last argument false the image takes over this very buffer, so it comes from
    // G3D::System::malloc and is not freed here.
    auto* owned = static_cast<unsigned char*>(G3D::System::malloc(4));
    owned[0] = 7;
    SimpleImage taken(owned, 4, 2, 2, false);
    EXPECT_EQ(taken.data, owned);
    EXPECT_EQ(taken.channels(), 1);
}

TEST(SimpleImageTest, CopyAndAssignmentAreDeep) {
    SimpleImage a = imageOf({10, 20, 30, 40}, 2, 2);
    SimpleImage b(a);
    ASSERT_NE(b.data, a.data);
    EXPECT_EQ(bytesOf(b), bytesOf(a));
    // The target already holds a smaller buffer, so the assignment has to replace the size and
    // dimensions as well as the bytes.
    SimpleImage c = imageOf({1}, 1, 1);
    c = a;
    ASSERT_NE(c.data, a.data);
    EXPECT_EQ(bytesOf(c), bytesOf(a));
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 2);
    // Self-assignment must not release the buffer before copying from it.
    c = c;
    EXPECT_EQ(bytesOf(c), bytesOf(a));
    SimpleImage emptyCopy{SimpleImage()};
    EXPECT_EQ(emptyCopy.data, nullptr);
}

TEST(SimpleImageTest, GreyAverageAndBlankChannels) {
    SimpleImage grey = imageOf({0, 1, 2, 6}, 2, 2);
    EXPECT_EQ(grey.greyAverage(), 2); // 9 / 4 truncated
    // Channels are read with a step of 4: channel 1 is bytes 1 and 5, both 0, while channel 0 is 5
    // and 7.
    SimpleImage rgba = imageOf({5, 0, 0, 0, 7, 0, 9, 0}, 2, 1);
    EXPECT_FALSE(rgba.isChannelBlank(0));
    EXPECT_TRUE(rgba.isChannelBlank(1));
    EXPECT_FALSE(rgba.isChannelBlank(2));
    EXPECT_TRUE(rgba.isChannelBlank(3));
    // Channel 0 is non-zero in both pixels: blank under a mask only when both are 1 there.
    const Bytes both = {1, 0, 0, 0, 1, 0, 0, 0};
    // A 1 in the mask takes that pixel out of the check. Here the second pixel, with value 7,
    // still counts, so the channel is not blank.
    const Bytes one = {1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(rgba.isChannelBlank(0, both.data()));
    EXPECT_FALSE(rgba.isChannelBlank(0, one.data()));
}

// --- Zlib streams -------------------------------------------------------------------------------

TEST(SimpleImageTest, ZRoundTripRestoresBytesAndKeepsSize) {
    // 8192 bytes in runs of seven equal values, regular enough that the stream must come out
    // smaller.
    Bytes pixels(4 * 64 * 32);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>((i / 7) % 251);
    SimpleImage image = imageOf(pixels, 64, 32);
    auto packed = image.compressZ(4);
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->size, image.size);
    EXPECT_EQ(packed->width, 64);
    EXPECT_EQ(packed->height, 32);
    EXPECT_FALSE(packed->padded);
    // compressZ returns a new image and leaves its source alone.
    EXPECT_EQ(bytesOf(image), pixels);

    // The stream's length has nothing to do with 64 x 32 pixels, so a copy has to go by the size
    // field and not by the dimensions.
    SimpleImage copy(*packed);
    EXPECT_EQ(copy.width, 64);
    EXPECT_EQ(bytesOf(copy), bytesOf(*packed));
    // The caller supplies the raw size. Width and height stayed with the stream, so the unpacked
    // image is complete again.
    ASSERT_TRUE(copy.decompressZ(pixels.size()));
    EXPECT_EQ(bytesOf(copy), pixels);
    EXPECT_EQ(copy.width, 64);
    EXPECT_EQ(copy.height, 32);
}

TEST(SimpleImageTest, ZCompressesSmallIncompressibleImages) {
    // Noise does not shrink: the stream is larger than the pixels, and the
    // output buffer must still hold it.
    for (int side : {4, 5, 8, 10, 33}) {
        // For side 4 this is 64 bytes. Zlib's 2 byte header and 4 byte checksum alone push the
        // stream of such noise past the pixel size.
        Bytes pixels(4 * side * side);
        unsigned state = 12345u + unsigned(side);
        for (auto& b : pixels) {
            // A fixed generator makes the noise the same in every run. The top byte is taken
            // because the low bits of such a generator repeat quickly.
            state = state * 1103515245u + 12345u;
            b = static_cast<unsigned char>(state >> 24);
        }
        auto packed = imageOf(pixels, side, side).compressZ(12);
        ASSERT_TRUE(packed) << side;
        ASSERT_TRUE(packed->decompressZ(pixels.size())) << side;
        EXPECT_EQ(bytesOf(*packed), pixels) << side;
    }
}

TEST(SimpleImageTest, ZLevelIsClampedToLibdeflateRange) {
    Bytes pixels(5000);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>((i * i) % 13);
    SimpleImage image = imageOf(pixels, 50, 100);
    // Compresses the same pixels with libdeflate itself. The level must already be within 0 to 12,
    // as the allocation returns null for others.
    auto reference = [&](int level) {
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        // Sized for the worst case first, then cut to the length that the compressor returns.
        Bytes out(libdeflate_zlib_compress_bound(c, pixels.size()));
        out.resize(libdeflate_zlib_compress(c, pixels.data(), pixels.size(), out.data(), out.size()));
        libdeflate_free_compressor(c);
        return out;
    };
    // 20 is lowered to 12 and -3 raised to 0; 4 shows that a level within the range is used as it
    // is.
    for (auto [asked, used] : {std::pair{20, 12}, std::pair{-3, 0}, std::pair{4, 4}}) {
        auto packed = image.compressZ(asked);
        ASSERT_TRUE(packed) << asked;
        EXPECT_EQ(bytesOf(*packed), reference(used)) << "level " << asked;
    }
}

TEST(SimpleImageTest, ZDecompressFailuresLeaveTheStream) {
    Bytes pixels(4000, 42);
    auto packed = imageOf(pixels, 40, 25).compressZ(6);
    ASSERT_TRUE(packed);
    const Bytes stream = bytesOf(*packed);

    SimpleImage tooSmall = imageOf(stream, 40, 25);
    // One byte short of the 4000 needed is enough to fail, and the stream must still be there
    // afterwards.
    EXPECT_FALSE(tooSmall.decompressZ(pixels.size() - 1));
    EXPECT_EQ(bytesOf(tooSmall), stream);

    SimpleImage truncated = imageOf(Bytes(stream.begin(), stream.begin() + stream.size() / 2), 40, 25);
    EXPECT_FALSE(truncated.decompressZ(pixels.size()));
    EXPECT_EQ(truncated.size, stream.size() / 2);

    Bytes corrupt = stream;
    // The checksum is the last four bytes, so the packed data still decodes and only the final
    // comparison can notice the change.
    corrupt[corrupt.size() - 1] ^= 0xFF; // Adler-32 checksum
    SimpleImage bad = imageOf(corrupt, 40, 25);
    EXPECT_FALSE(bad.decompressZ(pixels.size()));
    EXPECT_EQ(bytesOf(bad), corrupt);
}

TEST(SimpleImageTest, ZDecompressIgnoresAnOverstatedRawSize) {
    // A declared size of 1 TiB must not be allocated; the real length is kept.
    Bytes pixels(300, 9);
    auto packed = imageOf(pixels, 300, 1).compressZ(6);
    ASSERT_TRUE(packed);
    // The cast comes before the shift because shifting a plain int by 40 is undefined.
    ASSERT_TRUE(packed->decompressZ(size_t(1) << 40));
    EXPECT_EQ(bytesOf(*packed), pixels);
    SimpleImage empty;
    EXPECT_FALSE(empty.decompressZ(10));
}

// --- JPEG streams ---------------------------------------------------------------------------------

TEST(SimpleImageTest, JPEGOfEmptyImageIsNullWithoutLogging) {
    CapturedLog log;
    SimpleImage empty;
    EXPECT_FALSE(empty.compressJPEG(90));
    EXPECT_FALSE(empty.decompressJPEG());
    // An empty image is a quiet failure, unlike the broken streams further down, which must log.
    EXPECT_EQ(log.text(), "");
}

TEST(SimpleImageTest, JPEGRoundTripGivesRgbaOfSameSize) {
    const int w = 24, h = 10;
    Bytes pixels;
    // One flat colour keeps the loss of JPEG small, so a tolerance of 3 per channel is enough
    // below.
    for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {200, 40, 90, 255});
    SimpleImage image = imageOf(pixels, w, h);
    auto jpeg = image.compressJPEG(90);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, w);
    EXPECT_EQ(jpeg->height, h);
    ASSERT_GT(jpeg->size, 2u);
    // FF D8 is the marker that every JPEG stream starts with.
    EXPECT_EQ(jpeg->data[0], 0xFF);
    EXPECT_EQ(jpeg->data[1], 0xD8);
    ASSERT_TRUE(jpeg->decompressJPEG());
    EXPECT_EQ(jpeg->width, w);
    EXPECT_EQ(jpeg->height, h);
    // JPEG stores no alpha, yet decoding gives four channels: 24 x 10 x 4 = 960 bytes, with alpha
    // set to 255.
    ASSERT_EQ(jpeg->size, size_t(4 * w * h));
    EXPECT_EQ(jpeg->channels(), 4);
    for (size_t i = 0; i < jpeg->size; i += 4) {
        EXPECT_NEAR(jpeg->data[i + 0], 200, 3);
        EXPECT_NEAR(jpeg->data[i + 1], 40, 3);
        EXPECT_NEAR(jpeg->data[i + 2], 90, 3);
        EXPECT_EQ(jpeg->data[i + 3], 255);
    }
}

#if defined(__GLIBC__)
// A preview lives as long as its panel: its block is the stream's size, not
// the worst case the encoder was given (over 200 KB for this picture).
TEST(SimpleImageTest, JPEGKeepsABlockOfTheStreamsSize) {
    const int w = 320, h = 180;
    // 320 x 180 x 4 = 230400 bytes of plain white, which packs to a tiny part of that.
    SimpleImage image = imageOf(Bytes(size_t(4 * w * h), 255), w, h);
    auto jpeg = image.compressJPEG(90);
    ASSERT_TRUE(jpeg);
    ASSERT_LT(jpeg->size, 20000u);
    // malloc_usable_size gives the real size of the block, which the allocator may round up; the
    // 64 bytes leave room for that.
    EXPECT_LT(malloc_usable_size(jpeg->data), jpeg->size + 64);
}
#endif

TEST(SimpleImageTest, JPEGRefusesABufferSmallerThanItsPixels) {
    // 8 x 8 pixels at three bytes are 192 bytes, but the encoder reads four per pixel, 256, and
    // would run past the end.
    SimpleImage rgb = imageOf(Bytes(3 * 8 * 8, 100), 8, 8);
    EXPECT_FALSE(rgb.compressJPEG(90));
}

TEST(SimpleImageTest, TruncatedOrLyingJPEGFailsAndLeavesStream) {
    Bytes pixels;
    // The changing colours make the scan data longer than the 40 bytes that the cut below keeps.
    for (int i = 0; i < 32 * 32; ++i)
        pixels.insert(pixels.end(), {static_cast<unsigned char>(i), 100, static_cast<unsigned char>(i * 7), 255});
    auto jpeg = imageOf(pixels, 32, 32).compressJPEG(80);
    ASSERT_TRUE(jpeg);
    const Bytes stream = bytesOf(*jpeg);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* logged;
    };
    std::vector<Case> cases;
    // Cut a little after the start of the scan: every header is there, the data is not.
    size_t scan = 0;
    // FF DA starts the scan. The search begins after the two byte start marker and stops at the
    // first match; 0 means not found.
    for (size_t i = 2; i + 1 < stream.size() && scan == 0; ++i)
        if (stream[i] == 0xFF && stream[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);
    ASSERT_LT(scan + 40, stream.size());
    // The logged prefix tells which step failed: this stream passes the header step and fails
    // while decoding, the next one already fails at the header.
    cases.push_back(
        {"truncated", Bytes(stream.begin(), stream.begin() + scan + 40), "TurboJPEG Decompress ERROR:\n\t"});
    cases.push_back(
        {"header only", Bytes(stream.begin(), stream.begin() + 10), "TurboJPEG Decompress Header ERROR:\n\t"});
    // The frame header (SOF0: FF C0, length, precision, height, width) claims 60000 x 60000.
    Bytes lying = stream;
    bool patched = false;
    // Counted from the marker, bytes 5 and 6 are the height and 7 and 8 the width. EA 60 is 234 x
    // 256 + 96 = 60000. Decoded to RGBA that would take 14.4 billion bytes, so the stream has to
    // be refused at the header step.
    for (size_t i = 2; i + 8 < lying.size(); ++i) {
        if (lying[i] == 0xFF && lying[i + 1] == 0xC0) {
            lying[i + 5] = 0xEA;
            lying[i + 6] = 0x60;
            lying[i + 7] = 0xEA;
            lying[i + 8] = 0x60;
            patched = true;
            break;
        }
    }
    ASSERT_TRUE(patched);
    cases.push_back({"lying size", lying, "TurboJPEG Decompress Header ERROR:\n\t"});

    for (const Case& c : cases) {
        // A new capture for each case, so a message from the case before cannot satisfy the check.
        CapturedLog log;
        SimpleImage image = imageOf(c.bytes, 32, 32);
        EXPECT_FALSE(image.decompressJPEG()) << c.name;
        EXPECT_EQ(bytesOf(image), c.bytes) << c.name;
        EXPECT_EQ(image.width, 32) << c.name;
        // rfind from position 0 tests for a prefix; the rest of the message is the library's own
        // wording and is left open.
        EXPECT_EQ(log.text().rfind(c.logged, 0), 0u) << c.name << ": " << log.text();
    }
}

// --- Files ------------------------------------------------------------------------------------------

TEST(SimpleImageTest, MissingOrUnreadableFileGivesEmptyImageAndError) {
    TempDir dir;
    std::string error;
    SimpleImage missing(dir.file("nothing.png"), &error);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.size, 0u);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.back(), '\n');

    // The name promises a PNG but the content is none, so the loader has to fail on the bytes and
    // not just on a missing file.
    std::ofstream(dir.file("junk.png")) << "not an image at all";
    std::string junkError;
    SimpleImage junk(dir.file("junk.png"), &junkError);
    EXPECT_EQ(junk.data, nullptr);
    EXPECT_EQ(junk.size, 0u);
    EXPECT_FALSE(junkError.empty());
}

TEST(SimpleImageTest, LoadedPngIsRgbaTopRowFirst) {
    TempDir dir;
    // 2 x 2: top row red, blue; bottom row green, white.
    const Bytes pixels = {255, 0, 0, 255, 0, 0, 255, 128, 0, 255, 0, 255, 255, 255, 255, 255};
    // The half-transparent blue pixel also shows that loading does not multiply colours by alpha,
    // and the differing rows would reveal a flipped image.
    writeRgbaPng(dir.file("in.png"), 2, 2, pixels);
    SimpleImage image(dir.file("in.png"));
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(bytesOf(image), pixels);
}

TEST(SimpleImageTest, SavedPngKeepsRedAndBlue) {
    TempDir dir;
    SimpleImage image = imageOf(kRedBlue, 2, 1);
    const std::string path = dir.file("out.png");
    ASSERT_TRUE(image.saveImage(path));
    // No file with the .temp ending may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".temp"));
    // Saving must not leave the image itself with swapped channels or flipped rows.
    EXPECT_EQ(bytesOf(image), kRedBlue);

    // Read back through the library's named colour fields, not its byte order.
    FIBITMAP* dib = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(FreeImage_GetBPP(dib), 32u);
    RGBQUAD left, right;
    ASSERT_TRUE(FreeImage_GetPixelColor(dib, 0, 0, &left));
    ASSERT_TRUE(FreeImage_GetPixelColor(dib, 1, 0, &right));
    // The colours were copied into left and right, so the bitmap can go before they are compared.
    FreeImage_Unload(dib);
    EXPECT_EQ((Bytes{left.rgbRed, left.rgbGreen, left.rgbBlue, left.rgbReserved}), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ((Bytes{right.rgbRed, right.rgbGreen, right.rgbBlue, right.rgbReserved}), (Bytes{0, 0, 255, 128}));

    // And back into an image unchanged.
    SimpleImage again(path);
    EXPECT_EQ(bytesOf(again), kRedBlue);
}

TEST(SimpleImageTest, SaveRefusesUnknownFormatAndUnwritableDepth) {
    TempDir dir;
    SimpleImage rgba = imageOf(kRedBlue, 2, 1);
    EXPECT_FALSE(rgba.saveImage(dir.file("out.unknownext")));
    // JPEG cannot be written at 32 bits per pixel.
    EXPECT_FALSE(rgba.saveImage(dir.file("out.jpg")));
    // A refused save must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
    // The same path works at 24 bits, so the refusal above came from the depth and not from the
    // name or the format.
    SimpleImage rgb = imageOf({255, 0, 0, 0, 0, 255}, 2, 1);
    EXPECT_TRUE(rgb.saveImage(dir.file("out.jpg")));
}

TEST(SimpleImageTest, ToFreeImageFlipsRowsIntoLibraryOrder) {
    // 1 x 2 RGB: top red, bottom blue; scan line 0 is the bottom row.
    SimpleImage rgb = imageOf({255, 0, 0, 0, 0, 255}, 1, 2);
    // The caller owns the returned bitmap, so it goes straight into a unique_ptr. A layout that
    // cannot be converted gives null, as the two-channel image below shows.
    std::unique_ptr<fipImage> bitmap(rgb.toFreeImage());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getBitsPerPixel(), 24u);
    RGBQUAD bottom, top;
    ASSERT_TRUE(bitmap->getPixelColor(0, 0, &bottom));
    ASSERT_TRUE(bitmap->getPixelColor(0, 1, &top));
    EXPECT_EQ((Bytes{top.rgbRed, top.rgbGreen, top.rgbBlue}), (Bytes{255, 0, 0}));
    EXPECT_EQ((Bytes{bottom.rgbRed, bottom.rgbGreen, bottom.rgbBlue}), (Bytes{0, 0, 255}));
    SimpleImage twoChannels = imageOf({1, 2}, 1, 1);
    EXPECT_EQ(twoChannels.toFreeImage(), nullptr);
}

// --- Conversions -----------------------------------------------------------------------------------------

TEST(SimpleImageTest, ChannelConversions) {
    struct Case {
        const char* name;
        Bytes in;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*convert)(SimpleImage&);
        Bytes expected;
    };
    // All inputs are 2 x 1, so the byte count sets the layout: 2 bytes are grey, 6 RGB and 8 RGBA.
    // In rgbaToRgb the opaque 9 must stay 9, although 9 x 255 >> 8 is 8, so full alpha copies the
    // pixel. In the same way alpha 0 gives the exact background.
    const std::vector<Case> cases = {
        {"greyToRgba", {0, 200}, [](SimpleImage& i) { i.greyToRgba(); }, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"greyToRgba colour", {0, 200}, [](SimpleImage& i) { i.greyToRgba(1, 2, 3); }, {1, 2, 3, 0, 1, 2, 3, 200}},
        {"rgbaToGrey alpha", {1, 2, 3, 4, 5, 6, 7, 8}, [](SimpleImage& i) { i.rgbaToGrey(3); }, {4, 8}},
        {"rgbaToGrey green", {1, 2, 3, 4, 5, 6, 7, 8}, [](SimpleImage& i) { i.rgbaToGrey(1); }, {2, 6}},
        // Alpha 128 over background 100: (127 * 100 >> 8) + (200 * 128 >> 8) = 49 + 100.
        {"rgbaToRgb",
         {200, 0, 255, 128, 9, 9, 9, 255},
         [](SimpleImage& i) { i.rgbaToRgb(100, 100, 100); },
         {149, 49, 176, 9, 9, 9}},
        {"rgbaToRgb transparent",
         {1, 2, 3, 0, 1, 2, 3, 0},
         [](SimpleImage& i) { i.rgbaToRgb(7, 8, 9); },
         {7, 8, 9, 7, 8, 9}},
        {"rgbaToRgbSimple", {1, 2, 3, 4, 5, 6, 7, 8}, [](SimpleImage& i) { i.rgbaToRgbSimple(); }, {1, 2, 3, 5, 6, 7}},
        {"rgbToRgbxSimple", {1, 2, 3, 5, 6, 7}, [](SimpleImage& i) { i.rgbToRgbxSimple(); }, {1, 2, 3, 0, 5, 6, 7, 0}},
        {"bgraToRgba", {1, 2, 3, 4, 5, 6, 7, 8}, [](SimpleImage& i) { i.bgraToRgba(); }, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"bgrToRgb", {1, 2, 3, 5, 6, 7}, [](SimpleImage& i) { i.bgrToRgb(); }, {3, 2, 1, 7, 6, 5}},
    };
    for (const Case& c : cases) {
        SimpleImage image = imageOf(c.in, 2, 1);
        c.convert(image);
        EXPECT_EQ(bytesOf(image), c.expected) << c.name;
        EXPECT_EQ(image.width, 2) << c.name;
    }
}

TEST(SimpleImageTest, ConversionOfTheWrongLayoutChangesNothing) {
    SimpleImage rgb = imageOf({1, 2, 3, 5, 6, 7}, 2, 1);
    // None of these three fits three channels: the first needs one, the others four. Each has to
    // return without touching the bytes.
    rgb.greyToRgba();
    rgb.rgbaToGrey(3);
    rgb.bgraToRgba();
    EXPECT_EQ(bytesOf(rgb), (Bytes{1, 2, 3, 5, 6, 7}));
}

TEST(SimpleImageTest, AlignGrey32bitPadsRows) {
    SimpleImage grey = imageOf({1, 2, 3, 4, 5, 6}, 3, 2);
    grey.alignGrey32bit();
    // The flag tells that the size no longer equals width x height: 3 x 2 is 6, but the buffer now
    // has 8 bytes.
    EXPECT_TRUE(grey.padded);
    EXPECT_EQ(bytesOf(grey), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
    // Rows of 4 bytes are already aligned, so nothing is added and the flag stays false.
    SimpleImage aligned = imageOf({1, 2, 3, 4}, 4, 1);
    aligned.alignGrey32bit();
    EXPECT_FALSE(aligned.padded);
}

// --- Per-pixel operations ------------------------------------------------------------------------------

TEST(SimpleImageTest, InvertOffsetAndAlpha) {
    SimpleImage grey = imageOf({0, 55, 255}, 3, 1);
    grey.fastGreyInvert();
    EXPECT_EQ(bytesOf(grey), (Bytes{255, 200, 0}));

    // Inverting skips alpha but not transparent pixels: the second one has alpha 0 and still turns
    // from 250, 5, 6 into 5, 250, 249.
    SimpleImage rgba = imageOf({250, 0, 10, 200, 250, 5, 6, 0}, 2, 1);
    rgba.fastRGBAInvert();
    EXPECT_EQ(bytesOf(rgba), (Bytes{5, 255, 245, 200, 5, 250, 249, 0}));

    SimpleImage offset = imageOf({250, 0, 10, 200, 250, 5, 6, 0}, 2, 1);
    // Here the transparent pixel is left alone. Values wrap instead of clamping: 250 + 10 = 260
    // becomes 4, and below 4 - 20 = -16 becomes 240.
    offset.fastRGBAOffset(10);
    EXPECT_EQ(bytesOf(offset), (Bytes{4, 10, 20, 200, 250, 5, 6, 0}));
    offset.fastRGBAOffset(-20);
    EXPECT_EQ(bytesOf(offset), (Bytes{240, 246, 0, 200, 250, 5, 6, 0}));

    SimpleImage alpha = imageOf({1, 2, 3, 200, 1, 2, 3, 255}, 2, 1);
    // The product is divided by 256 and not by 255: 255 x 128 / 256 = 127.5, cut to 127, where 255
    // would give 128.
    alpha.multiplyAlpha(128);
    EXPECT_EQ(bytesOf(alpha), (Bytes{1, 2, 3, 100, 1, 2, 3, 127}));

    alpha.clear();
    EXPECT_EQ(bytesOf(alpha), Bytes(8, 0));
}

TEST(SimpleImageTest, BrightnessContrastCurve) {
    struct Case {
        int brightness, contrast;
        unsigned char in, expected;
    };
    // Contrast 100 acts as a hard threshold at 128, which brightness shifts: -10 moves it to 138.
    // With contrast 0 the brightness is just added, and 20 - 30 clamps to 0.
    const std::vector<Case> cases = {
        {0, 100, 127, 0},
        {0, 100, 128, 255},
        {-10, 100, 137, 0},
        {-10, 100, 138, 255},
        // (100 - 127 + 10) * 100 / 50 + 127 - 100 = -7, + 100.
        {10, 50, 100, 93},
        // (200 - 127 + 10) * 2 + 127 - 200 = 93, + 200 clamps.
        {10, 50, 200, 255},
        // (200 - 127) * 50 / 100 + 127 - 200 + 10 = -26.5 -> -26, + 200.
        {10, -50, 200, 174},
        {-30, 0, 20, 0},
        {30, 0, 20, 50},
        {0, 0, 77, 77},
    };
    for (const Case& c : cases) {
        SimpleImage grey = imageOf({c.in}, 1, 1);
        grey.greyBrightnessContrast(c.brightness, c.contrast);
        EXPECT_EQ(grey.data[0], c.expected) << c.brightness << " " << c.contrast << " " << int(c.in);
    }
}

} // namespace SimpleImageTestCases
