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

// The same checks and decode through a file opened once (fd, left open and
// read at offsets of their own), path naming it in the lines: what was
// checked is what is read.
bool decodeWithin(fipImage& image, int fd, const std::string& path, unsigned long long maxPixels, std::string& error);
std::string refusalOf(int fd, const std::string& path);
bool declaredSize(int fd, const std::string& path, unsigned long long& width, unsigned long long& height);
bool declaredSizeWithin(int fd, const std::string& path, unsigned long long maxPixels);

} // namespace PictureFile
} // namespace G3D
