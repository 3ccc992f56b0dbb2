#pragma once
// TIFF pictures: the header check, the check that the file holds the
// strips or tiles, and the decoding steps of our own (grey with alpha and
// 2-bit grey, CMYK, premultiplied colours).

#include "Base/PictureFormats/PictureHeader.h"

struct FIBITMAP;

namespace G3D {
namespace PictureFormats {

// TIFF: the first directory, wherever the file puts it (often after the
// pixels); FreeImage decodes that one only and keeps the samples' type, so
// a pixel takes its samples' bits (16-bit and float ones included). A tag
// given twice is read as libtiff reads it: the first entry counts. A tiled
// picture's tile is allocated whole.
bool tiffHeader(const BoundedFile& file, PictureHeader& out);
// Whether a TIFF's strips or tiles lie within the file, as many as the
// picture has, and hold at least the bytes their samples can be made from.
// A file whose pixels are not there is refused before the decoder runs
// over a whole picture of nothing.
std::string tiffChunksFault(const BoundedFile& file, const PictureHeader& header);
// A grey TIFF's samples (2, 8 or 16 bits, with alpha or not), chunky or
// planar, in strips or tiles, to a 32-bit RGBA bitmap; premultiplied grey (associated
// alpha) is taken back to straight as FreeImage keeps it. Every allocation
// libtiff makes is held within maxBytes.
FIBITMAP* decodeGreyTiff(const BoundedFile& file, uint64_t maxBytes);
// A CMYK bitmap as FreeImage keeps it (C, M, Y, K in memory order, of 8 or
// 16 bits) to 24-bit RGB, each colour (1 - C)(1 - K) rounded.
FIBITMAP* rgbFromCmyk(FIBITMAP* cmyk);
// Premultiplied colours of an 8-bit RGBA or a 16-bit RGBA bitmap taken back
// to straight ones, rounded; a transparent pixel's colour is 0.
void unpremultiply(FIBITMAP* bitmap);

} // namespace PictureFormats
} // namespace G3D
