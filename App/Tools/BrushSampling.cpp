/*
 * Turns pointer samples and figure boxes into lists of dab centres. A freeform stroke keeps its
 * progress in the caller's state: the first sample stamps a dab and later ones extend the path,
 * either straight to the sample or, with smoothing, through evenly spaced nodes joined by curves.
 * Both ways end in the same walk over straight pieces, which carries the distance to the next dab
 * across piece and sample borders. Samples must therefore arrive in order with the same state. The
 * figures keep no state and compute their dabs directly.
 */
#include "App/Tools/BrushSampling.h"

#include <algorithm>
#include <cmath>

namespace BrushSampling {

namespace {

// Refers to the caller's lists, so the walk appends straight to them; the three must grow together
// to keep their indices matched.
struct Output {
    std::vector<G3D::Vector2>& points;
    std::vector<float>& pressures;
    std::vector<G3D::Vector2>& tilts;
};

bool hasTilt(const G3D::Vector2& tilt) {
    return std::fabs(tilt.x) + std::fabs(tilt.y) > kNoTilt;
}

PathPoint between(const PathPoint& a, const PathPoint& b, float t) {
    PathPoint p;
    p.position = a.position + (b.position - a.position) * t;
    p.pressure = a.pressure + (b.pressure - a.pressure) * t;
    p.tilt = a.tilt + (b.tilt - a.tilt) * t;
    return p;
}

// Path length from a dab of pressure p to the next one.
float stepAfter(const FreeformOptions& options, float pressure) {
    // A pressure of 0.5 with spacing 10 gives a step of 5. Zero pressure falls back to the full
    // spacing, so the step cannot become zero.
    return options.spacingFollowsPressure && pressure > 0.0f ? pressure * options.spacing : options.spacing;
}

// Walks the straight piece of path from a to b, a dab wherever the path
// length carried in the state runs out; carries what is left into the next
// piece.
void walk(FreeformState& state, Output& out, const FreeformOptions& options, const PathPoint& a,
          const PathPoint& b) {
    const G3D::Vector2 delta = b.position - a.position;
    const float length = delta.length();
    // Without length there is nothing to divide by. The state stays as it was, so a pressure
    // change at a standstill adds no dab.
    if (!(length > 0.0f))
        return;
    // Measured from a. With spacing 10 and 10 left to go, a piece of 25 gets dabs at 10 and 20; at
    // ends at 30, so 5 is carried into the next piece and the distance since the last dab is 5.
    float at = state.toNextDab;
    float lastDab = -1.0f;
    while (at <= length) {
        const float t = at / length;
        const float pressure = a.pressure + (b.pressure - a.pressure) * t;
        if (pressure > kMinimumPressure) {
            out.points.push_back(a.position + delta * t);
            out.pressures.push_back(pressure);
            // The end of the piece decides: if b has no tilt, the dab gets the default (1, 0)
            // instead of a blend towards zero.
            out.tilts.push_back(hasTilt(b.tilt) ? a.tilt + (b.tilt - a.tilt) * t : G3D::Vector2(1.0f, 0.0f));
            lastDab = at;
            at += stepAfter(options, pressure);
        } else {
            // Skipped dabs advance by the full spacing, because scaling by a pressure near zero
            // would make the steps tiny or stop the loop from ending.
            at += options.spacing;
        }
    }
    state.toNextDab = at - length;
    state.distance = lastDab >= 0.0f ? length - lastDab : state.distance + length;
}

// The curve of a smoothed stroke from the midpoint of the two older nodes,
// bent by the middle one, to the midpoint of the two newer ones, walked as
// short chords (their number follows the curve's size only, so the same
// nodes always give the same chords).
void walkCurve(FreeformState& state, Output& out, const FreeformOptions& options, const PathPoint& older,
               const PathPoint& middle, const PathPoint& newer) {
    const PathPoint from = between(older, middle, 0.5f);
    const PathPoint to = between(middle, newer, 0.5f);
    const G3D::Vector2 c = from.position, b = middle.position, d = to.position;
    // The two control legs are at least as long as the curve, so chords average no more than about
    // a pixel until the cap of 64. Nodes 4 pixels apart give legs of 2 + 2, hence about 4 chords.
    const float hull = (b - c).length() + (d - b).length();
    const int chords = std::clamp(static_cast<int>(std::ceil(hull)), 1, 64);
    state.curvePoints.clear();
    state.curveLengths.clear();
    state.curvePoints.reserve(static_cast<size_t>(chords) + 1);
    state.curveLengths.reserve(static_cast<size_t>(chords) + 1);
    float total = 0.0f;
    for (int i = 0; i <= chords; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(chords);
        const float u = 1.0f - t;
        // The quadratic Bezier through c and d with b as control point; the running length beside
        // each point is needed for the pen state below.
        const G3D::Vector2 q = c * (u * u) + b * (2.0f * u * t) + d * (t * t);
        if (i > 0)
            total += (q - state.curvePoints.back()).length();
        state.curvePoints.push_back(q);
        state.curveLengths.push_back(total);
    }
    // All points coincide, and the division by total below would fail.
    if (!(total > 0.0f))
        return;
    // The pen state runs evenly along the curve's length.
    PathPoint a = from;
    for (int i = 1; i <= chords; ++i) {
        // Only the pressure and tilt of this blend are kept; its position lies on the straight
        // line between the ends and is replaced by the curve point.
        PathPoint b2 = between(from, to, state.curveLengths[static_cast<size_t>(i)] / total);
        b2.position = state.curvePoints[static_cast<size_t>(i)];
        walk(state, out, options, a, b2);
        a = b2;
    }
}

// A new node of a smoothed stroke: the first one after the start walks
// straight to the midpoint, every later one the curve before it.
void addNode(FreeformState& state, Output& out, const FreeformOptions& options, const PathPoint& node) {
    // Each curve starts at the midpoint where the previous piece ended, so the path has no gaps.
    // It also means the dabs trail the pointer, stopping at the midpoint before the newest node.
    if (state.nodes == 1)
        walk(state, out, options, state.lastNode, between(state.lastNode, node, 0.5f));
    else
        walkCurve(state, out, options, state.previousNode, state.lastNode, node);
    // The older node must be saved before lastNode is overwritten.
    state.previousNode = state.lastNode;
    state.lastNode = node;
    state.nodes = 2;
    state.hasAnchor = true;
}

} // namespace

void freeform(FreeformState& state, std::vector<G3D::Vector2>& points, std::vector<float>& pressures,
              std::vector<G3D::Vector2>& tilts, const FreeformOptions& options, const FreeformSample& sample) {
    Output out{points, pressures, tilts};
    PathPoint here;
    here.position = sample.position;
    here.pressure = sample.pressure;
    here.tilt = sample.tilt;
    if (state.distance > kIdleThreshold) {
        // The first dab is stamped whatever the pressure.
        state.strokeStarted = true;
        points.push_back(sample.position);
        pressures.push_back(sample.pressure);
        tilts.push_back(hasTilt(sample.tilt) ? sample.tilt : G3D::Vector2(1.0f, 0.0f));
        // Leaving the idle distance is what makes the next sample continue this stroke instead of
        // starting another.
        state.distance = 0.0f;
        state.toNextDab = stepAfter(options, sample.pressure);
        state.last = here;
        state.nodes = 1;
        state.hasAnchor = false;
        state.lastNode = here;
        state.toNextNode = kSmoothingStep;
        return;
    }
    bool walkedCurve = false;
    if (!options.smoothing) {
        walk(state, out, options, state.last, here);
    } else {
        const float length = (here.position - state.last.position).length();
        float at = state.toNextNode;
        // With 4 to go and a move of 10, nodes fall at 4 and 8, and 2 remains for the next sample.
        // The length test prevents a division by zero.
        while (at <= length && length > 0.0f) {
            // Checked before addNode, which raises the count to 2 even when it walked only the
            // first straight piece.
            walkedCurve = walkedCurve || state.nodes >= 2;
            addNode(state, out, options, between(state.last, here, at / length));
            at += kSmoothingStep;
        }
        state.toNextNode = length > 0.0f ? at - length : state.toNextNode;
    }
    state.last = here;
    if (!walkedCurve && options.releaseUnusedCurve) {
        // Swapping with an empty vector releases the capacity, which clear() would keep.
        std::vector<G3D::Vector2>().swap(state.curvePoints);
        std::vector<float>().swap(state.curveLengths);
    }
}

void line(std::vector<G3D::Vector2>& points, float spacing, const G3D::Vector2& start, const G3D::Vector2& end) {
    const G3D::Vector2 delta = end - start;
    const float length = delta.length();
    // A spacing of zero or less would never reach the end of the loop below.
    if (!(length > 0.0f) || !(spacing > 0.0f))
        return;
    const G3D::Vector2 dir = delta / length;
    for (int i = 1;; ++i) {
        // Multiplying by the index keeps rounding errors from adding up. Length 10 with spacing 3
        // gives dabs at 3, 6 and 9; length 9 gives only 3 and 6.
        const float d = spacing * static_cast<float>(i);
        if (!(d < length))
            break;
        points.push_back(start + dir * d);
    }
}

// From (0, 0), an end of (10, -4) becomes (10, -10). An extent of zero counts as positive.
G3D::Vector2 squareEnd(const G3D::Vector2& start, const G3D::Vector2& end) {
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float m = std::max(std::fabs(dx), std::fabs(dy));
    return G3D::Vector2(start.x + (dx >= 0.0f ? m : -m), start.y + (dy >= 0.0f ? m : -m));
}

void rectangle(std::vector<G3D::Vector2>& points, float spacing, const G3D::Vector2& start, G3D::Vector2 end,
               bool constrain) {
    if (constrain)
        end = squareEnd(start, end);
    // Each edge is spaced from its own first corner, so a remainder shorter than the spacing falls
    // at its far end.
    line(points, spacing, G3D::Vector2(start.x, start.y), G3D::Vector2(end.x, start.y));
    line(points, spacing, G3D::Vector2(start.x, end.y), G3D::Vector2(end.x, end.y));
    line(points, spacing, G3D::Vector2(start.x, start.y), G3D::Vector2(start.x, end.y));
    line(points, spacing, G3D::Vector2(end.x, start.y), G3D::Vector2(end.x, end.y));
}

void circle(std::vector<G3D::Vector2>& points, float spacing, const G3D::Vector2& start, G3D::Vector2 end,
            bool constrain) {
    if (constrain)
        end = squareEnd(start, end);
    const float a = std::fabs(end.x - start.x) / 2.0f;
    const float b = std::fabs(end.y - start.y) / 2.0f;
    const float big = std::max(a, b);
    const float small = std::min(a, b);
    // A box flat on one axis passes this test and is sampled as an ellipse squeezed to a line.
    if (!(big + small > 0.0f) || !(spacing > 0.0f)) {
        points.push_back(start);
        return;
    }
    const float h = (big - small) * (big - small) / ((big + small) * (big + small));
    // Ramanujan's second approximation of the ellipse's perimeter.
    const float perimeter = kPi * (big + small) * (1.0f + 3.0f * h / (10.0f + std::sqrt(4.0f - 3.0f * h)));
    // e covers a span of 2 for the full turn. Radius 10 has a perimeter near 62.8, so spacing 5
    // gives a step near 0.159 and 13 dabs. The steps are equal in angle, so on a long ellipse the
    // gaps vary.
    const float step = 2.0f / (perimeter / spacing);
    // Signed, unlike a and b, so the ellipse stays inside the box whichever way it was dragged.
    const G3D::Vector2 half = (end - start) * 0.5f;
    for (int i = 0;; ++i) {
        const float e = -1.0f + step * static_cast<float>(i);
        // e = 1 is the same point as e = -1, so it is left out to avoid a second dab there.
        if (!(e < 1.0f))
            break;
        const float theta = e * kPi;
        points.push_back(G3D::Vector2(start.x + (std::sin(theta) + 1.0f) * half.x,
                                      start.y + (std::cos(theta) + 1.0f) * half.y));
    }
}

} // namespace BrushSampling
