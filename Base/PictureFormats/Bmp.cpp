#include "Base/PictureFormats/Bmp.h"

#include "Base/PictureFormats/DecoderInput.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace G3D {
namespace PictureFormats {

// BMP: the info header after the file header; an OS/2 header has 16-bit
// sides. A negative height is a top-down picture. Where its rows lie is
// kept, for the check that the file holds them.
bool bmpHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 26))
        return false;
    out.pixelsAt = h.le32(10);
    const uint64_t infoSize = h.le32(14);
    if (infoSize == 12) {
        out.width = h.le16(18);
        out.height = h.le16(20);
        out.filePixelBits = h.le16(24);
        out.bytesPerPixel = bytesPerPixel(h.le16(24), 1);
        out.bmpRows = true;
        return true;
    }
    if (infoSize < 40 || !h.has(0, 34))
        return false;
    const int32_t width = int32_t(uint32_t(h.le32(18)));
    const int32_t height = int32_t(uint32_t(h.le32(22)));
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    out.width = uint64_t(width);
    out.height = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
    out.filePixelBits = h.le16(28);
    out.bytesPerPixel = bytesPerPixel(h.le16(28), 1);
    const uint64_t compression = h.le32(30);
    // Plain rows, bit-field rows, and the two run-length forms.
    if (compression == 0 || compression == 3 || compression == 6)
        out.bmpRows = true;
    // Bit-field pixels of 16 or 32 bits reach the decoder as a whole copy
    // of 32-bit rows beside the bitmap it makes of them.
    if ((compression == 3 || compression == 6) && (out.filePixelBits == 16 || out.filePixelBits == 32))
        out.bytesPerPixel = 2 * kConvertedBytesPerPixel;
    else if (compression == 1 || compression == 2)
        out.bmpRunLengthBits = compression == 1 ? 8 : 4;
    return true;
}

// Whether a BMP's plain or bit-field rows lie within the file: the last
// row's pixels at least, without the padding some writers leave off.
bool bmpRowsFit(const BoundedFile& file, const PictureHeader& header) {
    const uint64_t bits = std::max<uint64_t>(1, header.filePixelBits);
    const uint64_t rowBytes = (header.width * bits + 31) / 32 * 4;
    const uint64_t lastRow = (header.width * bits + 7) / 8;
    const uint64_t need = header.pixelsAt + rowBytes * (header.height - 1) + lastRow;
    return need >= header.pixelsAt && need <= file.size();
}

// Whether a run-length BMP's codes reach its last row before they or the
// file end: the decoder fills what they leave with zeros, a whole picture
// of them from a file of one end code. Only the codes' bytes are read.
bool bmpRunsCover(const BoundedFile& file, const PictureHeader& header) {
    WindowReader reader(file);
    uint64_t at = header.pixelsAt;
    uint64_t row = 0;
    while (row + 1 < header.height) {
        const int count = reader.at(at);
        const int value = reader.at(at + 1);
        if (count < 0 || value < 0)
            return false;
        at += 2;
        if (count > 0)
            continue;
        if (value == 0) {
            ++row;
        } else if (value == 1) {
            return false;
        } else if (value == 2) {
            const int down = reader.at(at + 1);
            if (down < 0)
                return false;
            row += uint64_t(down);
            at += 2;
        } else {
            // A literal run of value pixels, padded to whole 16-bit words.
            const uint64_t bytes = header.bmpRunLengthBits == 8 ? uint64_t(value) : (uint64_t(value) + 1) / 2;
            at += (bytes + 1) / 2 * 2;
        }
    }
    return true;
}

namespace {

// A BMP as FreeImage's loader reads it: a later info header (52, 56, 108
// or 124 bytes, which ImageMagick and GIMP write) given as the 40-byte one,
// the same fields with the colour masks after it as a bit-field picture has
// them; a run-length picture (which that loader refuses as ImageMagick
// writes it) given as its decoded rows. The rest of the file is as it is.
class BmpInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

    // Whether FreeImage must be given the file another way.
    static bool rewritten(const BoundedFile& file) {
        const HeaderBytes h = file.readAt(0, 34);
        if (!h.has(0, 34))
            return false;
        const uint64_t infoSize = h.le32(14);
        const uint64_t compression = h.le32(30);
        const unsigned bits = h.le16(28);
        return laterHeader(infoSize) ||
               (infoSize >= 40 && (runLength(compression, bits) ||
                                   ((compression == 3 || compression == 6) && (bits == 16 || bits == 32))));
    }

protected:
    void restart() override { started = false; }
    bool step() override {
        if (started) {
            if (decoded || !ensure(1))
                return false;
            copyLeft = file.size() - inputAt();
            return true;
        }
        started = true;
        if (!ensure(14 + 40))
            return false;
        const uint64_t infoSize = peekLe32(14);
        const uint64_t pixelsAt = peekLe32(10);
        if (infoSize < 40 || infoSize > 124 || pixelsAt < 14 + infoSize || !ensure(size_t(14 + infoSize)))
            return false;
        const unsigned bits = peekLe16(28);
        uint64_t compression = peekLe32(30);
        constexpr uint64_t kBitFields = 3;
        constexpr uint64_t kAlphaBitFields = 6;
        const bool masks = laterHeader(infoSize) && (compression == kBitFields || compression == kAlphaBitFields);
        if (compression == kAlphaBitFields)
            compression = kBitFields;
        const uint64_t removed = infoSize - 40;
        const uint64_t added = masks ? 12 : 0;
        inserted.assign(inputBytes(), inputBytes() + 14 + 40);
        if (masks)
            inserted.insert(inserted.end(), inputBytes() + 54, inputBytes() + 66);
        putLe32(14, 40);
        if (compression == kBitFields && (bits == 16 || bits == 32)) {
            const HeaderBytes fields = file.readAt(54, 16);
            if (!fields.has(0, 12))
                return false;
            const bool alphaField = (infoSize >= 56 || peekLe32(30) == kAlphaBitFields) && fields.has(0, 16);
            const uint32_t channelMasks[4] = {uint32_t(fields.le32(0)), uint32_t(fields.le32(4)),
                                              uint32_t(fields.le32(8)), alphaField ? uint32_t(fields.le32(12)) : 0};
            const int64_t height = int32_t(uint32_t(peekLe32(22)));
            const uint64_t width = peekLe32(18);
            const uint64_t rows = uint64_t(height < 0 ? -height : height);
            const uint64_t pixelsSize = width * 4 * rows;
            inserted.resize(14 + 40);
            putLe32(2, 14 + 40 + pixelsSize);
            putLe32(10, 14 + 40);
            inserted[28] = 32;
            inserted[29] = 0;
            putLe32(30, 0);
            putLe32(34, pixelsSize);
            inserted.resize(size_t(14 + 40 + pixelsSize), 0);
            expandBitFields(pixelsAt, bits, width, rows, channelMasks, inserted.data() + 14 + 40);
            decoded = true;
            newLength = inserted.size();
            skipLeft = file.size();
            return true;
        }
        if (runLength(compression, bits)) {
            const int64_t height = int32_t(uint32_t(peekLe32(22)));
            const uint64_t width = peekLe32(18);
            const uint64_t paletteBytes = pixelsAt - 14 - infoSize;
            if (height <= 0 || paletteBytes > 1024)
                return false;
            const HeaderBytes palette = file.readAt(14 + infoSize, size_t(paletteBytes));
            const uint64_t stride = (width * bits + 31) / 32 * 4;
            const uint64_t pixelsSize = stride * uint64_t(height);
            const uint64_t newPixelsAt = 14 + 40 + paletteBytes;
            putLe32(2, newPixelsAt + pixelsSize);
            putLe32(10, newPixelsAt);
            putLe32(30, 0);
            putLe32(34, pixelsSize);
            inserted.insert(inserted.end(), palette.bytes.begin(), palette.bytes.end());
            inserted.resize(size_t(newPixelsAt + pixelsSize), 0);
            decodeRunLength(pixelsAt, bits, width, uint64_t(height), stride, inserted.data() + newPixelsAt);
            decoded = true;
            newLength = inserted.size();
            skipLeft = file.size();
            return true;
        }
        newLength = file.size() - removed + added;
        putLe32(2, newLength);
        putLe32(10, pixelsAt - removed + added);
        putLe32(30, compression);
        skipLeft = 14 + infoSize;
        return true;
    }

private:
    static bool laterHeader(uint64_t infoSize) {
        return infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
    }
    static bool runLength(uint64_t compression, unsigned bits) {
        return (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    }
    void putLe32(size_t at, uint64_t value) {
        for (size_t i = 0; i < 4; ++i)
            inserted[at + i] = (unsigned char)(value >> (8 * i));
    }

    // Pixels of 16 or 32 bits whose colours lie where masks say, as FreeImage
    // reads only some of those layouts (and takes an unused fourth byte for
    // alpha): to 32-bit blue, green, red, alpha rows in the file's order,
    // each field scaled to 8 bits; with no alpha mask a pixel is opaque.
    void expandBitFields(uint64_t at, unsigned bits, uint64_t width, uint64_t rows, const uint32_t masks[4],
                         unsigned char* out) {
        const uint64_t stride = (width * bits + 31) / 32 * 4;
        unsigned shift[4];
        uint32_t top[4];
        // Each field's levels scaled to 8 bits once, for fields of up to 16
        // bits (every layout writers use); wider ones are scaled at each pixel.
        std::vector<unsigned char> levels[4];
        for (int c = 0; c < 4; ++c) {
            shift[c] = masks[c] ? unsigned(__builtin_ctz(masks[c])) : 0;
            top[c] = masks[c] >> shift[c];
            if (top[c] && top[c] <= 0xFFFF) {
                levels[c].resize(size_t(top[c]) + 1);
                for (uint64_t field = 0; field <= top[c]; ++field)
                    levels[c][size_t(field)] = (unsigned char)((field * 255 + top[c] / 2) / top[c]);
            }
        }
        constexpr int kOrder[4] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA};
        for (uint64_t y = 0; y < rows; ++y) {
            const HeaderBytes row = file.readAt(at + y * stride, size_t(stride));
            unsigned char* line = out + y * width * 4;
            for (uint64_t x = 0; x < width; ++x) {
                const size_t from = size_t(x * bits / 8);
                const uint32_t value = !row.has(from, bits / 8) ? 0
                                       : bits == 16             ? row.le16(from)
                                                                : uint32_t(row.le32(from));
                for (int c = 0; c < 4; ++c) {
                    const uint64_t field = (value & masks[c]) >> shift[c];
                    const unsigned char level = !levels[c].empty() ? levels[c][size_t(field)]
                                                : top[c] ? (unsigned char)((field * 255 + top[c] / 2) / top[c])
                                                         : (c == 3 ? 255 : 0);
                    line[4 * x + size_t(kOrder[c])] = level;
                }
            }
        }
    }

    // The run-length codes from the file into rows of stride bytes, bottom
    // row first as the file keeps them; pixels no code reaches stay 0. Each
    // code takes at least two bytes, so the file's size bounds the work.
    void decodeRunLength(uint64_t at, unsigned bits, uint64_t width, uint64_t height, uint64_t stride,
                         unsigned char* rows) {
        WindowReader reader(file);
        auto next = [&] { return reader.at(at++); };
        uint64_t x = 0;
        uint64_t y = 0;
        auto put = [&](unsigned index) {
            if (x < width && y < height) {
                unsigned char* row = rows + y * stride;
                if (bits == 8)
                    row[x] = (unsigned char)index;
                else
                    row[x / 2] |= (unsigned char)((index & 15) << ((x & 1) ? 0 : 4));
            }
            ++x;
        };
        while (y < height) {
            const int count = next();
            const int value = next();
            if (value < 0)
                return;
            if (count > 0) {
                for (int i = 0; i < count && x < width; ++i)
                    put(bits == 8 ? unsigned(value) : (i & 1) ? unsigned(value & 15) : unsigned(value >> 4));
                continue;
            }
            if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                const int dx = next();
                const int dy = next();
                if (dy < 0)
                    return;
                x += unsigned(dx);
                y += unsigned(dy);
            } else {
                // An absolute run, padded to a whole number of 16-bit words.
                const unsigned bytes = bits == 8 ? unsigned(value) : (unsigned(value) + 1) / 2;
                int current = 0;
                for (int i = 0; i < value; ++i) {
                    if (bits == 8) {
                        current = next();
                        put(unsigned(std::max(current, 0)));
                    } else {
                        if (!(i & 1))
                            current = std::max(next(), 0);
                        put((i & 1) ? unsigned(current & 15) : unsigned(current >> 4));
                    }
                }
                if (bytes & 1)
                    next();
            }
        }
    }

    bool length(uint64_t& total) const override {
        total = newLength;
        return started;
    }

    bool started = false;
    bool decoded = false;
    uint64_t newLength = 0;
};

} // namespace

bool bmpRewritten(const BoundedFile& file) { return BmpInput::rewritten(file); }

std::unique_ptr<DecoderInput> bmpInput(const BoundedFile& file) { return std::make_unique<BmpInput>(file); }

} // namespace PictureFormats
} // namespace G3D
