#include "Base/PictureFile.h"

#include "Base/BoundedFile.h"
#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/StringUtils.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace G3D {

namespace {

// The picture formats read from outside files. A file is decoded as the
// format its bytes are, whatever its name says, as the image library's own
// load does; a TGA, which has no signature, is taken by its name. Bytes of
// any other format are refused: they would reach some twenty decoders the
// program never asks for. A layered image (PSD) is none of them: the
// program's own reader takes it.
struct PictureType {
    FREE_IMAGE_FORMAT format;
    const char* name;
};
constexpr PictureType kTiff{FIF_TIFF, "TIFF"};
constexpr PictureType kJpeg{FIF_JPEG, "JPEG"};
constexpr PictureType kBmp{FIF_BMP, "BMP"};
constexpr PictureType kPng{FIF_PNG, "PNG"};
constexpr PictureType kGif{FIF_GIF, "GIF"};
constexpr PictureType kTga{FIF_TARGA, "TGA"};
constexpr PictureType kDds{FIF_DDS, "DDS"};
struct NamedType {
    const char* extension;
    const PictureType* type;
};
constexpr NamedType kExtensions[] = {
    {"tif", &kTiff}, {"tiff", &kTiff}, {"jpg", &kJpeg}, {"jpeg", &kJpeg}, {"bmp", &kBmp},
    {"png", &kPng},  {"gif", &kGif},   {"tga", &kTga},  {"dds", &kDds},
};

// The most of a file's start read to find its size.
constexpr size_t kHeaderPrefixBytes = size_t(1) << 20;
// Every caller converts what is decoded to 32 bits a pixel, so no pixel
// is counted at less than that.
constexpr uint64_t kConvertedBytesPerPixel = 4;
// A progressive JPEG's decoder keeps every coefficient of the picture, two
// bytes each: a full-resolution picture of three components takes 6 bytes
// a pixel, and that much of the bound is admitted beside the bitmap.
constexpr uint64_t kCoefficientBytesPerBoundPixel = 6;
// Encoders write a few dozen scans and segments at most; these bounds are
// far past any real file, and keep a file of empty scans or tables from
// costing a decode of the whole picture at each.
constexpr unsigned kMaxJpegScans = 200;
constexpr unsigned kMaxJpegSegments = 10000;
// TIFF tags and photometric interpretations that set the decoded size.
constexpr uint32_t kTiffImageWidth = 256;
constexpr uint32_t kTiffImageLength = 257;
constexpr uint32_t kTiffBitsPerSample = 258;
constexpr uint32_t kTiffPhotometric = 262;
constexpr uint32_t kTiffSamplesPerPixel = 277;
constexpr uint32_t kTiffTileWidth = 322;
constexpr uint32_t kTiffTileLength = 323;
constexpr uint32_t kTiffExtraSamples = 338;
constexpr uint32_t kTiffSampleFormat = 339;
constexpr uint32_t kTiffCompression = 259;
constexpr uint32_t kTiffStripOffsets = 273;
constexpr uint32_t kTiffRowsPerStrip = 278;
constexpr uint32_t kTiffStripByteCounts = 279;
constexpr uint32_t kTiffPlanarConfiguration = 284;
constexpr uint32_t kTiffTileOffsets = 324;
constexpr uint32_t kTiffTileByteCounts = 325;
constexpr uint64_t kTiffAssociatedAlpha = 1;
constexpr uint32_t kTiffPhotometricLogL = 32844;
constexpr uint32_t kTiffPhotometricLogLuv = 32845;
// FreeImage makes LogLuv pixels three floats.
constexpr uint64_t kTiffLogLuvBytesPerPixel = 12;

const PictureType* typeByName(const std::string& path) {
    const std::string name = FilePath::baseExt(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return nullptr;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const NamedType& named : kExtensions)
        if (extension == named.extension)
            return named.type;
    return nullptr;
}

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

// TGA: a colour-map kind of 0 or 1, an image kind FreeImage reads, and a
// pixel depth it decodes.
bool plausibleTga(const HeaderBytes& h) {
    if (!h.has(0, 18))
        return false;
    const unsigned colourMapType = h.bytes[1];
    const unsigned imageType = h.bytes[2];
    const unsigned depth = h.bytes[16];
    const bool knownType =
        imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const bool mapped = imageType == 1 || imageType == 9;
    return colourMapType <= 1 && knownType && knownDepth && (!mapped || colourMapType == 1);
}

// The admitted format the file's first bytes are, or none; a TGA only by
// its name.
const PictureType* typeByBytes(const HeaderBytes& h, const std::string& path) {
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (h.has(0, 8) && std::memcmp(h.bytes.data(), kPngSignature, 8) == 0)
        return &kPng;
    if (h.has(0, 3) && h.bytes[0] == 0xFF && h.bytes[1] == 0xD8 && h.bytes[2] == 0xFF)
        return &kJpeg;
    if (h.has(0, 4) && (std::memcmp(h.bytes.data(), "II*\0", 4) == 0 || std::memcmp(h.bytes.data(), "MM\0*", 4) == 0))
        return &kTiff;
    if (h.has(0, 6) && (std::memcmp(h.bytes.data(), "GIF87a", 6) == 0 || std::memcmp(h.bytes.data(), "GIF89a", 6) == 0))
        return &kGif;
    if (h.has(0, 4) && std::memcmp(h.bytes.data(), "DDS ", 4) == 0)
        return &kDds;
    if (h.has(0, 2) && h.bytes[0] == 'B' && h.bytes[1] == 'M')
        return &kBmp;
    if (typeByName(path) == &kTga && plausibleTga(h))
        return &kTga;
    return nullptr;
}

// The admitted format of an opened file, or the line that refuses it.
const PictureType* pictureType(const BoundedFile& source, const std::string& path, std::string& refusal) {
    if (!source.isOpen()) {
        refusal = source.refusal();
        return nullptr;
    }
    const PictureType* type = typeByBytes(source.readAt(0, 32), path);
    if (type)
        return type;
    const PictureType* named = typeByName(path);
    refusal = named ? FilePath::baseExt(path) + " is not a " + named->name + " picture; it was not read."
                    : FilePath::baseExt(path) + " is not a picture this program reads; it was not read.";
    return nullptr;
}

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

uint64_t product(uint64_t a, uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; }

uint64_t bytesPerPixel(uint64_t bitsPerSample, uint64_t samples) {
    if (bitsPerSample > 64 || samples > 64)
        return UINT64_MAX / 2;
    return std::max(kConvertedBytesPerPixel, (bitsPerSample * samples + 7) / 8);
}

// A chunk type as text, for a line: its letters only.
std::string chunkName(const HeaderBytes& h, size_t at) {
    std::string name;
    for (size_t i = 0; i < 4; ++i)
        name += std::isalpha(h.bytes[at + i]) ? char(h.bytes[at + i]) : '?';
    return name;
}

// PNG: IHDR is the first chunk. FreeImage keeps 16-bit samples, and widens
// grey with alpha to RGBA. The chunks in the prefix are walked by their
// lengths: libpng allocates what a chunk declares before it reads it, so a
// chunk longer than what remains of the file is the file's fault.
bool pngHeader(const HeaderBytes& h, uint64_t fileSize, PictureHeader& out) {
    if (!h.has(0, 26) || std::memcmp(&h.bytes[12], "IHDR", 4) != 0)
        return false;
    out.width = h.be32(16);
    out.height = h.be32(20);
    const uint32_t depth = h.bytes[24];
    static const uint64_t kSamples[] = {1, 0, 3, 1, 4, 0, 4};
    const uint32_t colourType = h.bytes[25];
    if (colourType >= sizeof kSamples / sizeof kSamples[0] || kSamples[colourType] == 0)
        return false;
    out.bytesPerPixel = bytesPerPixel(depth, kSamples[colourType]);
    size_t at = 8;
    while (h.has(at, 8)) {
        const uint64_t length = h.be32(at);
        if (length > 0x7FFFFFFF || uint64_t(at) + 12 + length > fileSize) {
            out.fault = format("The picture's %s chunk declares %llu bytes, more than the file holds: ",
                               chunkName(h, at + 4).c_str(), (unsigned long long)length);
            break;
        }
        if (std::memcmp(&h.bytes[at + 4], "IEND", 4) == 0)
            break;
        at += 12 + size_t(length);
    }
    return true;
}

// JPEG markers that stand alone, without a length: TEM, RSTn and SOI.
bool standaloneMarker(unsigned char marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }
// The start-of-frame markers, which hold the frame's size.
bool frameMarker(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
// The segments nothing of a JPEG's pixels depends on: comments and the
// application segments other than JFIF's and Adobe's (APP0, APP14).
bool leftOutSegment(unsigned char marker) {
    return marker == 0xFE || (marker >= 0xE1 && marker <= 0xEF && marker != 0xEE);
}
bool progressiveFrame(unsigned char marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// The blocks of each component of a frame (its segment from the marker
// on), rounded up to whole units of its sampling, as libjpeg lays them out.
struct JpegComponentBlocks {
    unsigned id = 0;
    uint64_t blocks = 0;
};
std::vector<JpegComponentBlocks> componentBlocks(const HeaderBytes& h, size_t frame, uint64_t width, uint64_t height) {
    const unsigned components = h.bytes[frame + 9];
    unsigned maxH = 1;
    unsigned maxV = 1;
    for (unsigned c = 0; c < components; ++c) {
        maxH = std::max(maxH, unsigned(h.bytes[frame + 11 + 3 * c] >> 4));
        maxV = std::max(maxV, unsigned(h.bytes[frame + 11 + 3 * c] & 15));
    }
    std::vector<JpegComponentBlocks> out;
    for (unsigned c = 0; c < components; ++c) {
        const uint64_t sh = std::max(1u, unsigned(h.bytes[frame + 11 + 3 * c] >> 4));
        const uint64_t sv = std::max(1u, unsigned(h.bytes[frame + 11 + 3 * c] & 15));
        uint64_t across = (width * sh + 8 * maxH - 1) / (8 * maxH);
        uint64_t down = (height * sv + 8 * maxV - 1) / (8 * maxV);
        across = (across + sh - 1) / sh * sh;
        down = (down + sv - 1) / sv * sv;
        out.push_back({h.bytes[frame + 10 + 3 * c], across * down});
    }
    return out;
}

// The coefficients libjpeg keeps for a whole picture: 64 coefficients of
// two bytes a block of every component.
uint64_t coefficientBytes(const HeaderBytes& h, size_t frame, uint64_t width, uint64_t height) {
    uint64_t total = 0;
    for (const JpegComponentBlocks& component : componentBlocks(h, frame, width, height))
        total += component.blocks * 64 * 2;
    return total;
}

// The work a JPEG's scans ask of the decoder: each scan passes over every
// block of the components it holds, whatever its data, so a file of many
// scans of next to no data costs a pass over the whole picture at each.
// Real encoders pass over a block a handful of times (libjpeg's own
// progression: six for grey, about five for colour); the bound is far past
// that, and a small picture's scans are never refused for it.
class JpegScanWork {
public:
    static constexpr uint64_t kMaxPassesABlock = 32;
    static constexpr uint64_t kAlwaysAdmittedBlockPasses = uint64_t(1) << 24;

    // The frame header, from its marker on; width and height from it.
    void setFrame(const HeaderBytes& frame) {
        m_components = componentBlocks(frame, 0, frame.be16(7), frame.be16(5));
        m_pictureBlocks = 0;
        for (const JpegComponentBlocks& component : m_components)
            m_pictureBlocks += component.blocks;
    }
    bool hasFrame() const { return !m_components.empty(); }
    // A scan header, from its marker on. False once the scans so far ask
    // for more than the bound.
    bool addScan(const HeaderBytes& scan) {
        if (!scan.has(4, 1))
            return true;
        const unsigned count = scan.bytes[4];
        for (unsigned i = 0; i < count && scan.has(5 + 2 * size_t(i), 1); ++i) {
            const unsigned id = scan.bytes[5 + 2 * size_t(i)];
            for (const JpegComponentBlocks& component : m_components)
                if (component.id == id) {
                    m_blockPasses += component.blocks;
                    break;
                }
        }
        return m_blockPasses <= bound();
    }
    // The line that refuses the picture for its scans' work.
    std::string refusal() const {
        return format("The picture's scans pass over its %llu blocks more than %llu times, more than can be read: ",
                      (unsigned long long)m_pictureBlocks, (unsigned long long)kMaxPassesABlock);
    }

private:
    uint64_t bound() const { return std::max(kAlwaysAdmittedBlockPasses, kMaxPassesABlock * m_pictureBlocks); }

    std::vector<JpegComponentBlocks> m_components;
    uint64_t m_pictureBlocks = 0;
    uint64_t m_blockPasses = 0;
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

// The most steps (a segment or a byte between segments of a JPEG, a block
// or sub-block of a GIF) a header walk takes before the picture's first
// data: real files take a few dozen.
constexpr unsigned kMaxJpegHeaderSteps = 1000000;

// JPEG: the frame header among the segments before the first scan; the
// segments are walked by their lengths, so a frame header inside an
// embedded thumbnail is never taken for the picture's, and their bodies
// are passed over unread (a large colour profile before the frame too).
// The walk goes on to the first scan's header: a picture whose first scan
// holds fewer than all its components is kept whole as coefficients, as a
// progressive one is.
bool jpegHeader(const BoundedFile& file, PictureHeader& out) {
    MovingView h(file);
    if (!h.has(0, 2) || h.be16(0) != 0xFFD8)
        return false;
    uint64_t at = 2;
    HeaderBytes frame;
    bool progressive = false;
    bool scanned = false;
    JpegScanWork work;
    unsigned segments = 0;
    for (unsigned steps = 0; steps < kMaxJpegHeaderSteps && h.has(at, 2); ++steps) {
        if (h.byte(at) != 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = h.byte(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (standaloneMarker(marker)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || !h.has(at + 2, 2))
            break;
        const uint32_t length = h.be16(at + 2);
        if (length < 2 || at + 2 + length > file.size())
            break;
        if (!leftOutSegment(marker) && ++segments > kMaxJpegSegments) {
            out.fault =
                format("The picture is made of more than %u segments, more than can be read: ", kMaxJpegSegments);
            break;
        }
        if (marker == 0xDA) {
            if (frame.bytes.empty())
                break;
            if (!scanned && length >= 3 && h.has(at + 4, 1) && h.byte(at + 4) < frame.bytes[9])
                progressive = true;
            scanned = true;
            if (!h.has(at, 2 + size_t(length)))
                break;
            if (!work.addScan(h.copy(at, 2 + size_t(length)))) {
                out.fault = work.refusal();
                break;
            }
            // The scan's data, to the next marker: only within the prefix,
            // past which the decoder's input weighs the scans as they come.
            at += 2 + uint64_t(length);
            while (at < kHeaderPrefixBytes && h.has(at, 2) &&
                   !(h.byte(at) == 0xFF && h.byte(at + 1) != 0x00 && !(h.byte(at + 1) >= 0xD0 && h.byte(at + 1) <= 0xD7)))
                ++at;
            if (at >= kHeaderPrefixBytes)
                break;
            continue;
        }
        if (frameMarker(marker) && frame.bytes.empty()) {
            if (!h.has(at, 2 + size_t(length)))
                return false;
            frame = h.copy(at, 2 + size_t(length));
            if (length < 8 || length < 8 + 3 * uint32_t(frame.bytes[9]))
                return false;
            progressive = progressiveFrame(marker);
            out.height = frame.be16(5);
            out.width = frame.be16(7);
            out.bytesPerPixel = bytesPerPixel(8, frame.bytes[9]);
            work.setFrame(frame);
        }
        at += 2 + uint64_t(length);
    }
    if (frame.bytes.empty())
        return false;
    if (progressive)
        out.coefficientBytes = coefficientBytes(frame, 0, out.width, out.height);
    return true;
}

// BMP: the info header after the file header; an OS/2 header has 16-bit
// sides. A negative height is a top-down picture. Where its rows lie is
// kept, for the check that the file holds them.
bool bmpHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 26))
        return false;
    out.pixelsAt = h.le32(10);
    const uint64_t infoSize = h.le32(14);
    if (infoSize == 12) {
        out.width = h.le16(18);
        out.height = h.le16(20);
        out.filePixelBits = h.le16(24);
        out.bytesPerPixel = bytesPerPixel(h.le16(24), 1);
        out.bmpRows = true;
        return true;
    }
    if (infoSize < 40 || !h.has(0, 34))
        return false;
    const int32_t width = int32_t(uint32_t(h.le32(18)));
    const int32_t height = int32_t(uint32_t(h.le32(22)));
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    out.width = uint64_t(width);
    out.height = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
    out.filePixelBits = h.le16(28);
    out.bytesPerPixel = bytesPerPixel(h.le16(28), 1);
    const uint64_t compression = h.le32(30);
    // Plain rows, bit-field rows, and the two run-length forms.
    if (compression == 0 || compression == 3 || compression == 6)
        out.bmpRows = true;
    // Bit-field pixels of 16 or 32 bits reach the decoder as a whole copy
    // of 32-bit rows beside the bitmap it makes of them.
    if ((compression == 3 || compression == 6) && (out.filePixelBits == 16 || out.filePixelBits == 32))
        out.bytesPerPixel = 2 * kConvertedBytesPerPixel;
    else if (compression == 1 || compression == 2)
        out.bmpRunLengthBits = compression == 1 ? 8 : 4;
    return true;
}

// TGA: width and height from the fixed 18-byte header. A TGA 2 postage stamp
// is at most 255 x 255 pixels. A run-length picture's packets follow its
// identification and colour map.
bool tgaHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 18))
        return false;
    out.width = h.le16(12);
    out.height = h.le16(14);
    out.bytesPerPixel = bytesPerPixel(h.bytes[16], 1);
    const unsigned imageType = h.bytes[2];
    out.runLength = imageType >= 9 && imageType <= 11;
    const uint64_t mapBytes = h.bytes[1] == 1 ? uint64_t(h.le16(5)) * ((h.bytes[7] + 7u) / 8) : 0;
    out.packetsAt = 18 + uint64_t(h.bytes[0]) + mapBytes;
    out.filePixelBytes = (h.bytes[16] + 7u) / 8;
    return true;
}

// GIF: the logical screen, and the first image's own rectangle, which the
// decoder allocates when it is the larger. Only the first image is decoded.
// The blocks before it are walked by their sub-blocks' lengths in bounded
// reads, as many steps as a JPEG's header walk at most.
bool gifHeader(const BoundedFile& file, PictureHeader& out) {
    MovingView h(file);
    if (!h.has(0, 13))
        return false;
    const HeaderBytes screen = h.copy(0, 13);
    out.width = screen.le16(6);
    out.height = screen.le16(8);
    uint64_t at = 13;
    if (screen.bytes[10] & 0x80)
        at += uint64_t(3) << ((screen.bytes[10] & 7) + 1);
    unsigned steps = 0;
    while (h.has(at, 1) && ++steps < kMaxJpegHeaderSteps) {
        const unsigned char block = h.byte(at);
        if (block == 0x2C) {
            if (!h.has(at, 9))
                return false;
            const HeaderBytes image = h.copy(at, 9);
            out.width = std::max<uint64_t>(out.width, image.le16(5));
            out.height = std::max<uint64_t>(out.height, image.le16(7));
            return true;
        }
        if (block != 0x21 || !h.has(at, 2))
            return false;
        at += 2;
        // Sub-blocks, each led by its length, until a length of 0.
        while (h.has(at, 1) && h.byte(at) != 0 && ++steps < kMaxJpegHeaderSteps)
            at += uint64_t(h.byte(at)) + 1;
        ++at;
    }
    return false;
}

// DDS: the surface description follows the four-byte magic; FreeImage
// allocates from its height and width, and decodes the first surface only.
bool ddsHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 128))
        return false;
    out.height = h.le32(12);
    out.width = h.le32(16);
    return true;
}

// TIFF: the first directory, wherever the file puts it (often after the
// pixels); FreeImage decodes that one only and keeps the samples' type, so
// a pixel takes its samples' bits (16-bit and float ones included). A tag
// given twice is read as libtiff reads it: the first entry counts. A tiled
// picture's tile is allocated whole.
bool tiffHeader(const BoundedFile& file, PictureHeader& out) {
    const HeaderBytes start = file.readAt(0, 8);
    if (!start.has(0, 8))
        return false;
    const bool little = start.bytes[0] == 'I';
    if (start.u16(0, little) != (little ? 0x4949u : 0x4D4Du) || start.u16(2, little) != 42)
        return false;
    const uint64_t directory = start.u32(4, little);
    const HeaderBytes countBytes = file.readAt(directory, 2);
    if (!countBytes.has(0, 2))
        return false;
    const size_t entries = countBytes.u16(0, little);
    const HeaderBytes table = file.readAt(directory + 2, entries * 12);
    if (!table.has(0, entries * 12))
        return false;
    uint64_t bits = 1;
    uint64_t samples = 1;
    uint64_t photometric = 0;
    uint64_t extraSample = 0;
    uint64_t sampleFormat = 1;
    uint64_t rowsPerStrip = UINT32_MAX;
    uint64_t planar = 1;
    bool tiledArrays = false;
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = i * 12;
        const uint32_t tag = table.u16(at, little);
        const uint32_t type = table.u16(at + 2, little);
        const uint64_t count = table.u32(at + 4, little);
        // Integer values, as libtiff takes them for its integer fields:
        // BYTE, SHORT and LONG and their signed forms (a negative value
        // reads as no size at all); the first value, in the entry when it
        // fits there, else where the entry points.
        constexpr uint32_t kByte = 1, kShort = 3, kLong = 4, kSignedByte = 6, kSignedShort = 8, kSignedLong = 9;
        const uint32_t width = type == kByte || type == kSignedByte     ? 1
                               : type == kShort || type == kSignedShort ? 2
                               : type == kLong || type == kSignedLong   ? 4
                                                                        : 0;
        if (width == 0 || count == 0)
            continue;
        if (std::find(seen.begin(), seen.end(), tag) != seen.end())
            continue;
        seen.push_back(tag);
        HeaderBytes inEntry;
        inEntry.bytes.assign(table.bytes.begin() + long(at + 8), table.bytes.begin() + long(at + 12));
        if (tag == kTiffStripOffsets || tag == kTiffStripByteCounts || tag == kTiffTileOffsets ||
            tag == kTiffTileByteCounts) {
            PictureHeader::TiffArray& array =
                tag == kTiffStripOffsets || tag == kTiffTileOffsets ? out.tiffOffsets : out.tiffByteCounts;
            array.type = width;
            array.count = count;
            array.at = table.u32(at + 8, little);
            array.inEntry = inEntry;
            if (tag == kTiffTileOffsets || tag == kTiffTileByteCounts)
                tiledArrays = true;
        }
        const HeaderBytes values = count * width <= 4 ? inEntry : file.readAt(table.u32(at + 8, little), width);
        if (!values.has(0, width))
            return false;
        const uint64_t raw = width == 1 ? values.bytes[0] : width == 2 ? values.u16(0, little) : values.u32(0, little);
        const bool negative = (type == kSignedByte && raw >= 0x80) || (type == kSignedShort && raw >= 0x8000) ||
                              (type == kSignedLong && raw >= 0x80000000u);
        const uint64_t value = negative ? UINT64_MAX : raw;
        if (tag == kTiffImageWidth)
            out.width = value;
        else if (tag == kTiffImageLength)
            out.height = value;
        else if (tag == kTiffBitsPerSample)
            bits = value;
        else if (tag == kTiffSamplesPerPixel)
            samples = value;
        else if (tag == kTiffPhotometric)
            photometric = value;
        else if (tag == kTiffTileWidth)
            out.tileWidth = value;
        else if (tag == kTiffTileLength)
            out.tileHeight = value;
        else if (tag == kTiffExtraSamples)
            extraSample = value;
        else if (tag == kTiffSampleFormat)
            sampleFormat = value;
        else if (tag == kTiffCompression)
            out.tiffCompression = value;
        else if (tag == kTiffRowsPerStrip)
            rowsPerStrip = value;
        else if (tag == kTiffPlanarConfiguration)
            planar = value;
    }
    auto given = [&](uint32_t tag) { return std::find(seen.begin(), seen.end(), tag) != seen.end(); };
    if (!given(kTiffImageWidth) || !given(kTiffImageLength))
        return false;
    if (!given(kTiffTileWidth) || !given(kTiffTileLength))
        out.tileWidth = out.tileHeight = 0;
    // The chunks the decoder reads, and the bytes their samples make.
    constexpr uint64_t kTiffPlanarSeparate = 2;
    const uint64_t planes = planar == kTiffPlanarSeparate ? std::max<uint64_t>(1, samples) : 1;
    const uint64_t planeSamples = planar == kTiffPlanarSeparate ? 1 : samples;
    out.tiff = true;
    out.tiffLittle = little;
    if (out.tileWidth && out.tileHeight && tiledArrays) {
        const uint64_t across = (out.width + out.tileWidth - 1) / out.tileWidth;
        const uint64_t down = (out.height + out.tileHeight - 1) / out.tileHeight;
        out.tiffChunks = product(product(across, down), planes);
        out.tiffRawBytes = product(product(product((out.tileWidth * std::min<uint64_t>(bits * planeSamples, 1024) + 7) / 8,
                                                   out.tileHeight),
                                           product(across, down)),
                                   planes);
    } else {
        const uint64_t rows = rowsPerStrip == 0 ? out.height : std::min(rowsPerStrip, std::max<uint64_t>(1, out.height));
        out.tiffChunks = product((out.height + rows - 1) / std::max<uint64_t>(1, rows), planes);
        out.tiffRawBytes =
            product(product((out.width * std::min<uint64_t>(bits * planeSamples, 1024) + 7) / 8, out.height), planes);
    }
    // Grey with alpha is widened to RGBA.
    out.bytesPerPixel = bytesPerPixel(bits, samples == 2 ? 4 : samples);
    out.greyTiff = photometric <= 1 && ((samples == 2 && (bits == 8 || bits == 16)) || (samples == 1 && bits == 2));
    constexpr uint64_t kTiffPhotometricSeparated = 5;
    out.cmykTiff = samples == 4 && photometric == kTiffPhotometricSeparated && (bits == 8 || bits == 16);
    // FreeImage's widest pixels are four float samples, or five of CMYK and
    // alpha; more samples end its loader on an assertion.
    if (samples == 0 || samples > 5 || bits * samples > 128)
        out.fault = format("The picture's pixels are of %llu samples of %llu bits, more than can be read: ",
                           (unsigned long long)samples, (unsigned long long)bits);
    // FreeImage reads samples other than unsigned integers only as grey or
    // RGB: float or signed CMYK, palette or CIELab samples end its loader on
    // an assertion.
    constexpr uint64_t kTiffSampleFormatUnsigned = 1;
    constexpr uint64_t kTiffPhotometricRgbLast = 2;
    if (sampleFormat != kTiffSampleFormatUnsigned && photometric > kTiffPhotometricRgbLast &&
        photometric != kTiffPhotometricLogLuv && photometric != kTiffPhotometricLogL)
        out.fault = format("The picture's samples are of format %llu in colours of kind %llu, which cannot be read: ",
                           (unsigned long long)sampleFormat, (unsigned long long)photometric);
    // FreeImage takes half-float samples for 16-bit integers (a grey ramp
    // comes out in false colours), and decodes signed grey samples to a
    // kind no caller converts.
    constexpr uint64_t kTiffSampleFormatSigned = 2;
    constexpr uint64_t kTiffSampleFormatFloat = 3;
    if (sampleFormat == kTiffSampleFormatFloat && bits == 16)
        out.fault = "The picture's samples are 16-bit floating point, which cannot be read: ";
    if (sampleFormat == kTiffSampleFormatSigned && photometric <= 1)
        out.fault = "The picture's grey samples are signed, which cannot be read: ";
    // FreeImage makes 16-bit CIELab samples wrong colours (the 8-bit ones
    // it converts).
    constexpr uint64_t kTiffPhotometricCieLab = 8;
    if (photometric == kTiffPhotometricCieLab && bits == 16)
        out.fault = "The picture's colours are 16-bit CIELab, which cannot be read: ";
    constexpr uint64_t kTiffPhotometricRgb = 2;
    out.premultipliedTiff = samples == 4 && photometric == kTiffPhotometricRgb && extraSample == kTiffAssociatedAlpha;
    if (photometric == kTiffPhotometricLogLuv)
        out.bytesPerPixel = std::max(out.bytesPerPixel, kTiffLogLuvBytesPerPixel);
    return true;
}

// The size and pixel bytes the picture's header declares, read by us from
// a bounded prefix: the header-only load of FreeImage decodes a JPEG's Exif
// thumbnail.
bool readHeader(const PictureType& type, const BoundedFile& file, PictureHeader& header) {
    if (type.format == FIF_TIFF)
        return tiffHeader(file, header);
    if (type.format == FIF_JPEG)
        return jpegHeader(file, header);
    const HeaderBytes prefix = file.readAt(0, kHeaderPrefixBytes);
    switch (type.format) {
    case FIF_PNG: return pngHeader(prefix, file.size(), header);
    case FIF_BMP: return bmpHeader(prefix, header);
    case FIF_TARGA: return tgaHeader(prefix, header);
    case FIF_GIF: return gifHeader(file, header);
    case FIF_DDS: return ddsHeader(prefix, header);
    default: return false;
    }
}


// Why a header is beyond maxPixels pixels, or beyond the bytes of as many
// 32-bit pixels; empty when it is within both.
std::string beyondBounds(const PictureHeader& header, unsigned long long maxPixels, const std::string& path) {
    const uint64_t pixels = product(header.width, header.height);
    if (header.width == 0 || header.height == 0 || pixels > maxPixels)
        return format("The picture declares %llu x %llu pixels, more than the %llu that can be read: ",
                      (unsigned long long)header.width, (unsigned long long)header.height, maxPixels) +
               path;
    const uint64_t maxBytes = product(maxPixels, kConvertedBytesPerPixel);
    if (header.bytesPerPixel > maxBytes / pixels)
        return format("The picture declares %llu x %llu pixels of %llu bytes each, more than the %llu bytes that "
                      "can be read: ",
                      (unsigned long long)header.width, (unsigned long long)header.height,
                      (unsigned long long)header.bytesPerPixel, (unsigned long long)maxBytes) +
               path;
    if (header.tileWidth || header.tileHeight) {
        const uint64_t tileBytes = product(product(header.tileWidth, header.tileHeight), header.bytesPerPixel);
        if (header.tileWidth == 0 || header.tileHeight == 0 || tileBytes > maxBytes)
            return format("The picture declares tiles of %llu x %llu pixels of %llu bytes each, more than the %llu "
                          "bytes that can be read: ",
                          (unsigned long long)header.tileWidth, (unsigned long long)header.tileHeight,
                          (unsigned long long)header.bytesPerPixel, (unsigned long long)maxBytes) +
                   path;
    }
    const uint64_t maxCoefficientBytes = product(maxPixels, kCoefficientBytesPerBoundPixel);
    if (header.coefficientBytes > maxCoefficientBytes)
        return format("The picture declares %llu x %llu pixels whose coefficients take %llu bytes, more than the "
                      "%llu bytes that can be read: ",
                      (unsigned long long)header.width, (unsigned long long)header.height,
                      (unsigned long long)header.coefficientBytes, (unsigned long long)maxCoefficientBytes) +
               path;
    return {};
}

// Whether a run-length TGA's packets cover its pixels before the file
// ends: FreeImage's decoder reads on past its data when they do not. Only
// the packets' lead bytes are read.
bool tgaPacketsCover(const BoundedFile& file, const PictureHeader& header) {
    WindowReader reader(file);
    const uint64_t pixels = header.width * header.height;
    const uint64_t pixelBytes = std::max<uint64_t>(1, header.filePixelBytes);
    uint64_t covered = 0;
    uint64_t at = header.packetsAt;
    while (covered < pixels) {
        const int lead = reader.at(at);
        if (lead < 0)
            return false;
        const uint64_t count = uint64_t(lead & 0x7F) + 1;
        at += 1 + ((lead & 0x80) ? pixelBytes : count * pixelBytes);
        if (at > file.size())
            return false;
        covered += count;
    }
    return true;
}

// Whether a BMP's plain or bit-field rows lie within the file: the last
// row's pixels at least, without the padding some writers leave off.
bool bmpRowsFit(const BoundedFile& file, const PictureHeader& header) {
    const uint64_t bits = std::max<uint64_t>(1, header.filePixelBits);
    const uint64_t rowBytes = (header.width * bits + 31) / 32 * 4;
    const uint64_t lastRow = (header.width * bits + 7) / 8;
    const uint64_t need = header.pixelsAt + rowBytes * (header.height - 1) + lastRow;
    return need >= header.pixelsAt && need <= file.size();
}

// Whether a run-length BMP's codes reach its last row before they or the
// file end: the decoder fills what they leave with zeros, a whole picture
// of them from a file of one end code. Only the codes' bytes are read.
bool bmpRunsCover(const BoundedFile& file, const PictureHeader& header) {
    WindowReader reader(file);
    uint64_t at = header.pixelsAt;
    uint64_t row = 0;
    while (row + 1 < header.height) {
        const int count = reader.at(at);
        const int value = reader.at(at + 1);
        if (count < 0 || value < 0)
            return false;
        at += 2;
        if (count > 0)
            continue;
        if (value == 0) {
            ++row;
        } else if (value == 1) {
            return false;
        } else if (value == 2) {
            const int down = reader.at(at + 1);
            if (down < 0)
                return false;
            row += uint64_t(down);
            at += 2;
        } else {
            // A literal run of value pixels, padded to whole 16-bit words.
            const uint64_t bytes = header.bmpRunLengthBits == 8 ? uint64_t(value) : (uint64_t(value) + 1) / 2;
            at += (bytes + 1) / 2 * 2;
        }
    }
    return true;
}

// The most a chunk's bytes may be made smaller by the compressions whose
// bound is known (PackBits, deflate, LZW); 0 for the others, whose
// chunks are checked only to lie within the file.
uint64_t tiffMostShrunk(uint64_t compression) {
    switch (compression) {
    case 1: return 1;
    case 32773: return 64;
    case 8:
    case 32946: return 1032;
    case 5: return 4096;
    default: return 0;
    }
}

// One array of a TIFF's chunk offsets or byte counts, read from the file in
// bounded pieces: a picture of many small tiles has many entries.
class TiffValues {
public:
    TiffValues(const BoundedFile& file, const PictureHeader::TiffArray& array, bool little)
        : m_file(file), m_array(array), m_little(little) {}
    // The value at index, or UINT64_MAX where the file ends first.
    uint64_t operator()(uint64_t index) {
        const size_t width = m_array.type;
        if (m_array.count * width <= 4)
            return width == 2 ? m_array.inEntry.u16(size_t(index) * 2, m_little) : m_array.inEntry.u32(0, m_little);
        const uint64_t at = m_array.at + index * width;
        if (m_window.bytes.empty() || at < m_windowAt || at - m_windowAt + width > m_window.bytes.size()) {
            m_windowAt = at;
            m_window = m_file.readAt(at, kWindowBytes);
            if (!m_window.has(0, width))
                return UINT64_MAX;
        }
        const size_t in = size_t(at - m_windowAt);
        return width == 2 ? m_window.u16(in, m_little) : m_window.u32(in, m_little);
    }

private:
    static constexpr size_t kWindowBytes = 64 * 1024;
    const BoundedFile& m_file;
    const PictureHeader::TiffArray& m_array;
    const bool m_little;
    HeaderBytes m_window;
    uint64_t m_windowAt = 0;
};

// Whether a TIFF's strips or tiles lie within the file, as many as the
// picture has, and hold at least the bytes their samples can be made from.
// A file whose pixels are not there is refused before the decoder runs
// over a whole picture of nothing.
std::string tiffChunksFault(const BoundedFile& file, const PictureHeader& header) {
    const PictureHeader::TiffArray& offsets = header.tiffOffsets;
    const PictureHeader::TiffArray& counts = header.tiffByteCounts;
    const std::string size =
        format("%llu x %llu pixels", (unsigned long long)header.width, (unsigned long long)header.height);
    if (offsets.count == 0 || offsets.type < 2)
        return "The picture's " + size + " have no strips or tiles in the file: ";
    // A file without byte counts has them worked out by the decoder from
    // the picture's size (old writers left them out): its offsets are
    // checked alone.
    const bool counted = counts.count != 0;
    if (offsets.count < header.tiffChunks || (counted && counts.count < header.tiffChunks))
        return format("The picture's %s are in %llu strips or tiles, of which the file gives %llu: ", size.c_str(),
                      (unsigned long long)header.tiffChunks,
                      (unsigned long long)(counted ? std::min(offsets.count, counts.count) : offsets.count));
    TiffValues offsetAt(file, offsets, header.tiffLittle);
    TiffValues countAt(file, counts, header.tiffLittle);
    const uint64_t shrunk = tiffMostShrunk(header.tiffCompression);
    uint64_t total = 0;
    for (uint64_t i = 0; i < header.tiffChunks; ++i) {
        const uint64_t at = offsetAt(i);
        const uint64_t bytes = counted ? countAt(i) : 0;
        if (at == UINT64_MAX || bytes == UINT64_MAX || at > file.size() || bytes > file.size() - at)
            return "The picture's strips or tiles lie past the end of the file: ";
        total += bytes;
    }
    if (counted && shrunk && product(total, shrunk) < header.tiffRawBytes)
        return format("The picture's %s take %llu bytes, fewer than their samples can be made from: ", size.c_str(),
                      (unsigned long long)total);
    return {};
}

// Why a picture within its bounds cannot be read from what its file holds;
// empty when nothing says so.
std::string dataRefusal(const BoundedFile& file, const PictureHeader& header, const std::string& path) {
    if (!header.fault.empty())
        return header.fault + path;
    if ((header.runLength && !tgaPacketsCover(file, header)) ||
        (header.bmpRunLengthBits && !bmpRunsCover(file, header)))
        return format("The picture's run-length data end before its %llu x %llu pixels do: ",
                      (unsigned long long)header.width, (unsigned long long)header.height) +
               path;
    if (header.tiff) {
        const std::string fault = tiffChunksFault(file, header);
        if (!fault.empty())
            return fault + path;
    }
    if (header.bmpRows && !bmpRowsFit(file, header))
        return format("The file ends before the rows of its %llu x %llu pixels do: ",
                      (unsigned long long)header.width, (unsigned long long)header.height) +
               path;
    return {};
}

// The decoder's input: a FreeImageIO over the opened file, whose bytes a
// filter may leave out or put in as it passes them on, so that nothing of
// the file is held whole. The decoders read it in order; a seek back starts
// the filter again from the file's start.
class DecoderInput {
public:
    explicit DecoderInput(const BoundedFile& file) : file(file) { buffer.resize(kBufferBytes); }
    virtual ~DecoderInput() = default;
    DecoderInput(const DecoderInput&) = delete;
    DecoderInput& operator=(const DecoderInput&) = delete;

    FIBITMAP* load(FREE_IMAGE_FORMAT format, int flags) {
        FreeImageIO io{};
        io.read_proc = &DecoderInput::readProc;
        io.write_proc = nullptr;
        io.seek_proc = &DecoderInput::seekProc;
        io.tell_proc = &DecoderInput::tellProc;
        return FreeImage_LoadFromHandle(format, &io, static_cast<fi_handle>(this), flags);
    }
    // Why the filter stopped the file short; empty when it did not.
    const std::string& refusal() const { return stopped; }

protected:
    // One step of the filter at the input's position: set copyLeft,
    // skipLeft or inserted, or false at the end of what is passed on.
    virtual bool step() = 0;
    // Back to the file's start.
    virtual void restart() {}
    // The total length of what is passed on, when the filter knows it.
    virtual bool length(uint64_t& total) const {
        total = 0;
        return false;
    }
    // Whether what is passed on is the file itself, so that a seek moves
    // the input at once.
    virtual bool whole() const { return false; }

    // At least count bytes at the input's position, false when the file
    // ends first (what there is stays available).
    bool ensure(size_t count) {
        if (end - pos >= count)
            return true;
        std::memmove(buffer.data(), buffer.data() + pos, end - pos);
        bufferAt += pos;
        end -= pos;
        pos = 0;
        while (end < count && end < buffer.size()) {
            const size_t got = file.readInto(bufferAt + end, buffer.data() + end, buffer.size() - end);
            if (got == 0)
                break;
            end += got;
        }
        return end - pos >= count;
    }
    size_t available() const { return end - pos; }
    unsigned char peek(size_t at) const { return buffer[pos + at]; }
    uint32_t peekBe16(size_t at) const { return (uint32_t(peek(at)) << 8) | peek(at + 1); }
    uint64_t peekBe32(size_t at) const { return (uint64_t(peekBe16(at)) << 16) | peekBe16(at + 2); }
    uint32_t peekLe16(size_t at) const { return (uint32_t(peek(at + 1)) << 8) | peek(at); }
    uint64_t peekLe32(size_t at) const { return (uint64_t(peekLe16(at + 2)) << 16) | peekLe16(at); }
    // The file offset of the input's position.
    uint64_t inputAt() const { return bufferAt + pos; }
    const unsigned char* inputBytes() const { return buffer.data() + pos; }
    // Ends what is passed on, with the line that refuses the file.
    bool stop(const std::string& line) {
        stopped = line;
        return false;
    }

    const BoundedFile& file;
    uint64_t copyLeft = 0;
    uint64_t skipLeft = 0;
    std::vector<unsigned char> inserted;

private:
    static constexpr size_t kBufferBytes = 256 * 1024;

    size_t read(unsigned char* out, size_t count) {
        size_t got = 0;
        while (got < count) {
            if (insertedAt < inserted.size()) {
                const size_t n = std::min(count - got, inserted.size() - insertedAt);
                std::memcpy(out + got, inserted.data() + insertedAt, n);
                insertedAt += n;
                got += n;
                continue;
            }
            if (skipLeft) {
                const uint64_t n = std::min<uint64_t>(skipLeft, available());
                pos += size_t(n);
                skipLeft -= n;
                if (skipLeft) {
                    // Past the buffer: move the input on without reading.
                    bufferAt = std::min(file.size(), inputAt() + skipLeft);
                    pos = end = 0;
                    skipLeft = 0;
                }
                continue;
            }
            if (copyLeft) {
                if (!ensure(1)) {
                    copyLeft = 0;
                    ended = true;
                    break;
                }
                const size_t n = size_t(std::min<uint64_t>({copyLeft, available(), count - got}));
                std::memcpy(out + got, buffer.data() + pos, n);
                pos += n;
                copyLeft -= n;
                got += n;
                continue;
            }
            if (ended)
                break;
            inserted.clear();
            insertedAt = 0;
            if (!step())
                ended = true;
            // A step that passes nothing on only changes the filter's mode;
            // more than two in a row would never end.
            idleSteps = copyLeft || skipLeft || !inserted.empty() ? 0 : idleSteps + 1;
            if (idleSteps > 2)
                ended = true;
        }
        outAt += got;
        return got;
    }

    bool seek(uint64_t target) {
        if (whole()) {
            pos = end = 0;
            bufferAt = std::min(target, file.size());
            copyLeft = 0;
            ended = false;
            idleSteps = 0;
            outAt = target;
            return true;
        }
        if (target < outAt) {
            pos = end = 0;
            bufferAt = 0;
            copyLeft = skipLeft = 0;
            inserted.clear();
            insertedAt = 0;
            ended = false;
            idleSteps = 0;
            stopped.clear();
            outAt = 0;
            restart();
        }
        unsigned char scratch[4096];
        while (outAt < target)
            if (read(scratch, size_t(std::min<uint64_t>(sizeof scratch, target - outAt))) == 0)
                return outAt == target;
        return true;
    }

    static unsigned DLL_CALLCONV readProc(void* out, unsigned size, unsigned count, fi_handle handle) {
        if (size == 0 || count == 0)
            return 0;
        auto* self = static_cast<DecoderInput*>(handle);
        const size_t wanted = size_t(size) * count;
        const size_t got = self->read(static_cast<unsigned char*>(out), wanted);
        return unsigned(got / size);
    }
    static int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin) {
        auto* self = static_cast<DecoderInput*>(handle);
        int64_t target = 0;
        if (origin == SEEK_SET) {
            target = offset;
        } else if (origin == SEEK_CUR) {
            target = int64_t(self->outAt) + offset;
        } else {
            uint64_t total = 0;
            if (!self->length(total))
                return -1;
            target = int64_t(total) + offset;
        }
        if (target < 0)
            return -1;
        return self->seek(uint64_t(target)) ? 0 : -1;
    }
    static long DLL_CALLCONV tellProc(fi_handle handle) { return long(static_cast<DecoderInput*>(handle)->outAt); }

    std::vector<unsigned char> buffer;
    size_t pos = 0;
    size_t end = 0;
    uint64_t bufferAt = 0;
    size_t insertedAt = 0;
    unsigned idleSteps = 0;
    uint64_t outAt = 0;
    bool ended = false;
    std::string stopped;
};

// The file as it is, with seeks where the decoder asks (TIFF, TGA, GIF, DDS
// and the BMPs FreeImage reads).
class WholeInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    bool step() override {
        if (!ensure(1))
            return false;
        copyLeft = file.size() - inputAt();
        return true;
    }
    bool length(uint64_t& total) const override {
        total = file.size();
        return true;
    }
    bool whole() const override { return true; }
};

// The markers libjpeg reads as segments with a length: frames (but JPG),
// tables, restart intervals, scans, application segments and comments.
bool decoderReadsSegment(unsigned char marker) {
    constexpr unsigned char kJpg = 0xC8, kScan = 0xDA, kQuantisation = 0xDB, kRestartInterval = 0xDD,
                            kComment = 0xFE;
    return (marker >= 0xC0 && marker <= 0xCF && marker != kJpg) || marker == kScan || marker == kQuantisation ||
           marker == kRestartInterval || (marker >= 0xE0 && marker <= 0xEF) || marker == kComment;
}

// A JPEG as libjpeg reads it, without the segments nothing of the pixels
// depends on: comments and the application segments other than JFIF and
// Adobe's (APP0, APP14), wherever they stand, between the scans of a
// progressive picture too. FreeImage keeps those as metadata, and an Exif
// segment's thumbnail it decodes in full, whatever size it declares.
// Markers are found as the decoder finds them: by the segments' lengths
// before a scan, and in a scan's data at the first 0xFF that is not
// stuffing or a restart.
class JpegInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    void restart() override {
        mode = Mode::Start;
        scans = 0;
        segments = 0;
        work = JpegScanWork();
    }
    bool step() override {
        if (!ensure(1))
            return false;
        switch (mode) {
        case Mode::Start:
            mode = Mode::Markers;
            copyLeft = std::min<size_t>(2, available());
            return true;
        case Mode::Tail: copyLeft = available(); return true;
        case Mode::Scan: return scanStep();
        case Mode::Markers: return markerStep();
        }
        return false;
    }

private:
    enum class Mode { Start, Markers, Scan, Tail };

    // The bytes up to the next 0xFF, or all there are, go through as they are.
    void copyToNextMarkerByte() {
        const void* next = std::memchr(inputBytes(), 0xFF, available());
        copyLeft = next ? size_t(static_cast<const unsigned char*>(next) - inputBytes()) : available();
    }

    bool markerStep() {
        if (peek(0) != 0xFF) {
            // Bytes between segments, which the decoder passes over.
            copyToNextMarkerByte();
            return true;
        }
        if (!ensure(2)) {
            copyLeft = available();
            return true;
        }
        const unsigned char marker = peek(1);
        if (marker == 0xFF || marker == 0x00) {
            copyLeft = 1;
            return true;
        }
        if (standaloneMarker(marker)) {
            copyLeft = 2;
            return true;
        }
        if (marker == 0xD9) {
            mode = Mode::Tail;
            copyLeft = 2;
            return true;
        }
        if (!decoderReadsSegment(marker)) {
            // A marker the decoder does not read as a segment: it stops
            // there or passes over it; nothing after it is taken for this
            // segment's bytes, so that a segment left out is found past it.
            copyLeft = 1;
            return true;
        }
        if (!ensure(4)) {
            copyLeft = available();
            return true;
        }
        const uint64_t segment = 2 + uint64_t(peekBe16(2));
        if (leftOutSegment(marker)) {
            skipLeft = segment;
            return true;
        }
        if (++segments > kMaxJpegSegments)
            return stop(
                format("The picture is made of more than %u segments, more than can be read: ", kMaxJpegSegments));
        if (frameMarker(marker) && !work.hasFrame() && segment >= 10 && ensure(size_t(segment))) {
            HeaderBytes frame;
            frame.bytes.assign(inputBytes(), inputBytes() + segment);
            if (segment >= 10 + 3 * uint64_t(frame.bytes[9]))
                work.setFrame(frame);
        }
        if (marker == 0xDA) {
            if (++scans > kMaxJpegScans)
                return stop(
                    format("The picture is made of more than %u scans, more than can be read: ", kMaxJpegScans));
            if (ensure(size_t(segment))) {
                HeaderBytes scan;
                scan.bytes.assign(inputBytes(), inputBytes() + segment);
                if (!work.addScan(scan))
                    return stop(work.refusal());
            }
            mode = Mode::Scan;
        }
        copyLeft = segment;
        return true;
    }

    bool scanStep() {
        if (peek(0) != 0xFF) {
            copyToNextMarkerByte();
            return true;
        }
        if (!ensure(2)) {
            copyLeft = available();
            return true;
        }
        const unsigned char next = peek(1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            copyLeft = 2;
        } else if (next == 0xFF) {
            copyLeft = 1;
        } else {
            mode = Mode::Markers;
        }
        return true;
    }

    Mode mode = Mode::Start;
    unsigned scans = 0;
    unsigned segments = 0;
    JpegScanWork work;
};

// A PNG as libpng reads it, chunk by chunk, without its text chunks
// (FreeImage keeps them as metadata only); a chunk that declares more than
// the file holds ends the file before libpng allocates it.
class PngInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    void restart() override { started = false; }
    bool step() override {
        if (!started) {
            started = true;
            if (!ensure(8))
                return false;
            copyLeft = 8;
            return true;
        }
        if (!ensure(1))
            return false;
        if (!ensure(8)) {
            copyLeft = available();
            return true;
        }
        const uint64_t length = peekBe32(0);
        const bool within = length <= 0x7FFFFFFF && inputAt() + 12 + length <= file.size();
        char type[5] = {};
        for (size_t i = 0; i < 4; ++i)
            type[i] = std::isalpha(peek(4 + i)) ? char(peek(4 + i)) : '?';
        if (!within)
            return stop(format("The picture's %s chunk declares %llu bytes, more than the file holds: ", type,
                               (unsigned long long)length));
        const bool text =
            std::strcmp(type, "tEXt") == 0 || std::strcmp(type, "zTXt") == 0 || std::strcmp(type, "iTXt") == 0;
        if (text)
            skipLeft = 12 + length;
        else
            copyLeft = 12 + length;
        return true;
    }

private:
    bool started = false;
};

// A GIF up to the end of its first image, which is all FreeImage decodes,
// without the comment, plain-text and application extensions it keeps as
// metadata (each comment costs it a tag, hundreds of bytes for a few in the
// file). The blocks are walked by their sub-blocks' lengths as the decoder
// walks them; a trailer ends what is passed on.
class GifInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    void restart() override { mode = Mode::Header; }
    bool step() override {
        if (mode == Mode::End)
            return false;
        if (mode == Mode::Trailer) {
            inserted.assign(1, 0x3B);
            mode = Mode::End;
            return true;
        }
        if (!ensure(1))
            return false;
        switch (mode) {
        case Mode::Header: {
            if (!ensure(13)) {
                copyLeft = available();
                return true;
            }
            copyLeft = 13 + ((peek(10) & 0x80) ? uint64_t(3) << ((peek(10) & 7) + 1) : 0);
            mode = Mode::Blocks;
            return true;
        }
        case Mode::Blocks: {
            const unsigned char block = peek(0);
            if (block == 0x21) {
                if (!ensure(2)) {
                    copyLeft = available();
                    return true;
                }
                const unsigned char label = peek(1);
                dropping = label == 0xFE || label == 0x01 || label == 0xFF;
                (dropping ? skipLeft : copyLeft) = 2;
                afterImage = false;
                mode = Mode::SubBlocks;
            } else if (block == 0x2C) {
                if (!ensure(10)) {
                    copyLeft = available();
                    return true;
                }
                // The descriptor, its colour table and the LZW code size.
                copyLeft = 10 + ((peek(9) & 0x80) ? uint64_t(3) << ((peek(9) & 7) + 1) : 0) + 1;
                dropping = false;
                afterImage = true;
                mode = Mode::SubBlocks;
            } else {
                // The trailer, or bytes FreeImage makes of what it will.
                copyLeft = block == 0x3B ? 1 : available();
                mode = block == 0x3B ? Mode::End : Mode::Blocks;
            }
            return true;
        }
        case Mode::SubBlocks: {
            const uint64_t length = peek(0);
            (dropping ? skipLeft : copyLeft) = 1 + length;
            if (length == 0)
                mode = afterImage ? Mode::Trailer : Mode::Blocks;
            return true;
        }
        case Mode::Trailer:
        case Mode::End: break;
        }
        return false;
    }

private:
    enum class Mode { Header, Blocks, SubBlocks, Trailer, End };
    Mode mode = Mode::Header;
    bool dropping = false;
    bool afterImage = false;
};

// A BMP as FreeImage's loader reads it: a later info header (52, 56, 108
// or 124 bytes, which ImageMagick and GIMP write) given as the 40-byte one,
// the same fields with the colour masks after it as a bit-field picture has
// them; a run-length picture (which that loader refuses as ImageMagick
// writes it) given as its decoded rows. The rest of the file is as it is.
class BmpInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

    // Whether FreeImage must be given the file another way.
    static bool rewritten(const BoundedFile& file) {
        const HeaderBytes h = file.readAt(0, 34);
        if (!h.has(0, 34))
            return false;
        const uint64_t infoSize = h.le32(14);
        const uint64_t compression = h.le32(30);
        const unsigned bits = h.le16(28);
        return laterHeader(infoSize) ||
               (infoSize >= 40 && (runLength(compression, bits) ||
                                   ((compression == 3 || compression == 6) && (bits == 16 || bits == 32))));
    }

protected:
    void restart() override { started = false; }
    bool step() override {
        if (started) {
            if (decoded || !ensure(1))
                return false;
            copyLeft = file.size() - inputAt();
            return true;
        }
        started = true;
        if (!ensure(14 + 40))
            return false;
        const uint64_t infoSize = peekLe32(14);
        const uint64_t pixelsAt = peekLe32(10);
        if (infoSize < 40 || infoSize > 124 || pixelsAt < 14 + infoSize || !ensure(size_t(14 + infoSize)))
            return false;
        const unsigned bits = peekLe16(28);
        uint64_t compression = peekLe32(30);
        constexpr uint64_t kBitFields = 3;
        constexpr uint64_t kAlphaBitFields = 6;
        const bool masks = laterHeader(infoSize) && (compression == kBitFields || compression == kAlphaBitFields);
        if (compression == kAlphaBitFields)
            compression = kBitFields;
        const uint64_t removed = infoSize - 40;
        const uint64_t added = masks ? 12 : 0;
        inserted.assign(inputBytes(), inputBytes() + 14 + 40);
        if (masks)
            inserted.insert(inserted.end(), inputBytes() + 54, inputBytes() + 66);
        putLe32(14, 40);
        if (compression == kBitFields && (bits == 16 || bits == 32)) {
            const HeaderBytes fields = file.readAt(54, 16);
            if (!fields.has(0, 12))
                return false;
            const bool alphaField = (infoSize >= 56 || peekLe32(30) == kAlphaBitFields) && fields.has(0, 16);
            const uint32_t channelMasks[4] = {uint32_t(fields.le32(0)), uint32_t(fields.le32(4)),
                                              uint32_t(fields.le32(8)), alphaField ? uint32_t(fields.le32(12)) : 0};
            const int64_t height = int32_t(uint32_t(peekLe32(22)));
            const uint64_t width = peekLe32(18);
            const uint64_t rows = uint64_t(height < 0 ? -height : height);
            const uint64_t pixelsSize = width * 4 * rows;
            inserted.resize(14 + 40);
            putLe32(2, 14 + 40 + pixelsSize);
            putLe32(10, 14 + 40);
            inserted[28] = 32;
            inserted[29] = 0;
            putLe32(30, 0);
            putLe32(34, pixelsSize);
            inserted.resize(size_t(14 + 40 + pixelsSize), 0);
            expandBitFields(pixelsAt, bits, width, rows, channelMasks, inserted.data() + 14 + 40);
            decoded = true;
            newLength = inserted.size();
            skipLeft = file.size();
            return true;
        }
        if (runLength(compression, bits)) {
            const int64_t height = int32_t(uint32_t(peekLe32(22)));
            const uint64_t width = peekLe32(18);
            const uint64_t paletteBytes = pixelsAt - 14 - infoSize;
            if (height <= 0 || paletteBytes > 1024)
                return false;
            const HeaderBytes palette = file.readAt(14 + infoSize, size_t(paletteBytes));
            const uint64_t stride = (width * bits + 31) / 32 * 4;
            const uint64_t pixelsSize = stride * uint64_t(height);
            const uint64_t newPixelsAt = 14 + 40 + paletteBytes;
            putLe32(2, newPixelsAt + pixelsSize);
            putLe32(10, newPixelsAt);
            putLe32(30, 0);
            putLe32(34, pixelsSize);
            inserted.insert(inserted.end(), palette.bytes.begin(), palette.bytes.end());
            inserted.resize(size_t(newPixelsAt + pixelsSize), 0);
            decodeRunLength(pixelsAt, bits, width, uint64_t(height), stride, inserted.data() + newPixelsAt);
            decoded = true;
            newLength = inserted.size();
            skipLeft = file.size();
            return true;
        }
        newLength = file.size() - removed + added;
        putLe32(2, newLength);
        putLe32(10, pixelsAt - removed + added);
        putLe32(30, compression);
        skipLeft = 14 + infoSize;
        return true;
    }

private:
    static bool laterHeader(uint64_t infoSize) {
        return infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
    }
    static bool runLength(uint64_t compression, unsigned bits) {
        return (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    }
    void putLe32(size_t at, uint64_t value) {
        for (size_t i = 0; i < 4; ++i)
            inserted[at + i] = (unsigned char)(value >> (8 * i));
    }

    // Pixels of 16 or 32 bits whose colours lie where masks say, as FreeImage
    // reads only some of those layouts (and takes an unused fourth byte for
    // alpha): to 32-bit blue, green, red, alpha rows in the file's order,
    // each field scaled to 8 bits; with no alpha mask a pixel is opaque.
    void expandBitFields(uint64_t at, unsigned bits, uint64_t width, uint64_t rows, const uint32_t masks[4],
                         unsigned char* out) {
        const uint64_t stride = (width * bits + 31) / 32 * 4;
        unsigned shift[4];
        uint32_t top[4];
        // Each field's levels scaled to 8 bits once, for fields of up to 16
        // bits (every layout writers use); wider ones are scaled at each pixel.
        std::vector<unsigned char> levels[4];
        for (int c = 0; c < 4; ++c) {
            shift[c] = masks[c] ? unsigned(__builtin_ctz(masks[c])) : 0;
            top[c] = masks[c] >> shift[c];
            if (top[c] && top[c] <= 0xFFFF) {
                levels[c].resize(size_t(top[c]) + 1);
                for (uint64_t field = 0; field <= top[c]; ++field)
                    levels[c][size_t(field)] = (unsigned char)((field * 255 + top[c] / 2) / top[c]);
            }
        }
        constexpr int kOrder[4] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA};
        for (uint64_t y = 0; y < rows; ++y) {
            const HeaderBytes row = file.readAt(at + y * stride, size_t(stride));
            unsigned char* line = out + y * width * 4;
            for (uint64_t x = 0; x < width; ++x) {
                const size_t from = size_t(x * bits / 8);
                const uint32_t value = !row.has(from, bits / 8) ? 0
                                       : bits == 16             ? row.le16(from)
                                                                : uint32_t(row.le32(from));
                for (int c = 0; c < 4; ++c) {
                    const uint64_t field = (value & masks[c]) >> shift[c];
                    const unsigned char level = !levels[c].empty() ? levels[c][size_t(field)]
                                                : top[c] ? (unsigned char)((field * 255 + top[c] / 2) / top[c])
                                                         : (c == 3 ? 255 : 0);
                    line[4 * x + size_t(kOrder[c])] = level;
                }
            }
        }
    }

    // The run-length codes from the file into rows of stride bytes, bottom
    // row first as the file keeps them; pixels no code reaches stay 0. Each
    // code takes at least two bytes, so the file's size bounds the work.
    void decodeRunLength(uint64_t at, unsigned bits, uint64_t width, uint64_t height, uint64_t stride,
                         unsigned char* rows) {
        WindowReader reader(file);
        auto next = [&] { return reader.at(at++); };
        uint64_t x = 0;
        uint64_t y = 0;
        auto put = [&](unsigned index) {
            if (x < width && y < height) {
                unsigned char* row = rows + y * stride;
                if (bits == 8)
                    row[x] = (unsigned char)index;
                else
                    row[x / 2] |= (unsigned char)((index & 15) << ((x & 1) ? 0 : 4));
            }
            ++x;
        };
        while (y < height) {
            const int count = next();
            const int value = next();
            if (value < 0)
                return;
            if (count > 0) {
                for (int i = 0; i < count && x < width; ++i)
                    put(bits == 8 ? unsigned(value) : (i & 1) ? unsigned(value & 15) : unsigned(value >> 4));
                continue;
            }
            if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                const int dx = next();
                const int dy = next();
                if (dy < 0)
                    return;
                x += unsigned(dx);
                y += unsigned(dy);
            } else {
                // An absolute run, padded to a whole number of 16-bit words.
                const unsigned bytes = bits == 8 ? unsigned(value) : (unsigned(value) + 1) / 2;
                int current = 0;
                for (int i = 0; i < value; ++i) {
                    if (bits == 8) {
                        current = next();
                        put(unsigned(std::max(current, 0)));
                    } else {
                        if (!(i & 1))
                            current = std::max(next(), 0);
                        put((i & 1) ? unsigned(current & 15) : unsigned(current >> 4));
                    }
                }
                if (bytes & 1)
                    next();
            }
        }
    }

    bool length(uint64_t& total) const override {
        total = newLength;
        return started;
    }

    bool started = false;
    bool decoded = false;
    uint64_t newLength = 0;
};

// libtiff's reads over the opened file, at an offset of their own.
struct TiffHandle {
    const BoundedFile* file;
    uint64_t at;
};
tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t count) {
    auto* h = static_cast<TiffHandle*>(handle);
    if (count <= 0)
        return 0;
    const size_t got = h->file->readInto(h->at, out, size_t(count));
    h->at += got;
    return tmsize_t(got);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* h = static_cast<TiffHandle*>(handle);
    if (whence == SEEK_SET)
        h->at = offset;
    else if (whence == SEEK_CUR)
        h->at += offset;
    else
        h->at = h->file->size() + offset;
    return h->at;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffHandle*>(handle)->file->size(); }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A grey TIFF's samples (2, 8 or 16 bits, with alpha or not), chunky or
// planar, in strips or tiles, to a 32-bit RGBA bitmap; premultiplied grey (associated
// alpha) is taken back to straight as FreeImage keeps it. Every allocation
// libtiff makes is held within maxBytes.
FIBITMAP* decodeGreyTiff(const BoundedFile& file, uint64_t maxBytes) {
    TiffHandle handle{&file, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<uint64_t>(maxBytes, INT64_MAX)));
    TIFFOpenOptionsSetErrorHandlerExtR(options, &tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &tiffQuiet, nullptr);
    TIFF* tiff = TIFFClientOpenExt("picture", "rm", &handle, &tiffRead, &tiffWrite, &tiffSeek, &tiffClose, &tiffSize,
                                   &tiffMap, &tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t samples = 0;
    uint16_t photometric = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool premultiplied = extraCount == 1 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    const bool fits = width > 0 && height > 0 && (samples == 1 || samples == 2) &&
                      (bits == 2 || bits == 8 || bits == 16) && sampleFormat == SAMPLEFORMAT_UINT &&
                      (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                      uint64_t(width) * height * 4 <= maxBytes;
    FIBITMAP* bitmap =
        fits ? FreeImage_Allocate(int(width), int(height), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK)
             : nullptr;
    if (!bitmap) {
        TIFFClose(tiff);
        return nullptr;
    }
    const bool contiguous = planar == PLANARCONFIG_CONTIG;
    const unsigned chunky = contiguous ? samples : 1;
    const unsigned planes = contiguous ? 1 : samples;
    // The bytes a row of width samples of one plane takes at least.
    const uint64_t rowBytes = (uint64_t(width) * chunky * bits + 7) / 8;
    // A run of pixels of one row, from their samples widened to 16 bits:
    // the row's place in the bitmap is found once, and each sample's width
    // is chosen once a run, outside the pixel loop.
    std::vector<uint16_t> greys;
    std::vector<uint16_t> alphas;
    auto unpack = [&](const unsigned char* row, size_t first, size_t step, size_t count, std::vector<uint16_t>& out) {
        out.resize(count);
        if (bits == 16) {
            for (size_t i = 0; i < count; ++i)
                std::memcpy(&out[i], row + 2 * (first + i * step), 2);
        } else if (bits == 8) {
            for (size_t i = 0; i < count; ++i)
                out[i] = uint16_t(row[first + i * step] * 257u);
        } else {
            for (size_t i = 0; i < count; ++i) {
                const size_t index = first + i * step;
                out[i] = uint16_t(((row[index / 4] >> (6 - 2 * (index % 4))) & 3u) * 21845u);
            }
        }
    };
    const auto to8 = [](unsigned value) { return BYTE((value * 255 + 32767) / 65535); };
    // Pixels x0 .. x0 + count - 1 of row y, from a row held as planes (one,
    // or grey and alpha apart) whose first pixel is pixel x0.
    auto putRun = [&](uint32_t y, uint32_t x0, size_t count, const unsigned char* first, const unsigned char* second) {
        const bool alpha = samples == 2;
        if (contiguous) {
            unpack(first, 0, samples, count, greys);
            if (alpha)
                unpack(first, 1, samples, count, alphas);
        } else {
            unpack(first, 0, 1, count, greys);
            if (alpha)
                unpack(second, 0, 1, count, alphas);
        }
        BYTE* pixel = FreeImage_GetScanLine(bitmap, int(height - 1 - y)) + 4 * size_t(x0);
        for (size_t i = 0; i < count; ++i, pixel += 4) {
            unsigned g = greys[i];
            const unsigned a = alpha ? alphas[i] : 65535u;
            if (photometric == PHOTOMETRIC_MINISWHITE)
                g = 65535 - g;
            if (premultiplied)
                g = a ? std::min(65535u, (g * 65535u + a / 2) / a) : 0;
            pixel[FI_RGBA_RED] = pixel[FI_RGBA_GREEN] = pixel[FI_RGBA_BLUE] = to8(g);
            pixel[FI_RGBA_ALPHA] = to8(a);
        }
    };
    bool read = true;
    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0;
        uint32_t tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        const tmsize_t tileRowBytes = TIFFTileRowSize(tiff);
        read = tileWidth > 0 && tileHeight > 0 && tileBytes > 0 && tileRowBytes > 0 &&
               uint64_t(tileRowBytes) * 8 >= uint64_t(tileWidth) * chunky * bits &&
               uint64_t(tileBytes) >= uint64_t(tileRowBytes) * tileHeight && uint64_t(tileBytes) * planes <= maxBytes;
        std::vector<std::vector<unsigned char>> tile(planes);
        for (uint32_t ty = 0; read && ty < height; ty += tileHeight)
            for (uint32_t tx = 0; read && tx < width; tx += tileWidth) {
                for (unsigned p = 0; read && p < planes; ++p) {
                    tile[p].resize(size_t(tileBytes));
                    read = TIFFReadTile(tiff, tile[p].data(), tx, ty, 0, uint16_t(p)) >= 0;
                }
                for (uint32_t y = ty; read && y < std::min(height, ty + tileHeight); ++y) {
                    const size_t rowAt = size_t(y - ty) * size_t(tileRowBytes);
                    putRun(y, tx, std::min(width, tx + tileWidth) - tx, &tile[0][rowAt],
                           planes == 2 ? &tile[1][rowAt] : nullptr);
                }
            }
    } else {
        const tmsize_t lineBytes = TIFFScanlineSize(tiff);
        read = lineBytes > 0 && uint64_t(lineBytes) >= rowBytes;
        std::vector<unsigned char> line(read ? size_t(lineBytes) : 0);
        // Planes are read one after the other, each row in order, as a
        // compressed strip is decoded: the grey plane is kept meanwhile.
        std::vector<unsigned char> greyPlane(read && planes == 2 ? size_t(rowBytes) * height : 0);
        for (uint32_t y = 0; read && planes == 2 && y < height; ++y) {
            read = TIFFReadScanline(tiff, line.data(), y, 0) >= 0;
            std::memcpy(&greyPlane[size_t(y) * size_t(rowBytes)], line.data(), size_t(rowBytes));
        }
        for (uint32_t y = 0; read && y < height; ++y) {
            read = TIFFReadScanline(tiff, line.data(), y, uint16_t(planes - 1)) >= 0;
            if (!read)
                break;
            if (planes == 1)
                putRun(y, 0, width, line.data(), nullptr);
            else
                putRun(y, 0, width, &greyPlane[size_t(y) * size_t(rowBytes)], line.data());
        }
    }
    TIFFClose(tiff);
    if (!read) {
        FreeImage_Unload(bitmap);
        return nullptr;
    }
    return bitmap;
}

// The rows of a CMYK bitmap of Sample inks to 24-bit RGB: the sample's full
// level a constant of the loop, so that its divisions are multiplications.
template <typename Sample>
void rgbRowsFromCmyk(FIBITMAP* cmyk, FIBITMAP* rgb, unsigned width, unsigned height) {
    constexpr uint64_t full = std::numeric_limits<Sample>::max();
    constexpr uint64_t scale = full * full;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(cmyk, int(y));
        BYTE* out = FreeImage_GetScanLine(rgb, int(y));
        for (unsigned x = 0; x < width; ++x, out += 3) {
            Sample ink[4];
            std::memcpy(ink, in + size_t(x) * sizeof ink, sizeof ink);
            const uint64_t white = full - ink[3];
            auto level = [&](uint64_t colour) { return BYTE(((full - colour) * white * 255 + scale / 2) / scale); };
            out[FI_RGBA_RED] = level(ink[0]);
            out[FI_RGBA_GREEN] = level(ink[1]);
            out[FI_RGBA_BLUE] = level(ink[2]);
        }
    }
}

// A CMYK bitmap as FreeImage keeps it (C, M, Y, K in memory order, of 8 or
// 16 bits) to 24-bit RGB, each colour (1 - C)(1 - K) rounded.
FIBITMAP* rgbFromCmyk(FIBITMAP* cmyk) {
    const unsigned width = FreeImage_GetWidth(cmyk);
    const unsigned height = FreeImage_GetHeight(cmyk);
    const bool deep = FreeImage_GetImageType(cmyk) == FIT_RGBA16;
    const bool known = deep || (FreeImage_GetImageType(cmyk) == FIT_BITMAP && FreeImage_GetBPP(cmyk) == 32);
    FIBITMAP* rgb =
        known ? FreeImage_Allocate(int(width), int(height), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK)
              : nullptr;
    if (!rgb) {
        FreeImage_Unload(cmyk);
        return nullptr;
    }
    if (deep)
        rgbRowsFromCmyk<uint16_t>(cmyk, rgb, width, height);
    else
        rgbRowsFromCmyk<uint8_t>(cmyk, rgb, width, height);
    FreeImage_Unload(cmyk);
    return rgb;
}

// Premultiplied colours of an 8-bit RGBA or a 16-bit RGBA bitmap taken back
// to straight ones, rounded; a transparent pixel's colour is 0.
void unpremultiply(FIBITMAP* bitmap) {
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const bool deep = FreeImage_GetImageType(bitmap) == FIT_RGBA16;
    if (!deep && (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 32))
        return;
    if (deep) {
        for (unsigned y = 0; y < height; ++y) {
            FIRGBA16* pixel = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(bitmap, int(y)));
            for (unsigned x = 0; x < width; ++x, ++pixel) {
                const uint32_t a = pixel->alpha;
                for (WORD* colour : {&pixel->red, &pixel->green, &pixel->blue})
                    *colour = WORD(a ? std::min<uint32_t>(65535, (uint32_t(*colour) * 65535 + a / 2) / a) : 0);
            }
        }
        return;
    }
    // Every 8-bit colour and alpha's straight colour, worked out once.
    std::vector<BYTE> straight(256 * 256);
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c)
            straight[a * 256 + c] = BYTE(a ? std::min(255u, (c * 255u + a / 2) / a) : 0);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* pixel = FreeImage_GetScanLine(bitmap, int(y));
        for (unsigned x = 0; x < width; ++x, pixel += 4) {
            const BYTE* row = &straight[size_t(pixel[FI_RGBA_ALPHA]) * 256];
            for (int c : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE})
                pixel[c] = row[pixel[c]];
        }
    }
}

// A bitmap of float samples (grey, RGB or RGBA, as float TIFFs are read) to
// 8 bits a sample, each value clamped to 0..1; the callers' conversion to
// 32 bits takes none of them.
FIBITMAP* eightBitsFromFloat(FIBITMAP* floats) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(floats);
    const unsigned channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : type == FIT_RGBAF ? 4 : 0;
    if (channels == 0)
        return floats;
    const unsigned width = FreeImage_GetWidth(floats);
    const unsigned height = FreeImage_GetHeight(floats);
    FIBITMAP* out = FreeImage_Allocate(int(width), int(height), int(8 * channels), FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (out) {
        constexpr int kOrder[4] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA};
        for (unsigned y = 0; y < height; ++y) {
            const float* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(floats, int(y)));
            BYTE* line = FreeImage_GetScanLine(out, int(y));
            for (unsigned x = 0; x < width; ++x)
                for (unsigned c = 0; c < channels; ++c) {
                    const float value = in[size_t(x) * channels + c];
                    const float level = value > 0 ? (value < 1 ? value : 1) : 0;
                    line[size_t(x) * channels + (channels == 1 ? 0 : size_t(kOrder[c]))] = BYTE(level * 255 + 0.5f);
                }
        }
    }
    FreeImage_Unload(floats);
    return out;
}

// The decode of a checked picture, each format through its input and with
// the flags that read it best: a JPEG with the accurate transform and
// smooth upsampling.
FIBITMAP* decodeChecked(const PictureType& type, const BoundedFile& file, const PictureHeader& header,
                        unsigned long long maxPixels, std::string& stopped) {
    if (header.greyTiff)
        return decodeGreyTiff(file, product(maxPixels, kConvertedBytesPerPixel));
    std::unique_ptr<DecoderInput> input;
    int flags = 0;
    if (type.format == FIF_JPEG) {
        input = std::make_unique<JpegInput>(file);
        flags = JPEG_ACCURATE;
    } else if (type.format == FIF_PNG) {
        input = std::make_unique<PngInput>(file);
    } else if (type.format == FIF_GIF) {
        input = std::make_unique<GifInput>(file);
    } else if (header.cmykTiff) {
        input = std::make_unique<WholeInput>(file);
        flags = TIFF_CMYK;
    } else if (type.format == FIF_BMP && BmpInput::rewritten(file)) {
        input = std::make_unique<BmpInput>(file);
    } else {
        input = std::make_unique<WholeInput>(file);
    }
    FIBITMAP* bitmap = input->load(type.format, flags);
    stopped = input->refusal();
    if (!stopped.empty() && bitmap) {
        FreeImage_Unload(bitmap);
        bitmap = nullptr;
    }
    if (bitmap && header.cmykTiff)
        bitmap = rgbFromCmyk(bitmap);
    if (bitmap && header.premultipliedTiff)
        unpremultiply(bitmap);
    if (bitmap)
        bitmap = eightBitsFromFloat(bitmap);
    // 16-bit grey is taken down to 8 bits, as the callers' conversion to
    // 32 bits takes 16-bit colour.
    if (bitmap && FreeImage_GetImageType(bitmap) == FIT_UINT16) {
        FIBITMAP* grey = FreeImage_ConvertTo8Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = grey;
    }
    return bitmap;
}

// Everything the checks find of a file: its format and header, or the line
// that refuses it.
struct Checked {
    const PictureType* type = nullptr;
    PictureHeader header;
    bool headerRead = false;
};

// The checks in order, up to the header; false with the refusal's line.
bool checkHeader(const BoundedFile& file, const std::string& path, Checked& checked, std::string& refusal) {
    checked.type = pictureType(file, path, refusal);
    if (!checked.type)
        return false;
    checked.headerRead = readHeader(*checked.type, file, checked.header);
    if (!checked.headerRead) {
        refusal = "The size of this picture cannot be read from its file: " + path;
        return false;
    }
    return true;
}

// The checks in order, up to what the file's data can hold.
bool checkWithin(const BoundedFile& file, const std::string& path, unsigned long long maxPixels, Checked& checked,
                 std::string& refusal) {
    if (!checkHeader(file, path, checked, refusal))
        return false;
    refusal = beyondBounds(checked.header, maxPixels, path);
    if (refusal.empty())
        refusal = dataRefusal(file, checked.header, path);
    return refusal.empty();
}

} // namespace

namespace {

std::string refusalOf(const BoundedFile& file, const std::string& path) {
    std::string refusal;
    pictureType(file, path, refusal);
    return refusal;
}

bool declaredSizeOf(const BoundedFile& file, const std::string& path, unsigned long long& width,
                    unsigned long long& height) {
    width = 0;
    height = 0;
    Checked checked;
    std::string refusal;
    if (!checkHeader(file, path, checked, refusal))
        return false;
    width = checked.header.width;
    height = checked.header.height;
    return true;
}

bool decodeFrom(const BoundedFile& file, fipImage& image, const std::string& path, unsigned long long maxPixels,
                std::string& error) {
    Image::initFreeImage();
    Checked checked;
    std::string refusal;
    if (!checkWithin(file, path, maxPixels, checked, refusal)) {
        error += refusal + "\n";
        return false;
    }
    std::string stopped;
    FIBITMAP* bitmap = decodeChecked(*checked.type, file, checked.header, maxPixels, stopped);
    if (!stopped.empty()) {
        error += stopped + path + "\n";
        return false;
    }
    const bool decoded = bitmap && FreeImage_GetWidth(bitmap) > 0 && FreeImage_GetHeight(bitmap) > 0 &&
                         uint64_t(FreeImage_GetWidth(bitmap)) * FreeImage_GetHeight(bitmap) <= maxPixels;
    if (!decoded) {
        if (bitmap)
            FreeImage_Unload(bitmap);
        error += "The picture cannot be read: " + path + "\n";
        return false;
    }
    image = bitmap;
    return true;
}

} // namespace

std::string Image::pictureRefusal(const std::string& path) { return refusalOf(BoundedFile(path), path); }

bool Image::isReadableImageFile(const std::string& path) { return pictureRefusal(path).empty(); }

bool Image::declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    return declaredSizeOf(BoundedFile(path), path, width, height);
}

bool Image::declaredSizeWithin(const std::string& path, unsigned long long maxPixels) {
    return refusalWithin(path, maxPixels).empty();
}

std::string Image::refusalWithin(const std::string& path, unsigned long long maxPixels) {
    const BoundedFile file(path);
    Checked checked;
    std::string refusal;
    return checkWithin(file, path, maxPixels, checked, refusal) ? std::string() : refusal;
}

bool PictureFile::decodeWithin(fipImage& image, const std::string& path, unsigned long long maxPixels,
                               std::string& error) {
    return decodeFrom(BoundedFile(path), image, path, maxPixels, error);
}

bool PictureFile::decodeWithin(fipImage& image, int fd, const std::string& path, unsigned long long maxPixels,
                               std::string& error) {
    return decodeFrom(BoundedFile(fd, path), image, path, maxPixels, error);
}

std::string PictureFile::refusalOf(int fd, const std::string& path) { return G3D::refusalOf(BoundedFile(fd, path), path); }

bool PictureFile::declaredSize(int fd, const std::string& path, unsigned long long& width, unsigned long long& height) {
    return declaredSizeOf(BoundedFile(fd, path), path, width, height);
}

bool PictureFile::declaredSizeWithin(int fd, const std::string& path, unsigned long long maxPixels) {
    const BoundedFile file(fd, path);
    Checked checked;
    std::string refusal;
    return checkWithin(file, path, maxPixels, checked, refusal);
}

} // namespace G3D
