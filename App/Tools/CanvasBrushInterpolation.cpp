/*
 * Stroke positions go through one conversion from viewport to canvas pixels before any sampling,
 * so spacing is applied in canvas units and doesn't depend on how the view maps the canvas. The
 * freeform path handles a single pointer sample per call and carries the stroke on in m_state,
 * which is why reset() has to come between strokes. The line, rectangle and circle paths are
 * const: they take both ends from the input record on each call and build the whole figure anew.
 * BrushSampling appends the resulting centres to the caller's vectors.
 */
#include "App/Tools/CanvasBrushInterpolation.h"

#include "App/Viewport/ViewportInputBase.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Viewport/CanvasGLSettings.h"

namespace {

// The point is taken by value because the settings convert it in place; the caller's viewport
// position stays as it was. A null canvas is passed on as a size of 0 by 0.
G3D::Vector2 toCanvas(const Canvas* canvas, const CanvasGLSettings& settings, G3D::Vector2 point) {
    const unsigned width = canvas ? unsigned(canvas->width()) : 0u;
    const unsigned height = canvas ? unsigned(canvas->height()) : 0u;
    settings.viewportSpaceToCanvasSpace(width, height, point);
    return point;
}

} // namespace

void CanvasBrushInterpolation::reset() {
    m_state.reset();
}

void CanvasBrushInterpolation::brushFreeformInterpolation(
    const Canvas* canvas, const CanvasGLSettings& settings, const ViewportInputBase& /*input*/,
    std::vector<G3D::Vector2>& points, std::vector<float>& pressures, std::vector<G3D::Vector2>& tilts,
    bool /*flowFollowsPressure*/, bool spacingFollowsPressure, bool smoothing, float spacing,
    const G3D::Vector2& position, float pressure, const G3D::Vector2& tilt) {
    BrushSampling::FreeformOptions options;
    options.spacingFollowsPressure = spacingFollowsPressure;
    options.smoothing = smoothing;
    options.spacing = spacing;
    options.releaseUnusedCurve = true;
    BrushSampling::FreeformSample sample;
    // The position comes from the argument, not from the input record, and is the only part of the
    // sample that needs converting.
    sample.position = toCanvas(canvas, settings, position);
    sample.pressure = pressure;
    sample.tilt = tilt;
    // m_state is both read and updated here, so samples must arrive in stroke order.
    BrushSampling::freeform(m_state, points, pressures, tilts, options, sample);
}

void CanvasBrushInterpolation::figureEnds(const Canvas* canvas, const CanvasGLSettings& settings,
                                          const ViewportInputBase& input, G3D::Vector2& start,
                                          G3D::Vector2& end) const {
    start = toCanvas(canvas, settings, input.pressMousePos());
    end = toCanvas(canvas, settings, input.curentMousePos());
}

void CanvasBrushInterpolation::brushLineInterpolation(const Canvas* canvas, const CanvasGLSettings& settings,
                                                      const ViewportInputBase& input,
                                                      std::vector<G3D::Vector2>& points, float spacing,
                                                      bool constrain) const {
    G3D::Vector2 start, end;
    figureEnds(canvas, settings, input, start, end);
    if (constrain) {
        G3D::Vector2 snapped;
        // Snapping happens after conversion, so the 45 degree steps are measured in canvas pixels,
        // not in viewport pixels. The start stays fixed and only the end moves.
        CanvasToolsSettings::snapVectorTo45Degree(start, end, snapped);
        end = snapped;
    }
    BrushSampling::line(points, spacing, start, end);
}

void CanvasBrushInterpolation::brushRectangleInterpolation(const Canvas* canvas, const CanvasGLSettings& settings,
                                                           const ViewportInputBase& input,
                                                           std::vector<G3D::Vector2>& points, float spacing,
                                                           bool constrain) const {
    G3D::Vector2 start, end;
    figureEnds(canvas, settings, input, start, end);
    // Unlike the line, the ends go in unsnapped and the sampler applies constrain itself.
    BrushSampling::rectangle(points, spacing, start, end, constrain);
}

void CanvasBrushInterpolation::brushCircleInterpolation(const Canvas* canvas, const CanvasGLSettings& settings,
                                                        const ViewportInputBase& input,
                                                        std::vector<G3D::Vector2>& points, float spacing,
                                                        bool constrain) const {
    G3D::Vector2 start, end;
    figureEnds(canvas, settings, input, start, end);
    BrushSampling::circle(points, spacing, start, end, constrain);
}
