#include "Base/PictureFile.h"

#include "Base/Image.h"
#include "Base/StringUtils.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace G3D {

namespace {

// The picture formats read from outside files, by the extension of their
// name. A file is decoded only as the format its name says, and only when
// FreeImage's look at its bytes picks that format's decoder too: the bytes
// alone would reach some twenty decoders the program never asks for. A
// layered image (PSD) is none of them: the program's own reader takes it.
struct PictureType {
    const char* extension;
    FREE_IMAGE_FORMAT format;
    const char* name;
};
constexpr PictureType kPictureTypes[] = {
    {"tif", FIF_TIFF, "TIFF"}, {"tiff", FIF_TIFF, "TIFF"}, {"jpg", FIF_JPEG, "JPEG"}, {"jpeg", FIF_JPEG, "JPEG"},
    {"bmp", FIF_BMP, "BMP"},   {"png", FIF_PNG, "PNG"},    {"gif", FIF_GIF, "GIF"},   {"tga", FIF_TARGA, "TGA"},
    {"dds", FIF_DDS, "DDS"},
};

// The most of a file's start read to find its size.
constexpr size_t kHeaderPrefixBytes = size_t(1) << 20;
// Every caller converts what is decoded to 32 bits a pixel, so no pixel
// is counted at less than that.
constexpr uint64_t kConvertedBytesPerPixel = 4;
// TIFF tags and photometric interpretations that set the decoded size.
constexpr uint32_t kTiffImageWidth = 256;
constexpr uint32_t kTiffImageLength = 257;
constexpr uint32_t kTiffBitsPerSample = 258;
constexpr uint32_t kTiffPhotometric = 262;
constexpr uint32_t kTiffSamplesPerPixel = 277;
constexpr uint32_t kTiffPhotometricLogLuv = 32845;
// FreeImage makes LogLuv pixels three floats.
constexpr uint64_t kTiffLogLuvBytesPerPixel = 12;

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const PictureType* typeByName(const std::string& path) {
    const std::string name = fileName(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return nullptr;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const PictureType& type : kPictureTypes)
        if (extension == type.extension)
            return &type;
    return nullptr;
}

// A bounds-checked view of a file's bytes, for the header readers.
struct HeaderBytes {
    std::vector<unsigned char> bytes;

    bool has(size_t at, size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    uint32_t be16(size_t at) const { return (uint32_t(bytes[at]) << 8) | bytes[at + 1]; }
    uint32_t le16(size_t at) const { return (uint32_t(bytes[at + 1]) << 8) | bytes[at]; }
    uint64_t be32(size_t at) const { return (uint64_t(be16(at)) << 16) | be16(at + 2); }
    uint64_t le32(size_t at) const { return (uint64_t(le16(at + 2)) << 16) | le16(at); }
    uint32_t u16(size_t at, bool little) const { return little ? le16(at) : be16(at); }
    uint64_t u32(size_t at, bool little) const { return little ? le32(at) : be32(at); }
};

// count bytes of the file from at, or none when the file holds fewer.
HeaderBytes readAt(std::ifstream& file, uint64_t at, size_t count) {
    HeaderBytes part;
    file.clear();
    file.seekg(std::streamoff(at));
    if (!file)
        return part;
    part.bytes.resize(count);
    file.read(reinterpret_cast<char*>(part.bytes.data()), std::streamsize(count));
    part.bytes.resize(size_t(std::max<std::streamsize>(file.gcount(), 0)));
    return part;
}

// What the decoder will allocate: the picture's size and the bytes a pixel
// of the bitmap it makes takes.
struct PictureHeader {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bytesPerPixel = kConvertedBytesPerPixel;
};

uint64_t bytesPerPixel(uint64_t bitsPerSample, uint64_t samples) {
    return std::max(kConvertedBytesPerPixel, (bitsPerSample * samples + 7) / 8);
}

// PNG: IHDR is the first chunk. FreeImage keeps 16-bit samples, and widens
// grey with alpha to RGBA.
bool pngHeader(const HeaderBytes& h, PictureHeader& out) {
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
    return true;
}

// JPEG markers that stand alone, without a length: TEM, RSTn and SOI.
bool standaloneMarker(unsigned char marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }
// The start-of-frame markers, which hold the frame's size.
bool frameMarker(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
bool exifSegment(const HeaderBytes& h, size_t at, unsigned char marker, uint32_t length) {
    return marker == 0xE1 && length >= 8 && h.has(at + 4, 6) && std::memcmp(&h.bytes[at + 4], "Exif\0\0", 6) == 0;
}

// JPEG: the frame header among the segments before the first scan; the
// segments are walked by their lengths, so a frame header inside an
// embedded thumbnail is never taken for the picture's.
bool jpegHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 2) || h.be16(0) != 0xFFD8)
        return false;
    size_t at = 2;
    while (h.has(at, 2)) {
        if (h.bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = h.bytes[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (standaloneMarker(marker)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || !h.has(at + 2, 2))
            return false;
        const uint32_t length = h.be16(at + 2);
        if (length < 2 || !h.has(at + 2, length))
            return false;
        if (frameMarker(marker)) {
            if (length < 8)
                return false;
            out.height = h.be16(at + 5);
            out.width = h.be16(at + 7);
            out.bytesPerPixel = bytesPerPixel(8, h.bytes[at + 9]);
            return true;
        }
        at += 2 + size_t(length);
    }
    return false;
}

// The JPEG without its Exif segments: FreeImage decodes an Exif thumbnail
// in full, whatever size it declares, and nothing of the picture's pixels
// depends on those segments. What follows the first scan's start is kept
// as it is, as are the other segments.
std::vector<unsigned char> withoutExif(const HeaderBytes& h) {
    std::vector<unsigned char> out;
    out.reserve(h.bytes.size());
    size_t at = std::min<size_t>(2, h.bytes.size());
    out.insert(out.end(), h.bytes.begin(), h.bytes.begin() + std::ptrdiff_t(at));
    while (h.has(at, 2)) {
        // The decoder skips bytes between segments to the next marker.
        if (h.bytes[at] != 0xFF || h.bytes[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = h.bytes[at + 1];
        if (standaloneMarker(marker)) {
            out.insert(out.end(), h.bytes.begin() + std::ptrdiff_t(at), h.bytes.begin() + std::ptrdiff_t(at + 2));
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || !h.has(at + 2, 2))
            break;
        const uint32_t length = h.be16(at + 2);
        const bool exif = exifSegment(h, at, marker, length);
        if (length < 2 || !h.has(at + 2, length)) {
            // A segment that runs past the end holds the rest of the file.
            if (exif)
                return out;
            break;
        }
        if (!exif)
            out.insert(out.end(), h.bytes.begin() + std::ptrdiff_t(at),
                       h.bytes.begin() + std::ptrdiff_t(at + 2 + length));
        at += 2 + size_t(length);
    }
    out.insert(out.end(), h.bytes.begin() + std::ptrdiff_t(std::min(at, h.bytes.size())), h.bytes.end());
    return out;
}

// BMP: the info header after the file header; an OS/2 header has 16-bit
// sides. A negative height is a top-down picture.
bool bmpHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 26))
        return false;
    const uint64_t infoSize = h.le32(14);
    if (infoSize == 12) {
        out.width = h.le16(18);
        out.height = h.le16(20);
        out.bytesPerPixel = bytesPerPixel(h.le16(24), 1);
        return true;
    }
    if (infoSize < 40 || !h.has(0, 30))
        return false;
    const int32_t width = int32_t(uint32_t(h.le32(18)));
    const int32_t height = int32_t(uint32_t(h.le32(22)));
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    out.width = uint64_t(width);
    out.height = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
    out.bytesPerPixel = bytesPerPixel(h.le16(28), 1);
    return true;
}

// TGA: width and height from the fixed 18-byte header. A TGA 2 postage stamp
// is at most 255 x 255 pixels.
bool tgaHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 18))
        return false;
    out.width = h.le16(12);
    out.height = h.le16(14);
    out.bytesPerPixel = bytesPerPixel(h.bytes[16], 1);
    return true;
}

// GIF: the logical screen, and the first image's own rectangle, which the
// decoder allocates when it is the larger. Only the first image is decoded.
bool gifHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 13))
        return false;
    out.width = h.le16(6);
    out.height = h.le16(8);
    size_t at = 13;
    if (h.bytes[10] & 0x80)
        at += size_t(3) << ((h.bytes[10] & 7) + 1);
    while (h.has(at, 1)) {
        const unsigned char block = h.bytes[at];
        if (block == 0x2C) {
            if (!h.has(at, 9))
                return false;
            out.width = std::max<uint64_t>(out.width, h.le16(at + 5));
            out.height = std::max<uint64_t>(out.height, h.le16(at + 7));
            return true;
        }
        if (block != 0x21 || !h.has(at, 2))
            return false;
        at += 2;
        // Sub-blocks, each led by its length, until a length of 0.
        while (h.has(at, 1) && h.bytes[at] != 0)
            at += size_t(h.bytes[at]) + 1;
        ++at;
    }
    return false;
}

// DDS: the surface description follows the four-byte magic; FreeImage
// allocates from its height and width whatever the magic says, and decodes
// the first surface only.
bool ddsHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 128))
        return false;
    out.height = h.le32(12);
    out.width = h.le32(16);
    return true;
}

// TIFF: the first directory, wherever the file puts it (often after the
// pixels); FreeImage decodes that one only and keeps the samples' type, so
// a pixel takes its samples' bits (16-bit and float ones included).
bool tiffHeader(std::ifstream& file, PictureHeader& out) {
    const HeaderBytes start = readAt(file, 0, 8);
    if (!start.has(0, 8))
        return false;
    const bool little = start.bytes[0] == 'I';
    if (start.u16(0, little) != (little ? 0x4949u : 0x4D4Du) || start.u16(2, little) != 42)
        return false;
    const uint64_t directory = start.u32(4, little);
    const HeaderBytes countBytes = readAt(file, directory, 2);
    if (!countBytes.has(0, 2))
        return false;
    const size_t entries = countBytes.u16(0, little);
    const HeaderBytes table = readAt(file, directory + 2, entries * 12);
    if (!table.has(0, entries * 12))
        return false;
    uint64_t bits = 1;
    uint64_t samples = 1;
    uint64_t photometric = 0;
    bool haveWidth = false;
    bool haveHeight = false;
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = i * 12;
        const uint32_t tag = table.u16(at, little);
        const uint32_t type = table.u16(at + 2, little);
        const uint64_t count = table.u32(at + 4, little);
        // SHORT and LONG values, the first one in the entry when it fits.
        constexpr uint32_t kShort = 3;
        constexpr uint32_t kLong = 4;
        if ((type != kShort && type != kLong) || count == 0)
            continue;
        uint64_t value = type == kShort ? table.u16(at + 8, little) : table.u32(at + 8, little);
        if (tag == kTiffBitsPerSample && ((type == kShort && count > 2) || (type == kLong && count > 1))) {
            const HeaderBytes first = readAt(file, table.u32(at + 8, little), 4);
            if (!first.has(0, type == kShort ? 2 : 4))
                return false;
            value = type == kShort ? first.u16(0, little) : first.u32(0, little);
        }
        if (tag == kTiffImageWidth) {
            out.width = value;
            haveWidth = true;
        } else if (tag == kTiffImageLength) {
            out.height = value;
            haveHeight = true;
        } else if (tag == kTiffBitsPerSample) {
            bits = value;
        } else if (tag == kTiffSamplesPerPixel) {
            samples = value;
        } else if (tag == kTiffPhotometric) {
            photometric = value;
        }
    }
    if (!haveWidth || !haveHeight)
        return false;
    // Grey with alpha is widened to RGBA.
    out.bytesPerPixel = bytesPerPixel(bits, samples == 2 ? 4 : samples);
    if (photometric == kTiffPhotometricLogLuv)
        out.bytesPerPixel = std::max(out.bytesPerPixel, kTiffLogLuvBytesPerPixel);
    return true;
}

// The size and pixel bytes the picture's header declares, read by us: the
// header-only load of FreeImage decodes a JPEG's Exif thumbnail. A JPEG's
// bytes are kept in whole, as they are decoded from memory.
bool readHeader(const PictureType& type, const std::string& path, PictureHeader& header, HeaderBytes& whole) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    if (type.format == FIF_TIFF)
        return tiffHeader(file, header);
    if (type.format == FIF_JPEG) {
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        // FreeImage's memory streams count in 32 bits.
        if (size <= 0 || uint64_t(size) > UINT32_MAX)
            return false;
        whole = readAt(file, 0, size_t(size));
        return whole.bytes.size() == size_t(size) && jpegHeader(whole, header);
    }
    const HeaderBytes prefix = readAt(file, 0, kHeaderPrefixBytes);
    switch (type.format) {
    case FIF_PNG:
        return pngHeader(prefix, header);
    case FIF_BMP:
        return bmpHeader(prefix, header);
    case FIF_TARGA:
        return tgaHeader(prefix, header);
    case FIF_GIF:
        return gifHeader(prefix, header);
    case FIF_DDS:
        return ddsHeader(prefix, header);
    default:
        return false;
    }
}

// Why a header is beyond maxPixels pixels, or beyond the bytes of as many
// 32-bit pixels; empty when it is within both.
std::string beyondBounds(const PictureHeader& header, unsigned long long maxPixels, const std::string& path) {
    const uint64_t pixels = header.width <= UINT32_MAX && header.height <= UINT32_MAX
                                ? header.width * header.height
                                : UINT64_MAX;
    if (header.width == 0 || header.height == 0 || pixels > maxPixels)
        return format("The picture declares %llu x %llu pixels, more than the %llu that can be read: ",
                      (unsigned long long)header.width, (unsigned long long)header.height, maxPixels) +
               path;
    const uint64_t maxBytes =
        maxPixels > UINT64_MAX / kConvertedBytesPerPixel ? UINT64_MAX : maxPixels * kConvertedBytesPerPixel;
    if (header.bytesPerPixel > maxBytes / pixels)
        return format("The picture declares %llu x %llu pixels of %llu bytes each, more than the %llu bytes that "
                      "can be read: ",
                      (unsigned long long)header.width, (unsigned long long)header.height,
                      (unsigned long long)header.bytesPerPixel, (unsigned long long)maxBytes) +
               path;
    return {};
}

bool declaredHeader(const std::string& path, PictureHeader& header, HeaderBytes& whole) {
    if (!Image::pictureRefusal(path).empty())
        return false;
    return readHeader(*typeByName(path), path, header, whole);
}

} // namespace

std::string Image::pictureRefusal(const std::string& path) {
    initFreeImage();
    const PictureType* type = typeByName(path);
    if (!type)
        return fileName(path) + " is not a picture this program reads; it was not read.";
    if (FreeImage_GetFileType(path.c_str(), 0) != type->format)
        return fileName(path) + " is not a " + type->name + " picture; it was not read.";
    return {};
}

bool Image::isReadableImageFile(const std::string& path) { return pictureRefusal(path).empty(); }

bool Image::declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    width = 0;
    height = 0;
    PictureHeader header;
    HeaderBytes whole;
    if (!declaredHeader(path, header, whole))
        return false;
    width = header.width;
    height = header.height;
    return true;
}

bool Image::declaredSizeWithin(const std::string& path, unsigned long long maxPixels) {
    PictureHeader header;
    HeaderBytes whole;
    return declaredHeader(path, header, whole) && beyondBounds(header, maxPixels, path).empty();
}

bool PictureFile::decodeWithin(fipImage& image, const std::string& path, unsigned long long maxPixels,
                               std::string& error) {
    Image::initFreeImage();
    const std::string refusal = Image::pictureRefusal(path);
    if (!refusal.empty()) {
        error += refusal + "\n";
        return false;
    }
    const PictureType& type = *typeByName(path);
    PictureHeader header;
    HeaderBytes whole;
    if (!readHeader(type, path, header, whole)) {
        error += "The size of this picture cannot be read from its file: " + path + "\n";
        return false;
    }
    const std::string beyond = beyondBounds(header, maxPixels, path);
    if (!beyond.empty()) {
        error += beyond + "\n";
        return false;
    }
    FIBITMAP* bitmap = nullptr;
    if (type.format == FIF_JPEG) {
        std::vector<unsigned char> bytes = withoutExif(whole);
        whole.bytes.clear();
        whole.bytes.shrink_to_fit();
        FIMEMORY* memory = bytes.empty() ? nullptr : FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
        if (memory) {
            bitmap = FreeImage_LoadFromMemory(FIF_JPEG, memory, 0);
            FreeImage_CloseMemory(memory);
        }
    } else {
        bitmap = FreeImage_Load(type.format, path.c_str(), 0);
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

} // namespace G3D
