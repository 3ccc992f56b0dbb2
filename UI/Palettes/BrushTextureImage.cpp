/*
 * Converts between picture files and one-byte-per-pixel grey textures. Reading decodes the file
 * under a pixel limit, then turns the bitmap into grey rows in a fresh texture that reaches the
 * caller only when complete. Saving spreads each grey value over three colour channels. Both
 * directions reverse the row order, because FreeImage stores the bottom row first and a texture
 * the top row first.
 */
#include "UI/Palettes/BrushTextureImage.h"

#include "Base/Image.h"
#include "Core/SimpleImage.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <cstdint>
#include <cstring>

namespace BrushTextureImage {

bool textureFromImage(fipImage& image, std::shared_ptr<SimpleImage>& texture) {
    if (!image.isValid() || image.getImageType() != FIT_BITMAP)
        return false;
    const unsigned width = image.getWidth();
    const unsigned height = image.getHeight();
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (width == 0 || height == 0 || width > static_cast<unsigned>(INT32_MAX) ||
        height > static_cast<unsigned>(INT32_MAX) || static_cast<unsigned long long>(width) * height > kMaxPixels)
        return false;

    // Alpha has to be applied before the grey conversion, which leaves no alpha channel to apply.
    // A channel of 200 at alpha 128 becomes 25600 >> 8 = 100.
    if (image.getBitsPerPixel() == 32) {
        for (unsigned y = 0; y < height; ++y) {
            BYTE* line = image.getScanLine(y);
            if (!line)
                return false;
            for (unsigned x = 0; x < width; ++x) {
                BYTE* pixel = line + 4 * x;
                const unsigned alpha = pixel[FI_RGBA_ALPHA];
                pixel[FI_RGBA_RED] = static_cast<BYTE>(pixel[FI_RGBA_RED] * alpha >> 8);
                pixel[FI_RGBA_GREEN] = static_cast<BYTE>(pixel[FI_RGBA_GREEN] * alpha >> 8);
                pixel[FI_RGBA_BLUE] = static_cast<BYTE>(pixel[FI_RGBA_BLUE] * alpha >> 8);
            }
        }
    }
    if (image.getBitsPerPixel() != 8 && !image.convertToGrayscale())
        return false;
    // The copy below takes exactly width bytes from each of height rows, so the converted bitmap
    // must still have that shape.
    if (image.getBitsPerPixel() != 8 || image.getWidth() != width || image.getHeight() != height)
        return false;
    if (!image.flipVertical())
        return false;

    auto grey = std::make_shared<SimpleImage>(static_cast<int>(width), static_cast<int>(height), 1);
    if (!grey->data)
        return false;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* line = image.getScanLine(y);
        if (!line)
            return false;
        // Rows are copied one by one because FreeImage pads scan lines to four bytes: a row 5
        // pixels wide takes 8 bytes there and 5 in the texture.
        std::memcpy(grey->data + static_cast<size_t>(y) * width, line, width);
    }
    texture = std::move(grey);
    return true;
}

bool readTexture(const std::string& path, std::shared_ptr<SimpleImage>& texture, std::string& why) {
    fipImage image;
    std::string refused;
    if (!G3D::Image::loadWithin(image, path, kMaxPixels, refused)) {
        while (!refused.empty() && refused.back() == '\n')
            refused.pop_back();
        // The first line says why.
        why = refused.substr(0, refused.find('\n'));
        return false;
    }
    // A failure in this step leaves why as the caller passed it.
    return textureFromImage(image, texture);
}

bool readTexture(const std::string& path, std::shared_ptr<SimpleImage>& texture) {
    std::string why;
    return readTexture(path, texture, why);
}

bool saveTexture(const SimpleImage& texture, const std::string& path) {
    if (!texture.data || texture.width <= 0 || texture.height <= 0 || texture.channels() != 1)
        return false;
    fipImage image(FIT_BITMAP, static_cast<unsigned>(texture.width), static_cast<unsigned>(texture.height), 24);
    if (!image.isValid())
        return false;
    const int width = texture.width;
    for (int i = 0; i < texture.height; ++i) {
        // FreeImage keeps the bottom row first.
        BYTE* line = image.getScanLine(static_cast<unsigned>(texture.height - 1 - i));
        if (!line)
            return false;
        // Texture rows are packed, so row i starts at i * width.
        const unsigned char* row = texture.data + static_cast<size_t>(i) * width;
        for (int x = 0; x < width; ++x) {
            line[3 * x + FI_RGBA_RED] = row[x];
            line[3 * x + FI_RGBA_GREEN] = row[x];
            line[3 * x + FI_RGBA_BLUE] = row[x];
        }
    }
    return G3D::Image::saveFile(image, path, 0);
}

} // namespace BrushTextureImage
