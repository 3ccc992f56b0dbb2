#include "Base/PictureFormats/EightBitSamples.h"

#include <FreeImage.h>

#include <cstddef>

namespace G3D {
namespace PictureFormats {

namespace {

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

} // namespace

FIBITMAP* eightBitSamples(FIBITMAP* bitmap) {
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

} // namespace PictureFormats
} // namespace G3D
