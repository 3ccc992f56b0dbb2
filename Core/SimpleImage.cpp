/*
 * Holds one picture, or one compressed stream of it, in a single heap buffer and converts that
 * buffer between pixel layouts, zlib or JPEG streams and image files. No format is stored: the
 * channel count is worked out from the byte size and the dimensions, so a conversion only has to
 * swap in a buffer of another size. Conversions and decoders build their result in a second buffer
 * and hand it to replaceData once it is complete, so a failure leaves the old contents in place.
 * Compression leaves the image alone and returns a new object. The copying and filling
 * constructors, assignment and the destructor lock the mutex, while the remaining methods take no
 * lock themselves.
 */
#include "Core/SimpleImage.h"

#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/ImageOps.h"
#include "Base/StringUtils.h"
#include "Base/System.h"
#include "Core/Log.h"

#include <FreeImagePlus.h>
#include <libdeflate.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// libdeflate's levels run from 0 (stored blocks only) to 12.
constexpr int kMinZLevel = 0;
constexpr int kMaxZLevel = 12;
// DEFLATE cannot expand data by more than about 1032:1, so a stream of n
// bytes never decodes to more than this many bytes per input byte; a larger
// declared raw size is never needed in full.
constexpr size_t kMaxZRatio = 1032;
// Added on top of the ratio so that very short streams still get room: 10 bytes may decode to 10 *
// 1032 + 1024 = 11344 bytes.
constexpr size_t kZSlack = 1024;
constexpr size_t kMaxDecodedBytes = SimpleImage::kMaxDecodedBytes;
// A baseline JPEG needs at least a few bits per 8 x 8 block, so a stream
// declaring far more pixels than this per byte is lying about its size.
constexpr size_t kMaxJPEGPixelsPerByte = 1024;
// Compression and decompression both use TJPF_RGBA, so buffer sizes and checks have to count four
// bytes per pixel.
constexpr int kJPEGChannels = 4;

// Buffers that become an image's data come from here, because replaceData, assignment and the
// destructor release them with G3D::System::free. The result can be null, which callers test
// before use.
unsigned char* allocBytes(size_t bytes) { return static_cast<unsigned char*>(G3D::System::malloc(bytes)); }

// A null handle makes TurboJPEG report its last global error, which is how a failed init is logged
// when there is no handle to ask.
void logTurboJPEG(const char* what, tjhandle handle) {
    logStream() << G3D::format("TurboJPEG %s ERROR:\n\t%s\n", what, tjGetErrorStr2(handle));
}

// For refusals decided by the checks in this code, where TurboJPEG itself has no error text to
// offer.
void logTurboJPEGText(const char* what, const std::string& text) {
    logStream() << G3D::format("TurboJPEG %s ERROR:\n\t%s\n", what, text.c_str());
}

} // namespace

// --- Construction, copy, destruction ------------------------------------------

SimpleImage::SimpleImage() = default;

// Loads a file as RGBA. Messages are appended to error, not assigned, so text already there
// survives. Each failure returns before a member is assigned.
SimpleImage::SimpleImage(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error += why + "\n";
    };
    if (!G3D::FileSystem::exists(path)) {
        fail("Image file not found: " + path);
        return;
    }
    G3D::Image::initFreeImage();
    fipImage bitmap(FIT_BITMAP);
    std::string why;
    // The limit is a quarter of the byte limit because the result needs four bytes per pixel.
    if (!G3D::Image::loadWithin(bitmap, path, kMaxDecodedBytes / 4, why)) {
        fail("Cannot read image file: " + path);
        if (error)
            *error += why;
        return;
    }
    if (!bitmap.convertTo32Bits()) {
        fail("Cannot convert image to 32 bits: " + path);
        return;
    }
    const unsigned w = bitmap.getWidth();
    const unsigned h = bitmap.getHeight();
    // The width limit of 536870911 keeps a row of w * 4 bytes within a signed 32-bit integer. The
    // total is computed in size_t, since an unsigned product could wrap and slip under the limit.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF / 4 || size_t(w) * size_t(h) * 4 > kMaxDecodedBytes) {
        fail(kUnsupportedSizeText + path);
        return;
    }
    const size_t bytes = size_t(w) * size_t(h) * 4;
    unsigned char* pixels = allocBytes(bytes);
    if (!pixels) {
        fail("Out of memory reading image: " + path);
        return;
    }
    // FreeImage stores rows bottom-up and 32-bit pixels in its own byte
    // order (B, G, R, A on little-endian machines): reorder into RGBA.
    for (unsigned y = 0; y < h; ++y) {
        const BYTE* line = bitmap.getScanLine(h - 1 - y);
        unsigned char* row = pixels + size_t(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            const BYTE* p = line + size_t(x) * 4;
            row[4 * x + 0] = p[FI_RGBA_RED];
            row[4 * x + 1] = p[FI_RGBA_GREEN];
            row[4 * x + 2] = p[FI_RGBA_BLUE];
            row[4 * x + 3] = p[FI_RGBA_ALPHA];
        }
    }
    // The members are set only now, after the last step that can fail, so the lock is not held
    // during file access and decoding.
    std::lock_guard<G3D::GMutex> lock(mutex);
    data = pixels;
    size = bytes;
    width = static_cast<G3D::int32>(w);
    height = static_cast<G3D::int32>(h);
}

// Allocates w * h * c bytes without filling them, so the caller has to write the pixels or call
// clear(). The dimensions are recorded even when an argument is not positive or the allocation
// fails; data and size tell whether there is a buffer.
SimpleImage::SimpleImage(int w, int h, int c) {
    std::lock_guard<G3D::GMutex> lock(mutex);
    width = w;
    height = h;
    const size_t bytes = (w > 0 && h > 0 && c > 0) ? size_t(w) * size_t(h) * size_t(c) : 0;
    if (bytes > 0) {
        data = allocBytes(bytes);
        size = data ? bytes : 0;
    }
}

// With copy false the object takes ownership of bytes and later frees it with G3D::System::free,
// so the pointer must come from the matching allocator and the caller must not free it. byteCount
// is not compared with w and h, which lets the object carry a compressed stream along with the
// dimensions of its picture.
SimpleImage::SimpleImage(unsigned char* bytes, size_t byteCount, int w, int h, bool copy) {
    std::lock_guard<G3D::GMutex> lock(mutex);
    width = w;
    height = h;
    if (!copy) {
        data = bytes;
        size = bytes ? byteCount : 0;
    } else if (bytes && byteCount > 0) {
        data = allocBytes(byteCount);
        if (data) {
            G3D::System::memcpy(data, bytes, byteCount);
            size = byteCount;
        }
    }
}

// Read-only input is always copied, so the caller keeps ownership of bytes.
SimpleImage::SimpleImage(const unsigned char* bytes, size_t byteCount, int w, int h) {
    std::lock_guard<G3D::GMutex> lock(mutex);
    width = w;
    height = h;
    if (bytes && byteCount > 0) {
        data = allocBytes(byteCount);
        if (data) {
            G3D::System::memcpy(data, bytes, byteCount);
            size = byteCount;
        }
    }
}

SimpleImage::SimpleImage(const SimpleImage& other) {
    std::lock_guard<G3D::GMutex> lock(mutex);
    width = other.width;
    height = other.height;
    padded = other.padded;
    if (other.data && other.size > 0) {
        data = allocBytes(other.size);
        if (data) {
            G3D::System::memcpy(data, other.data, other.size);
            size = other.size;
        }
    }
}

SimpleImage& SimpleImage::operator=(const SimpleImage& other) {
    if (this == &other)
        return *this;
    std::lock_guard<G3D::GMutex> lock(mutex);
    // The copy is made before the old buffer is freed. If the source is empty or the allocation
    // fails, copy stays null and copySize 0, and the image ends up without data but with the
    // source's dimensions.
    unsigned char* copy = nullptr;
    size_t copySize = 0;
    if (other.data && other.size > 0) {
        copy = allocBytes(other.size);
        if (copy) {
            G3D::System::memcpy(copy, other.data, other.size);
            copySize = other.size;
        }
    }
    G3D::System::free(data);
    data = copy;
    size = copySize;
    width = other.width;
    height = other.height;
    return *this;
}

SimpleImage::~SimpleImage() {
    std::lock_guard<G3D::GMutex> lock(mutex);
    G3D::System::free(data);
    data = nullptr;
}

// Takes ownership of newData, which must come from allocBytes. The old buffer is freed at once, so
// callers must have finished reading from it. Width, height and padded are left alone, and callers
// that change them do so after this call.
void SimpleImage::replaceData(unsigned char* newData, size_t newSize) {
    G3D::System::free(data);
    data = newData;
    size = newData ? newSize : 0;
}

// A negative dimension cast to size_t would become a huge count, so anything not positive counts
// as no pixels. Callers rely on 0 here to avoid dividing by it or looping.
size_t SimpleImage::pixelCount() const {
    if (width <= 0 || height <= 0)
        return 0;
    return size_t(width) * size_t(height);
}

// --- Queries --------------------------------------------------------------------

int SimpleImage::channels() const {
    // Derived from the buffer: a 4 x 2 image with 24 bytes has 24 / 8 = 3 channels. The division
    // drops any remainder, and for a compressed stream the result says nothing about the picture:
    // 5000 bytes for 100 x 100 pixels gives 0.
    const size_t n = pixelCount();
    return n == 0 ? 0 : static_cast<int>(size / n);
}

// Averages all bytes of the buffer whatever the channel count, so alpha counts too in an RGBA
// image. The result is rounded down: bytes 1 and 2 give 1.
unsigned char SimpleImage::greyAverage() const {
    if (!data || size == 0)
        return 0;
    // 32 bits would overflow after about 16.8 million bytes of 255.
    G3D::uint64 sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    return static_cast<unsigned char>(sum / size);
}

// A channel that does not exist, or an image without data, counts as blank, so true does not prove
// that there are pixels.
bool SimpleImage::isChannelBlank(int channel) const {
    const int c = channels();
    if (!data || c == 0 || channel < 0 || channel >= c)
        return true;
    const size_t n = pixelCount();
    for (size_t i = 0; i < n; ++i)
        if (data[i * size_t(c) + size_t(channel)] != 0)
            return false;
    return true;
}

// The mask has the same interleaved layout as the image and is read at the same index, so it needs
// pixelCount() * channels() bytes. Only a mask value of exactly 1 excuses a non-zero sample; 255
// does not.
bool SimpleImage::isChannelBlank(int channel, const unsigned char* mask) const {
    const int c = channels();
    if (!data || !mask || c == 0 || channel < 0 || channel >= c)
        return true;
    const size_t n = pixelCount();
    for (size_t i = 0; i < n; ++i) {
        const size_t at = i * size_t(c) + size_t(channel);
        if (data[at] != 0 && mask[at] != 1)
            return false;
    }
    return true;
}

// --- Zlib-format streams ------------------------------------------------------------

std::shared_ptr<SimpleImage> SimpleImage::compressZ(int level) const {
    // Out-of-range levels are pulled to the nearest end: -1 becomes 0 and 99 becomes 12.
    const int clamped = std::clamp(level, kMinZLevel, kMaxZLevel);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(clamped);
    if (!compressor)
        return nullptr;
    // zlib's old "size + 0.1% + 12" bound is too small for libdeflate on
    // small incompressible images; take libdeflate's own bound as well.
    const size_t bound = std::max(static_cast<size_t>(std::ceil(double(size) * 1.001)) + 12,
                                  libdeflate_zlib_compress_bound(compressor, static_cast<size_t>(size)));
    unsigned char* work = allocBytes(bound);
    if (!work) {
        libdeflate_free_compressor(compressor);
        return nullptr;
    }
    const size_t length = libdeflate_zlib_compress(compressor, data, static_cast<size_t>(size), work, bound);
    libdeflate_free_compressor(compressor);
    // libdeflate reports output that does not fit as length 0, not as an error code.
    if (length == 0) {
        G3D::System::free(work);
        return nullptr;
    }
    // The cast to const selects the constructor that copies, so the result holds a buffer of
    // exactly length bytes and the oversized work buffer can be freed. That copy can fail as well,
    // hence the test of result->data below.
    auto result = std::make_shared<SimpleImage>(static_cast<const unsigned char*>(work), length, width, height);
    G3D::System::free(work);
    if (!result->data)
        return nullptr;
    return result;
}

// Replaces the zlib stream in data with its decoded bytes. rawSize is an upper limit: a stream
// that decodes to less succeeds, one that needs more fails and leaves the stream untouched. Width
// and height stay as they are, so channels() becomes meaningful again once the pixels are back.
bool SimpleImage::decompressZ(size_t rawSize) {
    if (!data || size == 0)
        return false;
    // A valid stream cannot decode to more than kMaxZRatio bytes per byte,
    // so never allocate more than that, whatever the caller was told.
    const size_t streamBound = static_cast<size_t>(size) > (kMaxDecodedBytes / kMaxZRatio)
                                   ? kMaxDecodedBytes + 1
                                   : static_cast<size_t>(size) * kMaxZRatio + kZSlack;
    // A 100-byte stream gets at most 100 * 1032 + 1024 = 104224 bytes, even if rawSize asks for
    // gigabytes. For long streams the bound is one above the limit, which avoids a large
    // multiplication and still lets the next test refuse a rawSize over the limit.
    const size_t capacity = std::min(rawSize, streamBound);
    if (capacity > kMaxDecodedBytes)
        return false;
    // At least one byte is requested, so that a rawSize of 0 does not become a zero-byte
    // allocation whose null result would look like lack of memory.
    unsigned char* raw = allocBytes(std::max<size_t>(capacity, 1));
    if (!raw)
        return false;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor) {
        G3D::System::free(raw);
        return false;
    }
    size_t actual = 0;
    const libdeflate_result r =
        libdeflate_zlib_decompress(decompressor, data, static_cast<size_t>(size), raw, capacity, &actual);
    libdeflate_free_decompressor(decompressor);
    if (r != LIBDEFLATE_SUCCESS) {
        G3D::System::free(raw);
        return false;
    }
    // actual, not capacity, becomes the size, because channels() is computed from it.
    replaceData(raw, actual);
    padded = false;
    return true;
}

// --- JPEG streams --------------------------------------------------------------------

std::shared_ptr<SimpleImage> SimpleImage::compressJPEG(int quality) const {
    if (!data || size == 0)
        return nullptr;
    // Refuse a buffer too small for its RGBA pixels rather than read past it.
    if (pixelCount() == 0 || size < pixelCount() * kJPEGChannels)
        return nullptr;
    tjhandle compressor = tjInitCompress();
    if (!compressor) {
        logTurboJPEG("InitCompress", nullptr);
        return nullptr;
    }
    // The subsampling must match the one given to tjCompress2, or the bound would not cover the
    // stream.
    const unsigned long bound = tjBufSize(width, height, TJSAMP_444);
    if (bound == static_cast<unsigned long>(-1)) {
        logTurboJPEGText("Compress", "image too large");
        tjDestroy(compressor);
        return nullptr;
    }
    unsigned char* jpeg = allocBytes(bound);
    if (!jpeg) {
        tjDestroy(compressor);
        return nullptr;
    }
    // Goes in as the capacity of the buffer and comes back as the length of the stream.
    unsigned long jpegSize = bound;
    // TJFLAG_NOREALLOC keeps TurboJPEG from growing a buffer that its own allocator did not
    // create. The worst-case bound makes growing unnecessary. A pitch of 0 means tightly packed
    // rows.
    if (tjCompress2(compressor, data, width, 0, height, TJPF_RGBA, &jpeg, &jpegSize, TJSAMP_444, quality,
                    TJFLAG_NOREALLOC) != 0) {
        logTurboJPEG("Compress", compressor);
        G3D::System::free(jpeg);
        tjDestroy(compressor);
        return nullptr;
    }
    tjDestroy(compressor);
    // The worst-case buffer is many times the stream, and a panel keeps its
    // preview for as long as the panel lives: keep only the stream.
    unsigned char* exact = allocBytes(jpegSize);
    // If the smaller allocation fails, the large buffer is kept; it is still valid, since only
    // jpegSize bytes of it are declared.
    if (exact) {
        std::memcpy(exact, jpeg, jpegSize);
        G3D::System::free(jpeg);
        jpeg = exact;
    }
    // Passing false for copy hands the buffer over to the new image, so it is not freed here.
    return std::make_shared<SimpleImage>(jpeg, static_cast<size_t>(jpegSize), width, height, false);
}

// Replaces the JPEG stream in data with RGBA pixels and takes the dimensions from the stream's
// header. Until replaceData runs, data is still the compressed input, so each failure leaves the
// stream and the old dimensions intact.
bool SimpleImage::decompressJPEG() {
    if (!data || size == 0)
        return false;
    tjhandle decompressor = tjInitDecompress();
    if (!decompressor) {
        logTurboJPEG("InitDecompress", nullptr);
        return false;
    }
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decompressor, data, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) !=
        0) {
        logTurboJPEG("Decompress Header", decompressor);
        tjDestroy(decompressor);
        return false;
    }
    // The header is untrusted: its size must fit both a sane buffer and the stream.
    const size_t pixels = (w > 0 && h > 0) ? size_t(w) * size_t(h) : 0;
    // Checked before allocating. A header declaring 1000 x 1000 pixels gives 1000000 / 1024 = 976,
    // so a stream shorter than 976 bytes is refused. Dividing the limit by the channel count,
    // instead of multiplying pixels, avoids overflow in the test.
    if (pixels == 0 || pixels > kMaxDecodedBytes / kJPEGChannels ||
        pixels / kMaxJPEGPixelsPerByte > static_cast<size_t>(size)) {
        logTurboJPEGText("Decompress Header", G3D::format("declared size %d x %d does not fit the stream", w, h));
        tjDestroy(decompressor);
        return false;
    }
    const size_t bytes = pixels * kJPEGChannels;
    unsigned char* rgba = allocBytes(bytes);
    if (!rgba) {
        tjDestroy(decompressor);
        return false;
    }
    if (tjDecompress2(decompressor, data, static_cast<unsigned long>(size), rgba, w, 0, h, TJPF_RGBA, 0) != 0) {
        logTurboJPEG("Decompress", decompressor);
        G3D::System::free(rgba);
        tjDestroy(decompressor);
        return false;
    }
    tjDestroy(decompressor);
    replaceData(rgba, bytes);
    width = w;
    height = h;
    padded = false;
    return true;
}

// --- Files ------------------------------------------------------------------------------

std::unique_ptr<fipImage> SimpleImage::toFreeImage() const {
    // Only 1, 3 and 4 channels map to a bitmap here, of 8, 24 and 32 bits; anything else,
    // including a compressed stream whose computed count is 0, gives null.
    const int c = channels();
    if (!data || (c != 1 && c != 3 && c != 4))
        return nullptr;
    G3D::Image::initFreeImage();
    auto bitmap = std::make_unique<fipImage>(FIT_BITMAP);
    if (!bitmap->setSize(FIT_BITMAP, static_cast<unsigned>(width), static_cast<unsigned>(height),
                         static_cast<unsigned>(8 * c)))
        return nullptr;
    const unsigned w = static_cast<unsigned>(width);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + size_t(y) * w * size_t(c);
        // Rows go bottom-up in FreeImage, and its scan lines are padded to 4 bytes, so each row is
        // located through getScanLine instead of copying the image as one block.
        BYTE* line = bitmap->getScanLine(static_cast<unsigned>(height - 1 - y));
        if (c == 1) {
            std::memcpy(line, row, w);
            continue;
        }
        // FreeImage's own byte order of 24- and 32-bit pixels.
        for (unsigned x = 0; x < w; ++x) {
            const unsigned char* p = row + size_t(x) * size_t(c);
            BYTE* q = line + size_t(x) * size_t(c);
            q[FI_RGBA_RED] = p[0];
            q[FI_RGBA_GREEN] = p[1];
            q[FI_RGBA_BLUE] = p[2];
            if (c == 4)
                q[FI_RGBA_ALPHA] = p[3];
        }
    }
    return bitmap;
}

// For callers that need only success or failure; the reason is dropped.
bool SimpleImage::saveImage(const std::string& path, int flags) const {
    std::string reason;
    return saveImage(path, flags, reason);
}

bool SimpleImage::saveImage(const std::string& path, int flags, std::string& reason) const {
    std::unique_ptr<fipImage> bitmap = toFreeImage();
    if (!bitmap) {
        reason = "the image could not be converted";
        return false;
    }
    return G3D::Image::saveFile(*bitmap, path, flags, reason);
}

// --- Conversions ----------------------------------------------------------------------------

template <class Convert>
void SimpleImage::convertChannels(int from, int to, Convert convert) {
    // Shared frame of the layout conversions. A wrong channel count makes the call a silent no-op,
    // so a second greyToRgba() does nothing. convert gets source, target and pixel count and may
    // read the old buffer freely, as it is freed only afterwards. The new channel count follows
    // from the new size: 10 grey pixels go from 10 to 40 bytes.
    const size_t n = pixelCount();
    if (!data || n == 0 || channels() != from)
        return;
    unsigned char* converted = allocBytes(n * size_t(to));
    if (!converted)
        return;
    convert(data, converted, n);
    replaceData(converted, n * size_t(to));
}

void SimpleImage::greyToRgba() {
    convertChannels(1, 4, [this](const unsigned char* grey, unsigned char* rgba, size_t) {
        ImageOps::greyToRgba(grey, size_t(width), rgba, size_t(width) * 4, width, height, 255);
    });
}

// Paints all pixels in one colour and uses the grey value as alpha, so grey 0 becomes fully
// transparent and 255 opaque.
void SimpleImage::greyToRgba(unsigned char r, unsigned char g, unsigned char b) {
    convertChannels(1, 4, [&](const unsigned char* grey, unsigned char* rgba, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            rgba[4 * i + 0] = r;
            rgba[4 * i + 1] = g;
            rgba[4 * i + 2] = b;
            rgba[4 * i + 3] = grey[i];
        }
    });
}

void SimpleImage::rgbaToGrey(size_t channel) {
    // An index above 3 would read from the next pixel, and past the buffer at the last one.
    if (channel > 3)
        return;
    convertChannels(4, 1, [channel](const unsigned char* rgba, unsigned char* grey, size_t n) {
        for (size_t i = 0; i < n; ++i)
            grey[i] = rgba[4 * i + channel];
    });
}

// Flattens the image onto a background colour. The shift by 8 divides by 256 instead of 255 and
// each term is rounded down: alpha 128, colour 200 and background 100 give 49 + 100 = 149. Alpha
// 255 and 0 are handled apart so that they stay exact; the formula would turn an opaque 255 on
// black into 254.
void SimpleImage::rgbaToRgb(unsigned char r, unsigned char g, unsigned char b) {
    const unsigned background[3] = {r, g, b};
    convertChannels(4, 3, [&background](const unsigned char* rgba, unsigned char* rgb, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned a = rgba[4 * i + 3];
            for (size_t k = 0; k < 3; ++k) {
                const unsigned c = rgba[4 * i + k];
                if (a == 255)
                    rgb[3 * i + k] = static_cast<unsigned char>(c);
                else if (a == 0)
                    rgb[3 * i + k] = static_cast<unsigned char>(background[k]);
                else
                    rgb[3 * i + k] = static_cast<unsigned char>((((255 - a) * background[k]) >> 8) + ((c * a) >> 8));
            }
        }
    });
}

// Drops alpha without blending, so transparent pixels show whatever colour they carry.
void SimpleImage::rgbaToRgbSimple() {
    convertChannels(4, 3, [](const unsigned char* rgba, unsigned char* rgb, size_t n) {
        for (size_t i = 0; i < n; ++i)
            std::memcpy(rgb + 3 * i, rgba + 4 * i, 3);
    });
}

void SimpleImage::rgbToRgbxSimple() {
    convertChannels(3, 4, [](const unsigned char* rgb, unsigned char* rgbx, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(rgbx + 4 * i, rgb + 3 * i, 3);
            // The fourth byte is filler; read as alpha, it would make the whole image transparent.
            rgbx[4 * i + 3] = 0;
        }
    });
}

void SimpleImage::bgraToRgba() {
    convertChannels(4, 4, [this](const unsigned char* bgra, unsigned char* rgba, size_t) {
        // Exchanges the first and third channel and keeps alpha. The swap is its own inverse, so a
        // second call restores the original order.
        static const int order[4] = {2, 1, 0, 3};
        ImageOps::swapChannels(bgra, size_t(width) * 4, rgba, size_t(width) * 4, width, height, 4, order);
    });
}

void SimpleImage::bgrToRgb() {
    convertChannels(3, 3, [this](const unsigned char* bgr, unsigned char* rgb, size_t) {
        static const int order[3] = {2, 1, 0};
        ImageOps::swapChannels(bgr, size_t(width) * 3, rgb, size_t(width) * 3, width, height, 3, order);
    });
}

void SimpleImage::alignGrey32bit() {
    // Rows padded with zeros to a multiple of 4 bytes; size becomes the padded total.
    if (!data || pixelCount() == 0 || padded || channels() != 1 || width % 4 == 0)
        return;
    // Rounds up to the next multiple of 4: width 5 gives (5 + 3) & ~3 = 8, so a 5 x 2 image grows
    // from 10 to 16 bytes.
    const size_t rowLength = (size_t(width) + 3) & ~size_t(3);
    const size_t bytes = rowLength * size_t(height);
    unsigned char* aligned = allocBytes(bytes);
    if (!aligned)
        return;
    for (int y = 0; y < height; ++y) {
        std::memcpy(aligned + size_t(y) * rowLength, data + size_t(y) * size_t(width), size_t(width));
        std::memset(aligned + size_t(y) * rowLength + size_t(width), 0, rowLength - size_t(width));
    }
    replaceData(aligned, bytes);
    // Marks the rows as no longer tightly packed. Without it a second call on the 5 x 2 image
    // would still see 16 / 10 = 1 channel and read the padding as pixels.
    padded = true;
}

// --- Per-pixel operations ----------------------------------------------------------------------

void SimpleImage::clear() {
    if (data && size > 0)
        G3D::System::memzero(data, static_cast<size_t>(size));
}

// Inverts each byte in the buffer without looking at the channel count, so alpha would be inverted
// too; fastRGBAInvert leaves it alone.
void SimpleImage::fastGreyInvert() {
    for (size_t i = 0; data && i < size; ++i)
        data[i] = static_cast<unsigned char>(255 - data[i]);
}

void SimpleImage::fastRGBAInvert() {
    if (!data || channels() != 4)
        return;
    const size_t n = pixelCount();
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 3; ++k)
            data[4 * i + k] = static_cast<unsigned char>(255 - data[4 * i + k]);
}

// Adds offset to the colour channels and keeps alpha. Fully transparent pixels are skipped, so
// their hidden colour stays as it was. Negative offsets work through the same wrapping: 5 with -10
// becomes 251, and 250 with 10 becomes 4.
void SimpleImage::fastRGBAOffset(int offset) {
    if (!data || channels() != 4)
        return;
    const size_t n = pixelCount();
    for (size_t i = 0; i < n; ++i) {
        if (data[4 * i + 3] == 0)
            continue;
        // Wraps modulo 256 by design.
        for (size_t k = 0; k < 3; ++k)
            data[4 * i + k] =
                static_cast<unsigned char>(static_cast<unsigned>(data[4 * i + k]) + static_cast<unsigned>(offset));
    }
}

// Scales alpha by factor / 256, rounded down: factor 128 turns 200 into 100. Even factor 255
// lowers non-zero alpha by one, so repeated calls add up.
void SimpleImage::multiplyAlpha(unsigned char factor) {
    if (!data || channels() != 4)
        return;
    const size_t n = pixelCount();
    for (size_t i = 0; i < n; ++i)
        data[4 * i + 3] = static_cast<unsigned char>((unsigned(factor) * data[4 * i + 3]) >> 8);
}

// Maps grey values through a table built once, so the floating-point work is done 256 times and
// not per pixel.
void SimpleImage::greyBrightnessContrast(int brightness, int contrast) {
    if (!data || channels() != 1)
        return;
    auto clampByte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f)); };
    unsigned char table[256];
    const float b = static_cast<float>(brightness);
    const float c = static_cast<float>(contrast);
    for (int i = 0; i < 256; ++i) {
        const float v = static_cast<float>(i);
        // Contrast 100 is a plain threshold, because the next formula would divide by zero.
        // Positive contrast stretches around 127: with contrast 50 and brightness 0, 167 becomes
        // 127 + 40 * 100 / 50 = 207. Negative contrast compresses: -50 turns 167 into 147.
        // Brightness is added before the stretch but after the compression, so brightness 10 at
        // contrast 50 shifts values by 20.
        if (contrast == 100)
            table[i] = (brightness + i > 127) ? 255 : 0;
        else if (contrast > 0)
            table[i] = clampByte(std::trunc((v - 127.0f + b) * 100.0f / (100.0f - c) + 127.0f - v) + v);
        else if (contrast == 0)
            table[i] = clampByte(v + b);
        else
            table[i] = clampByte(std::trunc((v - 127.0f) * (100.0f + c) / 100.0f + 127.0f - v + b) + v);
    }
    const size_t n = pixelCount();
    for (size_t i = 0; i < n; ++i)
        data[i] = table[data[i]];
}
