#pragma once
// GIF pictures: the header check and the decoder's input.

#include "Base/PictureFormats/PictureHeader.h"

#include <memory>

namespace G3D {
namespace PictureFormats {

class DecoderInput;

// GIF: the logical screen, and the first image's own rectangle, which the
// decoder allocates when it is the larger. Only the first image is decoded.
// The blocks before it are walked by their sub-blocks' lengths in bounded
// reads, as many steps as a JPEG's header walk at most.
bool gifHeader(const BoundedFile& file, PictureHeader& out);
// The file as FreeImage is given it: up to the end of its first image,
// without the extensions it keeps as metadata.
std::unique_ptr<DecoderInput> gifInput(const BoundedFile& file);

} // namespace PictureFormats
} // namespace G3D
