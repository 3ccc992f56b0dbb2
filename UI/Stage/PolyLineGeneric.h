#pragma once
// A poly-line as a chain of segments: n + 1 vertices give n segments, segment
// i running from vertex i to vertex i + 1. Used with 3-D segments for the
// manipulator's handle geometry and with 2-D segments for its projection.

#include "Base/Array.h"

#include <limits>

template <class Segment, class Point>
class PolyLineGeneric {
public:
    PolyLineGeneric() = default;
    // Segments between consecutive points; reverse runs them from the last
    // point to the first.
    PolyLineGeneric(const G3D::Array<Point>& points, bool reverse) {
        const int n = points.size();
        for (int i = 0; i + 1 < n; ++i) {
            if (reverse)
                m_segments.append(Segment::fromTwoPoints(points[n - 1 - i], points[n - 2 - i]));
            else
                m_segments.append(Segment::fromTwoPoints(points[i], points[i + 1]));
        }
    }

    int numSegments() const { return m_segments.size(); }
    const Segment& segment(int i) const { return m_segments[i]; }
    G3D::Array<Segment>& segments() { return m_segments; }
    const G3D::Array<Segment>& segments() const { return m_segments; }

    // The smallest distance from p to a segment (infinity without segments);
    // an equally near later segment does not replace an earlier one.
    float distance(const Point& p, int& segmentIndex) const {
        float best = std::numeric_limits<float>::infinity();
        segmentIndex = 0;
        for (int i = 0; i < m_segments.size(); ++i) {
            const float d = m_segments[i].distance(p);
            if (d < best) {
                best = d;
                segmentIndex = i;
            }
        }
        return best;
    }

    // Vertex i for 0 <= i <= n; the zero point outside that range.
    Point vertex(int i) const {
        const int n = m_segments.size();
        if (i >= 0 && i < n)
            return m_segments[i].point(0);
        if (i == n && n > 0)
            return m_segments[n - 1].point(1);
        return Point();
    }

    // Whether the last vertex equals the first exactly.
    bool closed() const {
        if (m_segments.size() == 0)
            return false;
        return vertex(0) == vertex(m_segments.size());
    }

private:
    G3D::Array<Segment> m_segments;
};
