#pragma once
// The geometry of one transform manipulator handle: 3-D poly-lines in the
// object space of the control frame, their projection to view pixels (y
// down) with each vertex's depth, the 2-D hit test against that projection
// and the drawing of the poly-lines.

#include "Base/Array.h"
#include "Base/Color3.h"
#include "Base/LineSegment.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "UI/Stage/PolyLineGeneric.h"

namespace G3D {
class RenderDevice;
} // namespace G3D

using PolyLine3D = PolyLineGeneric<G3D::LineSegment, G3D::Vector3>;
using PolyLine2D = PolyLineGeneric<G3D::LineSegment2D, G3D::Vector2>;

class TransformManipulatorUIGeom {
public:
    TransformManipulatorUIGeom() = default;

    G3D::Array<PolyLine3D>& polyLines() { return m_polyLines; }
    const G3D::Array<PolyLine3D>& polyLines() const { return m_polyLines; }
    const G3D::Array<PolyLine2D>& screenPolyLines() const { return m_screenPolyLines; }
    const G3D::Array<G3D::Array<float>>& depths() const { return m_depths; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Projects every vertex with the device's current matrices.
    void computeProjection(G3D::RenderDevice* rd);
    // Whether p lies within radius of a screen poly-line whose nearest
    // segment is nearer (mean depth of its ends) than nearestDepth; the hit
    // lowers nearestDepth and sets tangent to the screen segment over the
    // length of its 3-D segment.
    bool contains(const G3D::Vector2& p, float& nearestDepth, G3D::Vector2& tangent, float radius) const;
    // Draws the poly-lines in colour; nothing when not visible.
    void render(G3D::RenderDevice* rd, const G3D::Color3& colour) const;
    // Scales every 3-D segment about the origin.
    void scale(float s);

    // The unit direction from the segment's line towards the eye,
    // perpendicular to the line.
    static G3D::Vector3 segmentNormal(const G3D::LineSegment& seg, const G3D::Vector3& eye);
    // The camera position in the object space of the device's object-to-world
    // matrix.
    static G3D::Vector3 computeEye(G3D::RenderDevice* rd);

private:
    G3D::Array<PolyLine3D> m_polyLines;
    bool m_visible = true;
    G3D::Array<PolyLine2D> m_screenPolyLines;
    G3D::Array<G3D::Array<float>> m_depths;
};
