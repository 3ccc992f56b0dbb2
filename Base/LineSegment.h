#pragma once
// Finite line segments in 3-D and 2-D: a start point and a direction (end
// minus start). A zero direction is a point, whose distance is the distance
// to that point.

#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <algorithm>

namespace G3D {

template <class V>
class LineSegmentT {
public:
    LineSegmentT() = default;
    static LineSegmentT fromTwoPoints(const V& start, const V& end) { return LineSegmentT(start, end - start); }

    // 0 the start, 1 the end.
    V point(int i) const { return i == 0 ? m_point : m_point + m_direction; }
    const V& direction() const { return m_direction; }
    float length() const { return m_direction.length(); }

    V closestPoint(const V& p) const {
        const float l2 = m_direction.squaredLength();
        if (l2 <= 0.0f)
            return m_point;
        const float t = std::clamp((p - m_point).dot(m_direction) / l2, 0.0f, 1.0f);
        return m_point + m_direction * t;
    }
    float distance(const V& p) const { return (p - closestPoint(p)).length(); }

    // Scales about the origin.
    void scale(float s) {
        m_point *= s;
        m_direction *= s;
    }

private:
    LineSegmentT(const V& p, const V& d) : m_point(p), m_direction(d) {}
    V m_point;
    V m_direction;
};

using LineSegment = LineSegmentT<Vector3>;
using LineSegment2D = LineSegmentT<Vector2>;

} // namespace G3D
