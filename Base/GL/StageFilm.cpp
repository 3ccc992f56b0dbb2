/*
 * Tone-maps a source texture by drawing one rectangle over the whole viewport with the "film.pix"
 * program. The settings and the tone curve become uniforms in a fresh Args, and the draw runs
 * inside a pushed device state and a pushed 2-D projection, undone in reverse order. The overload
 * with a target texture only redirects this draw: it sizes the target, binds it through a
 * framebuffer kept between calls and hands on to the viewport version.
 */
#include "Base/GL/StageFilm.h"

#include "Base/GL/StageArgs.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"

#include <algorithm>

namespace G3D {

std::shared_ptr<Film> Film::create(ImageFormat colourFormat, ImageFormat targetFormat) {
    std::shared_ptr<Film> film(new Film());
    film->m_colourFormat = colourFormat;
    film->m_targetFormat = targetFormat;
    return film;
}

bool Film::exposeAndRender(RenderDevice* rd, const FilmSettings& settings, const std::shared_ptr<Texture>& source, int,
                           bool, bool flipY) {
    if (!rd || !rd->gl() || !source)
        return false;
    // The lookup runs once per Film even when it yields null, so a missing shader is not searched
    // for again on each frame.
    if (!m_shaderLookedUp) {
        m_shader = Shader::getShaderFromPattern("film.pix", true);
        m_shaderLookedUp = true;
    }
    if (!m_shader)
        return false;
    Args args;
    args.setUniform("sourceTexture", source);
    args.setUniform("sensitivity", settings.sensitivity());
    // A gamma of 0 has no reciprocal, so 0 and below fall back to an exponent of 1; a gamma of 2
    // gives 0.5.
    args.setUniform("invGamma", settings.gamma() > 0.0f ? 1.0f / settings.gamma() : 1.0f);
    args.setUniform("bloomStrength", settings.bloomStrength());
    args.setUniform("sourceSize", Vector2(float(source->width()), float(source->height())));
    args.setUniform("flipY", flipY ? 1 : 0);
    const Spline& curve = settings.toneCurve();
    const int n = std::min(curve.size(), maxToneCurveControls);
    args.setUniform("toneCount", n);
    // Every slot is filled whatever the curve's size: with 3 controls, slots 3 to 7 repeat control
    // 2. An empty curve sends time = value = i and a count of 0.
    for (int i = 0; i < maxToneCurveControls; ++i) {
        const int k = std::min(i, std::max(n - 1, 0));
        const float t = n > 0 ? curve.time[size_t(k)] : float(i);
        const float v = n > 0 ? curve.control[size_t(k)] : float(i);
        args.setUniform("toneTime[" + std::to_string(i) + "]", t);
        args.setUniform("toneValue[" + std::to_string(i) + "]", v);
    }
    const Rect2D viewport = rd->viewport();
    rd->pushState();
    rd->setDepthTest(RenderDevice::DEPTH_ALWAYS_PASS);
    rd->setDepthWrite(false);
    rd->setCullFace(RenderDevice::CULL_NONE);
    rd->setBlendFunc(RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO);
    rd->setRenderMode(RenderDevice::RENDER_SOLID);
    rd->push2D(viewport, false);
    args.setRect(Rect2D::xywh(0, 0, viewport.width(), viewport.height()), -1.0f);
    const bool ok = rd->apply(m_shader, args);
    rd->pop2D();
    rd->popState();
    return ok;
}

bool Film::exposeAndRender(RenderDevice* rd, const FilmSettings& settings, const std::shared_ptr<Texture>& source,
                           const std::shared_ptr<Texture>& target, int trim, bool unused, bool flipY) {
    if (!rd || !rd->gl() || !source || !target)
        return false;
    target->resize(source->width(), source->height());
    if (!m_targetFramebuffer)
        m_targetFramebuffer = Framebuffer::create("Film::m_targetFramebuffer");
    // Setting the texture again marks the framebuffer dirty, so the next bind attaches the target
    // as it is after the resize.
    m_targetFramebuffer->set(Framebuffer::COLOR0, target);
    rd->pushState(m_targetFramebuffer);
    const bool ok = exposeAndRender(rd, settings, source, trim, unused, flipY);
    rd->popState();
    return ok;
}

} // namespace G3D
