// The size- and geometry-changing operations of SimpleImage.

#include "Core/SimpleImage.h"

#include "Base/Dispatch.h"
#include "Base/ImageOps.h"
#include "Base/System.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Output buffers of the operations below come from here, so a failure path has to release them
// with G3D::System::free, never with delete or plain free.
unsigned char* allocResampleBytes(size_t bytes) { return static_cast<unsigned char*>(G3D::System::malloc(bytes)); }

// The four-point cubic of the smooth resampler, always at the fixed fraction 0.25.
constexpr double kCubicT = 0.25;

// At the fixed fraction the four weights come to -0.140625, 0.890625, 0.296875 and -0.046875. They
// add up to 1, so a flat area keeps its value, but the negative ones let the result leave the
// input range: 0, 255, 255, 0 gives about 302.8. Callers must clamp before storing a byte.
double cubic(double p0, double p1, double p2, double p3) {
    const double a0 = p3 - p2 - p0 + p1;
    const double a1 = p0 - p1 - a0;
    const double a2 = p2 - p0;
    const double a3 = p1;
    return ((a0 * kCubicT + a1) * kCubicT + a2) * kCubicT + a3;
}

// trunc(v) as an int, saturated instead of overflowing.
int resampleTruncToInt(float v) {
    // The negated test is also true for NaN, which therefore becomes INT_MIN instead of reaching
    // the cast, where it would be undefined.
    if (!(v > static_cast<float>(INT_MIN)))
        return INT_MIN;
    // INT_MAX has no exact float; it rounds up to 2147483648, which no longer fits an int. Hence
    // >= and not >: the next float below, 2147483520, is the largest that may be cast.
    if (v >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

// 8.8 fixed-point coordinate of the offset resize. A negative position, taken
// as unsigned, lands on the last interpolation cell like any position past it.
struct FixedTap {
    unsigned index0;
    unsigned index1;
    unsigned weight0;
    unsigned weight1;
};

// Splits a source position into two neighbouring samples and their weights. With 10 samples,
// position 2.5 becomes 640, so index0 is 2, index1 is 3 and both weights are 128. sourceCount must
// be at least 1, or the last index would wrap around.
FixedTap fixedTap(float position, int sourceCount) {
    const G3D::uint32 f = static_cast<G3D::uint32>(resampleTruncToInt(position * 256.0f));
    // A source one pixel wide (or high) has no second sample: both taps read
    // pixel 0 instead of reading past the row.
    const G3D::uint32 lastCell = static_cast<G3D::uint32>(std::max(sourceCount - 2, 0));
    FixedTap t;
    t.index0 = std::min(f >> 8, lastCell);
    t.index1 = std::min(t.index0 + 1, static_cast<unsigned>(sourceCount - 1));
    t.weight1 = f & 255u;
    // The weights add up to 256, not 255, so a whole-number position gives weight0 the full 256
    // and shifting right by 8 restores the sample exactly.
    t.weight0 = 256u - t.weight1;
    return t;
}

} // namespace

// The channel count follows from the flags and not from channels(); without color it is 1 whatever
// alpha says. Plain mode copies the nearest source pixel, smooth mode runs the cubic over a grid
// of 4 by 4 samples, first along rows and then across the four row results.
std::shared_ptr<SimpleImage> SimpleImage::resampleImage(int newWidth, int newHeight, bool color, bool alpha,
                                                        bool smooth) const {
    if (!data || size == 0)
        return nullptr;
    const size_t c = !color ? 1 : (alpha ? 4 : 3);
    // The flags must describe the source; a buffer too small for them is refused.
    if (newWidth <= 0 || newHeight <= 0 || pixelCount() == 0 || size < pixelCount() * c)
        return nullptr;
    const size_t outRow = size_t(newWidth) * c;
    unsigned char* out = allocResampleBytes(outRow * size_t(newHeight));
    if (!out)
        return nullptr;

    const int W = width;
    const int H = height;
    const float scaleX = static_cast<float>(newWidth) / static_cast<float>(W);
    const float scaleY = static_cast<float>(newHeight) / static_cast<float>(H);
    // Spacing of the four taps in source pixels, rounded down. Going from 400 to 100 wide gives
    // step 4 and half 2, so output x = 10 starts at 40 - 2 = 38 and reads 38, 42, 46 and 50. When
    // enlarging, step and half are both 0: the four taps hit one pixel and the cubic returns it
    // unchanged.
    const G3D::int64 stepX = W / newWidth;
    const G3D::int64 stepY = H / newHeight;
    const float halfX = std::trunc(0.5f * static_cast<float>(W) / static_cast<float>(newWidth));
    const float halfY = std::trunc(0.5f * static_cast<float>(H) / static_cast<float>(newHeight));
    const G3D::int64 lastPixelOffset = static_cast<G3D::int64>(size) - static_cast<G3D::int64>(c);
    // The furthest byte offset at which a first tap can start with its fourth tap, three steps on,
    // still inside the buffer. It goes negative when the source is too small, which is why the
    // later clamp ends with a lower bound of 0.
    const G3D::int64 maxRowOffset = static_cast<G3D::int64>(size) - 3 * stepX * G3D::int64(c) - G3D::int64(c);
    const unsigned char* src = data;

    // Each index writes only its own output row and the source is just read, so rows can run in
    // any order. The lambda refers to locals of this call and the buffer is handed on right
    // afterwards, so every row must be finished when apply returns.
    Dispatch::apply(size_t(newHeight), [&](size_t yIndex) {
        const int y = static_cast<int>(yIndex);
        unsigned char* row = out + yIndex * outRow;
        if (!smooth) {
            // Float rounding in the division could reach H; the minimum keeps the row index on the
            // last row.
            const int sy = std::min(resampleTruncToInt(static_cast<float>(y) / scaleY), H - 1);
            for (int x = 0; x < newWidth; ++x) {
                const int sx = std::min(resampleTruncToInt(static_cast<float>(x) / scaleX), W - 1);
                std::memcpy(row + size_t(x) * c, src + (size_t(sy) * size_t(W) + size_t(sx)) * c, c);
            }
            return;
        }
        const int y0 = resampleTruncToInt(static_cast<float>(y) / scaleY - halfY);
        for (int x = 0; x < newWidth; ++x) {
            const int x0 = resampleTruncToInt(static_cast<float>(x) / scaleX - halfX);
            for (size_t k = 0; k < c; ++k) {
                double rowValue[4];
                for (int r = 0; r < 4; ++r) {
                    const G3D::int64 sampleRow = G3D::int64(y0) + r * stepY;
                    const G3D::int64 pixel = sampleRow * W + x0;
                    // Near the top left corner the half step makes positions negative, such as -2
                    // in the example above; these fall back to the first pixel.
                    G3D::int64 first = pixel <= 0 ? 0 : pixel * G3D::int64(c);
                    first = std::max<G3D::int64>(std::min(first, maxRowOffset), 0);
                    double p[4];
                    for (int s = 0; s < 4; ++s) {
                        // Each sample is kept inside the buffer even when the
                        // row clamp cannot fit all four (a very small source).
                        const G3D::int64 at = std::min(first + s * stepX * G3D::int64(c), lastPixelOffset);
                        p[s] = static_cast<double>(src[size_t(at) + k]);
                    }
                    rowValue[r] = cubic(p[0], p[1], p[2], p[3]);
                }
                const double v = cubic(rowValue[0], rowValue[1], rowValue[2], rowValue[3]);
                // The clamp must come before the cast, as converting a double outside the byte
                // range is undefined. Values in between are cut, not rounded: 99.9 is stored as
                // 99.
                row[size_t(x) * c + k] = v <= 0.0 ? 0 : (v >= 255.0 ? 255 : static_cast<unsigned char>(v));
            }
        }
    });
    return std::make_shared<SimpleImage>(out, outRow * size_t(newHeight), newWidth, newHeight, false);
}

std::shared_ptr<SimpleImage> SimpleImage::resampleImageDownFastColor(int newWidth, int newHeight) const {
    const size_t n = pixelCount();
    if (!data || size == 0 || n == 0 || newWidth <= 0 || newHeight <= 0)
        return nullptr;
    const int c = channels();
    const size_t bytes = size_t(newWidth) * size_t(c) * size_t(newHeight);
    unsigned char* out = allocResampleBytes(bytes);
    if (!out)
        return nullptr;
    if (!ImageOps::resizeAntialiased(data, size_t(width) * size_t(c), width, height, out, size_t(newWidth) * size_t(c),
                                     newWidth, newHeight, c)) {
        // No image has taken the buffer yet, so it has to be released here.
        G3D::System::free(out);
        return nullptr;
    }
    return std::make_shared<SimpleImage>(out, bytes, newWidth, newHeight, false);
}

std::shared_ptr<SimpleImage> SimpleImage::resampleImageFastGreyBilinear(float newWidth, float newHeight) const {
    // Fractional sizes round up, 50.2 to 51, so the partly covered last column is kept. A NaN size
    // turns into INT_MIN and is refused by the check below.
    const int w = resampleTruncToInt(std::ceil(newWidth));
    const int h = resampleTruncToInt(std::ceil(newHeight));
    if (!data || pixelCount() == 0 || size < pixelCount() || w <= 0 || h <= 0)
        return nullptr;
    const size_t bytes = size_t(w) * size_t(h);
    unsigned char* out = allocResampleBytes(bytes);
    if (!out)
        return nullptr;
    if (!ImageOps::resizeLinear(data, size_t(width), width, height, out, size_t(w), w, h, 1)) {
        G3D::System::free(out);
        return nullptr;
    }
    return std::make_shared<SimpleImage>(out, bytes, w, h, false);
}

std::shared_ptr<SimpleImage> SimpleImage::resampleImageFastGreyBilinearOffset(float newWidth, float newHeight,
                                                                              float offsetX, float offsetY) const {
    const int w = resampleTruncToInt(std::ceil(newWidth));
    const int h = resampleTruncToInt(std::ceil(newHeight));
    if (!data || pixelCount() == 0 || size < pixelCount() || w <= 0 || h <= 0)
        return nullptr;
    const size_t bytes = size_t(w) * size_t(h);
    unsigned char* out = allocResampleBytes(bytes);
    if (!out)
        return nullptr;
    // The step uses the fractional size, not the rounded one: 100 pixels to 50.2 steps by about
    // 1.992, not 100 / 51. Dividing is possible because w and h above 0 imply sizes above 0.
    const float stepX = static_cast<float>(width) / newWidth;
    const float stepY = static_cast<float>(height) / newHeight;
    for (int i = 0; i < h; ++i) {
        const FixedTap ty = fixedTap(stepY * static_cast<float>(i) + offsetY, height);
        const unsigned char* row0 = data + size_t(ty.index0) * size_t(width);
        const unsigned char* row1 = data + size_t(ty.index1) * size_t(width);
        for (int j = 0; j < w; ++j) {
            const FixedTap tx = fixedTap(stepX * static_cast<float>(j) + offsetX, width);
            // Each pair of weights is reduced to 8 bits before multiplying, so the four add up to
            // at most 256 and v >> 8 fits a byte. The dropped fractions can lower the sum: weights
            // 85 and 171 on both axes give 28 + 56 + 56 + 114 = 254, and a flat 255 comes out as
            // 253.
            const unsigned v = unsigned(row0[tx.index0]) * ((tx.weight0 * ty.weight0) >> 8) +
                               unsigned(row0[tx.index1]) * ((tx.weight1 * ty.weight0) >> 8) +
                               unsigned(row1[tx.index0]) * ((tx.weight0 * ty.weight1) >> 8) +
                               unsigned(row1[tx.index1]) * ((tx.weight1 * ty.weight1) >> 8);
            out[size_t(i) * size_t(w) + size_t(j)] = static_cast<unsigned char>(v >> 8);
        }
    }
    return std::make_shared<SimpleImage>(out, bytes, w, h, false);
}

std::shared_ptr<SimpleImage> SimpleImage::crop(int x, int y, int cropWidth, int cropHeight) const {
    if (!data || pixelCount() == 0)
        return nullptr;
    // A start left of or above the image moves to 0 without shortening the crop: x = -5 with width
    // 20 yields columns 0 to 19. std::clamp needs width and height of at least 1 here.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Summed in 64 bits, so that a caller can pass INT_MAX for "up to the edge" without overflow.
    // In an image 100 wide, x = 90 with width 20 is cut to 10.
    if (G3D::int64(x) + cropWidth > width)
        cropWidth = width - x;
    if (G3D::int64(y) + cropHeight > height)
        cropHeight = height - y;
    const int c = channels();
    if (cropWidth <= 0 || cropHeight <= 0 || (c != 1 && c != 3 && c != 4))
        return nullptr;
    const size_t bytes = size_t(cropWidth) * size_t(cropHeight) * size_t(c);
    unsigned char* out = allocResampleBytes(bytes);
    if (!out)
        return nullptr;
    ImageOps::copy(data + (size_t(x) + size_t(y) * size_t(width)) * size_t(c), size_t(width) * size_t(c), out,
                   size_t(cropWidth) * size_t(c), cropWidth, cropHeight, c);
    return std::make_shared<SimpleImage>(out, bytes, cropWidth, cropHeight, false);
}

// Pads rather than scales: the image keeps its pixels in the first rows and columns of the
// smallest square power of two that holds it, at least 2 on a side. 300 by 200 becomes 512 by 512.
std::shared_ptr<SimpleImage> SimpleImage::pow2Size() {
    const int c = channels();
    if (!data || pixelCount() == 0 || (c != 1 && c != 3 && c != 4))
        return nullptr;
    size_t side = 2;
    while (side < size_t(width) || side < size_t(height))
        side *= 2;
    const size_t bytes = side * side * size_t(c);
    unsigned char* out = allocResampleBytes(bytes);
    if (!out)
        return nullptr;
    // The copy fills only width by height of the square, so the padding must be zeroed first.
    G3D::System::memzero(out, bytes);
    ImageOps::copy(data, size_t(width) * size_t(c), out, side * size_t(c), width, height, c);
    return std::make_shared<SimpleImage>(out, bytes, int(side), int(side), false);
}

// Averages blocks of 2 by 2 and replaces this image's own data, with c bytes per pixel as the
// caller states. An odd last column or row is dropped: 5 by 3 becomes 2 by 1.
void SimpleImage::fastHalfScale(int c) {
    if (!data || c <= 0 || pixelCount() == 0 || size < pixelCount() * size_t(c))
        return;
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const size_t bytes = size_t(halfWidth) * size_t(halfHeight) * size_t(c);
    // An image one pixel wide or high halves to 0 bytes; that is no failure, and the image ends up
    // empty. A failed allocation returns with the image unchanged.
    unsigned char* out = bytes > 0 ? allocResampleBytes(bytes) : nullptr;
    if (bytes > 0 && !out)
        return;
    const size_t srcRow = size_t(width) * size_t(c);
    const size_t cc = size_t(c);
    for (int i = 0; i < halfHeight; ++i) {
        const unsigned char* top = data + size_t(2 * i) * srcRow;
        const unsigned char* bottom = top + srcRow;
        unsigned char* dst = out + size_t(i) * size_t(halfWidth) * cc;
        for (int j = 0; j < halfWidth; ++j) {
            const size_t left = size_t(2 * j) * cc;
            const size_t right = left + cc;
            for (size_t k = 0; k < cc; ++k)
                dst[size_t(j) * cc + k] = static_cast<unsigned char>(
                    (unsigned(top[left + k]) + top[right + k] + bottom[left + k] + bottom[right + k]) >> 2);
        }
    }
    // Only now may the old data go, since the loop reads from it; the dimensions change together
    // with it.
    replaceData(out, bytes);
    width = halfWidth;
    height = halfHeight;
}

// Works inside the existing buffer, so dimensions and size stay as they were.
void SimpleImage::fastFlip(bool mirror) {
    const int c = channels();
    if (!data || pixelCount() == 0)
        return;
    ImageOps::mirror(data, size_t(width) * size_t(c), width, height, c,
                     mirror ? ImageOps::MirrorAxis::Vertical : ImageOps::MirrorAxis::Horizontal);
}
