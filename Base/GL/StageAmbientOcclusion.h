#pragma once
// Screen-space ambient occlusion of the stage's deferred road: from the
// depth field and the normals of a G-buffer, the share of light that each
// pixel's neighbourhood lets through, 1 unoccluded down to 0, in an R8
// texture of the depth's size. Disabled settings give 1 everywhere.

#include "Base/GL/StageTexture.h"
#include "Base/Rect2D.h"

#include <memory>

namespace G3D {

class AmbientOcclusionSettings;
class Camera;
class RenderDevice;
class Shader;

class AmbientOcclusion {
public:
    static std::shared_ptr<AmbientOcclusion> create() {
        return std::shared_ptr<AmbientOcclusion>(new AmbientOcclusion());
    }

    // The camera's projection and frame place the depth field in space;
    // normals are read as v * normalReadScale + normalReadBias. Nothing
    // without a depth texture or a current context.
    void update(RenderDevice* rd, const AmbientOcclusionSettings& settings, const std::shared_ptr<Camera>& camera,
                const std::shared_ptr<Texture>& depthTexture, const std::shared_ptr<Texture>& peeledDepth,
                const std::shared_ptr<Texture>& normalTexture, float normalReadScale, float normalReadBias,
                const Rect2D& guardBand);

    // Null until the first update.
    const std::shared_ptr<Texture>& texture() const { return m_result; }

private:
    AmbientOcclusion() = default;

    std::shared_ptr<Texture> m_result;
    std::shared_ptr<class Framebuffer> m_framebuffer;
    std::shared_ptr<Shader> m_shader;
    bool m_shaderLookedUp = false;
};

} // namespace G3D
