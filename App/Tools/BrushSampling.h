#pragma once
// The sampling rules that turn a brush stroke into dab centres, in canvas
// pixels: the freeform walk (straight segments, then quadratic curves when
// smoothing is on) with its pressure and tilt per dab, and the line,
// rectangle and circle figures. The canvas view's interpolation and the
// commands library's brush tool both sample through these functions, so the
// two cannot drift apart.
//
// Output lists belong to the caller and are only appended to.

#include "Base/Vector2.h"

#include <vector>

namespace BrushSampling {

// Above this remaining distance no stroke is in progress.
constexpr float kIdleDistance = 100000.0f;
constexpr float kIdleThreshold = 99999.0f;
// Dabs whose interpolated pressure does not exceed this are skipped.
constexpr float kMinimumPressure = 0.01f;
// A tilt whose |x| + |y| does not exceed this counts as no tilt.
constexpr float kNoTilt = 0.001f;
constexpr float kPi = 3.1415927f;

// The state a freeform stroke carries from one pointer sample to the next.
struct FreeformState {
    // Remaining distance from the last dab to the end of the last segment;
    // kIdleDistance while no stroke is in progress.
    float distance = kIdleDistance;
    bool strokeStarted = false;
    // Start of the next straight segment, or the next curve's control point.
    G3D::Vector2 lastPoint;
    // Set once a segment ended with dabs in the list; selects curves.
    bool hasAnchor = false;
    // Where the next curve begins.
    G3D::Vector2 anchor;
    // Scratch storage of the curve samples, kept to reuse its memory.
    std::vector<G3D::Vector2> curvePoints;
    std::vector<float> curveLengths;

    void reset() {
        distance = kIdleDistance;
        strokeStarted = false;
        hasAnchor = false;
    }
};

struct FreeformSample {
    G3D::Vector2 position; // canvas pixels
    float pressure = 0.0f;
    float prevPressure = 0.0f;
    G3D::Vector2 tilt;
    G3D::Vector2 prevTilt;
};

struct FreeformOptions {
    bool spacingFollowsPressure = false;
    bool smoothing = false;
    // Canvas pixels between dab centres, at least 1.
    float spacing = 1.0f;
    // Whether a curve that needs no samples gives back the scratch memory.
    bool releaseUnusedCurve = true;
};

// One pointer sample of a freeform stroke: appends one pressure and one
// tilt per dab centre it appends.
void freeform(FreeformState& state, std::vector<G3D::Vector2>& points, std::vector<float>& pressures,
              std::vector<G3D::Vector2>& tilts, const FreeformOptions& options, const FreeformSample& sample);

// Dabs every spacing pixels from start towards end, neither end included.
void line(std::vector<G3D::Vector2>& points, float spacing, const G3D::Vector2& start, const G3D::Vector2& end);

// The end of a box from start to end made square: the larger extent on both
// axes, each keeping the sign of its own drag direction.
G3D::Vector2 squareEnd(const G3D::Vector2& start, const G3D::Vector2& end);

// The four edges of the box, corners left out; square under constrain.
void rectangle(std::vector<G3D::Vector2>& points, float spacing, const G3D::Vector2& start, G3D::Vector2 end,
               bool constrain);

// The ellipse inscribed in the box, about one dab per spacing of its
// perimeter, starting at the middle of the edge at start.y; square under
// constrain. A box of no size gives one dab at start.
void circle(std::vector<G3D::Vector2>& points, float spacing, const G3D::Vector2& start, G3D::Vector2 end,
            bool constrain);

} // namespace BrushSampling
