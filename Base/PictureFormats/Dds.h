#pragma once
// DDS pictures: the header check.

#include "Base/PictureFormats/PictureHeader.h"

namespace G3D {
namespace PictureFormats {

// DDS: the surface description follows the four-byte magic; FreeImage
// allocates from its height and width, and decodes the first surface only.
bool ddsHeader(const HeaderBytes& h, PictureHeader& out);

} // namespace PictureFormats
} // namespace G3D
