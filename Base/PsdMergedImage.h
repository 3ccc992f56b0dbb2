#pragma once
// The merged picture of a PSD file (the one its layers make, which the file
// keeps after its layers), read by our own code: 8-bit greyscale and RGB
// files, raw, PackBits or zip (with or without prediction). The file is read
// in bounded steps, header first, and the picture is made only once the
// bytes its planes need are there, so that a header may declare any size.
//
// Transparency is the channel the file marks as such: the first channel
// after the colours when the layer count is negative (the merged colours are
// then blended with white, and are taken back from it), or the channel whose
// alpha identifier is 0. A file that names no alpha identifiers, as the
// program's own writer, keeps its first extra channel as transparency; any
// other channel is a saved selection and is left out.

#include "Base/PsdFile.h"

#include <cstdint>
#include <string>
#include <vector>

class fipImage;

namespace G3D {

class PsdMergedImage {
public:
    // Where the picture goes: make is called once the size is known and the
    // data are there; line gives row y (top first) of width pixels of four
    // bytes each, the channels at the offsets below.
    class Target {
    public:
        virtual ~Target() = default;
        virtual bool make(unsigned width, unsigned height) = 0;
        virtual unsigned char* line(unsigned y) = 0;
        int red = 0;
        int green = 1;
        int blue = 2;
        int alpha = 3;
    };

    // 8-bit RGBA, rows top first.
    struct Rgba : Target {
        unsigned width = 0;
        unsigned height = 0;
        std::vector<unsigned char> pixels;
        bool make(unsigned w, unsigned h) override;
        unsigned char* line(unsigned y) override { return pixels.data() + size_t(y) * width * 4; }
    };

    // The bytes from the image data section on: reads are bounded by what
    // remains.
    using Source = PsdFile::Source;

    // What the header and sections say of the merged picture.
    struct Layout {
        unsigned width = 0;
        unsigned height = 0;
        unsigned channels = 0;
        // 1 greyscale, 3 RGB.
        unsigned mode = 3;
        // Signed, as the layer information gives it; 0 without layers.
        int layerCount = 0;
        // The alpha identifiers resource, when the file has one.
        bool identifiersGiven = false;
        std::vector<uint32_t> identifiers;
    };

    static constexpr unsigned kModeGrey = 1;
    static constexpr unsigned kModeRGB = 3;
    static constexpr unsigned kMaxSide = PsdFile::kMaxSide;
    static constexpr unsigned kMaxChannels = 56;

    // The merged picture of the file at path, at most maxPixels pixels.
    // False, with the one line that says why (no line end) in error, when
    // the file is no PSD, is of a bit depth or colour mode not read, is too
    // large, damaged or cut short.
    static bool read(const std::string& path, unsigned long long maxPixels, Target& out, std::string& error);
    // read, into a 32-bit FreeImage picture: what the picture reader decodes
    // for Image::loadLayeredWithin.
    static bool readImage(const std::string& path, unsigned long long maxPixels, fipImage& image, std::string& error);
    // The same from an open file, read at offsets of their own (path only
    // names it in the line): what the picture reader decodes.
    static bool read(int fd, const std::string& path, unsigned long long maxPixels, Target& out, std::string& error);
    static bool readImage(int fd, const std::string& path, unsigned long long maxPixels, fipImage& image,
                          std::string& error);
    // The image data section (source at its compression code) of a file of
    // that layout; error as read's, without the file's name.
    static bool readImageData(Source& source, const Layout& layout, Target& out, std::string& error);
    // The size a PSD file's header declares; false for no PSD file.
    static bool declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height);
    static bool declaredSize(int fd, unsigned long long& width, unsigned long long& height);
    // The channel that is transparency, or -1; unblend whether the colours
    // were blended with white.
    static int transparencyChannel(const Layout& layout, bool& unblend);
};

} // namespace G3D
