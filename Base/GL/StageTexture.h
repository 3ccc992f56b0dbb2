#pragma once
// Stage-side textures on the OpenGL 2.1 compatibility context: wrappers of
// names made elsewhere (never deleted by the wrapper), and textures made
// here (createEmpty, fromFile), which own their name and delete it when the
// last reference goes with their context, or one sharing with it, current.
//
// The image formats are those the stage renderer asks for; GLCaps says
// which the driver takes as a texture.

#include "Base/Color4.h"

#include <memory>
#include <string>
#include <vector>

class QOpenGLContext;

namespace G3D {

enum class ImageFormat { RGB8, R8, RGB16F, RGBA16F, RGB32F, R11G11B10F, RGBA8, DEPTH32 };

// The GL internal format, pixel format and type of an image format.
struct GLImageFormat {
    unsigned internalFormat;
    unsigned format;
    unsigned type;
};
GLImageFormat glImageFormat(ImageFormat format);
const char* imageFormatName(ImageFormat format);

class GLCaps {
public:
    // The first of the formats that the current context takes as a 2-D
    // texture it can also draw into; RGBA8 when none does or no context is
    // current.
    static ImageFormat firstSupportedTexture(const std::vector<ImageFormat>& preferred);
    static bool supportsTexture(ImageFormat format);
};

class Texture {
public:
    // The engine's numbers.
    enum class Dimension { DIM_CUBE_MAP = 5, DIM_2D = 6 };
    using Format = ImageFormat;

    // Filtering and wrapping of a texture made here.
    struct Settings {
        bool interpolate = true;
        bool clamp = true;
        // A render target: nearest filtering, clamped, no mip-maps.
        static Settings buffer() { return Settings{false, true}; }
        static Settings cubeMap() { return Settings{true, true}; }
    };
    // What fromFile does to the pixels read.
    struct Preprocess {
        float modulate[4] = {1, 1, 1, 1};
        float gammaAdjust = 1.0f;
        float scaleFactor = 1.0f;
        static Preprocess defaults() { return Preprocess(); }
    };

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> createGLWrapper(const std::string& name, unsigned glName, int width, int height,
                                                    Format format = Format::RGBA8,
                                                    Dimension dimension = Dimension::DIM_2D);
    // An uninitialised texture of that size; null without a current 2.1
    // context. Sizes below 1 are raised to 1; levels other than 1 are taken
    // as 1.
    static std::shared_ptr<Texture> createEmpty(const std::string& name, int width, int height, Format format,
                                                Dimension dimension, const Settings& settings, int levels = 1);
    // A cube map from six face images: the one "*" of the file name is
    // replaced by "px", "nx", "py", "ny", "pz" and "nz" in turn (+x, -x,
    // +y, -y, +z, -z). A 2-D texture reads the file name as it is. Null
    // (and a line in errors) when a face is missing, unreadable, not square
    // or of another size than the first.
    static std::shared_ptr<Texture> fromFile(const std::string& filename, Format format, Dimension dimension,
                                             const Settings& settings, const Preprocess& preprocess, bool unused1,
                                             bool unused2, std::string& errors);
    // The same for the program's own pictures (under Resources/): they are
    // ours, so Qt decodes them in process, with no reader to wait for.
    static std::shared_ptr<Texture> fromResourceFile(const std::string& filename, Format format, Dimension dimension,
                                                     const Settings& settings, const Preprocess& preprocess,
                                                     std::string& errors);

    // fromFile in two steps, so that a user's picture, which its reader may
    // take seconds to answer, is decoded away from the GL thread: decodeFile
    // reads the faces on any thread and touches no GL (null, and a line in
    // errors, where fromFile would refuse); fromDecoded makes the texture of
    // them with a context current.
    struct Decoded;
    static std::shared_ptr<const Decoded> decodeFile(const std::string& filename, Dimension dimension,
                                                     const Preprocess& preprocess, std::string& errors);
    static std::shared_ptr<Texture> fromDecoded(const Decoded& decoded, Format format, const Settings& settings,
                                                std::string& errors);

    // Re-allocates a texture made here at a new size (contents undefined);
    // nothing for a wrapper or the same size.
    void resize(int width, int height);

    const std::string& name() const { return m_name; }
    unsigned openGLID() const { return m_glName; }
    void setGLTextureID(unsigned glName) { m_glName = glName; }
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    unsigned openGLTextureTarget() const;
    int width() const { return m_width; }
    int height() const { return m_height; }
    Format format() const { return m_format; }
    Dimension dimension() const { return m_dimension; }
    bool owned() const { return m_owned; }
    // The mean of a loaded image's texels (the first face of a cube map),
    // 0 to 1 per channel after preprocessing; white for textures not read
    // from a file, whose texels are not known here.
    const Color4& meanColor() const { return m_meanColor; }

private:
    Texture() = default;
    // fromFile and fromResourceFile: ours decodes in process.
    static std::shared_ptr<Texture> load(const std::string& filename, Format format, Dimension dimension,
                                         const Settings& settings, const Preprocess& preprocess, bool ours,
                                         std::string& errors);
    static std::shared_ptr<const Decoded> decode(const std::string& filename, Dimension dimension,
                                                 const Preprocess& preprocess, bool ours, std::string& errors);

    std::string m_name;
    unsigned m_glName = 0;
    int m_width = 0;
    int m_height = 0;
    Format m_format = Format::RGBA8;
    Dimension m_dimension = Dimension::DIM_2D;
    bool m_owned = false;
    Color4 m_meanColor = Color4(1, 1, 1, 1);
    QOpenGLContext* m_context = nullptr; // the owned name's context; not owned
};

} // namespace G3D
