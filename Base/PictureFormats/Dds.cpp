#include "Base/PictureFormats/Dds.h"

namespace G3D {
namespace PictureFormats {

// DDS: the surface description follows the four-byte magic; FreeImage
// allocates from its height and width, and decodes the first surface only.
bool ddsHeader(const HeaderBytes& h, PictureHeader& out) {
    if (!h.has(0, 128))
        return false;
    out.height = h.le32(12);
    out.width = h.le32(16);
    return true;
}

} // namespace PictureFormats
} // namespace G3D
