#include "Viewport/DrawGLCanvasToolsOverlay.h"

#include "Base/Color4.h"
#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Shader.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "Viewport/DrawGLFastLine.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

namespace {

const char* const kStripedLineShader = "Canvas/stripedLine.*";
constexpr float kCrossArm = 10.0f;
constexpr float kCircleStep = 0.05f;
constexpr float kCircleEnd = 1.04f;

void threePointLine(const G3D::Vector2& a, const G3D::Vector2& b, G3D::Array<G3D::Vector2>& points) {
    points.append(a);
    points.append((a + b) * 0.5f);
    points.append(b);
}

} // namespace

DrawGLCanvasToolsOverlay::DrawGLCanvasToolsOverlay() = default;

DrawGLCanvasToolsOverlay::~DrawGLCanvasToolsOverlay() = default;

void DrawGLCanvasToolsOverlay::initGL() {
    if (m_initialised)
        return;
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kStripedLineShader, &errors);
    if (!errors.empty())
        logStream() << errors;
    m_line = std::make_shared<DrawGLFastLine>();
    m_initialised = true;
}

void DrawGLCanvasToolsOverlay::deleteGL() {
    if (!m_initialised)
        return;
    m_shader.reset();
    m_line->deleteGL();
    m_line.reset();
    m_initialised = false;
}

int DrawGLCanvasToolsOverlay::brushShape(const CanvasToolsSettings& tools) {
    if (tools.currentTool() == CanvasToolPaint)
        return tools.paintBrushMode();
    if (tools.currentTool() == CanvasToolEraser)
        return tools.eraseBrushMode();
    return CanvasToolBrushFreeform;
}

G3D::Vector2 DrawGLCanvasToolsOverlay::squareCorner(const G3D::Vector2& start, const G3D::Vector2& end) {
    const G3D::Vector2 d = end - start;
    const float m = std::fmax(std::fabs(d.x), std::fabs(d.y));
    float sx = -1.0f, sy = -1.0f;
    if (d.x >= 0 && d.y >= 0)
        sx = 1.0f, sy = 1.0f;
    else if (d.x >= 0 && d.y <= 0)
        sx = 1.0f, sy = -1.0f;
    else if (d.x <= 0 && d.y >= 0)
        sx = -1.0f, sy = 1.0f;
    return start + G3D::Vector2(sx * m, sy * m);
}

void DrawGLCanvasToolsOverlay::brushPath(int shape, const G3D::Vector2& start, const G3D::Vector2& end, bool constrain,
                                         G3D::Array<G3D::Vector2>& points) {
    points.clear();
    if (shape == CanvasToolBrushRectangle) {
        const G3D::Vector2 corner = constrain ? squareCorner(start, end) : end;
        const float x0 = std::fmin(start.x, corner.x), x1 = std::fmax(start.x, corner.x);
        const float y0 = std::fmin(start.y, corner.y), y1 = std::fmax(start.y, corner.y);
        points = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    } else if (shape == CanvasToolBrushCircle) {
        const G3D::Vector2 corner = constrain ? squareCorner(start, end) : end;
        const G3D::Vector2 half = (corner - start) * 0.5f;
        points.reserve(40);
        // Counted, so float steps cannot add or drop the closing point.
        for (int i = 0;; ++i) {
            const float t = -1.0f + kCircleStep * float(i);
            if (t > kCircleEnd)
                break;
            const float a = t * float(M_PI);
            points.append(start + G3D::Vector2((std::sin(a) + 1.0f) * half.x, (std::cos(a) + 1.0f) * half.y));
        }
    } else if (shape == CanvasToolBrushLine) {
        G3D::Vector2 to = end;
        if (constrain)
            CanvasToolsSettings::snapVectorTo45Degree(start, end, to);
        threePointLine(start, to, points);
    }
}

void DrawGLCanvasToolsOverlay::gradientPath(const G3D::Vector2& start, const G3D::Vector2& end, bool constrain,
                                            G3D::Array<G3D::Vector2>& points) {
    points.clear();
    G3D::Vector2 to = end;
    if (constrain) {
        const G3D::Vector2 d = end - start;
        to = std::fabs(d.x) >= std::fabs(d.y) ? G3D::Vector2(start.x + d.x, start.y)
                                              : G3D::Vector2(start.x, start.y + d.y);
    }
    threePointLine(start, to, points);
}

void DrawGLCanvasToolsOverlay::pathDistances(const G3D::Array<G3D::Vector2>& points, G3D::Array<float>& distances) {
    distances.clear();
    distances.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        distances.append(i == 0 ? 0.0f : distances.last() + (points[i] - points[i - 1]).length());
}

void DrawGLCanvasToolsOverlay::doublePixelPath(const G3D::Array<G3D::Vector2>& p, G3D::Array<G3D::Vector2>& out) {
    const int n = p.size();
    out.clear();
    if (n < 3)
        return;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const G3D::Vector2& prev = i == 0 ? p[n - 2] : p[i - 1];
        const G3D::Vector2& next = i == n - 1 ? p[1] : p[i + 1];
        const G3D::Vector2 q = p[i] + (prev - p[i]).direction() + (next - p[i]).direction();
        out.append(G3D::Vector2(std::ceil(q.x), std::ceil(q.y)));
    }
}

void DrawGLCanvasToolsOverlay::gradientCrosses(const G3D::Vector2& start, const G3D::Vector2& end,
                                               G3D::Array<G3D::Vector2>& out) {
    out.clear();
    for (const G3D::Vector2& c : {start, end}) {
        out.append(c - G3D::Vector2(kCrossArm, 0), c + G3D::Vector2(kCrossArm, 0));
        out.append(c - G3D::Vector2(0, kCrossArm), c + G3D::Vector2(0, kCrossArm));
    }
}

void DrawGLCanvasToolsOverlay::drawBrushTool(G3D::Core::RenderDevice* device,
                                             std::shared_ptr<CanvasToolsSettings> tools, const G3D::Vector2& start,
                                             const G3D::Vector2& end, bool constrain, bool doublePixel) {
    initGL();
    if (!tools)
        return;
    G3D::Array<G3D::Vector2> points;
    brushPath(brushShape(*tools), start, end, constrain, points);
    G3D::Array<float> distances;
    pathDistances(points, distances);
    drawDashedLines(device, points, distances, doublePixel);
}

void DrawGLCanvasToolsOverlay::drawGradientTool(G3D::Core::RenderDevice* device, const G3D::Vector2& start,
                                                const G3D::Vector2& end, bool constrain, bool doublePixel) {
    initGL();
    G3D::Array<G3D::Vector2> points;
    gradientPath(start, end, constrain, points);
    G3D::Array<float> distances;
    pathDistances(points, distances);
    drawDashedLines(device, points, distances, doublePixel);
    G3D::Array<G3D::Vector2> crosses;
    gradientCrosses(start, end, crosses);
    m_line->draw(device, crosses, DrawGLFastLine::Segments, G3D::Color4(0, 0, 0, 0.8f), 1.0f);
}

void DrawGLCanvasToolsOverlay::drawStrip(G3D::Core::RenderDevice* device, const G3D::Array<G3D::Vector2>& points,
                                         const G3D::Array<float>& distances) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    const int n = points.size();
    G3D::Core::Args args;
    using G3D::Core::VertexBuffer;
    auto pointBuffer = VertexBuffer::create(size_t(n) * sizeof(G3D::Vector2), VertexBuffer::WRITE_EVERY_FRAME);
    auto distanceBuffer = VertexBuffer::create(size_t(n) * sizeof(float), VertexBuffer::WRITE_EVERY_FRAME);
    const G3D::Core::AttributeArray pointArray(points.data(), n, pointBuffer);
    const G3D::Core::AttributeArray distanceArray(distances.data(), n, 1, distanceBuffer);
    args.setAttributeArray("length", distanceArray);
    args.setAttributeArray("positions", pointArray);
    // The strip replaces what lies beneath it.
    gl->glBlendFunc(GL_ONE, GL_ZERO);
    std::string errors;
    m_shader->drawArrays(device, args, GL_LINE_STRIP, 0, n, &errors);
    if (!errors.empty())
        logStream() << errors;
}

void DrawGLCanvasToolsOverlay::drawDashedLines(G3D::Core::RenderDevice* device, const G3D::Array<G3D::Vector2>& points,
                                               const G3D::Array<float>& distances, bool doublePixel) {
    initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    // Distances must pair with points, or the attribute would read past its buffer.
    if (points.size() < 3 || distances.size() != points.size() || !gl || !m_shader || !device)
        return;
    drawStrip(device, points, distances);
    if (doublePixel) {
        G3D::Array<G3D::Vector2> inner;
        doublePixelPath(points, inner);
        drawStrip(device, inner, distances);
    }
    gl->glUseProgram(0);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
