#pragma once
// The engine base's entry to the FreeImage image library.

#include <string>

class fipImage;

namespace G3D {

class Image {
public:
    // Initialises FreeImage once per process; safe to call from any thread, any number of times.
    static void initFreeImage();
    // Writes the image in the format the path's extension names, through a
    // SaveFile; false (the old file untouched) when that format cannot hold
    // the image or any step fails. flags are the format's FreeImage save
    // flags (a JPEG's quality and subsampling).
    static bool saveFile(fipImage& image, const std::string& path, int flags = 0);
    // The same, with why it failed in reason: the system's words for a
    // failed write ("No space left on device"), else what could not be done.
    static bool saveFile(fipImage& image, const std::string& path, int flags, std::string& reason);
    // Whether the file's first bytes are those of an image format the
    // library reads, whatever its name says; nothing is decoded.
    static bool isReadableImageFile(const std::string& path);
    // Whether a picture file declares at most maxPixels pixels, read from its
    // header without decoding where its format allows; a format that cannot
    // say counts as fitting, so the caller checks the decoded size as well.
    // False for a file no decoder reads.
    static bool declaredSizeWithin(const std::string& path, unsigned long long maxPixels);
};

} // namespace G3D
