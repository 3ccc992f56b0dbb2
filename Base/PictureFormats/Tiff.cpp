#include "Base/PictureFormats/Tiff.h"

#include "Base/StringUtils.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace G3D {
namespace PictureFormats {

namespace {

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

} // namespace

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

} // namespace PictureFormats
} // namespace G3D
