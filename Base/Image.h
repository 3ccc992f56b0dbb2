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
    // Whether the file's first bytes are those of an image format the
    // library reads, whatever its name says; nothing is decoded.
    static bool isReadableImageFile(const std::string& path);
};

} // namespace G3D
