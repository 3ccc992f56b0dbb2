// libFuzzer target for the brush editor's texture import: picture bytes read
// through FreeImage's memory I/O, then the editor's own conversion to a grey
// texture. A texture is made with the picture's size, or the picture is
// refused. Built by tests/fuzz/run-brush-texture-fuzz.

#include "Base/Image.h"
#include "Core/SimpleImage.h"
#include "UI/Palettes/BrushTextureImage.h"

#include <FreeImagePlus.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    G3D::Image::initFreeImage();
    // Pictures whose header promises more than a few million pixels only
    // measure FreeImage's decoders, not the conversion: skipped.
    {
        fipMemoryIO header(const_cast<BYTE*>(data), static_cast<DWORD>(size));
        fipImage probe;
        if (!probe.loadFromMemory(header, FIF_LOAD_NOPIXELS))
            return 0;
        if (static_cast<uint64_t>(probe.getWidth()) * probe.getHeight() > (1u << 22))
            return 0;
    }
    fipMemoryIO memory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    fipImage image;
    if (!image.loadFromMemory(memory, 0))
        return 0;
    const unsigned width = image.getWidth();
    const unsigned height = image.getHeight();
    std::shared_ptr<SimpleImage> texture;
    if (!BrushTextureImage::textureFromImage(image, texture)) {
        if (texture)
            std::abort();
        return 0;
    }
    if (!texture || texture->width != static_cast<int>(width) || texture->height != static_cast<int>(height) ||
        texture->channels() != 1 || texture->size != static_cast<uint64_t>(width) * height)
        std::abort();
    // Touch every byte so a short buffer shows.
    unsigned sum = 0;
    for (uint64_t i = 0; i < texture->size; ++i)
        sum += texture->data[i];
    return static_cast<int>(sum & 0);
}
