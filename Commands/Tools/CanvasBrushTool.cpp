/*
 * Turns one pointer sample into a list of dab centres and has the brush renderer stamp them into
 * an overlay layer. An evaluation empties the dab lists, works out the spacing from the preset,
 * lets the sampler for the current mode fill the lists, then renders them. Only freeform sampling
 * carries state from one call to the next, so that state has to be reset between strokes; the
 * line, rectangle and circle modes are computed afresh from their two end points.
 */
#include "Commands/Tools/CanvasBrushTool.h"

#include "Core/BrushPreset.h"
#include "Core/BrushRendering.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"

#include <algorithm>
#include <cmath>

CanvasBrushTool::CanvasBrushTool() = default;
CanvasBrushTool::~CanvasBrushTool() = default;

// Clears the sampling state only. The dab lists keep the last evaluation's result until the next
// one starts.
void CanvasBrushTool::resetStoke() {
    m_state.reset();
}

float CanvasBrushTool::dabSpacing(const BrushPreset& preset) {
    float s = preset.spacing();
    if (const std::shared_ptr<SimpleImage>& tip = preset.sampleTexture()) {
        const int smaller = std::min(tip->width, tip->height);
        const int larger = std::max(tip->width, tip->height);
        // A tip without pixels has no aspect to narrow the spacing by.
        if (smaller > 0)
            s *= float(smaller) / float(larger);
    }
    s *= preset.shape();
    return std::max(1.0f, 2.0f * preset.radius() * s);
}

void CanvasBrushTool::brushFreeformInterpolation(std::vector<G3D::Vector2>& points, std::vector<float>& pressures,
                                                 std::vector<G3D::Vector2>& tilts, bool /*flowFollowsPressure*/,
                                                 bool spacingFollowsPressure, bool smoothing, float spacing,
                                                 const G3D::Vector2& position,
                                                 const G3D::Vector2& /*previousPosition*/, float pressure,
                                                 float /*prevPressure*/, const G3D::Vector2& tilt,
                                                 const G3D::Vector2& /*prevTilt*/) {
    // The options are rebuilt for each sample; what must outlast the call lives in m_state.
    BrushSampling::FreeformOptions options;
    options.spacingFollowsPressure = spacingFollowsPressure;
    options.smoothing = smoothing;
    options.spacing = spacing;
    // The tool keeps its scratch storage for the next curve.
    options.releaseUnusedCurve = false;
    BrushSampling::FreeformSample sample;
    sample.position = position;
    sample.pressure = pressure;
    sample.tilt = tilt;
    BrushSampling::freeform(m_state, points, pressures, tilts, options, sample);
}

void CanvasBrushTool::brushLineInterpolation(float spacing, const G3D::Vector2& position,
                                             const G3D::Vector2& startPosition, bool constrain) {
    G3D::Vector2 end = position;
    if (constrain) {
        const float dx = position.x - startPosition.x;
        const float dy = position.y - startPosition.y;
        // From (10, 10) to (40, 25) the drag is 30 by 15, so the line ends at (40, 10). A tie goes
        // to the horizontal.
        end = std::fabs(dx) >= std::fabs(dy) ? G3D::Vector2(startPosition.x + dx, startPosition.y)
                                             : G3D::Vector2(startPosition.x, startPosition.y + dy);
    }
    BrushSampling::line(m_points, spacing, startPosition, end);
}

void CanvasBrushTool::brushRectangleInterpolation(float spacing, const G3D::Vector2& position,
                                                  const G3D::Vector2& startPosition, bool constrain) {
    // Unlike the line, the constraint is left to the sampler, which gets the unaltered position.
    BrushSampling::rectangle(m_points, spacing, startPosition, position, constrain);
}

void CanvasBrushTool::brushCircleInterpolation(float spacing, const G3D::Vector2& position,
                                               const G3D::Vector2& startPosition, bool constrain) {
    BrushSampling::circle(m_points, spacing, startPosition, position, constrain);
}

bool CanvasBrushTool::brushEvaluation(std::shared_ptr<Layer> overlay, std::shared_ptr<Layer> maskLayer,
                                      std::unordered_set<int>& changedTiles, std::shared_ptr<BrushPreset> preset,
                                      CanvasToolBrushMode mode, bool erase, const G3D::Color3& colour,
                                      const G3D::Color3& secondColour, const G3D::Vector2& position,
                                      const G3D::Vector2& previousPosition, const G3D::Vector2& direction,
                                      float pressure, float prevPressure, const G3D::Vector2& tilt,
                                      const G3D::Vector2& prevTilt, bool constrain) {
    // Emptied before the early return, so a refused call also leaves no dabs from an earlier one.
    // The figure modes fill only m_points, so the renderer then gets empty pressure and tilt
    // lists.
    m_points.clear();
    m_pressures.clear();
    m_tilts.clear();
    if (!preset || !overlay)
        return false;
    const float spacing = dabSpacing(*preset);
    switch (mode) {
    case CanvasToolBrushFreeform:
        // Dab spacing is derived from the radius, so it follows pressure exactly when the radius
        // does.
        brushFreeformInterpolation(m_points, m_pressures, m_tilts, false,
                                   preset->radiusDynamics() == BrushDynamicsPressure, preset->smoothing(), spacing,
                                   position, previousPosition, pressure, prevPressure, tilt, prevTilt);
        break;
    case CanvasToolBrushLine:
        brushLineInterpolation(spacing, position, previousPosition, constrain);
        break;
    case CanvasToolBrushRectangle:
        brushRectangleInterpolation(spacing, position, previousPosition, constrain);
        break;
    case CanvasToolBrushCircle:
        brushCircleInterpolation(spacing, position, previousPosition, constrain);
        break;
    default:
        break;
    }
    // Also catches a mode the switch doesn't handle.
    if (m_points.empty())
        return false;
    BrushRendering::brushRender(overlay, changedTiles, m_points, m_pressures, m_tilts, previousPosition, direction,
                                maskLayer, erase, colour, secondColour, preset, BrushRendering::kContinueSequence);
    overlay->setOpacity(preset->opacity());
    // The set belongs to the caller and is not cleared in this function.
    return !changedTiles.empty();
}
