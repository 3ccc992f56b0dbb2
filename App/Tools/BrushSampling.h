#pragma once
// The sampling rules that turn a brush stroke into dab centres, in canvas
// pixels: the freeform walk with its pressure and tilt per dab, and the line,
// rectangle and circle figures. The canvas view's interpolation and the
// commands library's brush tool both sample through these functions, so the
// two cannot drift apart.
//
// A freeform stroke is a path through its pointer samples, with pressure and
// tilt running evenly between them; the dabs lie along that path every
// spacing (times the dab's pressure when spacing follows pressure) of its
// length. Where they land depends only on the path, never on how many
// samples carried it: a loaded machine that coalesces motion events, or a
// tablet that sends ten times as many, gives the same stroke. Smoothing
// resamples the path every kSmoothingStep pixels of its length and walks
// the quadratic curves through the midpoints of those nodes.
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
// Canvas pixels of path between two nodes of a smoothed stroke.
constexpr float kSmoothingStep = 4.0f;

// A point of a stroke's path with the pen state there.
struct PathPoint {
    G3D::Vector2 position;
    float pressure = 0.0f;
    G3D::Vector2 tilt;
};

// The state a freeform stroke carries from one pointer sample to the next.
struct FreeformState {
    // Path length walked since the last dab; kIdleDistance while no stroke
    // is in progress.
    float distance = kIdleDistance;
    bool strokeStarted = false;
    // The last pointer sample: where the path walked so far ends.
    PathPoint last;
    // Path length from there to the next dab.
    float toNextDab = 0.0f;
    // Smoothing: the nodes so far (0 to 2 kept) and the path length from
    // the last sample to the next node. Once two nodes exist the walk
    // follows curves.
    int nodes = 0;
    bool hasAnchor = false;
    PathPoint previousNode;
    PathPoint lastNode;
    float toNextNode = 0.0f;
    // Scratch storage of a curve's flattened points, kept to reuse its memory.
    std::vector<G3D::Vector2> curvePoints;
    std::vector<float> curveLengths;

    void reset() {
        distance = kIdleDistance;
        strokeStarted = false;
        hasAnchor = false;
        nodes = 0;
    }
};

// One pointer sample. The pen state of the sample before it is the one the
// state remembers, so a sample the caller skipped cannot skew the ramp.
struct FreeformSample {
    G3D::Vector2 position; // canvas pixels
    float pressure = 0.0f;
    G3D::Vector2 tilt;
};

struct FreeformOptions {
    bool spacingFollowsPressure = false;
    bool smoothing = false;
    // Canvas pixels between dab centres, at least 1.
    float spacing = 1.0f;
    // Whether a sample that walks no curve gives back the scratch memory.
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
