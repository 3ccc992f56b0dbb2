#pragma once
// BMP pictures: the header check, the check that the file holds the rows,
// and the decoder's input for the forms FreeImage does not read itself.

#include "Base/PictureFormats/PictureHeader.h"

#include <memory>

namespace G3D {
namespace PictureFormats {

class DecoderInput;

// BMP: the info header after the file header; an OS/2 header has 16-bit
// sides. A negative height is a top-down picture. Where its rows lie is
// kept, for the check that the file holds them.
bool bmpHeader(const HeaderBytes& h, PictureHeader& out);
// Whether a BMP's plain or bit-field rows lie within the file: the last
// row's pixels at least, without the padding some writers leave off.
bool bmpRowsFit(const BoundedFile& file, const PictureHeader& header);
// Whether a run-length BMP's codes reach its last row before they or the
// file end: the decoder fills what they leave with zeros, a whole picture
// of them from a file of one end code. Only the codes' bytes are read.
bool bmpRunsCover(const BoundedFile& file, const PictureHeader& header);
// Whether FreeImage must be given the file another way: through bmpInput.
bool bmpRewritten(const BoundedFile& file);
// The file as FreeImage's loader reads it: a later info header given as
// the 40-byte one, bit-field and run-length pixels as plain rows.
std::unique_ptr<DecoderInput> bmpInput(const BoundedFile& file);

} // namespace PictureFormats
} // namespace G3D
