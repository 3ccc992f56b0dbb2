#pragma once
// Turns the pointer samples of one brush stroke on one panel into the dab
// centres the brush renderer stamps: a freeform stroke sample by sample while
// the button is down, or a line, rectangle or circle from the press position
// to the current one. Positions arrive in viewport pixels and leave in
// canvas pixels; the object knows no presets, layers or tiles.
//
// The canvas view keeps one instance per panel and resets it when the stroke
// ends. Main thread only.

#include "App/Tools/BrushSampling.h"
#include "Base/Vector2.h"

#include <vector>

class Canvas;
class CanvasGLSettings;
class ViewportInputBase;

class CanvasBrushInterpolation {
public:
    CanvasBrushInterpolation() = default;

    // Back to idle: the next freeform call starts a stroke.
    void reset();

    // One pointer sample of a freeform stroke: appends one centre, pressure
    // and tilt per dab. Only the canvas's size is read. The pen state of the
    // sample before is the one the stroke remembers, not the input record's
    // (a move the view skipped would skew it); input and flowFollowsPressure
    // are accepted for the callers' sake and not used.
    void brushFreeformInterpolation(const Canvas* canvas, const CanvasGLSettings& settings,
                                    const ViewportInputBase& input, std::vector<G3D::Vector2>& points,
                                    std::vector<float>& pressures, std::vector<G3D::Vector2>& tilts,
                                    bool flowFollowsPressure, bool spacingFollowsPressure, bool smoothing,
                                    float spacing, const G3D::Vector2& position, float pressure,
                                    const G3D::Vector2& tilt);

    // The whole figure from the input's press position to its current one;
    // appends centres only and leaves the freeform state alone. constrain
    // snaps the line to 45 degrees and makes the boxes square.
    void brushLineInterpolation(const Canvas* canvas, const CanvasGLSettings& settings, const ViewportInputBase& input,
                                std::vector<G3D::Vector2>& points, float spacing, bool constrain) const;
    void brushRectangleInterpolation(const Canvas* canvas, const CanvasGLSettings& settings,
                                     const ViewportInputBase& input, std::vector<G3D::Vector2>& points, float spacing,
                                     bool constrain) const;
    void brushCircleInterpolation(const Canvas* canvas, const CanvasGLSettings& settings,
                                  const ViewportInputBase& input, std::vector<G3D::Vector2>& points, float spacing,
                                  bool constrain) const;

    const BrushSampling::FreeformState& state() const { return m_state; }

private:
    // The press and current positions of input in canvas pixels.
    void figureEnds(const Canvas* canvas, const CanvasGLSettings& settings, const ViewportInputBase& input,
                    G3D::Vector2& start, G3D::Vector2& end) const;

    BrushSampling::FreeformState m_state;
};
