#pragma once
// The engine base's entry to the FreeImage image library.

#include <string>
#include <vector>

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
    // Outside pictures are read as the format their bytes are, whatever
    // their name: TIFF, JPEG, BMP, PNG, GIF or DDS, or a TGA (which has no
    // signature) by the extension tga. The file is opened without waiting
    // and must be a regular file. Empty when the file passes; otherwise the
    // one line that refuses it ("a.png is not a PNG picture; it was not
    // read."), without a line end. Nothing is decoded.
    static std::string pictureRefusal(const std::string& path);
    // Whether pictureRefusal passes the file.
    static bool isReadableImageFile(const std::string& path);
    // The picture size a file declares, read from its header by our own
    // reading of the fields its decoder allocates from, without decoding
    // anything (no embedded thumbnail either). False for a file that
    // pictureRefusal refuses, or a header too short or damaged to say.
    static bool declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height);
    // Whether a picture file declares a size of at least one and at most
    // maxPixels pixels, whose decoded bitmap takes no more bytes than
    // maxPixels pixels of 32 bits (see declaredSize and loadWithin).
    static bool declaredSizeWithin(const std::string& path, unsigned long long maxPixels);
    // The line that refuses a picture file before anything is decoded (its
    // format, its header, its size against maxPixels, what its file cannot
    // hold), ending with the path and without a line end; empty when the
    // checks pass it. loadWithin refuses with the same line.
    static std::string refusalWithin(const std::string& path, unsigned long long maxPixels);
    // The one decode of a picture file of outside origin: the file must
    // pass pictureRefusal, declare at most maxPixels pixels, and its decoded
    // bitmap, at the bytes a pixel of the file's own type takes (16-bit and
    // float samples included, never counted below 4), must fit in maxPixels
    // x 4 bytes. A JPEG is decoded without its Exif segments, so that no
    // embedded thumbnail is decoded. A path that is not a regular file is
    // refused without waiting on it. The decode runs in the picture reader
    // program under limits from maxPixels (Base/PictureReader.h); the header
    // check runs here first. Otherwise, when decoding fails, or when the
    // reader crashes, meets a limit or sends a damaged answer, false with a
    // line ending in "\n" appended to error. Waits on the calling thread.
    static bool loadWithin(fipImage& image, const std::string& path, unsigned long long maxPixels, std::string& error);
    // The merged picture of a layered (PSD) file, as a 32-bit picture, read
    // as loadWithin reads a picture: a path that is not a regular file is
    // refused without waiting, the header is checked here against
    // maxPixels, and the picture is read in the picture reader program.
    // Otherwise false with the line that says why (its bit depth, colour
    // mode, damage), ending in "\n", appended to error.
    static bool loadLayeredWithin(fipImage& image, const std::string& path, unsigned long long maxPixels,
                                  std::string& error);
    // loadWithin, then the picture as 8-bit RGBA, rows top first, for
    // readers that hold no FreeImage bitmap (the stage's textures).
    static bool loadRGBA(const std::string& path, unsigned long long maxPixels, std::vector<unsigned char>& rgba,
                         unsigned& width, unsigned& height, std::string& error);
};

} // namespace G3D
