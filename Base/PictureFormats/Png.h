#pragma once
// PNG pictures: the header check and the decoder's input.

#include "Base/PictureFormats/PictureHeader.h"

#include <memory>

namespace G3D {
namespace PictureFormats {

class DecoderInput;

// PNG: IHDR is the first chunk. FreeImage keeps 16-bit samples, and widens
// grey with alpha to RGBA. The chunks in the prefix are walked by their
// lengths: libpng allocates what a chunk declares before it reads it, so a
// chunk longer than what remains of the file is the file's fault.
bool pngHeader(const HeaderBytes& h, uint64_t fileSize, PictureHeader& out);
// The file as libpng is given it: chunk by chunk, without its text chunks,
// ended at a chunk longer than the file holds.
std::unique_ptr<DecoderInput> pngInput(const BoundedFile& file);

} // namespace PictureFormats
} // namespace G3D
