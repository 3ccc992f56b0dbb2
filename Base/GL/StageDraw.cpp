#include "Base/GL/StageDraw.h"

#include "Base/AABox.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/Matrix4.h"

#include <QOpenGLFunctions_2_1>

#include <cmath>

namespace G3D {
namespace Draw {

void loadFixedFunctionMatrices(RenderDevice* rd) {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    if (!gl)
        return;
    // GL takes its matrices column by column; ours are stored row by row.
    const Matrix4 m = rd->objectToScreenMatrix().transpose();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadMatrixf(&m[0][0]);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
}

void arrow(const Vector3& start, const Vector3& direction, RenderDevice* rd, const Color4& colour, float headSize,
           float widthScale, float lineScale) {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    const float length = direction.length();
    if (!gl || length <= 0.0f)
        return;
    loadFixedFunctionMatrices(rd);
    const Vector3 axis = direction / length;
    const float head = std::fmin(headSize, length);
    const Vector3 tip = start + direction;
    const Vector3 base = tip - axis * head;
    // Two directions across the axis for the cone's base circle.
    const Vector3 helper = std::fabs(axis.x) < 0.9f ? Vector3::unitX() : Vector3::unitY();
    const Vector3 u = axis.cross(helper).direction();
    const Vector3 v = axis.cross(u);
    const float radius = head * 0.25f;

    gl->glColor4f(colour.r, colour.g, colour.b, colour.a);
    gl->glLineWidth(std::fmax(1.0f, widthScale * lineScale));
    gl->glBegin(GL_LINES);
    gl->glVertex3f(start.x, start.y, start.z);
    gl->glVertex3f(base.x, base.y, base.z);
    gl->glEnd();
    constexpr int kSides = 12;
    gl->glBegin(GL_TRIANGLE_FAN);
    gl->glVertex3f(tip.x, tip.y, tip.z);
    for (int i = 0; i <= kSides; ++i) {
        const float a = float(i) * 6.28318531f / float(kSides);
        const Vector3 p = base + (u * std::cos(a) + v * std::sin(a)) * radius;
        gl->glVertex3f(p.x, p.y, p.z);
    }
    gl->glEnd();
    gl->glBegin(GL_TRIANGLE_FAN);
    gl->glVertex3f(base.x, base.y, base.z);
    for (int i = kSides; i >= 0; --i) {
        const float a = float(i) * 6.28318531f / float(kSides);
        const Vector3 p = base + (u * std::cos(a) + v * std::sin(a)) * radius;
        gl->glVertex3f(p.x, p.y, p.z);
    }
    gl->glEnd();
}

void box(const AABox& b, RenderDevice* rd, const Color4& solidColour, const Color4& wireColour) {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    if (!gl || b.isEmpty())
        return;
    loadFixedFunctionMatrices(rd);
    const Vector3 l = b.low();
    const Vector3 h = b.high();
    // Corner i has x from bit 0, y from bit 1, z from bit 2.
    auto corner = [&](int i) {
        return Vector3((i & 1) ? h.x : l.x, (i & 2) ? h.y : l.y, (i & 4) ? h.z : l.z);
    };
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    if (solidColour.a > 0.0f) {
        gl->glColor4f(solidColour.r, solidColour.g, solidColour.b, solidColour.a);
        gl->glBegin(GL_QUADS);
        for (const auto& face : kFaces)
            for (int i : face) {
                const Vector3 p = corner(i);
                gl->glVertex3f(p.x, p.y, p.z);
            }
        gl->glEnd();
    }
    if (wireColour.a > 0.0f) {
        gl->glColor4f(wireColour.r, wireColour.g, wireColour.b, wireColour.a);
        gl->glBegin(GL_LINES);
        for (const auto& edge : kEdges)
            for (int i : edge) {
                const Vector3 p = corner(i);
                gl->glVertex3f(p.x, p.y, p.z);
            }
        gl->glEnd();
    }
}

} // namespace Draw
} // namespace G3D
