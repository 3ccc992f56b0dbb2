#include "Base/Image.h"

#include "Base/PictureFile.h"
#include "Base/PictureFormats/PictureHeader.h"
#include "Base/PictureReader.h"
#include "Base/PsdMergedImage.h"
#include "Base/StringUtils.h"
#include "Base/SaveFile.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <vector>

namespace G3D {


void Image::initFreeImage() {
    // Guards the one initialisation; FreeImage_Initialise is not reentrant.
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_Initialise(FALSE); });
}
namespace {

std::string tooManyPixels(unsigned long long width, unsigned long long height, unsigned long long maxPixels,
                          const std::string& path) {
    return PictureFormats::tooManyPixels(width, height, maxPixels) + path + "\n";
}

bool declaresTooMany(unsigned long long width, unsigned long long height, unsigned long long maxPixels) {
    return width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX || width * height > maxPixels;
}

} // namespace

std::string Image::pictureRefusal(const std::string& path) { return PictureFile::refusalOf(path); }

bool Image::isReadableImageFile(const std::string& path) { return pictureRefusal(path).empty(); }

bool Image::declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    return PictureFile::declaredSize(path, width, height);
}

bool Image::declaredSizeWithin(const std::string& path, unsigned long long maxPixels) {
    return refusalWithin(path, maxPixels).empty();
}

std::string Image::refusalWithin(const std::string& path, unsigned long long maxPixels) {
    return PictureFile::refusalWithin(path, maxPixels);
}

bool Image::loadWithin(fipImage& image, const std::string& path, unsigned long long maxPixels, std::string& error) {
    if (PictureReader::decodingInThisProcess())
        return PictureFile::decodeWithin(image, path, maxPixels, error);
    uint64_t fileBytes = 0;
    ReaderProcess::FileDescriptor file;
    if (!ReaderProcess::openRegularFile(path, file, fileBytes, error))
        return false;
    const std::string refusal = PictureFile::refusalOf(file.get(), path);
    if (!refusal.empty()) {
        error += refusal + "\n";
        return false;
    }
    // The header check in front: a picture it refuses starts no reader.
    if (!PictureFile::declaredSizeWithin(file.get(), path, maxPixels)) {
        unsigned long long width = 0, height = 0;
        if (!PictureFile::declaredSize(file.get(), path, width, height)) {
            error += PictureFormats::kSizeUnreadable + path + "\n";
            return false;
        }
        if (declaresTooMany(width, height, maxPixels)) {
            error += tooManyPixels(width, height, maxPixels, path);
            return false;
        }
        // Too many bytes a pixel: the reader's own check says how many.
    }
    PictureAnswer::Request request;
    request.kind = PictureAnswer::Kind::Picture;
    request.maxPixels = maxPixels;
    request.path = path;
    request.file = file.get();
    unsigned long long width = 0, height = 0;
    if (PictureFile::declaredSize(file.get(), path, width, height) && !declaresTooMany(width, height, maxPixels))
        request.declaredPixels = width * height;
    return PictureReader::read(request, fileBytes, image, error);
}

bool Image::loadLayeredWithin(fipImage& image, const std::string& path, unsigned long long maxPixels,
                              std::string& error) {
    std::string why;
    if (PictureReader::decodingInThisProcess()) {
        if (PsdMergedImage::readImage(path, maxPixels, image, why))
            return true;
        error += why + "\n";
        return false;
    }
    uint64_t fileBytes = 0;
    ReaderProcess::FileDescriptor file;
    if (!ReaderProcess::openRegularFile(path, file, fileBytes, error))
        return false;
    unsigned long long width = 0, height = 0;
    if (PsdMergedImage::declaredSize(file.get(), width, height) && declaresTooMany(width, height, maxPixels)) {
        error += tooManyPixels(width, height, maxPixels, path);
        return false;
    }
    // A file that is no PSD, or a header that does not read, is refused by
    // the reader with its own line.
    PictureAnswer::Request request;
    request.kind = PictureAnswer::Kind::LayeredMerged;
    request.maxPixels = maxPixels;
    request.path = path;
    request.file = file.get();
    if (!declaresTooMany(width, height, maxPixels))
        request.declaredPixels = width * height;
    return PictureReader::read(request, fileBytes, image, error);
}

bool Image::loadRGBA(const std::string& path, unsigned long long maxPixels, std::vector<unsigned char>& rgba,
                     unsigned& width, unsigned& height, std::string& error) {
    fipImage image;
    if (!loadWithin(image, path, maxPixels, error))
        return false;
    if (!image.convertTo32Bits()) {
        error += PictureFormats::kCannotBeRead + path + "\n";
        return false;
    }
    width = image.getWidth();
    height = image.getHeight();
    rgba.resize(size_t(width) * height * 4);
    // FreeImage keeps the bottom row first, in its own byte order.
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* line = image.getScanLine(height - 1 - y);
        unsigned char* row = rgba.data() + size_t(y) * width * 4;
        for (unsigned x = 0; x < width; ++x) {
            row[4 * x + 0] = line[4 * x + FI_RGBA_RED];
            row[4 * x + 1] = line[4 * x + FI_RGBA_GREEN];
            row[4 * x + 2] = line[4 * x + FI_RGBA_BLUE];
            row[4 * x + 3] = line[4 * x + FI_RGBA_ALPHA];
        }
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
