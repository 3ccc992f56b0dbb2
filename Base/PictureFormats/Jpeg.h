#pragma once
// JPEG pictures: the header check (the frame, the scans' work) and the
// decoder's input.

#include "Base/PictureFormats/PictureHeader.h"

#include <memory>

namespace G3D {
namespace PictureFormats {

class DecoderInput;

// JPEG: the frame header among the segments before the first scan; the
// segments are walked by their lengths, so a frame header inside an
// embedded thumbnail is never taken for the picture's, and their bodies
// are passed over unread (a large colour profile before the frame too).
// The walk goes on to the first scan's header: a picture whose first scan
// holds fewer than all its components is kept whole as coefficients, as a
// progressive one is.
bool jpegHeader(const BoundedFile& file, PictureHeader& out);
// The file as libjpeg is given it: without the segments no pixel depends
// on, ended at too many segments or scans or too much work in them.
std::unique_ptr<DecoderInput> jpegInput(const BoundedFile& file);

} // namespace PictureFormats
} // namespace G3D
