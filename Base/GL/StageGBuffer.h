#pragma once
// The geometry buffer of the stage's deferred road: per pixel, the fields
// of the nearest surface under a camera, each in a texture of its own
// format, attached together to one framebuffer with a depth field.
//
// Fields by number: 0 world-space normal (n * 0.5 + 0.5), 3 the normal that
// occlusion reads (stored as n * 0.5 + 0.5, read back by its scale 2 and
// bias -1), 4 world-space position, 6 Lambertian colour (linear), 13 depth,
// 16 coverage (1 where a surface was drawn, 0 elsewhere), 17 specular.
// Fields without a format in the layout are absent.

#include "Base/CoordinateFrame.h"
#include "Base/GL/StageTexture.h"
#include "Base/Rect2D.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace G3D {

class Args;
class Camera;
class Framebuffer;
class RenderDevice;

class GBuffer {
public:
    enum Field {
        WS_NORMAL = 0,
        CS_NORMAL = 3,
        WS_POSITION = 4,
        LAMBERTIAN = 6,
        DEPTH_AND_STENCIL = 13,
        MISC = 16,
        SPECULAR = 17,
        NUM_FIELDS = 18
    };

    struct Encoding {
        std::optional<ImageFormat> format;
        // How a read value becomes the field's value: v * readScale + readBias.
        float readScale = 1.0f;
        float readBias = 0.0f;
    };
    struct Layout {
        std::array<Encoding, NUM_FIELDS> encoding;
        int depthEncoding = 0;
    };

    // Null without a current 2.1 context.
    static std::shared_ptr<GBuffer> create(const Layout& layout, const std::string& name);

    const std::string& name() const { return m_name; }
    const Layout& layout() const { return m_layout; }
    // Re-allocates every field at that size (at least 1 x 1).
    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    std::shared_ptr<Texture> texture(Field field) const { return m_textures[size_t(field)]; }
    const std::shared_ptr<Framebuffer>& framebuffer() const { return m_framebuffer; }

    // Takes the camera the fields are filled under (its frame and
    // projection), clears every field (depth to 1, the rest to 0) and
    // leaves the device's state as it was.
    void prepare(RenderDevice* rd, const std::shared_ptr<Camera>& camera, float timeOffset, float velocityOffset,
                 const Rect2D& depthGuardBand, const Rect2D& colorGuardBand);
    const std::shared_ptr<Camera>& camera() const { return m_camera; }
    const CoordinateFrame& cameraFrame() const { return m_cameraFrame; }
    // The fields' whole area (no guard band).
    Rect2D colorRect() const { return Rect2D::xywh(0, 0, float(m_width), float(m_height)); }

    // The "#define" lines and output names a shader writing the fields uses:
    // GBUFFER_<FIELD>_INDEX is the gl_FragData index of each present field.
    std::string writeDeclarations() const;
    // The samplers "gbuffer_<FIELD>_buffer" and their "_readScale" and
    // "_readBias" for a shader reading the fields.
    void bindReadUniforms(Args& args) const;
    void bindWriteUniforms(Args& args) const;
    // The colour attachment index of a present field; -1 when absent.
    int attachmentIndex(Field field) const;

    static const char* fieldName(Field field);

private:
    GBuffer() = default;

    std::string m_name;
    Layout m_layout;
    int m_width = 0;
    int m_height = 0;
    std::array<std::shared_ptr<Texture>, NUM_FIELDS> m_textures;
    std::shared_ptr<Framebuffer> m_framebuffer;
    std::shared_ptr<Camera> m_camera;
    CoordinateFrame m_cameraFrame;
};

} // namespace G3D
