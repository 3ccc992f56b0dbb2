/*
 * Reads the merged picture of a PSD file into a caller's Target of four-byte pixels. Both read
 * overloads open a FileSource and hand it to readFrom, which checks the header, walks the sections
 * and leaves the source at the compression code for readImageData. That function decodes whole
 * planes one after another, interleaves them through place, and ends with a pass over the finished
 * pixels for grey, opacity and the white blend. The target's make is called only after the length
 * checks, and line only after make has succeeded. When reading fails after make, the target may
 * hold a partly filled picture, so its pixels count only when the result is true.
 */
#include "Base/PsdMergedImage.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace G3D {

namespace {

// Gives null for a mode without a name, and the caller then prints the number instead.
const char* modeName(unsigned mode) {
    switch (mode) {
    case 0: return "bitmap";
    case 1: return "greyscale";
    case 2: return "indexed";
    case 3: return "RGB";
    case 4: return "CMYK";
    case 7: return "multichannel";
    case 8: return "duotone";
    case 9: return "Lab";
    default: return nullptr;
    }
}

// The least PackBits bytes that can make a row of width samples: runs of
// 128 repeated bytes, two bytes each.
uint64_t leastPackedRow(unsigned width) { return 2 * ((uint64_t(width) + 127) / 128); }

} // namespace

// The size is stored only after the allocation succeeds, because line works out its row offset
// from width. The zeros matter too: a channel that no plane fills stays 0 until the last pass of
// readImageData sets it.
bool PsdMergedImage::Rgba::make(unsigned w, unsigned h) {
    try {
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// A negative layer count decides before the identifiers are looked at. A picture with no channel
// beyond its colours has no transparency, whatever the other fields say.
int PsdMergedImage::transparencyChannel(const Layout& layout, bool& unblend) {
    unblend = false;
    const unsigned colours = layout.mode == kModeRGB ? 3 : 1;
    if (layout.channels <= colours)
        return -1;
    if (layout.layerCount < 0) {
        unblend = true;
        return int(colours);
    }
    if (layout.identifiersGiven) {
        // The identifiers name the alpha channels, the last channels of the file.
        const size_t count = layout.identifiers.size();
        for (size_t i = 0; i < count; ++i) {
            if (layout.identifiers[i] != 0)
                continue;
            // With 5 channels and the identifiers 7 and 0, the zero at index 1 gives 5 - 2 + 1 =
            // 4, the last channel. The sum is signed because a file may list more identifiers than
            // it has channels: 4 channels and 5 identifiers put the first at -1, which the range
            // test passes over.
            const long long at = (long long)(layout.channels) - (long long)(count) + (long long)(i);
            if (at >= (long long)(colours) && at < (long long)(layout.channels))
                return int(at);
        }
        // Identifiers were given but none of them marks transparency, so the picture is opaque. An
        // empty list ends here too.
        return -1;
    }
    return int(colours);
}

bool PsdMergedImage::readImageData(Source& source, const Layout& layout, Target& out, std::string& error) {
    const unsigned colours = layout.mode == kModeRGB ? 3 : 1;
    // Repeated here although readFrom tests the same fields, since this function can be called
    // directly with any layout. The code below relies on a width and height above zero and on
    // every colour plane being there.
    if ((layout.mode != kModeRGB && layout.mode != kModeGrey) || layout.channels < colours ||
        layout.channels > kMaxChannels || layout.width == 0 || layout.height == 0 || layout.width > kMaxSide ||
        layout.height > kMaxSide) {
        error = "its header is damaged";
        return false;
    }
    bool unblend = false;
    const int transparency = transparencyChannel(layout, unblend);
    // Only the planes up to the last one used are read.
    const unsigned planes = transparency >= 0 ? unsigned(transparency) + 1 : colours;
    const unsigned w = layout.width;
    const unsigned h = layout.height;
    // The decoded size in bytes, one per sample: 4 planes of 1000 by 500 need 2,000,000. The
    // product is taken in 64 bits so that large sides do not wrap.
    const uint64_t needed = uint64_t(planes) * w * h;
    // A grey plane goes to red alone and is copied to green and blue in the last pass. A plane
    // between the colours and the transparency gets -1: with transparency at channel 4 of an RGB
    // file, plane 3 is decoded to get past it but not stored.
    auto offsetOf = [&](unsigned plane) {
        if (plane < colours)
            return colours == 1 ? out.red : (plane == 0 ? out.red : plane == 1 ? out.green : out.blue);
        return int(plane) == transparency ? out.alpha : -1;
    };
    auto place = [&](unsigned plane, unsigned y, const unsigned char* row) {
        const int offset = offsetOf(plane);
        if (offset < 0)
            return;
        // Samples of one channel lie four bytes apart, so each plane fills its own byte of every
        // pixel and leaves the others as they are.
        unsigned char* line = out.line(y) + offset;
        for (unsigned x = 0; x < w; ++x)
            line[4 * size_t(x)] = row[x];
    };
    const auto cut = [&] {
        error = "its merged picture is cut short";
        return false;
    };
    const auto noRoom = [&] {
        error = "there is not enough memory for its merged picture";
        return false;
    };
    unsigned char code[2];
    if (!source.read(code, 2))
        return cut();
    // The code is big-endian: the bytes 0 and 1 give 1, PackBits.
    const unsigned compression = unsigned((code[0] << 8) | code[1]);
    std::vector<unsigned char> row(w);

    if (compression == 0) {
        // Tested before make, so a header that declares a large picture over few bytes costs no
        // picture memory.
        if (source.remaining() < needed)
            return cut();
        if (!out.make(w, h))
            return noRoom();
        for (unsigned p = 0; p < planes; ++p)
            for (unsigned y = 0; y < h; ++y) {
                if (!source.read(row.data(), w))
                    return cut();
                place(p, y, row.data());
            }
    } else if (compression == 1) {
        // A byte count for every row of every channel, then the rows.
        const uint64_t rows = uint64_t(layout.channels) * h;
        // The table covers all channels, also those not used, and has to be read whole because the
        // first row starts right after it. Its size is checked before the vector is made.
        if (source.remaining() < rows * 2)
            return cut();
        std::vector<unsigned char> table(size_t(rows) * 2);
        if (!source.read(table.data(), table.size()))
            return cut();
        uint64_t packed = 0;
        for (uint64_t r = 0; r < uint64_t(planes) * h; ++r) {
            const uint16_t count = uint16_t((table[size_t(r) * 2] << 8) | table[size_t(r) * 2 + 1]);
            // A row 300 wide needs at least three runs, so 6 bytes. Without this test a table of
            // zero counts would pass the length check below and have a large picture made from
            // almost no data.
            if (count < leastPackedRow(w)) {
                error = "its merged picture is damaged";
                return false;
            }
            packed += count;
        }
        if (source.remaining() < packed)
            return cut();
        if (!out.make(w, h))
            return noRoom();
        // A count has 16 bits, so 65535 bytes hold any packed row and the buffer never has to
        // grow.
        std::vector<unsigned char> in(65535);
        for (unsigned p = 0; p < planes; ++p)
            for (unsigned y = 0; y < h; ++y) {
                const size_t at = (size_t(p) * h + y) * 2;
                // The table runs through the rows of plane 0, then plane 1: with a height of 100,
                // row 5 of plane 2 has entry 205, at byte 410.
                const uint16_t count = uint16_t((table[at] << 8) | table[at + 1]);
                if (!source.read(in.data(), count))
                    return cut();
                // A row that falls short keeps zeros, runs past its end are
                // cut, as the layered reader reads.
                std::fill(row.begin(), row.end(), 0);
                FMPSDUtils::decodeRLE(in.data(), 0, count, row.data(), 0, int(w));
                place(p, y, row.data());
            }
    } else if (compression == 2 || compression == 3) {
        // One zlib stream of every channel's rows; only the planes used are
        // inflated. With prediction each row holds differences to the sample
        // before.
        const uint64_t length = source.remaining();
        // The same guard for zlib data, whose length says nothing exact about the result: more
        // output than the highest ratio allows is refused before the buffer is allocated.
        if (length == 0 || needed / FMPSDUtils::kMaxInflateRatio > length)
            return cut();
        std::vector<uint8_t> planesData;
        try {
            planesData.resize(size_t(needed));
        } catch (const std::bad_alloc&) {
            return noRoom();
        }
        if (!PsdFile::inflateZip(source, length, planesData.data(), planesData.size(), false)) {
            error = "its merged picture is damaged or cut short";
            return false;
        }
        // Has to come before the rows are placed, as the stored values are differences and not
        // samples. The planes lie one below the other, so they count as planes * h rows of width
        // w.
        if (compression == 3)
            FMPSDUtils::undoPrediction(planesData.data(), w, size_t(planes) * h);
        if (!out.make(w, h))
            return noRoom();
        for (unsigned p = 0; p < planes; ++p)
            for (unsigned y = 0; y < h; ++y)
                place(p, y, planesData.data() + (size_t(p) * h + y) * w);
    } else {
        error = "its merged picture is of compression " + std::to_string(compression) + ", which is not read";
        return false;
    }

    // Grey to its three colours, an opaque picture opaque, and the colours of
    // the transparent form taken back from the white they were blended with.
    for (unsigned y = 0; y < h; ++y) {
        unsigned char* line = out.line(y);
        for (unsigned x = 0; x < w; ++x) {
            unsigned char* pixel = line + 4 * size_t(x);
            if (colours == 1)
                pixel[out.green] = pixel[out.blue] = pixel[out.red];
            // No plane was written to alpha in this case, so it is set here.
            if (transparency < 0) {
                pixel[out.alpha] = 255;
                continue;
            }
            const int a = pixel[out.alpha];
            // With alpha 0 nothing of the colour is left to recover and the division below would
            // fail; with 255 no white was mixed in.
            if (!unblend || a == 0 || a == 255)
                continue;
            for (int offset : {out.red, out.green, out.blue}) {
                // Undoes stored = colour * a / 255 + 255 - a. With a = 128 and a stored 191, c is
                // 64 * 255 = 16320, and (16320 + 64) / 128 gives 128. Half of a is added to round.
                // A stored value too dark for its alpha turns negative and is clamped to 0.
                const int c = (pixel[offset] + a - 255) * 255;
                pixel[offset] = static_cast<unsigned char>(std::clamp((c + a / 2) / a, 0, 255));
            }
        }
    }
    return true;
}

bool PsdMergedImage::declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    return PsdFile::declaredSize(path, width, height);
}

// Looks at the header alone, so true does not mean that read will take the file: depth, mode and
// size limits are not tested here. On false, width and height keep their values.
bool PsdMergedImage::declaredSize(int fd, unsigned long long& width, unsigned long long& height) {
    PsdFile::FileSource file(fd);
    PsdFile::Header header;
    if (!file.ok() || !PsdFile::readHeader(file, header))
        return false;
    width = header.width;
    height = header.height;
    return true;
}

namespace {

bool readFrom(PsdFile::FileSource& file, const std::string& path, unsigned long long maxPixels,
              PsdMergedImage::Target& out, std::string& error);

} // namespace

bool PsdMergedImage::read(const std::string& path, unsigned long long maxPixels, Target& out, std::string& error) {
    PsdFile::FileSource file(path);
    return readFrom(file, path, maxPixels, out, error);
}

bool PsdMergedImage::read(int fd, const std::string& path, unsigned long long maxPixels, Target& out,
                          std::string& error) {
    PsdFile::FileSource file(fd);
    return readFrom(file, path, maxPixels, out, error);
}

namespace {

bool readFrom(PsdFile::FileSource& file, const std::string& path, unsigned long long maxPixels,
              PsdMergedImage::Target& out, std::string& error) {
    using Layout = PsdMergedImage::Layout;
    // Puts the path before the reason and the ending after it, and returns false so that a check
    // can return it directly.
    const auto refuse = [&](const std::string& why) {
        error = path + ": " + why + "; it was not read.";
        return false;
    };
    if (!file.ok())
        return refuse("it is not a file that can be read");
    PsdFile::Header header;
    if (!PsdFile::readHeader(file, header))
        return refuse("it is not a PSD picture");
    Layout layout;
    layout.channels = header.channels;
    layout.height = header.height;
    layout.width = header.width;
    layout.mode = header.mode;
    if (header.version != PsdFile::kVersion)
        return refuse("it is a PSD picture of version " + std::to_string(header.version) +
                      "; only version 1 is read");
    if (header.depth != 8)
        return refuse("it is a PSD picture of " + std::to_string(header.depth) +
                      " bits per channel; only 8-bit PSD pictures are read");
    if (layout.mode != PsdMergedImage::kModeRGB && layout.mode != PsdMergedImage::kModeGrey) {
        // The name may be null, and a std::string must not be built from a null pointer, hence the
        // test in the message.
        const char* name = modeName(layout.mode);
        return refuse(std::string("it is a PSD picture in ") +
                      (name ? std::string(name) : "colour mode " + std::to_string(layout.mode)) +
                      " colour; only RGB and greyscale PSD pictures are read");
    }
    // The sides are tested one by one and then as a 64-bit product against the caller's limit,
    // before any section is walked.
    if (layout.width == 0 || layout.height == 0 || layout.width > PsdMergedImage::kMaxSide || layout.height > PsdMergedImage::kMaxSide ||
        uint64_t(layout.width) * layout.height > maxPixels) {
        error = "Image has an unsupported size: " + path;
        return false;
    }
    const unsigned colours = layout.mode == PsdMergedImage::kModeRGB ? 3 : 1;
    if (layout.channels < colours || layout.channels > PsdMergedImage::kMaxChannels)
        return refuse("its header is damaged");
    PsdFile::Sections sections;
    // Resource blocks past their section are no reason to leave the
    // picture unread: only the alpha identifiers are of use here.
    const PsdFile::Walk walk = PsdFile::readSections(file, sections);
    // Only a walk that was cut short is fatal; other results go on with the sections found so far.
    // The skip puts the source at the compression code, where readImageData starts.
    if (walk == PsdFile::Walk::CutShort || !PsdFile::skipToImageData(file, sections))
        return refuse("it is cut short");
    layout.identifiersGiven = sections.identifiersGiven;
    layout.identifiers = sections.identifiers;
    layout.layerCount = sections.layerCount;
    std::string why;
    if (!PsdMergedImage::readImageData(file, layout, out, why))
        return refuse(why);
    return true;
}

} // namespace

namespace {

// Made straight into a 32-bit picture, in FreeImage's byte order and bottom
// row first.
class FreeImageTarget : public PsdMergedImage::Target {
public:
    // Replaces the default offsets with FreeImage's, whose byte order depends on the platform. The
    // image is held by reference and must outlive the target.
    explicit FreeImageTarget(fipImage& image) : m_image(image) {
        red = FI_RGBA_RED;
        green = FI_RGBA_GREEN;
        blue = FI_RGBA_BLUE;
        alpha = FI_RGBA_ALPHA;
    }
    bool make(unsigned width, unsigned height) override {
        return m_image.setSize(FIT_BITMAP, width, height, 32) && m_image.isValid();
    }
    unsigned char* line(unsigned y) override { return m_image.getScanLine(m_image.getHeight() - 1 - y); }

private:
    fipImage& m_image;
};

} // namespace

// The picture is decoded directly into image, so a failed read may already have resized it.
bool PsdMergedImage::readImage(const std::string& path, unsigned long long maxPixels, fipImage& image,
                               std::string& error) {
    FreeImageTarget target(image);
    return read(path, maxPixels, target, error);
}

bool PsdMergedImage::readImage(int fd, const std::string& path, unsigned long long maxPixels, fipImage& image,
                               std::string& error) {
    FreeImageTarget target(image);
    return read(fd, path, maxPixels, target, error);
}

} // namespace G3D
