#pragma once
// The image buffer passed between every part of the system: a byte buffer
// with a width and a height. It holds either raw pixels (packed rows, top row
// first, 1, 3 or 4 interleaved 8-bit channels, RGBA not premultiplied; the
// channel count is size / (width x height)) or a compressed stream of those
// pixels (JPEG or zlib format); only the owner knows which.
//
// Buffers always come from G3D::System::malloc and are freed with
// G3D::System::free. Construction, copying, assignment and destruction take
// the image's own mutex; every other operation expects the image to be used
// by one thread at a time.

#include "Base/GMutex.h"
#include "Base/Platform.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>

class fipImage;

class SimpleImage {
public:
    // One polyline of a skeleton: (x, y) pixel positions in tracing order.
    using SkeletonLine = std::deque<std::pair<int, int>>;
    using Skeleton = std::deque<SkeletonLine>;

    // Largest buffer a decoded stream or image file may ask for; an image
    // file beyond it is refused with kUnsupportedSizeText and its path.
    static constexpr size_t kMaxDecodedBytes = size_t(1) << 30;
    static constexpr const char* kUnsupportedSizeText = "Image has an unsupported size: ";

    // Raw pixels or a compressed stream; null for an empty image.
    unsigned char* data = nullptr;
    // Number of bytes in data.
    G3D::uint64 size = 0;
    G3D::int32 width = 0;
    G3D::int32 height = 0;
    // True only after alignGrey32bit().
    bool padded = false;
    // Guards data and size while a constructor, assignment or the destructor
    // sets, copies or frees the buffer. A copy does not lock its source.
    G3D::GMutex mutex;

    // --- Construction, copy, destruction -----------------------------------

    SimpleImage();
    // Loads an image file as RGBA; stays empty when the file is missing or
    // cannot be read (a line ending in "\n" is then appended to *error).
    explicit SimpleImage(const std::string& path, std::string* error = nullptr);
    // width x height x channels bytes, contents undefined.
    SimpleImage(int width, int height, int channels);
    // copy true: copies size bytes; false: takes ownership of bytes, which
    // must come from G3D::System::malloc.
    SimpleImage(unsigned char* bytes, size_t size, int width, int height, bool copy);
    // Always copies.
    SimpleImage(const unsigned char* bytes, size_t size, int width, int height);
    SimpleImage(const SimpleImage& other);
    SimpleImage& operator=(const SimpleImage& other);
    virtual ~SimpleImage();

    // --- Queries ------------------------------------------------------------

    // size plus a fixed 120 bytes for the object itself.
    size_t memSize() const { return static_cast<size_t>(size) + kObjectMemSize; }
    // size / (width x height); 0 when the image has no pixels.
    int channels() const;
    // Mean of all bytes, truncated; 0 for an empty image.
    unsigned char greyAverage() const;
    // True when the byte at offset channel of every pixel is 0.
    bool isChannelBlank(int channel) const;
    // True when every pixel whose byte at offset channel is not 0 has the
    // value 1 at the same offset of mask (laid out like this image).
    bool isChannelBlank(int channel, const unsigned char* mask) const;

    // --- Compression (results are new images; this one is unchanged) ---------

    // The zlib-format stream of data at level (clamped to 0..12); null on failure.
    std::shared_ptr<SimpleImage> compressZ(int level) const;
    // Replaces data by the decompressed bytes; false leaves the image as it was.
    bool decompressZ(size_t rawSize);
    // A JPEG stream of the RGBA pixels; null when empty or on failure.
    std::shared_ptr<SimpleImage> compressJPEG(int quality) const;
    // Replaces data, size, width and height by the decoded RGBA pixels.
    bool decompressJPEG();

    // --- Files -----------------------------------------------------------------

    // A new bitmap owned by the caller: 32 bits for 4 channels, 24 bits for
    // 3, 8-bit grey for 1; null for other layouts.
    std::unique_ptr<fipImage> toFreeImage() const;
    // Writes through the image library, the format chosen from the file name.
    // flags are the format's FreeImage save flags (a JPEG's quality).
    bool saveImage(const std::string& path, int flags = 0) const;
    // The same, with why it failed in reason.
    bool saveImage(const std::string& path, int flags, std::string& reason) const;

    // --- Conversions (in place) ------------------------------------------------

    void greyToRgba();
    void greyToRgba(unsigned char r, unsigned char g, unsigned char b);
    void rgbaToGrey(size_t channel);
    void rgbaToRgb(unsigned char r, unsigned char g, unsigned char b);
    void rgbaToRgbSimple();
    void rgbToRgbxSimple();
    void bgraToRgba();
    void bgrToRgb();
    void alignGrey32bit();

    // --- Per-pixel operations (in place) --------------------------------------

    void clear();
    void fastGreyInvert();
    void fastRGBAInvert();
    void fastRGBAOffset(int offset);
    void multiplyAlpha(unsigned char factor);
    void greyBrightnessContrast(int brightness, int contrast);

    // --- Resampling and geometry ------------------------------------------------

    std::shared_ptr<SimpleImage> resampleImage(int newWidth, int newHeight, bool color, bool alpha, bool smooth) const;
    std::shared_ptr<SimpleImage> resampleImageDownFastColor(int newWidth, int newHeight) const;
    std::shared_ptr<SimpleImage> resampleImageFastGreyBilinear(float newWidth, float newHeight) const;
    std::shared_ptr<SimpleImage> resampleImageFastGreyBilinearOffset(float newWidth, float newHeight, float offsetX,
                                                                     float offsetY) const;
    std::shared_ptr<SimpleImage> crop(int x, int y, int width, int height) const;
    std::shared_ptr<SimpleImage> pow2Size();
    void fastHalfScale(int channels);
    void fastFlip(bool mirror);

    // --- Binary images (one channel of 0 and 1) ---------------------------------

    void greyToBinary(unsigned char threshold);
    void binaryToGrey();
    void binaryAnd(SimpleImage& other);
    void binaryOr(SimpleImage& other);
    void greyMaskWithBinary(const SimpleImage& mask, bool keepInside);
    void rgbaColorizeWithMask(const SimpleImage& mask, bool invert, bool clearOutside, unsigned char r, unsigned char g,
                              unsigned char b);
    void fastGreyAntiAliasFilter();
    void fastBinaryDilateFilter(size_t iterations);
    int binaryEndPoints(int x, int y) const;
    void binaryDrawLine(int x0, int y0, int x1, int y1);
    void binaryFill(SimpleImage& target, int x, int y, bool flag) const;

    void binaryKMMThinning();
    void binaryK3MThinning();
    void binaryZhangSuenThinning();

    void binaryTraceSkeleton(Skeleton& out) const;
    void prunedSkeleton(const Skeleton& in, Skeleton& out, int minLength, bool keepConnected) const;
    void closeGapsSkeleton(Skeleton& lines, int maxGap) const;
    void binaryDrawSkeleton(const Skeleton& lines);
    void rgbaDrawSkeleton(const Skeleton& lines);

private:
    static constexpr size_t kObjectMemSize = 120;

    // Frees the buffer and takes newData (already from System::malloc).
    void replaceData(unsigned char* newData, size_t newSize);
    // Number of pixels, 0 when width or height is not positive.
    size_t pixelCount() const;
    // Replaces the pixels of `from` channels by a new buffer of `to`
    // channels that convert(old, new, pixels) fills. Nothing for an empty
    // image, another channel count, or when the buffer cannot be had.
    template <class Convert>
    void convertChannels(int from, int to, Convert convert);
};
