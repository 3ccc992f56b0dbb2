/*
 * Keeps a control frame that the user moves, turns and scales by dragging handles on the screen.
 * render() sizes the handles for the camera, paints them if asked, and projects their lines; the
 * mouse handlers test against that stored projection, so a render has to come before picking.
 * mousePressEvent picks a handle and starts a drag, mouseMoveEvent passes the movement to onDrag,
 * and mouseReleaseEvent ends it. Move and rotate drags change m_controlFrame, while scale drags
 * gather in m_controlScale.
 */
#include "UI/Stage/TransformManipulator.h"

#include "Base/AABox.h"
#include "Base/Camera.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageDraw.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"
#include "Base/Matrix4.h"
#include "Base/Vector4.h"
#include "Core/Log.h"
#include "Core/StageEntryCamera.h"

#include <QOpenGLFunctions_2_1>

#include <cmath>

namespace {

// The arrow and ring sizes are in handle units, scaled by render(); the centre and screen ring
// sizes further down are pixels, multiplied by pixelScale.
constexpr float kArrowStart = 0.2f;
constexpr float kArrowEnd = 1.1f;
constexpr float kRingRadius = 0.65f;
// 41 points make 40 segments, the last point repeating the first to close the ring.
constexpr int kRingPoints = 41;
// Half the side of the hit square, 2 pixels more than the drawn square on each side.
constexpr float kCentreBox = 12.0f;
constexpr float kCentreSquare = 10.0f;
// The screen ring is hit from 4 pixels inside to 4 pixels outside its drawn radius of 100.
constexpr float kRingInner = 96.0f;
constexpr float kRingOuter = 104.0f;
constexpr float kRingDrawn = 100.0f;

// Indexed by handle number, like kHover, so the rows must stay in the order of the handle
// constants.
const G3D::Color3 kBase[TransformManipulator::kHandleCount] = {
    {0.9f, 0, 0},       {0, 0.9f, 0.1f},    {0, 0.4f, 1},       {0.6f, 0.7f, 0.7f}, {0.6f, 0.7f, 0.7f},
    {0.6f, 0.7f, 0.7f}, {0, 0.9f, 0.9f},    {0.9f, 0, 0},       {0, 0.9f, 0.1f},    {0, 0.4f, 1},
    {0, 0.9f, 0.9f},    {0.9f, 0, 0},       {0, 0.9f, 0.1f},    {0, 0.4f, 1},       {0, 0.9f, 0.9f}};
const G3D::Color3 kHover[TransformManipulator::kHandleCount] = {
    {1, 0.5f, 0.5f}, {0.6f, 1, 0.7f}, {0.5f, 0.7f, 1}, {0.5f, 1, 1},    {1, 1, 1},
    {1, 1, 1},       {1, 1, 1},       {1, 0.5f, 0.5f}, {0.6f, 1, 0.7f}, {0.5f, 0.7f, 1},
    {0.5f, 1, 1},    {1, 0.5f, 0.5f}, {0.6f, 1, 0.7f}, {0.5f, 0.7f, 1}, {0.5f, 1, 1}};

// Applies the exponent to each channel: 0.9 with exponent 2 becomes 0.81, while 0 and 1 stay put
// for a positive exponent.
G3D::Color3 powColour(const G3D::Color3& c, float e) {
    return G3D::Color3(std::pow(c.r, e), std::pow(c.g, e), std::pow(c.b, e));
}

// Fixed once by the first drawing render of the process.
bool gDragColourSet = false;
G3D::Color3 gDragColour = G3D::Color3::yellow();

// Runs from 0.2 to 1.1 on one axis, which leaves a gap at the origin for the centre handle. The
// other components stay at the zero that Vector3 starts with.
PolyLine3D axisLine(int axis) {
    G3D::Vector3 a, b;
    a[axis] = kArrowStart;
    b[axis] = kArrowEnd;
    G3D::Array<G3D::Vector3> points;
    points.append(a, b);
    return PolyLine3D(points, false);
}

// Ring about X in the YZ plane, its coordinates turned (x, y, z) to (z, x, y)
// once per further axis.
PolyLine3D ring(int axis) {
    G3D::Array<G3D::Vector3> points;
    for (int i = 0; i < kRingPoints; ++i) {
        const float a = float(double(i) * 6.28318531) / 40.0f;
        G3D::Vector3 p(0.0f, kRingRadius * std::cos(a), kRingRadius * std::sin(a));
        // For a point (0, c, s) one turn gives (s, 0, c), a ring about Y, and two give (c, s, 0),
        // a ring about Z.
        for (int k = 0; k < axis; ++k)
            p = G3D::Vector3(p.z, p.x, p.y);
        points.append(p);
    }
    return PolyLine3D(points, false);
}

// Until the first render the stored viewport has no width; a 1 by 1 rectangle then keeps the
// projections and the division by its width defined.
G3D::Rect2D viewportOr(const G3D::Rect2D& r) { return r.width() > 0.0f ? r : G3D::Rect2D::xywh(0, 0, 1, 1); }

} // namespace

TransformManipulator::TransformManipulator() {
    for (int k = 0; k < 3; ++k) {
        m_geometry[MoveX + k].polyLines().append(axisLine(k));
        // Hidden because drawHandles() paints arrows and boxes in their place. The lines are still
        // needed for hit tests and, for the move axes, for measuring drags in axisStep().
        m_geometry[MoveX + k].setVisible(false);
        m_geometry[ScaleX + k].polyLines().append(axisLine(k));
        m_geometry[ScaleX + k].setVisible(false);
        m_geometry[RotateX + k].polyLines().append(ring(k));
    }
    for (int i = 0; i < kHandleCount; ++i)
        m_colours[i] = kBase[i];
}

G3D::Color3 TransformManipulator::baseColour(int handle) { return kBase[handle]; }
G3D::Color3 TransformManipulator::hoverColour(int handle) { return kHover[handle]; }

G3D::CoordinateFrame TransformManipulator::frame() const { return m_controlFrame * m_offsetFrame; }

// Solves frame() for the control frame: f * offset⁻¹ * offset gives f again, and the offset is
// kept.
void TransformManipulator::setFrame(const G3D::CoordinateFrame& f) { m_controlFrame = f * m_offsetFrame.inverse(); }

void TransformManipulator::setControlFrame(const G3D::CoordinateFrame& cf) {
    // Must be computed before m_controlFrame changes, as frame() still uses the old one. The
    // result keeps frame() where it was: with control at x = 2 and offset 3, moving control to 4
    // makes the offset 1, and the frame stays at 5.
    m_offsetFrame = cf.inverse() * frame();
    m_controlFrame = cf;
    m_startControlFrame = cf;
    m_controlScale = G3D::Vector3::one();
}

void TransformManipulator::setEnabled(bool enabled) {
    // A real change drops a running drag; repeating the current state does not disturb it.
    if (enabled != m_enabled)
        m_dragging = false;
    m_enabled = enabled;
}

void TransformManipulator::scaleGeometry(float s) {
    for (auto& g : m_geometry)
        g.scale(s);
}

void TransformManipulator::computeProjection(G3D::RenderDevice* rd) {
    for (auto& g : m_geometry)
        g.computeProjection(rd);
}

// Finds the world length of one handle unit so that the handles keep their size on screen at any
// distance. In perspective a unit covers 120 pixels before pixelScale: with w = 10, a 90 degree
// field and 800 pixels, s = 10 / 800 * 240 = 3, and the view is 20 units wide there, so 3 units
// are 120 pixels.
void TransformManipulator::computeHandleScale(G3D::RenderDevice* rd, const StageEntryCamera& camera,
                                              float pixelScale) {
    const G3D::Vector3 o = m_controlFrame.translation;
    // The device gives the clip-space w, the distance along the view axis
    // in a perspective projection and 1 in an orthographic one.
    const float w = rd->project(o).w;
    float s = 1.0f;
    if (camera.cameraType == StageEntryCameraTypeOrthographic) {
        const float vw = m_viewport.width() > 0.0f ? m_viewport.width() : 1.0f;
        const float height = rd->height() > 0 ? float(rd->height()) : 1.0f;
        s = w / height * 80.0f * camera.cameraOrthographicWidth;
        s = (m_viewport.height() / vw) * s * 1.5f;
    } else if (camera.cameraType == StageEntryCameraTypePerspective && camera.camera()) {
        const G3D::Projection& projection = camera.camera()->projection();
        s = w * std::tan(projection.fieldOfViewAngle() * 0.5f);
        const int e = projection.fieldOfViewDirection() == G3D::Projection::HORIZONTAL ? rd->width() : rd->height();
        s = e > 0 ? s / float(e) * 240.0f : 1.0f;
    }
    // Written as a negated range test so that NaN falls back to 1 as well, along with zero and the
    // negative w of an origin behind the camera.
    if (!(s <= 9999.0f && s >= 0.0001f))
        s = 1.0f;
    m_handleScale = s * pixelScale;
}

// Stores the origin's pixel position in x and y and its depth in z, which drags later hand to
// unproject(). Without an engine camera the previous centre stays.
void TransformManipulator::computeCentre(G3D::RenderDevice* rd, const StageEntryCamera& camera) {
    const G3D::Vector3 o = m_controlFrame.translation;
    auto engine = camera.camera();
    if (!engine)
        return;
    if (camera.cameraType == StageEntryCameraTypeOrthographic) {
        // x and y through the device's matrices, as the handle geometry is
        // projected, so the centre square and the screen ring sit where the
        // handles are drawn whichever way the orthographic projection turns
        // y; z is the depth in camera space.
        const G3D::Vector3 c = G3D::Matrix4(engine->frame()).inverse().transformPoint(o);
        G3D::Matrix4 saved = rd->objectToWorldMatrix();
        // The origin is already in world space, so the device's object matrix must not be applied
        // to it; the caller's matrix is put back afterwards.
        rd->setObjectToWorldMatrix(G3D::Matrix4::identity());
        const G3D::Vector4 p = rd->project(o);
        rd->setObjectToWorldMatrix(saved);
        m_centre = G3D::Vector3(p.x, p.y, c.z);
    } else {
        m_centre = engine->project(o, viewportOr(m_viewport));
    }
}

// With draw false, or without GL functions, the handles are still sized and projected, so picking
// works on a frame that does not show them.
void TransformManipulator::render(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera> camera,
                                  float colourExponent, float pixelScale, bool draw) {
    if (!m_enabled || !rd || !camera)
        return;
    if (draw && !m_shader)
        m_shader = G3D::Shader::getShaderFromPattern("unlitFixed2.*", false);
    draw = draw && rd->gl();
    rd->pushState();
    // Kept for the mouse handlers, which run without a device.
    m_viewport = rd->viewport();
    if (draw && m_shader) {
        G3D::Args args;
        args.setUniform("color", G3D::Color4(1, 1, 1, 1));
        if (m_shader->compileAndBindProgram(args, true))
            m_shader->bindUniformArgs(args);
    }
    computeHandleScale(rd, *camera, pixelScale);
    const float s = m_sizeFactor * m_handleScale;
    // Scales the stored lines in place for drawing and projecting, and the inverse below undoes
    // it. pixelScale and m_sizeFactor must therefore not be zero.
    scaleGeometry(s);
    computeCentre(rd, *camera);
    if (draw)
        drawHandles(rd, colourExponent, pixelScale);
    // Set here too because drawHandles(), which ends with the same matrix, may have been skipped;
    // the lines are stored relative to the control frame.
    rd->setObjectToWorldMatrix(G3D::Matrix4(m_controlFrame));
    computeProjection(rd);
    scaleGeometry(1.0f / s);
    if (draw) {
        rd->gl()->glUseProgram(0);
        rd->setLineWidth(1.0f);
    }
    rd->popState();
}

// Colours are settled in rising priority: base, then hover, then the drag colour for active
// handles. Depth-tested parts are drawn twice, solid where visible and at 0.75 alpha where
// something covers them, so the handles show through objects.
void TransformManipulator::drawHandles(G3D::RenderDevice* rd, float e, float pixelScale) {
    QOpenGLFunctions_2_1* gl = rd->gl();
    for (int i = 0; i < kHandleCount; ++i)
        m_colours[i] = e != 1.0f ? powColour(kBase[i], e) : kBase[i];
    if (m_hoverHandle >= 0 && m_hoverHandle < kHandleCount)
        m_colours[m_hoverHandle] = powColour(kHover[m_hoverHandle], e);
    // Shared by all manipulators, so the exponent of the first drawing render stays in force for
    // later ones.
    if (!gDragColourSet) {
        gDragColour = powColour(G3D::Color3::yellow(), e);
        gDragColourSet = true;
    }
    for (int i = 0; i < kHandleCount; ++i)
        if (m_active[i])
            m_colours[i] = gDragColour;

    // loadFixedFunctionMatrices() is called several times below, so the caller's matrices are
    // saved here and popped at the end.
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPushMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    rd->setBlendFunc(G3D::RenderDevice::BLEND_SRC_ALPHA, G3D::RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA);
    gl->glShadeModel(GL_SMOOTH);
    gl->glEnable(GL_ALPHA_TEST);
    gl->glAlphaFunc(GL_ALWAYS, 0.0f);
    rd->setObjectToWorldMatrix(G3D::Matrix4::identity());
    // Half the scaled unit, so the axis vectors below have the full length 2h; normalising the
    // columns keeps any scale in the rotation out of it.
    const float h = m_handleScale * m_sizeFactor * 0.5f;
    const G3D::Vector3 o = m_controlFrame.translation;
    G3D::Vector3 a[3];
    for (int k = 0; k < 3; ++k)
        a[k] = m_controlFrame.rotation.column(k).direction() * (2.0f * h);
    const G3D::Vector2 c(m_centre.x, m_centre.y);
    auto colour4 = [&](int i, float alpha) { return G3D::Color4(m_colours[i], alpha); };

    if (m_translationEnabled) {
        for (int k = 0; k < 3; ++k)
            G3D::Draw::arrow(o, a[k], rd, colour4(k, 1.0f), h, 1.0f, pixelScale);
        // Passes where something nearer has been drawn, which paints just the covered parts.
        rd->setDepthTest(G3D::RenderDevice::DEPTH_GREATER);
        for (int k = 0; k < 3; ++k)
            G3D::Draw::arrow(o, a[k], rd, colour4(k, 0.75f), h, 1.0f, pixelScale);
        rd->setDepthTest(G3D::RenderDevice::DEPTH_LEQUAL);
        // From here to pop2D the coordinates are viewport pixels, matching m_centre.
        rd->push2D(rd->viewport());
        G3D::Draw::loadFixedFunctionMatrices(rd);
        rd->setLineWidth(std::floor(1.5f * pixelScale));
        const float q = kCentreSquare * pixelScale;
        const G3D::Color3& c6 = m_colours[FreeMove];
        gl->glColor4f(c6.r, c6.g, c6.b, 1.0f);
        gl->glBegin(GL_LINE_STRIP);
        gl->glVertex2f(c.x - q, c.y - q);
        gl->glVertex2f(c.x + q, c.y - q);
        gl->glVertex2f(c.x + q, c.y + q);
        gl->glVertex2f(c.x - q, c.y + q);
        gl->glVertex2f(c.x - q, c.y - q);
        gl->glEnd();
        rd->pop2D();
    }
    if (m_rotationEnabled) {
        rd->push2D(rd->viewport());
        G3D::Draw::loadFixedFunctionMatrices(rd);
        rd->setLineWidth(std::ceil(2.0f * pixelScale));
        const G3D::Color3& c10 = m_colours[FreeRotate];
        gl->glColor4f(c10.r, c10.g, c10.b, 1.0f);
        gl->glBegin(GL_LINE_STRIP);
        const float r = kRingDrawn * pixelScale;
        // Steps of 0.05 turn by 9 degrees. The bound lies above 1 because the rounded sum may
        // slightly overshoot it, which would drop the closing segment.
        for (float t = -1.0f; t <= 1.05f; t += 0.05f)
            gl->glVertex2f(c.x + std::sin(t * float(M_PI)) * r, c.y + std::cos(t * float(M_PI)) * r);
        gl->glEnd();
        rd->pop2D();
    }
    if (m_scaleEnabled) {
        const float b = 0.15f * h;
        const G3D::AABox unitBox(G3D::Vector3(-b, -b, -b), G3D::Vector3(b, b, b));
        const G3D::Vector3 places[4] = {o, o + a[0] * 0.8f, o + a[1] * 0.8f, o + a[2] * 0.8f};
        // Same order as places: the centre first, then the three axis ends.
        const int colours[4] = {UniformScale, ScaleX, ScaleY, ScaleZ};
        for (int pass = 0; pass < 2; ++pass) {
            const float alpha = pass == 0 ? 1.0f : 0.75f;
            if (pass == 1)
                rd->setDepthTest(G3D::RenderDevice::DEPTH_GREATER);
            // Needed again in the second pass, since the boxes of the first leave their
            // translation in the object matrix.
            rd->setObjectToWorldMatrix(G3D::Matrix4::identity());
            G3D::Draw::loadFixedFunctionMatrices(rd);
            rd->setLineWidth(std::ceil(pixelScale));
            gl->glBegin(GL_LINES);
            for (int k = 0; k < 3; ++k) {
                const G3D::Color3& ck = m_colours[ScaleX + k];
                gl->glColor4f(ck.r, ck.g, ck.b, alpha);
                gl->glVertex3f(o.x, o.y, o.z);
                gl->glVertex3f(places[k + 1].x, places[k + 1].y, places[k + 1].z);
            }
            gl->glEnd();
            for (int i = 0; i < 4; ++i) {
                rd->setObjectToWorldMatrix(G3D::Matrix4::translation(places[i]));
                G3D::Draw::box(unitBox, rd, colour4(colours[i], alpha), G3D::Color4(0, 0, 0, 0));
            }
        }
        rd->setDepthTest(G3D::RenderDevice::DEPTH_LEQUAL);
    }
    rd->setLineWidth(std::ceil(2.0f * pixelScale));
    // Arrows and boxes were given in world space; the stored lines are local to the control frame.
    rd->setObjectToWorldMatrix(G3D::Matrix4(m_controlFrame));
    auto drawGroup = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            m_geometry[i].render(rd, m_colours[i]);
    };
    if (m_translationEnabled)
        drawGroup(0, 5);
    if (m_rotationEnabled)
        drawGroup(RotateX, RotateZ);
    if (m_scaleEnabled)
        drawGroup(ScaleX, ScaleZ);
    gl->glDisable(GL_ALPHA_TEST);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPopMatrix();
}

// Returns true while dragging, while a handle is hovered, and once more when the pointer has just
// left one, so the caller can repaint without the highlight.
bool TransformManipulator::mouseMoveEvent(std::shared_ptr<StageEntryCamera> camera, int x, int y,
                                          float pixelScale) {
    if (!m_enabled)
        return false;
    const G3D::Vector2 p{float(x), float(y)};
    bool result = false;
    if (m_dragging) {
        onDrag(camera, p);
        result = true;
    } else {
        const float box = kCentreBox * pixelScale;
        result = m_hoverHandle >= 0;
        m_hoverHandle = -1;
        // Shared by the groups below, so line hits of several enabled tools compete by depth.
        float nearestDepth = INFINITY;
        const G3D::Vector2 c(m_centre.x, m_centre.y);
        const bool inSquare = std::fabs(p.x - c.x) <= box && std::fabs(p.y - c.y) <= box;
        auto lines = [&](int first, int last, float radius) {
            for (int i = first; i <= last; ++i)
                if (m_geometry[i].contains(p, nearestDepth, m_hitTangent, radius))
                    m_hoverHandle = i;
        };
        if (m_translationEnabled) {
            lines(MoveX, 5, m_moveHitRadius);
            // Tested after the axis lines, so the centre wins where they overlap. With both tools
            // enabled, the scale centre further down wins over this one.
            if (inSquare)
                m_hoverHandle = FreeMove;
        }
        if (m_rotationEnabled) {
            lines(RotateX, RotateZ, m_handleHitRadius);
            const float r = (c - p).length();
            // At a pixelScale of 2 the band is 192 to 208 pixels from the centre.
            if (r >= kRingInner * pixelScale && r <= kRingOuter * pixelScale)
                m_hoverHandle = FreeRotate;
        }
        if (m_scaleEnabled) {
            lines(ScaleX, ScaleZ, m_handleHitRadius);
            if (inSquare)
                m_hoverHandle = UniformScale;
        }
        if (m_hoverHandle >= 0)
            result = true;
    }
    // Updated after onDrag(), which takes its delta from the previous position.
    m_lastMouse = p;
    // Moves the reference along with the pointer, so each uniform scale step measures the movement
    // since the last event.
    if (m_dragHandle == UniformScale && camera && camera->camera() &&
        camera->cameraType == StageEntryCameraTypePerspective)
        m_scaleReferencePoint = camera->camera()->unproject(G3D::Vector3(p.x, p.y, m_centre.z), viewportOr(m_viewport));
    return result;
}

bool TransformManipulator::mousePressEvent(std::shared_ptr<StageEntryCamera> camera, int x, int y,
                                           float pixelScale) {
    if (!m_enabled)
        return false;
    // Refreshes the hover at the pressed position, as a press may arrive without a move before it.
    if (!m_dragging)
        mouseMoveEvent(camera, x, y, pixelScale);
    logStream() << "TransformManipulator::mousePressEvent " << m_hoverHandle << " " << x << " " << y << "\n";
    if (m_hoverHandle < 0)
        return false;
    m_dragHandle = m_hoverHandle;
    m_dragging = true;
    m_active[m_dragHandle] = true;
    onDragBegin(camera, G3D::Vector2(float(x), float(y)));
    return true;
}

bool TransformManipulator::mouseReleaseEvent(std::shared_ptr<StageEntryCamera> camera, int x, int y) {
    if (!m_enabled)
        return false;
    logStream() << "TransformManipulator::mouseReleaseEvent " << m_hoverHandle << " " << x << " " << y << "\n";
    onDragEnd(camera, G3D::Vector2(float(x), float(y)));
    // Read before the flag is cleared, so the caller learns whether this release ended a drag.
    const bool wasDragging = m_dragging;
    m_dragging = false;
    return wasDragging;
}

// Records the world point under the pointer at the depth of the manipulator's origin. Orthographic
// drags work from pixel offsets and need no such point. m_dragHandle must be set beforehand.
void TransformManipulator::onDragBegin(std::shared_ptr<StageEntryCamera> camera, const G3D::Vector2& p) {
    if (!camera || !camera->camera() || camera->cameraType != StageEntryCameraTypePerspective)
        return;
    const G3D::Vector3 point = camera->camera()->unproject(G3D::Vector3(p.x, p.y, m_centre.z), viewportOr(m_viewport));
    if (m_dragHandle == FreeMove)
        m_dragStartPoint = point;
    else if (m_dragHandle == UniformScale)
        m_scaleReferencePoint = point;
}

void TransformManipulator::onDragEnd(std::shared_ptr<StageEntryCamera>, const G3D::Vector2&) { m_active.fill(false); }

// Measures the mouse movement along the projected axis line, as a fraction of it: a direction of
// (100, 0) and a delta of (10, 5) give 1000 / 10000 = 0.1. Movement across the axis counts for
// nothing.
float TransformManipulator::axisStep(int axis, const G3D::Vector2& delta) const {
    const auto& screen = m_geometry[MoveX + axis].screenPolyLines();
    // An axis without a projected line yields no movement.
    if (screen.size() == 0 || screen[0].numSegments() == 0)
        return 0.0f;
    const G3D::Vector2 dir = screen[0].segment(0).direction();
    // The floor of 0.5 keeps the quotient bounded when the axis points at the viewer and its line
    // shrinks to almost a point.
    return dir.dot(delta) / std::fmax(dir.squaredLength(), 0.5f);
}

void TransformManipulator::singleAxisTranslationDrag(int axis, const G3D::Vector2& delta) {
    const float t = axisStep(axis, delta);
    // Turns the fraction into world units along the frame's own axis: 0.1 at a handle scale of 3
    // moves by 0.3.
    m_controlFrame.translation += m_controlFrame.rotation.column(axis) * (t * m_handleScale);
}

// Multiplies a step into the gathered scale. A factor that is zero, negative or NaN rejects the
// whole step, so the scale cannot collapse or mirror.
bool TransformManipulator::scaleStep(const G3D::Vector3& s) {
    if (!(s.x > 0.0f && s.y > 0.0f && s.z > 0.0f))
        return false;
    m_controlScale = m_controlScale * s;
    return true;
}

void TransformManipulator::singleAxisScaleDrag(int axis, const G3D::Vector2& delta) {
    const float t = axisStep(axis, delta);
    G3D::Vector3 s = G3D::Vector3::one();
    // A step of 0.1 gives a factor of 1.1 on this axis and 1 on the others; -1 or less is refused
    // by scaleStep().
    s[axis] += t;
    scaleStep(s);
}

void TransformManipulator::onDrag(std::shared_ptr<StageEntryCamera> camera, const G3D::Vector2& p) {
    const G3D::Vector2 delta = p - m_lastMouse;
    auto engine = camera ? camera->camera() : nullptr;
    const bool ortho = camera && engine && camera->cameraType == StageEntryCameraTypeOrthographic;
    const bool perspective = camera && engine && camera->cameraType == StageEntryCameraTypePerspective;
    const G3D::Rect2D viewport = viewportOr(m_viewport);
    auto screenOffset = [&]() {
        // Pixels to world units in the camera's plane, with y negated because screen y runs down:
        // 50 pixels in a viewport 1000 wide, at an orthographic width of 20, are 1 unit.
        return engine->frame().rotation * G3D::Vector3(delta.x, -delta.y, 0.0f) / viewport.width() *
               camera->cameraOrthographicWidth;
    };
    switch (m_dragHandle) {
    case FreeMove:
        // The orthographic branch adds up steps, while the perspective one measures from the
        // recorded start frame and start point, so rounding does not pile up over a drag.
        if (ortho)
            m_controlFrame.translation += screenOffset();
        else if (perspective)
            m_controlFrame.translation =
                m_startControlFrame.translation +
                (engine->unproject(G3D::Vector3(p.x, p.y, m_centre.z), viewport) - m_dragStartPoint);
        break;
    case MoveX:
    case MoveY:
    case MoveZ:
        singleAxisTranslationDrag(m_dragHandle - MoveX, delta);
        break;
    case RotateX:
    case RotateY:
    case RotateZ: {
        // The tangent is the one found by the last hover test, as none runs during a drag. Its
        // length counts too: a tangent of (100, 0) and a delta of (50, 0) give 0.5 radians.
        const float angle = delta.dot(m_hitTangent) * 0.0001f;
        G3D::Vector3 axis;
        axis[m_dragHandle - RotateX] = 1.0f;
        // Multiplied on the right, so the turn is about the frame's own axis; the free rotation
        // below multiplies on the left to turn about a world-space axis.
        m_controlFrame.rotation = m_controlFrame.rotation * G3D::Matrix3::fromUnitAxisAngle(axis, angle);
        // Removes the rounding error that repeated products would otherwise build up.
        m_controlFrame.rotation.orthonormalize();
        break;
    }
    case FreeRotate: {
        if (!engine)
            break;
        const G3D::Vector2 c(m_centre.x, m_centre.y);
        const G3D::Vector2 a = (c - m_lastMouse).direction();
        const G3D::Vector2 b = (c - p).direction();
        if (a != b) {
            // The angle swept around the centre since the last event. A jump where atan2 wraps
            // does no harm: 358 degrees is the same rotation as -2.
            const float angle = std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
            m_controlFrame.rotation =
                G3D::Matrix3::fromAxisAngle(engine->frame().rotation.column(2), angle) * m_controlFrame.rotation;
            m_controlFrame.rotation.orthonormalize();
        }
        break;
    }
    case ScaleX:
    case ScaleY:
    case ScaleZ:
        singleAxisScaleDrag(m_dragHandle - ScaleX, delta);
        break;
    case UniformScale:
        if (ortho) {
            const G3D::Vector3 d = screenOffset();
            // Just the x part counts: 0.3 units at a handle scale of 3 scale by 1.1.
            scaleStep(G3D::Vector3::one() * (1.0f + d.x / m_handleScale));
        } else if (perspective) {
            float v = (engine->unproject(G3D::Vector3(p.x, p.y, m_centre.z), viewport) - m_scaleReferencePoint).x /
                      m_handleScale;
            // Looking towards +z with y up, screen right is world -x; the flip keeps a drag to the
            // right enlarging.
            if (engine->frame().lookVector().dot(G3D::Vector3::unitZ()) > 0.0f)
                v = -v;
            scaleStep(G3D::Vector3::one() * (1.0f + v));
        }
        break;
    default:
        break;
    }
}
