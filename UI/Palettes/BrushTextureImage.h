#pragma once
// Brush textures to and from picture files. A texture is an 8-bit grey
// SimpleImage, rows top first. Pictures come from outside: every conversion
// step is checked and a failure leaves the caller's texture untouched.

#include <memory>
#include <string>

class SimpleImage;
class fipImage;

namespace BrushTextureImage {

// The largest picture taken as a texture, as large as the largest canvas:
// beyond it a small file could make the decoder ask for gigabytes.
constexpr unsigned long long kMaxPixels = 8192ull * 8192ull;

// Turns a loaded picture into a grey texture: 32-bit pixels are premultiplied
// by their alpha (transparent areas become black), other depths but 8 bits are
// converted to grey, and an 8-bit picture's bytes are taken as grey levels.
// Changes image. False, texture unchanged, when a step fails or the picture
// has more than kMaxPixels pixels.
bool textureFromImage(fipImage& image, std::shared_ptr<SimpleImage>& texture);

// Reads a picture file from outside as a texture: the engine base's checked
// decode within kMaxPixels, then textureFromImage. False, texture unchanged,
// when either refuses it, with why the decode refused it (its line, without
// a line end) in why, when it said.
bool readTexture(const std::string& path, std::shared_ptr<SimpleImage>& texture, std::string& why);
bool readTexture(const std::string& path, std::shared_ptr<SimpleImage>& texture);

// Writes the grey texture as an upright 24-bit RGB picture in the format the
// path's extension names, through a temporary file; false and no file left on
// failure.
bool saveTexture(const SimpleImage& texture, const std::string& path);

} // namespace BrushTextureImage
