#include "Base/PictureFormats/Tga.h"

#include <algorithm>

namespace G3D {
namespace PictureFormats {

// TGA: a colour-map kind of 0 or 1, an image kind FreeImage reads, and a
// pixel depth it decodes.
bool plausibleTga(const HeaderBytes& h) {
    if (!h.has(0, 18))
        return false;
    const unsigned colourMapType = h.bytes[1];
    const unsigned imageType = h.bytes[2];
    const unsigned depth = h.bytes[16];
    const bool knownType =
        imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const bool mapped = imageType == 1 || imageType == 9;
    return colourMapType <= 1 && knownType && knownDepth && (!mapped || colourMapType == 1);
}

// TGA: width and height from the fixed 18-byte header. A TGA 2 postage stamp
// is at most 255 x 255 pixels. A run-length picture's packets follow its
// identification and colour map.
bool tgaHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 18))
        return false;
    out.width = h.le16(12);
    out.height = h.le16(14);
    out.bytesPerPixel = bytesPerPixel(h.bytes[16], 1);
    const unsigned imageType = h.bytes[2];
    out.runLength = imageType >= 9 && imageType <= 11;
    const uint64_t mapBytes = h.bytes[1] == 1 ? uint64_t(h.le16(5)) * ((h.bytes[7] + 7u) / 8) : 0;
    out.packetsAt = 18 + uint64_t(h.bytes[0]) + mapBytes;
    out.filePixelBytes = (h.bytes[16] + 7u) / 8;
    return true;
}

// Whether a run-length TGA's packets cover its pixels before the file
// ends: FreeImage's decoder reads on past its data when they do not. Only
// the packets' lead bytes are read.
bool tgaPacketsCover(const BoundedFile& file, const PictureHeader& header) {
    WindowReader reader(file);
    const uint64_t pixels = header.width * header.height;
    const uint64_t pixelBytes = std::max<uint64_t>(1, header.filePixelBytes);
    uint64_t covered = 0;
    uint64_t at = header.packetsAt;
    while (covered < pixels) {
        const int lead = reader.at(at);
        if (lead < 0)
            return false;
        const uint64_t count = uint64_t(lead & 0x7F) + 1;
        at += 1 + ((lead & 0x80) ? pixelBytes : count * pixelBytes);
        if (at > file.size())
            return false;
        covered += count;
    }
    return true;
}

} // namespace PictureFormats
} // namespace G3D
