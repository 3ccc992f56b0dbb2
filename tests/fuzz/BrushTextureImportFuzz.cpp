// libFuzzer target for the brush editor's texture import: the picture bytes
// written to a file named as their format, then read as the editor reads it
// (the engine base's checked decode, then the conversion to a grey texture).
// A texture is made with the picture's size, or the picture is refused.
// Built by tests/fuzz/run-brush-texture-fuzz.

#include "Base/Image.h"
#include "Base/PictureReader.h"
#include "Core/SimpleImage.h"
#include "UI/Palettes/BrushTextureImage.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The name a user's file of that format has; the others are refused by name.
const char* nameFor(FREE_IMAGE_FORMAT format) {
    switch (format) {
    case FIF_JPEG:
        return "texture.jpg";
    case FIF_TIFF:
        return "texture.tif";
    case FIF_TARGA:
        return "texture.tga";
    case FIF_BMP:
        return "texture.bmp";
    case FIF_DDS:
        return "texture.dds";
    case FIF_GIF:
        return "texture.gif";
    default:
        return "texture.png";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    G3D::Image::initFreeImage();
    // The reader's decode and its answer, here, where the fuzzer sees them.
    G3D::PictureReader::decodeInThisProcess(true);
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    const FREE_IMAGE_FORMAT format = memory ? FreeImage_GetFileTypeFromMemory(memory, 0) : FIF_UNKNOWN;
    if (memory)
        FreeImage_CloseMemory(memory);
    const std::string path = writeFuzzFile(nameFor(format), data, size);
    unsigned long long width = 0;
    unsigned long long height = 0;
    const bool declared = G3D::Image::declaredSize(path, width, height);
    std::shared_ptr<SimpleImage> texture;
    if (!BrushTextureImage::readTexture(path, texture)) {
        if (texture)
            std::abort();
        return 0;
    }
    // Read only with a size its header declared, and as large as it says.
    if (!declared || !texture || texture->width <= 0 || texture->height <= 0 || texture->channels() != 1 ||
        static_cast<unsigned long long>(texture->width) * texture->height > width * height ||
        texture->size != static_cast<uint64_t>(texture->width) * static_cast<uint64_t>(texture->height))
        std::abort();
    // Touch every byte so a short buffer shows.
    unsigned sum = 0;
    for (uint64_t i = 0; i < texture->size; ++i)
        sum += texture->data[i];
    return static_cast<int>(sum & 0);
}
