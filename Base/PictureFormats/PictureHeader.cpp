/*
 * Holds the sizes a header declares to limits that all derive from one pixel count, and words the
 * refusal. The checks run from pixels to bitmap, tile and coefficient bytes and stop at the first
 * that fails. Multiplications saturate instead of wrapping, so a huge declared size cannot come
 * out small.
 */
#include "Base/PictureFormats/PictureHeader.h"

#include "Base/StringUtils.h"

namespace G3D {
namespace PictureFormats {

uint64_t product(uint64_t a, uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; }

uint64_t bytesPerPixel(uint64_t bitsPerSample, uint64_t samples) {
    if (bitsPerSample > 64 || samples > 64)
        return UINT64_MAX / 2;
    // Bits are rounded up to whole bytes: three 8-bit samples give 3, raised to 4; four 16-bit
    // samples give 8.
    return std::max(kConvertedBytesPerPixel, (bitsPerSample * samples + 7) / 8);
}

std::string tooManyPixels(uint64_t width, uint64_t height, unsigned long long maxPixels) {
    return format("The picture declares %llu x %llu pixels, more than the %llu that can be read: ",
                  (unsigned long long)width, (unsigned long long)height, maxPixels);
}

std::string beyondBounds(const PictureHeader& header, unsigned long long maxPixels, const std::string& path) {
    const uint64_t pixels = product(header.width, header.height);
    if (header.width == 0 || header.height == 0 || pixels > maxPixels)
        return tooManyPixels(header.width, header.height, maxPixels) + path;
    const uint64_t maxBytes = product(maxPixels, kConvertedBytesPerPixel);
    // The check above has ruled out zero pixels, so the division is defined. With maxPixels 100,
    // maxBytes is 400, and a 10 x 5 picture may take 8 bytes a pixel.
    if (header.bytesPerPixel > maxBytes / pixels)
        return format("The picture declares %llu x %llu pixels of %llu bytes each, more than the %llu bytes that "
                      "can be read: ",
                      (unsigned long long)header.width, (unsigned long long)header.height,
                      (unsigned long long)header.bytesPerPixel, (unsigned long long)maxBytes) +
               path;
    // One nonzero side marks the picture as tiled; a zero other side is then refused.
    if (header.tileWidth || header.tileHeight) {
        const uint64_t tileBytes = product(product(header.tileWidth, header.tileHeight), header.bytesPerPixel);
        if (header.tileWidth == 0 || header.tileHeight == 0 || tileBytes > maxBytes)
            return format("The picture declares tiles of %llu x %llu pixels of %llu bytes each, more than the %llu "
                          "bytes that can be read: ",
                          (unsigned long long)header.tileWidth, (unsigned long long)header.tileHeight,
                          (unsigned long long)header.bytesPerPixel, (unsigned long long)maxBytes) +
                   path;
    }
    // Coefficients have their own allowance, not shared with the bitmap's: 600 bytes for maxPixels
    // 100.
    const uint64_t maxCoefficientBytes = product(maxPixels, kCoefficientBytesPerBoundPixel);
    if (header.coefficientBytes > maxCoefficientBytes)
        return format("The picture declares %llu x %llu pixels whose coefficients take %llu bytes, more than the "
                      "%llu bytes that can be read: ",
                      (unsigned long long)header.width, (unsigned long long)header.height,
                      (unsigned long long)header.coefficientBytes, (unsigned long long)maxCoefficientBytes) +
               path;
    return {};
}

} // namespace PictureFormats
} // namespace G3D
