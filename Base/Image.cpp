#include "Base/Image.h"

#include "Base/PictureFile.h"
#include "Base/SaveFile.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <mutex>
#include <vector>

namespace G3D {

void Image::initFreeImage() {
    // Guards the one initialisation; FreeImage_Initialise is not reentrant.
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_Initialise(FALSE); });
}
bool Image::loadWithin(fipImage& image, const std::string& path, unsigned long long maxPixels, std::string& error) {
    return PictureFile::decodeWithin(image, path, maxPixels, error);
}

bool Image::loadRGBA(const std::string& path, unsigned long long maxPixels, std::vector<unsigned char>& rgba,
                     unsigned& width, unsigned& height, std::string& error) {
    fipImage image;
    if (!loadWithin(image, path, maxPixels, error))
        return false;
    if (!image.convertTo32Bits()) {
        error += "The picture cannot be read: " + path + "\n";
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
