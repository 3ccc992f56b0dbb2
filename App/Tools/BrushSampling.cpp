#include "App/Tools/BrushSampling.h"

#include <algorithm>
#include <cmath>

namespace BrushSampling {

namespace {

G3D::Vector2 emittedTilt(const FreeformSample& sample, float w) {
    if (std::fabs(sample.tilt.x) + std::fabs(sample.tilt.y) > kNoTilt)
        return G3D::Vector2(w * sample.tilt.x + (1.0f - w) * sample.prevTilt.x,
                            w * sample.tilt.y + (1.0f - w) * sample.prevTilt.y);
    return G3D::Vector2(1.0f, 0.0f);
}

// Distance of a segment's first dab from the segment's start.
float firstStep(const FreeformOptions& options, const FreeformSample& sample) {
    if (!options.spacingFollowsPressure)
        return options.spacing;
    if (sample.prevPressure > 0.0f)
        return sample.prevPressure * options.spacing;
    if (sample.pressure > 0.0f)
        return sample.pressure * options.spacing;
    return options.spacing;
}

void straightSegment(FreeformState& state, std::vector<G3D::Vector2>& points, std::vector<float>& pressures,
                     std::vector<G3D::Vector2>& tilts, const FreeformOptions& options, const FreeformSample& sample) {
    const float spacing = options.spacing;
    const G3D::Vector2 c = options.smoothing ? (sample.position + state.lastPoint) * 0.5f : sample.position;
    const G3D::Vector2 delta = c - state.lastPoint;
    const float length = delta.length();
    float d = firstStep(options, sample);
    if (d < length) {
        const G3D::Vector2 dir = delta / length;
        const int count = static_cast<int>(length - spacing - 1.0f);
        while (d < length) {
            float w = count < 2 ? 1.0f : (d - spacing) / static_cast<float>(count);
            // Only capped above: the first dabs may extrapolate below the
            // previous pressure.
            w = std::min(1.0f, w);
            const float p = sample.pressure * w + sample.prevPressure * (1.0f - w);
            if (p > kMinimumPressure) {
                points.push_back(state.lastPoint + dir * d);
                pressures.push_back(p);
                tilts.push_back(emittedTilt(sample, w));
                state.distance = length - d;
                d += options.spacingFollowsPressure ? p * spacing : spacing;
            } else {
                d += spacing;
            }
        }
    }
    if (!points.empty()) {
        state.hasAnchor = true;
        state.anchor = c;
        state.lastPoint = points.back();
    }
}

void curveSegment(FreeformState& state, std::vector<G3D::Vector2>& points, std::vector<float>& pressures,
                  std::vector<G3D::Vector2>& tilts, const FreeformOptions& options, const FreeformSample& sample) {
    const float spacing = options.spacing;
    const G3D::Vector2 c = state.anchor;
    const G3D::Vector2 b = state.lastPoint;
    const G3D::Vector2 d = (sample.position + b) * 0.5f;
    const float length = (d - c).length();
    float m = firstStep(options, sample);
    const float minStep =
        options.spacingFollowsPressure ? std::min(sample.prevPressure, sample.pressure) * spacing : spacing;

    int n = 0;
    if (minStep != 0.0f) {
        const int k = static_cast<int>(length / minStep);
        n = k == 1 ? 2 : k;
    }
    if (n < 1) {
        if (options.releaseUnusedCurve) {
            std::vector<G3D::Vector2>().swap(state.curvePoints);
            std::vector<float>().swap(state.curveLengths);
        }
        return;
    }

    state.curvePoints.clear();
    state.curveLengths.clear();
    state.curvePoints.reserve(static_cast<size_t>(n));
    state.curveLengths.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const G3D::Vector2 q = c * (u * u) + b * (2.0f * u * t) + d * (t * t);
        const G3D::Vector2 previous = i == 0 ? c : state.curvePoints.back();
        state.curveLengths.push_back((q - previous).length());
        state.curvePoints.push_back(q);
    }

    if (length > m) {
        int lo = 0;
        int hi = 1;
        float arcLo = 0.0f;
        float arcHi = state.curveLengths[1];
        while (m < length) {
            const float w = m / length;
            if (w > 1.0f)
                break;
            const float p = sample.pressure * w + sample.prevPressure * (1.0f - w);
            if (p > kMinimumPressure) {
                while (m > arcHi && hi + 1 < n) {
                    lo = hi;
                    ++hi;
                    arcLo = arcHi;
                    arcHi += state.curveLengths[static_cast<size_t>(hi)];
                }
                // Two samples on one spot (a cusp of the curve) have no chord
                // to interpolate along; the dab then sits on the first.
                const float chord = arcHi - arcLo;
                const float f = chord > 0.0f ? (m - arcLo) / chord : 0.0f;
                points.push_back(state.curvePoints[static_cast<size_t>(hi)] * f +
                                 state.curvePoints[static_cast<size_t>(lo)] * (1.0f - f));
                pressures.push_back(p);
                tilts.push_back(emittedTilt(sample, w));
                state.distance = length - m;
                m += options.spacingFollowsPressure ? p * spacing : spacing;
            } else {
                m += spacing;
            }
        }
    }
    if (!points.empty()) {
        state.lastPoint = sample.position;
        state.anchor = points.back();
    }
}

} // namespace

void freeform(FreeformState& state, std::vector<G3D::Vector2>& points, std::vector<float>& pressures,
              std::vector<G3D::Vector2>& tilts, const FreeformOptions& options, const FreeformSample& sample) {
    if (state.distance > kIdleThreshold) {
        state.strokeStarted = true;
        state.lastPoint = sample.position;
        points.push_back(sample.position);
        pressures.push_back(sample.pressure);
        tilts.push_back(std::fabs(sample.tilt.x) + std::fabs(sample.tilt.y) > kNoTilt ? sample.tilt
                                                                                       : G3D::Vector2(1.0f, 0.0f));
        state.distance = 0.0f;
        return;
    }
    if (!state.hasAnchor || !options.smoothing)
        straightSegment(state, points, pressures, tilts, options, sample);
    else
        curveSegment(state, points, pressures, tilts, options, sample);
}

void line(std::vector<G3D::Vector2>& points, float spacing, const G3D::Vector2& start, const G3D::Vector2& end) {
    const G3D::Vector2 delta = end - start;
    const float length = delta.length();
    if (!(length > 0.0f) || !(spacing > 0.0f))
        return;
    const G3D::Vector2 dir = delta / length;
    for (int i = 1;; ++i) {
        const float d = spacing * static_cast<float>(i);
        if (!(d < length))
            break;
        points.push_back(start + dir * d);
    }
}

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
    if (!(big + small > 0.0f) || !(spacing > 0.0f)) {
        points.push_back(start);
        return;
    }
    const float h = (big - small) * (big - small) / ((big + small) * (big + small));
    // Ramanujan's second approximation of the ellipse's perimeter.
    const float perimeter = kPi * (big + small) * (1.0f + 3.0f * h / (10.0f + std::sqrt(4.0f - 3.0f * h)));
    const float step = 2.0f / (perimeter / spacing);
    const G3D::Vector2 half = (end - start) * 0.5f;
    for (int i = 0;; ++i) {
        const float e = -1.0f + step * static_cast<float>(i);
        if (!(e < 1.0f))
            break;
        const float theta = e * kPi;
        points.push_back(G3D::Vector2(start.x + (std::sin(theta) + 1.0f) * half.x,
                                      start.y + (std::cos(theta) + 1.0f) * half.y));
    }
}

} // namespace BrushSampling
