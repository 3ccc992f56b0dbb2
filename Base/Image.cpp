#include "Base/Image.h"

#include "Base/SaveFile.h"
#include "Base/StringUtils.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

namespace G3D {

void Image::initFreeImage() {
    // Guards the one initialisation; FreeImage_Initialise is not reentrant.
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_Initialise(FALSE); });
}

bool Image::isReadableImageFile(const std::string& path) {
    initFreeImage();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format);
}

namespace {

// The most of a file's start read to find a size that FreeImage cannot
// report without decoding; a size not found in it is not known cheaply.
constexpr size_t kHeaderPrefixBytes = size_t(1) << 20;
// The picture of a Koala file has one fixed size.
constexpr unsigned kKoalaWidth = 320;
constexpr unsigned kKoalaHeight = 200;

// A bounds-checked view of a file's first bytes, for the header readers.
struct HeaderBytes {
    std::vector<unsigned char> bytes;

    bool has(size_t at, size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    uint32_t be16(size_t at) const { return (uint32_t(bytes[at]) << 8) | bytes[at + 1]; }
    uint32_t le16(size_t at) const { return (uint32_t(bytes[at + 1]) << 8) | bytes[at]; }
    uint64_t be32(size_t at) const { return (uint64_t(be16(at)) << 16) | be16(at + 2); }
    uint64_t le32(size_t at) const { return (uint64_t(le16(at + 2)) << 16) | le16(at); }
    bool tagAt(size_t at, const char* tag) const {
        return has(at, 4) && std::memcmp(&bytes[at], tag, 4) == 0;
    }
};

HeaderBytes readPrefix(const std::string& path) {
    HeaderBytes header;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return header;
    header.bytes.resize(kHeaderPrefixBytes);
    file.read(reinterpret_cast<char*>(header.bytes.data()), std::streamsize(header.bytes.size()));
    header.bytes.resize(size_t(std::max<std::streamsize>(file.gcount(), 0)));
    return header;
}

// DDS: the surface description follows the four-byte magic; FreeImage
// allocates from its height and width whatever the magic says.
bool ddsSize(const HeaderBytes& h, uint64_t& width, uint64_t& height) {
    if (!h.has(0, 128))
        return false;
    height = h.le32(12);
    width = h.le32(16);
    return true;
}

// GIF: the logical screen, and the first image's own rectangle, which the
// decoder allocates when it is the larger.
bool gifSize(const HeaderBytes& h, uint64_t& width, uint64_t& height) {
    if (!h.has(0, 13))
        return false;
    width = h.le16(6);
    height = h.le16(8);
    size_t at = 13;
    if (h.bytes[10] & 0x80)
        at += size_t(3) << ((h.bytes[10] & 7) + 1);
    while (h.has(at, 1)) {
        const unsigned char block = h.bytes[at];
        if (block == 0x2C) {
            if (!h.has(at, 9))
                return false;
            width = std::max<uint64_t>(width, h.le16(at + 5));
            height = std::max<uint64_t>(height, h.le16(at + 7));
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

bool sgiSize(const HeaderBytes& h, uint64_t& width, uint64_t& height) {
    if (!h.has(0, 12))
        return false;
    width = h.be16(6);
    height = h.be16(8);
    return true;
}

// WBMP: multi-byte integers of seven bits each; extension headers are
// not read, so a file with one does not say its size here.
bool wbmpSize(const HeaderBytes& h, uint64_t& width, uint64_t& height) {
    size_t at = 0;
    auto multiByte = [&](uint64_t& value) {
        value = 0;
        for (int count = 0; count < 5; ++count) {
            if (!h.has(at, 1))
                return false;
            const unsigned char byte = h.bytes[at++];
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    };
    uint64_t type = 0;
    if (!multiByte(type) || type != 0 || !h.has(at, 1) || (h.bytes[at] & 0x80))
        return false;
    ++at;
    return multiByte(width) && multiByte(height);
}

// IFF ILBM and PBM: the BMHD chunk among the FORM's chunks.
bool iffSize(const HeaderBytes& h, uint64_t& width, uint64_t& height) {
    if (!h.tagAt(0, "FORM") || !h.has(0, 12))
        return false;
    size_t at = 12;
    while (h.has(at, 8)) {
        const uint64_t length = h.be32(at + 4);
        if (h.tagAt(at, "BMHD")) {
            if (length < 4 || !h.has(at + 8, 4))
                return false;
            width = h.be16(at + 8);
            height = h.be16(at + 10);
            return true;
        }
        if (length > h.bytes.size())
            return false;
        at += 8 + size_t(length) + (length & 1);
    }
    return false;
}

// A JPEG 2000 code stream starts with SOC and then SIZ, which holds the
// reference grid and the component count that the decoder allocates for.
// More than four components is beyond what FreeImage converts.
bool codestreamSize(const HeaderBytes& h, size_t at, uint64_t& width, uint64_t& height) {
    if (!h.has(at, 42) || h.be16(at) != 0xFF4F || h.be16(at + 2) != 0xFF51)
        return false;
    const uint64_t gridWidth = h.be32(at + 8);
    const uint64_t gridHeight = h.be32(at + 12);
    const uint64_t offsetX = h.be32(at + 16);
    const uint64_t offsetY = h.be32(at + 20);
    const uint32_t components = h.be16(at + 40);
    if (offsetX >= gridWidth || offsetY >= gridHeight || components == 0 || components > 4)
        return false;
    width = gridWidth - offsetX;
    height = gridHeight - offsetY;
    return true;
}

// JP2: the code stream box among the top-level boxes; the header box's
// size is a claim the code stream need not keep.
bool jp2Size(const HeaderBytes& h, uint64_t& width, uint64_t& height) {
    size_t at = 0;
    while (h.has(at, 8)) {
        uint64_t length = h.be32(at);
        size_t content = at + 8;
        if (length == 1) {
            if (!h.has(at, 16))
                return false;
            length = (h.be32(at + 8) << 32) | h.be32(at + 12);
            content = at + 16;
        }
        if (h.tagAt(at + 4, "jp2c"))
            return codestreamSize(h, content, width, height);
        if (length < content - at || length > h.bytes.size() - at)
            return false;
        at += size_t(length);
    }
    return false;
}

// The size of a picture in a format without a header-only load in
// FreeImage, from the fields that its decoder allocates by.
bool headerSize(FREE_IMAGE_FORMAT format, const std::string& path, uint64_t& width, uint64_t& height) {
    if (format == FIF_KOALA) {
        width = kKoalaWidth;
        height = kKoalaHeight;
        return true;
    }
    const HeaderBytes header = readPrefix(path);
    switch (format) {
    case FIF_DDS:
        return ddsSize(header, width, height);
    case FIF_GIF:
        return gifSize(header, width, height);
    case FIF_SGI:
        return sgiSize(header, width, height);
    case FIF_WBMP:
        return wbmpSize(header, width, height);
    case FIF_IFF:
        return iffSize(header, width, height);
    case FIF_J2K:
        return codestreamSize(header, 0, width, height);
    case FIF_JP2:
        return jp2Size(header, width, height);
    default:
        return false;
    }
}

// The format FreeImage's own load would pick: by the file's bytes, else by
// its name.
FREE_IMAGE_FORMAT formatOf(const std::string& path) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return FIF_UNKNOWN;
    return format;
}

} // namespace

bool Image::declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    initFreeImage();
    width = 0;
    height = 0;
    const FREE_IMAGE_FORMAT format = formatOf(path);
    if (format == FIF_UNKNOWN)
        return false;
    uint64_t w = 0;
    uint64_t h = 0;
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        if (!headerSize(format, path, w, h))
            return false;
    } else {
        FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
        if (!header)
            return false;
        w = FreeImage_GetWidth(header);
        h = FreeImage_GetHeight(header);
        FreeImage_Unload(header);
    }
    width = w;
    height = h;
    return true;
}

bool Image::declaredSizeWithin(const std::string& path, unsigned long long maxPixels) {
    unsigned long long width = 0;
    unsigned long long height = 0;
    if (!declaredSize(path, width, height) || width == 0 || height == 0)
        return false;
    // Each side fits in 32 bits, so the product cannot wrap.
    return width <= UINT32_MAX && height <= UINT32_MAX && width * height <= maxPixels;
}

bool Image::loadWithin(fipImage& image, const std::string& path, unsigned long long maxPixels, std::string& error) {
    unsigned long long width = 0;
    unsigned long long height = 0;
    if (!declaredSize(path, width, height)) {
        error += "The size of this picture cannot be read from its file: " + path + "\n";
        return false;
    }
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX || width * height > maxPixels) {
        error += format("The picture declares %llu x %llu pixels, more than the %llu that can be read: ", width,
                        height, maxPixels) +
                 path + "\n";
        return false;
    }
    if (!image.load(path.c_str(), 0) || image.getWidth() == 0 || image.getHeight() == 0) {
        error += "The picture cannot be read: " + path + "\n";
        return false;
    }
    return true;
}

bool Image::saveFile(fipImage& image, const std::string& path, int flags) {
    std::string reason;
    return saveFile(image, path, flags, reason);
}

bool Image::saveFile(fipImage& image, const std::string& path, int flags, std::string& reason) {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    const bool writable =
        image.isValid() && format != FIF_UNKNOWN && FreeImage_FIFSupportsWriting(format) &&
        (image.getImageType() == FIT_BITMAP
             ? FreeImage_FIFSupportsExportBPP(format, static_cast<int>(image.getBitsPerPixel()))
             : FreeImage_FIFSupportsExportType(format, image.getImageType()));
    if (!writable) {
        reason = "the file type cannot hold this image";
        return false;
    }
    // Encoded in memory, so that the file is written and checked in one place.
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (!memory) {
        reason = "out of memory";
        return false;
    }
    bool saved = false;
    BYTE* bytes = nullptr;
    DWORD size = 0;
    if (FreeImage_SaveToMemory(format, static_cast<FIBITMAP*>(image), memory, flags) &&
        FreeImage_AcquireMemory(memory, &bytes, &size)) {
        SaveFile file(path);
        file.write(bytes, static_cast<int64>(size));
        saved = file.commit() == SaveFile::Result::Saved;
        if (!saved)
            reason = file.failureReason().empty() ? "the file could not be written" : file.failureReason();
    } else {
        reason = "the image could not be encoded";
    }
    FreeImage_CloseMemory(memory);
    return saved;
}

} // namespace G3D
