#pragma once
// What the picture formats' header checks share: bounded views of a file's
// bytes, the header a check reads (what the decoder will allocate), the
// bounds it is held to, and the lines that refuse a picture for them.

#include "Base/BoundedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace G3D {
namespace PictureFormats {

// The most of a file's start read to find its size.
constexpr size_t kHeaderPrefixBytes = size_t(1) << 20;
// Every caller converts what is decoded to 32 bits a pixel, so no pixel
// is counted at less than that.
constexpr uint64_t kConvertedBytesPerPixel = 4;
// A progressive JPEG's decoder keeps every coefficient of the picture, two
// bytes each: a full-resolution picture of three components takes 6 bytes
// a pixel, and that much of the bound is admitted beside the bitmap.
constexpr uint64_t kCoefficientBytesPerBoundPixel = 6;
// The most steps (a segment or a byte between segments of a JPEG, a block
// or sub-block of a GIF) a header walk takes before the picture's first
// data: real files take a few dozen.
constexpr unsigned kMaxHeaderSteps = 1000000;

// A bounds-checked view of a file's bytes, for the header readers.
struct HeaderBytes {
    HeaderBytes() = default;
    HeaderBytes(std::vector<unsigned char> given) : bytes(std::move(given)) {}

    std::vector<unsigned char> bytes;

    bool has(size_t at, size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    uint32_t be16(size_t at) const { return (uint32_t(bytes[at]) << 8) | bytes[at + 1]; }
    uint32_t le16(size_t at) const { return (uint32_t(bytes[at + 1]) << 8) | bytes[at]; }
    uint64_t be32(size_t at) const { return (uint64_t(be16(at)) << 16) | be16(at + 2); }
    uint64_t le32(size_t at) const { return (uint64_t(le16(at + 2)) << 16) | le16(at); }
    uint32_t u16(size_t at, bool little) const { return little ? le16(at) : be16(at); }
    uint64_t u32(size_t at, bool little) const { return little ? le32(at) : be32(at); }
};

// One byte at a time from a file, through a window, for walks over a file's
// structure (a TGA's packets) that must not hold the file.
class WindowReader {
public:
    explicit WindowReader(const BoundedFile& source) : source(source) {}
    // The byte at offset at, or -1 past the end of the file.
    int at(uint64_t offset) {
        if (offset < windowStart || offset >= windowStart + window.bytes.size()) {
            windowStart = offset;
            window = source.readAt(offset, kWindowBytes);
            if (window.bytes.empty())
                return -1;
        }
        return window.bytes[size_t(offset - windowStart)];
    }

private:
    static constexpr size_t kWindowBytes = 64 * 1024;
    const BoundedFile& source;
    HeaderBytes window;
    uint64_t windowStart = 0;
};

// A view of a file's bytes that moves on as a walk over it goes: each look
// is a bounded read, never the whole file.
class MovingView {
public:
    explicit MovingView(const BoundedFile& file) : file(file) {}
    // Whether count bytes from at are in the file, and then in the view.
    bool has(uint64_t at, size_t count) {
        if (at >= start && at - start <= view.bytes.size() && count <= view.bytes.size() - (at - start))
            return true;
        start = at;
        view = file.readAt(at, std::max(count, kViewBytes));
        return view.has(0, count);
    }
    unsigned char byte(uint64_t at) const { return view.bytes[size_t(at - start)]; }
    uint32_t be16(uint64_t at) const { return view.be16(size_t(at - start)); }
    // count bytes from at, which has() has found in the view.
    HeaderBytes copy(uint64_t at, size_t count) const {
        HeaderBytes part;
        part.bytes.assign(view.bytes.begin() + std::ptrdiff_t(at - start),
                          view.bytes.begin() + std::ptrdiff_t(at - start + count));
        return part;
    }

private:
    static constexpr size_t kViewBytes = 64 * 1024;
    const BoundedFile& file;
    HeaderBytes view;
    uint64_t start = 0;
};

// What the decoder will allocate: the picture's size and the bytes a pixel
// of the bitmap it makes takes, and what it holds beside the bitmap.
struct PictureHeader {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bytesPerPixel = kConvertedBytesPerPixel;
    // A TIFF tile's pixels and the bytes each takes; 0 when not tiled.
    uint64_t tileWidth = 0;
    uint64_t tileHeight = 0;
    // A TIFF of grey and alpha samples of 8 or 16 bits, or of 2-bit grey,
    // which FreeImage reads wrong or not at all: decoded through libtiff by
    // our own hand.
    bool greyTiff = false;
    // An 8- or 16-bit CMYK TIFF, whose colours FreeImage truncates: taken to RGB
    // by our own hand, rounded.
    bool cmykTiff = false;
    // An RGBA TIFF whose colours are premultiplied by alpha (associated
    // alpha, as GIMP writes): FreeImage keeps them so; taken back to
    // straight colour as every other picture's is.
    bool premultipliedTiff = false;
    // A progressive JPEG's coefficients, in bytes; 0 when none are kept.
    uint64_t coefficientBytes = 0;
    // A BMP's rows as they lie from pixelsAt: plain or bit-field rows of
    // filePixelBits a pixel, or run-length codes of 8 or 4 bits a pixel.
    bool bmpRows = false;
    unsigned bmpRunLengthBits = 0;
    uint64_t pixelsAt = 0;
    uint64_t filePixelBits = 0;
    // A TIFF's strips or tiles: where their arrays of offsets and byte
    // counts lie, for the check that the file holds them.
    struct TiffArray {
        uint32_t type = 0;
        uint64_t count = 0;
        // The values' offset in the file, or the entry's own four bytes.
        uint64_t at = 0;
        HeaderBytes inEntry;
    };
    bool tiff = false;
    bool tiffLittle = true;
    TiffArray tiffOffsets;
    TiffArray tiffByteCounts;
    uint64_t tiffChunks = 0;
    // The bytes of the chunks' samples as they are decoded, and the file's
    // compression of them.
    uint64_t tiffRawBytes = 0;
    uint64_t tiffCompression = 1;
    // A run-length TGA: where its packets start and the bytes of a pixel.
    bool runLength = false;
    uint64_t packetsAt = 0;
    uint64_t filePixelBytes = 0;
    // What the header shows the rest of the file cannot hold, as the line
    // that refuses it (a chunk longer than the file); empty when nothing.
    std::string fault;
};

// a times b, or UINT64_MAX past it.
uint64_t product(uint64_t a, uint64_t b);
// The bytes a decoded pixel of samples samples of bitsPerSample bits takes,
// never fewer than kConvertedBytesPerPixel.
uint64_t bytesPerPixel(uint64_t bitsPerSample, uint64_t samples);

// Why a header is beyond maxPixels pixels, or beyond the bytes of as many
// 32-bit pixels; empty when it is within both.
std::string beyondBounds(const PictureHeader& header, unsigned long long maxPixels, const std::string& path);

// The lines that refuse a picture, each followed by the path.
inline constexpr char kSizeUnreadable[] = "The size of this picture cannot be read from its file: ";
inline constexpr char kCannotBeRead[] = "The picture cannot be read: ";
std::string tooManyPixels(uint64_t width, uint64_t height, unsigned long long maxPixels);

} // namespace PictureFormats
} // namespace G3D
