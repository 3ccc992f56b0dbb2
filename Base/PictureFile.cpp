#include "Base/PictureFile.h"

#include "Base/BoundedFile.h"
#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/PictureFormats/Bmp.h"
#include "Base/PictureFormats/Dds.h"
#include "Base/PictureFormats/DecoderInput.h"
#include "Base/PictureFormats/EightBitSamples.h"
#include "Base/PictureFormats/Gif.h"
#include "Base/PictureFormats/Jpeg.h"
#include "Base/PictureFormats/PictureHeader.h"
#include "Base/PictureFormats/Png.h"
#include "Base/PictureFormats/Tga.h"
#include "Base/PictureFormats/Tiff.h"
#include "Base/StringUtils.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace G3D {
namespace PictureFormats {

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
        input = jpegInput(file);
        flags = JPEG_ACCURATE;
    } else if (type.format == FIF_PNG) {
        input = pngInput(file);
    } else if (type.format == FIF_GIF) {
        input = gifInput(file);
    } else if (header.cmykTiff) {
        input = std::make_unique<WholeInput>(file);
        flags = TIFF_CMYK;
    } else if (type.format == FIF_BMP && bmpRewritten(file)) {
        input = bmpInput(file);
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
    return bitmap ? eightBitSamples(bitmap) : nullptr;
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
        refusal = kSizeUnreadable + path;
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

std::string refusalWithin(const BoundedFile& file, const std::string& path, unsigned long long maxPixels) {
    Checked checked;
    std::string refusal;
    return checkWithin(file, path, maxPixels, checked, refusal) ? std::string() : refusal;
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
        error += kCannotBeRead + path + "\n";
        return false;
    }
    image = bitmap;
    return true;
}

} // namespace
} // namespace PictureFormats

std::string PictureFile::refusalOf(const std::string& path) {
    return PictureFormats::refusalOf(BoundedFile(path), path);
}

bool PictureFile::declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    return PictureFormats::declaredSizeOf(BoundedFile(path), path, width, height);
}

std::string PictureFile::refusalWithin(const std::string& path, unsigned long long maxPixels) {
    return PictureFormats::refusalWithin(BoundedFile(path), path, maxPixels);
}

bool PictureFile::decodeWithin(fipImage& image, const std::string& path, unsigned long long maxPixels,
                               std::string& error) {
    return PictureFormats::decodeFrom(BoundedFile(path), image, path, maxPixels, error);
}

bool PictureFile::decodeWithin(fipImage& image, int fd, const std::string& path, unsigned long long maxPixels,
                               std::string& error) {
    return PictureFormats::decodeFrom(BoundedFile(fd, path), image, path, maxPixels, error);
}

std::string PictureFile::refusalOf(int fd, const std::string& path) {
    return PictureFormats::refusalOf(BoundedFile(fd, path), path);
}

bool PictureFile::declaredSize(int fd, const std::string& path, unsigned long long& width, unsigned long long& height) {
    return PictureFormats::declaredSizeOf(BoundedFile(fd, path), path, width, height);
}

bool PictureFile::declaredSizeWithin(int fd, const std::string& path, unsigned long long maxPixels) {
    return PictureFormats::refusalWithin(BoundedFile(fd, path), path, maxPixels).empty();
}

} // namespace G3D
