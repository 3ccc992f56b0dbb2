#pragma once
// Exposes a high-dynamic-range image for the screen: each channel of the
// source times the settings' sensitivity, plus bloom (the bright excess
// above 1, blurred, times the bloom strength), through the tone curve, then
// encoded with 1 / gamma:
//   out = toneCurve(sensitivity * c + bloom)^(1 / gamma), alpha 1.
// The tone curve is a linear spline of at most 8 controls, clamped at its
// ends.

#include "Base/FilmSettings.h"
#include "Base/GL/StageTexture.h"

#include <memory>

namespace G3D {

class Framebuffer;
class RenderDevice;
class Shader;

class Film {
public:
    static constexpr int maxToneCurveControls = 8;

    static std::shared_ptr<Film> create(ImageFormat colourFormat, ImageFormat targetFormat);
    ImageFormat colourFormat() const { return m_colourFormat; }
    ImageFormat targetFormat() const { return m_targetFormat; }

    // Into the bound framebuffer over the device's viewport; flipY turns the
    // image upside down on the way (for a source drawn flipped). False when
    // the source or the shader is missing.
    bool exposeAndRender(RenderDevice* rd, const FilmSettings& settings, const std::shared_ptr<Texture>& source,
                         int sourceTrimBand, bool unused, bool flipY = false);
    // Into target (resized to the source's size).
    bool exposeAndRender(RenderDevice* rd, const FilmSettings& settings, const std::shared_ptr<Texture>& source,
                         const std::shared_ptr<Texture>& target, int sourceTrimBand, bool unused, bool flipY = false);

private:
    Film() = default;

    ImageFormat m_colourFormat = ImageFormat::RGBA8;
    ImageFormat m_targetFormat = ImageFormat::RGBA8;
    std::shared_ptr<Shader> m_shader;
    bool m_shaderLookedUp = false;
    std::shared_ptr<Framebuffer> m_targetFramebuffer;
};

} // namespace G3D
