#include "Base/GL/StageAmbientOcclusion.h"

#include "Base/Camera.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"
#include "Base/LightingEnvironment.h"

#include <iostream>

namespace G3D {

void AmbientOcclusion::update(RenderDevice* rd, const AmbientOcclusionSettings& settings,
                              const std::shared_ptr<Camera>& camera, const std::shared_ptr<Texture>& depthTexture,
                              const std::shared_ptr<Texture>&, const std::shared_ptr<Texture>& normalTexture,
                              float normalReadScale, float normalReadBias, const Rect2D&) {
    if (!rd || !rd->gl() || !depthTexture || !camera)
        return;
    const int w = depthTexture->width();
    const int h = depthTexture->height();
    if (!m_result || m_result->width() != w || m_result->height() != h) {
        m_result = Texture::createEmpty("AmbientOcclusion::m_result", w, h, ImageFormat::R8, Texture::Dimension::DIM_2D,
                                        Texture::Settings::buffer());
        m_framebuffer = Framebuffer::create("AmbientOcclusion::m_framebuffer");
        m_framebuffer->set(Framebuffer::COLOR0, m_result);
    }
    if (!m_shaderLookedUp) {
        m_shader = Shader::getShaderFromPattern("ambientOcclusion.pix", true);
        m_shaderLookedUp = true;
    }
    rd->pushState(m_framebuffer);
    rd->setDepthTest(RenderDevice::DEPTH_ALWAYS_PASS);
    rd->setDepthWrite(false);
    rd->setCullFace(RenderDevice::CULL_NONE);
    rd->setBlendFunc(RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO);
    rd->setRenderMode(RenderDevice::RENDER_SOLID);
    rd->setColorClearValue(Color4(1, 1, 1, 1));
    rd->clear(true, false, false);
    if (settings.enabled && settings.intensity > 0.0f && m_shader) {
        const Rect2D rect = Rect2D::xywh(0, 0, float(w), float(h));
        rd->push2D(rect, false);
        Args args;
        args.setUniform("depthBuffer", depthTexture);
        if (normalTexture && settings.useNormalBuffer) {
            args.setMacro("HAS_NORMALS", 1);
            args.setUniform("normalBuffer", normalTexture);
            args.setUniform("normalReadScale", normalReadScale);
            args.setUniform("normalReadBias", normalReadBias);
        } else {
            args.setMacro("HAS_NORMALS", 0);
        }
        const Matrix4 projection = camera->projection().getProjectUnitMatrix(rect);
        args.setUniform("projectionInverse", projection.inverse());
        args.setUniform("projection", projection);
        args.setUniform("radius", settings.radius);
        args.setUniform("bias", settings.bias);
        args.setUniform("intensity", settings.intensity);
        args.setUniform("farPlaneZ", settings.farPlaneZ);
        args.setUniform("bufferSize", Vector2(float(w), float(h)));
        args.setRect(rect, -1.0f);
        rd->apply(m_shader, args);
        rd->pop2D();
    }
    rd->popState();
}

} // namespace G3D
