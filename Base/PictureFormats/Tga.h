#pragma once
// TGA pictures, which have no signature: whether a header is one, the
// header check, and the check that the run-length packets cover the picture.

#include "Base/PictureFormats/PictureHeader.h"

namespace G3D {
namespace PictureFormats {

// TGA: a colour-map kind of 0 or 1, an image kind FreeImage reads, and a
// pixel depth it decodes.
bool plausibleTga(const HeaderBytes& h);
// TGA: width and height from the fixed 18-byte header. A TGA 2 postage stamp
// is at most 255 x 255 pixels. A run-length picture's packets follow its
// identification and colour map.
bool tgaHeader(const HeaderBytes& h, PictureHeader& out);
// Whether a run-length TGA's packets cover its pixels before the file
// ends: FreeImage's decoder reads on past its data when they do not. Only
// the packets' lead bytes are read.
bool tgaPacketsCover(const BoundedFile& file, const PictureHeader& header);

} // namespace PictureFormats
} // namespace G3D
