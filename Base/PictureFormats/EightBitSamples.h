#pragma once
// The last step of every format's decode: samples the callers' conversion to
// 32 bits does not take (float ones, as TIFFs give, and 16-bit grey, as
// PNGs and TIFFs give) brought to 8 bits.

struct FIBITMAP;

namespace G3D {
namespace PictureFormats {

// The bitmap with such samples at 8 bits (the given one unloaded), or the
// bitmap itself; null when the new one cannot be made.
FIBITMAP* eightBitSamples(FIBITMAP* bitmap);

} // namespace PictureFormats
} // namespace G3D
