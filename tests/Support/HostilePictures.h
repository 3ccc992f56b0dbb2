#pragma once
// The hostile pictures kept in tests/fixtures/hostile (plain files, no type
// byte), and what every picture road must make of each: read, small and
// without its embedded thumbnail, or refused with a line naming why.

#include <string>
#include <vector>

namespace HostilePictures {

struct Case {
    std::string file;
    // Part of the refusal's text; empty when the picture is read.
    std::string message;
    // The width it is read at; 0 when it is refused.
    unsigned width = 0;
    // Whether its size can be read from its header, refused or not.
    bool sizeKnown = false;
};

inline std::string path(const std::string& file) {
    return std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + file;
}

inline const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // An 8 x 8 picture whose Exif thumbnail declares 30000 x 30000.
        {"picture-jpeg-exif-thumbnail-30000-372b.jpg", "", 8, true},
        // A PSD whose thumbnail resource is a 30000 x 30000 JPEG, and a cut
        // PPM declaring 16384 x 16384, both named ".png".
        {"picture-psd-named-png-thumbnail-243b.png",
         "picture-psd-named-png-thumbnail-243b.png is not a PNG picture; it was not read.", 0, false},
        {"picture-ppm-named-png-83b.png", "picture-ppm-named-png-83b.png is not a PNG picture; it was not read.", 0,
         false},
        // Float RGBA at 16384 x 16384: 16 bytes a pixel, 4 GiB.
        {"picture-tiff-float-16384-434b.tif", "16384 x 16384 pixels of 16 bytes each", 0, true},
        // JPEG 2000 is no format the roads read.
        {"picture-j2k-65535-tiles-87b.j2k",
         "picture-j2k-65535-tiles-87b.j2k is not a picture this program reads; it was not read.", 0, false},
        // A TIFF giving its size twice (16384 x 16384 of float RGBA first,
        // then 1 x 1), read as its decoder reads it: by the first.
        {"picture-tiff-size-given-twice-458b.tif", "16384 x 16384 pixels of 16 bytes each", 0, true},
        // A 1 x 1 TIFF in one 65520 x 65520 tile.
        {"picture-tiff-tile-65520-150b.tif", "tiles of 65520 x 65520 pixels", 0, true},
        // A run-length TGA whose 5 bytes of data cannot cover its 64 x 64.
        {"picture-tga-rle-cut-23b.tga", "run-length data end before its 64 x 64 pixels do", 0, true},
        // A 1 x 1 PNG, then a text chunk declaring 2 GiB.
        {"picture-png-text-chunk-2gib-103b.png", "declares 2147483647 bytes, more than the file holds", 0, true},
        // An 8 x 8 progressive JPEG whose Exif segment, after its first scan,
        // holds a 65500 x 65500 thumbnail.
        {"picture-jpeg-exif-after-first-scan-494b.jpg", "", 8, true},
        // 200 scans of a 16384 x 16384 grey picture, each a pass over its
        // every block, in 6.7 KB.
        {"picture-jpeg-16384-200-scans-6683b.jpg", "scans pass over its 4194304 blocks more than 32 times", 0, true},
        // BMPs declaring 16384 x 16384 whose files hold no pixels: bit-field
        // rows the file ends before, and run-length codes of one end code.
        {"picture-bmp-bitfields-8192-no-pixels-66b.bmp", "The file ends before the rows of its 8192 x 8192 pixels do", 0,
         true},
        // Its 16384 x 16384 form is past the bound first: bit fields are
        // given to the decoder as a copy of 32-bit rows beside its bitmap.
        {"picture-bmp-bitfields-16384-no-pixels-66b.bmp", "16384 x 16384 pixels of 8 bytes each", 0, true},
        {"picture-bmp-rle8-16384-end-only-1080b.bmp", "run-length data end before its 16384 x 16384 pixels do", 0,
         true},
        // A 16384 x 16384 grey TIFF whose strip runs past the file's end.
        {"picture-tiff-grey-16384-cut-300b.tif", "strips or tiles lie past the end of the file", 0, true},
        // Half-float grey samples, which the decoder makes false colours of.
        {"picture-tiff-grey-half-float-ramp.tif", "16-bit floating point", 0, true},
    };
    return table;
}

// The layers' bound, in pixels (a gibibyte of 32-bit pixels).
inline constexpr unsigned long long kLayerPixels = 1ull << 28;

} // namespace HostilePictures
