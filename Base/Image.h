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
    // The picture size a file declares, read from its header without
    // decoding: FreeImage's header-only load where the format has one, our
    // own reading of the header fields its decoder allocates from otherwise.
    // False for a file no decoder reads, a header too short or damaged to
    // say, and the formats whose size is not at a known place (MNG, PICT,
    // XBM): those are never decoded, as the decode would allocate first.
    static bool declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height);
    // Whether a picture file declares a size of at least one and at most
    // maxPixels pixels (see declaredSize).
    static bool declaredSizeWithin(const std::string& path, unsigned long long maxPixels);
    // Decodes a picture file of outside origin into image once its declared
    // size is known to be within maxPixels; otherwise, or when decoding
    // fails, false with a line ending in "\n" appended to error.
    static bool loadWithin(fipImage& image, const std::string& path, unsigned long long maxPixels, std::string& error);
};

} // namespace G3D
