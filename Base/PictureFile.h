#pragma once
// How an outside picture file is checked and decoded: the header check that
// refuses a file before any decoder sees it, and the decode within a bound.
// The checks named in Image.h (pictureRefusal, declaredSize...) live here too.

#include <string>

class fipImage;

namespace G3D {
namespace PictureFile {

// The decode behind Image::loadWithin, with the same contract.
bool decodeWithin(fipImage& image, const std::string& path, unsigned long long maxPixels, std::string& error);

} // namespace PictureFile
} // namespace G3D
