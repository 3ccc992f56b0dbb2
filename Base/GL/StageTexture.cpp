/*
 * Probes which texture formats the current OpenGL 2.1 context can render to, and makes, resizes,
 * loads and deletes textures. Loading has two stages: decode turns files into RGBA8888 images in
 * memory without touching GL, and fromDecoded uploads them, so the first stage can run with no
 * context current. Blank textures go through createEmpty and share the allocate helper with
 * resize. Creation records the current context and marks the texture as owned, which the
 * destructor later checks before deleting the GL name. Loading failures return null and append a
 * line to the caller's error string.
 */
#include "Base/GL/StageTexture.h"

#include "Base/GL/StageRenderDevice.h"
#include "Base/Image.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace G3D {

// The last two values describe pixel data handed over by the caller, yet GL checks them even when
// the data pointer is null. A depth internal format is therefore paired with GL_DEPTH_COMPONENT,
// since a colour format there would be an error. A value without its own case is treated as RGBA8.
GLImageFormat glImageFormat(ImageFormat format) {
    switch (format) {
    case ImageFormat::RGB8: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case ImageFormat::R8: return {0x8229 /* GL_R8 */, 0x1903 /* GL_RED */, GL_UNSIGNED_BYTE};
    case ImageFormat::RGB16F: return {0x881B /* GL_RGB16F */, GL_RGB, GL_FLOAT};
    case ImageFormat::RGBA16F: return {0x881A /* GL_RGBA16F */, GL_RGBA, GL_FLOAT};
    case ImageFormat::RGB32F: return {0x8815 /* GL_RGB32F */, GL_RGB, GL_FLOAT};
    case ImageFormat::R11G11B10F: return {0x8C3A /* GL_R11F_G11F_B10F */, GL_RGB, GL_FLOAT};
    case ImageFormat::DEPTH32: return {0x8CAC /* GL_DEPTH_COMPONENT32F */, GL_DEPTH_COMPONENT, GL_FLOAT};
    case ImageFormat::RGBA8:
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

const char* imageFormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::RGB8: return "RGB8";
    case ImageFormat::R8: return "R8";
    case ImageFormat::RGB16F: return "RGB16F";
    case ImageFormat::RGBA16F: return "RGBA16F";
    case ImageFormat::RGB32F: return "RGB32F";
    case ImageFormat::R11G11B10F: return "R11G11B10F";
    case ImageFormat::DEPTH32: return "DEPTH32";
    case ImageFormat::RGBA8: return "RGBA8";
    }
    // Reached only by a value that matches no case above; it gives the same fallback as
    // glImageFormat.
    return "RGBA8";
}

// Tries the format out instead of reading the extension list: a 4 by 4 texture must be accepted by
// glTexImage2D and then form a complete framebuffer. A format that can be sampled but not drawn to
// thus counts as unsupported. The previous framebuffer is bound again, but the active unit's
// GL_TEXTURE_2D binding ends at 0, so a caller must rebind its own texture.
bool GLCaps::supportsTexture(ImageFormat format) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!gl || !context)
        return false;
    QOpenGLFunctions* fbo = context->functions();
    // Drain earlier errors so that only this probe's are read.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    const GLImageFormat f = glImageFormat(format);
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with only level 0 present, the texture would
    // be incomplete without this.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internalFormat), 4, 4, 0, f.format, f.type, nullptr);
    bool ok = gl->glGetError() == GL_NO_ERROR;
    if (ok) {
        GLint previous = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        fbo->glGenFramebuffers(1, &framebuffer);
        fbo->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        fbo->glFramebufferTexture2D(GL_FRAMEBUFFER,
                                    format == ImageFormat::DEPTH32 ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0,
                                    GL_TEXTURE_2D, texture, 0);
        // A new framebuffer object draws to and reads from its first colour attachment, and a
        // depth-only one has none, which older completeness rules reject. The setting belongs to
        // this framebuffer object, so the one bound before keeps its own buffers.
        if (format == ImageFormat::DEPTH32) {
            gl->glDrawBuffer(GL_NONE);
            gl->glReadBuffer(GL_NONE);
        }
        ok = fbo->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        fbo->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        fbo->glDeleteFramebuffers(1, &framebuffer);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glDeleteTextures(1, &texture);
    // Errors raised by a refused format are cleared here, so later code does not take them for its
    // own.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    return ok;
}

// The order of the list is the order of preference, and each candidate tried costs a full probe.
// RGBA8 is returned without being probed when the list is empty, nothing passes or no context is
// current.
ImageFormat GLCaps::firstSupportedTexture(const std::vector<ImageFormat>& preferred) {
    for (ImageFormat format : preferred)
        if (supportsTexture(format))
            return format;
    return ImageFormat::RGBA8;
}

// A GL name means something only within its share group: the same number in an unrelated context
// may be another texture. The name is therefore deleted only when the current context shares with
// the one recorded at creation. Textures that are not owned leave their name alone.
Texture::~Texture() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!m_owned || m_glName == 0 || !current || !m_context || !QOpenGLContext::areSharing(current, m_context))
        return;
    if (QOpenGLFunctions_2_1* gl = gl2Functions())
        gl->glDeleteTextures(1, &m_glName);
}

unsigned Texture::openGLTextureTarget() const {
    return m_dimension == Dimension::DIM_CUBE_MAP ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Takes an existing GL name as it is: no GL call is made, so size, format and dimension must be
// the ones the texture really has. Neither the owned flag nor the context is set here, unlike in
// createEmpty and fromDecoded.
std::shared_ptr<Texture> Texture::createGLWrapper(const std::string& name, unsigned glName, int width, int height,
                                                  Format format, Dimension dimension) {
    std::shared_ptr<Texture> t(new Texture());
    t->m_name = name;
    t->m_glName = glName;
    t->m_width = width;
    t->m_height = height;
    t->m_format = format;
    t->m_dimension = dimension;
    return t;
}

namespace {

// Works on whatever texture is bound to the target, so the caller binds first. Neither filter uses
// mipmaps, which fits textures that only ever get level 0. The third wrap direction matters only
// for cube maps.
void applySettings(QOpenGLFunctions_2_1* gl, GLenum target, const Texture::Settings& settings) {
    const GLint filter = settings.interpolate ? GL_LINEAR : GL_NEAREST;
    gl->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = settings.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (target == GL_TEXTURE_CUBE_MAP)
        gl->glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
}

// Gives the texture storage for level 0 with undefined contents, reading size and format from the
// object, so those fields must be set before the call. The target is left unbound.
void allocate(QOpenGLFunctions_2_1* gl, const Texture& t) {
    const GLImageFormat f = glImageFormat(t.format());
    const GLenum target = t.openGLTextureTarget();
    gl->glBindTexture(target, t.openGLID());
    if (target == GL_TEXTURE_CUBE_MAP) {
        for (int face = 0; face < 6; ++face)
            gl->glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(f.internalFormat), t.width(),
                             t.height(), 0, f.format, f.type, nullptr);
    } else {
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internalFormat), t.width(), t.height(), 0, f.format, f.type,
                         nullptr);
    }
    gl->glBindTexture(target, 0);
}

} // namespace

std::shared_ptr<Texture> Texture::createEmpty(const std::string& name, int width, int height, Format format,
                                              Dimension dimension, const Settings& settings, int /*levels*/) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl)
        return nullptr;
    // Sizes below 1 become 1, so a request for 0 by 0 still gives a valid one-texel texture. The
    // levels argument has no effect.
    std::shared_ptr<Texture> t(new Texture());
    t->m_name = name;
    t->m_width = std::max(width, 1);
    t->m_height = std::max(height, 1);
    t->m_format = format;
    t->m_dimension = dimension;
    t->m_owned = true;
    // Kept for the destructor's sharing test.
    t->m_context = QOpenGLContext::currentContext();
    gl->glGenTextures(1, &t->m_glName);
    const GLenum target = t->openGLTextureTarget();
    gl->glBindTexture(target, t->m_glName);
    applySettings(gl, target, settings);
    gl->glBindTexture(target, 0);
    allocate(gl, *t);
    return t;
}

// Replaces the storage under the same GL name, so holders of the name need no update, but the old
// contents are lost. Filter and wrap settings belong to the texture object and survive. Clamping
// comes before the comparison, so resize(0, 0) on a 1 by 1 texture does nothing.
void Texture::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!m_owned || (width == m_width && height == m_height))
        return;
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl)
        return;
    // The new size must be stored first, because allocate reads it from the object.
    m_width = width;
    m_height = height;
    allocate(gl, *this);
}

namespace {

// A texture larger than this is refused before it is decoded (256 MB of
// RGBA, the bound Qt's own reader kept).
constexpr unsigned long long kMaxTexturePixels = 8192ull * 8192ull;

// A texture file a model names comes from outside: the engine base's one
// checked decode reads it.
QImage readPicture(const std::string& file, std::string& errors) {
    std::vector<unsigned char> rgba;
    unsigned width = 0;
    unsigned height = 0;
    if (!Image::loadRGBA(file, kMaxTexturePixels, rgba, width, height, errors))
        return QImage();
    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull())
        return image;
    // Copied row by row because QImage decides its own row stride, while the decoded data is
    // packed at width * 4 bytes per row. The size_t casts keep the offsets out of 32-bit
    // arithmetic.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(image.scanLine(int(y)), rgba.data() + size_t(y) * width * 4, size_t(width) * 4);
    return image;
}

} // namespace

// The result of decode and the input of fromDecoded. For a cube map the file name is still the
// pattern with its star, and it becomes the texture's name.
struct Texture::Decoded {
    std::string filename;
    Dimension dimension = Dimension::DIM_2D;
    // One face for a 2-D texture, six for a cube map; RGBA8888, all of one size.
    std::vector<QImage> faces;
};

std::shared_ptr<Texture> Texture::fromFile(const std::string& filename, Format format, Dimension dimension,
                                           const Settings& settings, const Preprocess& preprocess, bool, bool,
                                           std::string& errors) {
    return load(filename, format, dimension, settings, preprocess, false, errors);
}

std::shared_ptr<Texture> Texture::fromResourceFile(const std::string& filename, Format format, Dimension dimension,
                                                   const Settings& settings, const Preprocess& preprocess,
                                                   std::string& errors) {
    return load(filename, format, dimension, settings, preprocess, true, errors);
}

std::shared_ptr<const Texture::Decoded> Texture::decodeFile(const std::string& filename, Dimension dimension,
                                                            const Preprocess& preprocess, std::string& errors) {
    return decode(filename, dimension, preprocess, false, errors);
}

std::shared_ptr<Texture> Texture::load(const std::string& filename, Format format, Dimension dimension,
                                       const Settings& settings, const Preprocess& preprocess, bool ours,
                                       std::string& errors) {
    // Without a context nothing is read: the texture could not be made.
    if (!gl2Functions()) {
        errors += "Texture::fromFile " + filename + ": no OpenGL context\n";
        return nullptr;
    }
    const std::shared_ptr<const Decoded> decoded = decode(filename, dimension, preprocess, ours, errors);
    return decoded ? fromDecoded(*decoded, format, settings, errors) : nullptr;
}

// Reads one file, or six for a cube map, and returns either a full set of faces or null at the
// first failure. The ours flag picks the reader: QImage opens the path directly, otherwise
// readPicture applies its pixel limit.
std::shared_ptr<const Texture::Decoded> Texture::decode(const std::string& filename, Dimension dimension,
                                                        const Preprocess& preprocess, bool ours, std::string& errors) {
    auto decoded = std::make_shared<Decoded>();
    decoded->filename = filename;
    decoded->dimension = dimension;
    std::vector<std::string> files;
    const bool cube = dimension == Dimension::DIM_CUBE_MAP;
    if (cube) {
        const size_t star = filename.find('*');
        if (star == std::string::npos || filename.find('*', star + 1) != std::string::npos) {
            errors += "Texture::fromFile " + filename + ": a cube map needs one \"*\" in its file name\n";
            return nullptr;
        }
        // The star is replaced by each face name, so "sky_*.png" gives "sky_px.png", "sky_nx.png"
        // and so on. The order must stay that of GL's cube face constants, because fromDecoded
        // uses the index as an offset from the positive X face.
        for (const char* face : {"px", "nx", "py", "ny", "pz", "nz"})
            files.push_back(filename.substr(0, star) + face + filename.substr(star + 1));
    } else {
        files.push_back(filename);
    }
    std::vector<QImage>& images = decoded->faces;
    for (const std::string& file : files) {
        QImage image = ours ? QImage(QString::fromStdString(file)) : readPicture(file, errors);
        if (image.isNull()) {
            errors += "Texture::fromFile " + file + ": cannot be read\n";
            return nullptr;
        }
        // Fixes the memory layout to R, G, B, A bytes, which the per-channel x % 4 below, the mean
        // colour and the upload all rely on.
        image = image.convertToFormat(QImage::Format_RGBA8888);
        // One width and height serve all faces at upload, so each later face must match the first;
        // a 2-D texture has nothing to compare with.
        if (!images.empty() && image.size() != images.front().size()) {
            errors += "Texture::fromFile " + file + ": not the size of the first face\n";
            return nullptr;
        }
        if (cube && image.width() != image.height()) {
            errors += "Texture::fromFile " + file + ": a cube face must be square\n";
            return nullptr;
        }
        // Modulation, gamma and scale of the preprocessing, per channel.
        const bool identity = preprocess.gammaAdjust == 1.0f && preprocess.scaleFactor == 1.0f &&
                              preprocess.modulate[0] == 1.0f && preprocess.modulate[1] == 1.0f &&
                              preprocess.modulate[2] == 1.0f && preprocess.modulate[3] == 1.0f;
        if (!identity)
            for (int y = 0; y < image.height(); ++y) {
                uchar* row = image.scanLine(y);
                for (int x = 0; x < image.width() * 4; ++x) {
                    // Modulation comes first, then the power, then the scale, and alpha is treated
                    // like the colours. With modulation and scale 1 and a gamma of 2, a byte of
                    // 128 becomes (128 / 255)^2 = 0.252, times 255 is 64.25, and adding 0.5 before
                    // the cut gives 64. The clamp keeps larger results from wrapping round in the
                    // byte.
                    const float v = std::pow(row[x] / 255.0f * preprocess.modulate[x % 4], preprocess.gammaAdjust) *
                                    preprocess.scaleFactor;
                    row[x] = uchar(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
                }
            }
        images.push_back(std::move(image));
    }
    return decoded;
}

// Checks the context again because the images may come from decodeFile, which does not need one.
// The images are only read, so the same decoded set can be uploaded more than once.
std::shared_ptr<Texture> Texture::fromDecoded(const Decoded& decoded, Format format, const Settings& settings,
                                              std::string& errors) {
    QOpenGLFunctions_2_1* gl = gl2Functions();
    if (!gl) {
        errors += "Texture::fromFile " + decoded.filename + ": no OpenGL context\n";
        return nullptr;
    }
    const std::vector<QImage>& images = decoded.faces;
    const bool cube = decoded.dimension == Dimension::DIM_CUBE_MAP;
    if (images.empty() || images.size() != (cube ? 6u : 1u)) {
        errors += "Texture::fromFile " + decoded.filename + ": cannot be read\n";
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->m_name = decoded.filename;
    t->m_width = images.front().width();
    t->m_height = images.front().height();
    t->m_format = format;
    t->m_dimension = decoded.dimension;
    t->m_owned = true;
    t->m_context = QOpenGLContext::currentContext();
    {
        // The mean colour comes from the first face alone, for cube maps too, and after any
        // preprocessing.
        const QImage& first = images.front();
        double sum[4] = {0, 0, 0, 0};
        for (int y = 0; y < first.height(); ++y) {
            const uchar* row = first.constScanLine(y);
            for (int x = 0; x < first.width() * 4; ++x)
                sum[x % 4] += row[x];
        }
        // Including 255 in the divisor brings the mean into 0 to 1: a 2 by 1 image with red bytes
        // 255 and 0 sums to 255, and 255 / (2 * 1 * 255) is 0.5.
        const double texels = double(first.width()) * double(first.height()) * 255.0;
        t->m_meanColor =
            Color4(float(sum[0] / texels), float(sum[1] / texels), float(sum[2] / texels), float(sum[3] / texels));
    }
    gl->glGenTextures(1, &t->m_glName);
    const GLenum target = t->openGLTextureTarget();
    const GLImageFormat f = glImageFormat(format);
    gl->glBindTexture(target, t->m_glName);
    applySettings(gl, target, settings);
    // The rows are tightly packed, which an alignment of 1 describes for any width; 4, GL's
    // default, is put back after the upload. The source is described as RGBA bytes whatever the
    // chosen format, and GL converts to the internal format.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < images.size(); ++i)
        gl->glTexImage2D(cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i) : GL_TEXTURE_2D, 0, GLint(f.internalFormat),
                         t->m_width, t->m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, images[i].constBits());
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glBindTexture(target, 0);
    return t;
}

} // namespace G3D
