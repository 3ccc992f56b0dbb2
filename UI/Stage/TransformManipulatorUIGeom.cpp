/*
 * Projects a handle's poly-lines to the screen, measures the mouse against that projection and
 * draws the lines with fixed-function OpenGL. The hit test uses what computeProjection last
 * stored, so a new scale or camera counts there only after the next projection. Drawing works from
 * the 3-D lines, with normals turned towards the eye.
 */
#include "UI/Stage/TransformManipulatorUIGeom.h"

#include "Base/GL/StageDraw.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/Matrix4.h"
#include "Base/Vector4.h"

#include <QOpenGLFunctions_2_1>

void TransformManipulatorUIGeom::computeProjection(G3D::RenderDevice* rd) {
    m_screenPolyLines.clear();
    m_depths.clear();
    for (const PolyLine3D& line : m_polyLines) {
        G3D::Array<G3D::Vector2> points;
        G3D::Array<float> depth;
        for (int i = 0; i <= line.numSegments(); ++i) {
            const G3D::Vector4 p = rd->project(line.vertex(i));
            points.append(G3D::Vector2(p.x, p.y));
            depth.append(p.z);
        }
        // One entry is appended per 3-D line, so index k names the same line in all three arrays,
        // which contains relies on.
        m_screenPolyLines.append(PolyLine2D(points, false));
        m_depths.append(depth);
    }
}

bool TransformManipulatorUIGeom::contains(const G3D::Vector2& p, float& nearestDepth, G3D::Vector2& tangent,
                                          float radius) const {
    bool hit = false;
    for (int k = 0; k < m_screenPolyLines.size() && k < m_polyLines.size(); ++k) {
        const PolyLine2D& screen = m_screenPolyLines[k];
        int j = 0;
        const float d = screen.distance(p, j);
        // The negated test also turns away a NaN distance, and the size check keeps j + 1 within
        // the depths.
        if (!(d <= radius) || j + 1 >= m_depths[k].size())
            continue;
        const float depth = (m_depths[k][j] + m_depths[k][j + 1]) * 0.5f;
        if (depth < nearestDepth) {
            const float length = m_polyLines[k].segment(j).direction().length();
            // Pixels per unit of 3-D length: a segment 2 units long that projects to (60, 80)
            // gives (30, 40).
            tangent = length > 0.0f ? screen.segment(j).direction() / length : G3D::Vector2();
            nearestDepth = depth;
            hit = true;
        }
    }
    return hit;
}

// Changes the segments in place, so calls multiply: 2 and then 0.5 gives back the starting size.
void TransformManipulatorUIGeom::scale(float s) {
    for (PolyLine3D& line : m_polyLines)
        for (G3D::LineSegment& seg : line.segments())
            seg.scale(s);
}

G3D::Vector3 TransformManipulatorUIGeom::segmentNormal(const G3D::LineSegment& seg, const G3D::Vector3& eye) {
    const G3D::Vector3 d = seg.direction();
    const G3D::Vector3 e = eye - seg.point(0);
    // The double cross product leaves the part of e at right angles to d: d = (2, 0, 0) and e =
    // (3, 4, 0) give (0, 0, -8), then (0, 16, 0), so the normal is (0, 1, 0).
    return d.cross(e.cross(d)).direction();
}

G3D::Vector3 TransformManipulatorUIGeom::computeEye(G3D::RenderDevice* rd) {
    const G3D::Vector3 eye = rd->cameraToWorldMatrix().translation;
    return rd->objectToWorldMatrix().inverse().transformPoint(eye);
}

void TransformManipulatorUIGeom::render(G3D::RenderDevice* rd, const G3D::Color3& colour) const {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    if (!m_visible || !gl)
        return;
    G3D::Draw::loadFixedFunctionMatrices(rd);
    const G3D::Vector3 eye = computeEye(rd);
    GLboolean colourWrites[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthWrites = GL_TRUE;
    gl->glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
    gl->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);

    for (const PolyLine3D& line : m_polyLines) {
        const int n = line.numSegments();
        if (n == 0)
            continue;
        G3D::Array<G3D::Vector3> normals;
        for (int j = 0; j < n; ++j)
            normals.append(segmentNormal(line.segment(j), eye));
        const bool closed = line.closed();
        auto vertexNormal = [&](int i) {
            if (i == 0 && !closed)
                return normals[0];
            // On a closed line, vertices 0 and n both average the first and last segments, so the
            // seam gets one normal.
            const G3D::Vector3 sum = normals[i % n] + normals[(i - 1 + n) % n];
            // Unit normals more than about 167 degrees apart nearly cancel and give no steady
            // direction; min covers vertex n, which starts no segment.
            if (sum.squaredLength() < 0.05f)
                return normals[std::min(i, n - 1)];
            return sum.direction();
        };
        auto strip = [&](bool withNormals) {
            gl->glBegin(GL_LINE_STRIP);
            for (int i = 0; i <= n; ++i) {
                if (withNormals) {
                    const G3D::Vector3 nv = vertexNormal(i);
                    gl->glNormal3f(nv.x, nv.y, nv.z);
                }
                const G3D::Vector3 v = line.vertex(i);
                gl->glVertex3f(v.x, v.y, v.z);
            }
            gl->glEnd();
        };
        if (colourWrites[0] || colourWrites[1] || colourWrites[2]) {
            // With depth writes off, both colour passes test against the depth that was there
            // before this line.
            gl->glDepthMask(GL_FALSE);
            gl->glColor4f(colour.r, colour.g, colour.b, 1.0f);
            strip(true);
            // The hidden part, fainter.
            gl->glDepthFunc(GL_GREATER);
            gl->glColor4f(colour.r, colour.g, colour.b, 0.75f);
            strip(true);
            gl->glDepthFunc(GL_LEQUAL);
            gl->glColor4f(colour.r, colour.g, colour.b, 1.0f);
        }
        if (depthWrites) {
            // Into the depth buffer only, so later handles are hidden by it.
            gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, colourWrites[3]);
            gl->glDepthMask(GL_TRUE);
            strip(false);
        }
        gl->glColorMask(colourWrites[0], colourWrites[1], colourWrites[2], colourWrites[3]);
        gl->glDepthMask(depthWrites);
    }
}
