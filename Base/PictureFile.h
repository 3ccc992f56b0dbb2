#pragma once
// How an outside picture file is checked and decoded: the header check that
// refuses a file before any decoder sees it, and the decode within a bound.
// Each picture format's own steps are in Base/PictureFormats; Image's checks
// (pictureRefusal, declaredSize...) are these.

#include <string>

class fipImage;

namespace G3D {
namespace PictureFile {

// The checks behind Image::pictureRefusal, Image::declaredSize and
// Image::refusalWithin, with their contracts: path opened here without
// waiting.
std::string refusalOf(const std::string& path);
bool declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height);
std::string refusalWithin(const std::string& path, unsigned long long maxPixels);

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
