#include "Base/Image.h"

#include "Base/SaveFile.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <mutex>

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

bool Image::declaredSizeWithin(const std::string& path, unsigned long long maxPixels) {
    initFreeImage();
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return false;
    if (!FreeImage_FIFSupportsNoPixels(format))
        return true;
    FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
    if (!header)
        return false;
    const unsigned long long pixels =
        static_cast<unsigned long long>(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return pixels > 0 && pixels <= maxPixels;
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
