#include "Viewport/DrawGLGridsBase.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/Rect2D.h"
#include "Core/Panel.h"

#include <cmath>

namespace {

bool isFinite(const G3D::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void floorAll(G3D::Array<G3D::Vector2>& lines) {
    for (G3D::Vector2& p : lines)
        p = G3D::Vector2(std::floor(p.x), std::floor(p.y));
}

void appendLine(G3D::Vector2 p0, G3D::Vector2 p1, bool expand, const DrawGLGridsBase::ViewEdges& e,
                G3D::Array<G3D::Vector2>& lines) {
    if (expand)
        DrawGLGridsBase::expandLine(p0, p1, e.top, e.bottom, e.left, e.right);
    lines.append(p0, p1);
}

// A measured grid with an interval below one pixel would make billions of
// lines; such a grid draws nothing.
constexpr float kMinimumInterval = 1.0f;

} // namespace

DrawGLGridsBase::ViewEdges DrawGLGridsBase::viewEdges(const CanvasBaseSettings& view, unsigned canvasWidth,
                                                      unsigned canvasHeight) {
    const float w = float(view.width());
    const float h = float(view.height());
    G3D::Vector2 c00(0, 0), cW0(w, 0), c0H(0, h), cWH(w, h);
    for (G3D::Vector2* p : {&c00, &cW0, &c0H, &cWH})
        view.viewportSpaceToCanvasSpace(canvasWidth, canvasHeight, *p);
    ViewEdges e;
    e.top = G3D::Line2D::fromPointAndDirection(c00, cW0 - c00);
    e.bottom = G3D::Line2D::fromPointAndDirection(c0H, cWH - c0H);
    e.left = G3D::Line2D::fromPointAndDirection(c00, c0H - c00);
    e.right = G3D::Line2D::fromPointAndDirection(cW0, cWH - cW0);
    return e;
}

void DrawGLGridsBase::expandLine(G3D::Vector2& p0, G3D::Vector2& p1, const G3D::Line2D& top, const G3D::Line2D& bottom,
                                 const G3D::Line2D& left, const G3D::Line2D& right) {
    const G3D::Line2D line = G3D::Line2D::fromPointAndDirection(p0, p1 - p0);
    const G3D::Vector2 t = line.intersection(top);
    const G3D::Vector2 b = line.intersection(bottom);
    const G3D::Vector2 l = line.intersection(left);
    const G3D::Vector2 r = line.intersection(right);
    if (isFinite(t) && isFinite(l))
        p0 = G3D::Vector2(std::fmax(l.x, t.x), std::fmax(l.y, t.y));
    else if (isFinite(t))
        p0 = t;
    else if (isFinite(l))
        p0 = l;
    if (isFinite(b) && isFinite(r))
        p1 = G3D::Vector2(std::fmin(r.x, b.x), std::fmin(r.y, b.y));
    else if (isFinite(b))
        p1 = b;
    else if (isFinite(r))
        p1 = r;
}

void DrawGLGridsBase::subdivisionLines(const CanvasBaseSettings& view, float w, float h, int sx, int sy, int fillMode,
                                       G3D::Array<G3D::Vector2>& lines) {
    const bool expand = fillMode != GridCropToCanvas;
    ViewEdges edges;
    if (expand)
        edges = viewEdges(view, unsigned(w), unsigned(h));
    lines.reserve(lines.size() + size_t(2 * (std::max(sx, 0) + std::max(sy, 0))));
    if (sx >= 2) {
        const float step = w / float(sx);
        for (int i = 1; i < sx; ++i)
            appendLine({float(i) * step, 0}, {float(i) * step, h}, expand, edges, lines);
    }
    if (sy >= 2) {
        const float step = h / float(sy);
        for (int j = 1; j < sy; ++j)
            appendLine({0, float(j) * step}, {w, float(j) * step}, expand, edges, lines);
    }
    if (view.letterboxFit())
        floorAll(lines);
}

void DrawGLGridsBase::measuredLines(const CanvasBaseSettings& view, float w, float h, int xSize, int ySize,
                                    int fillMode, G3D::Array<G3D::Vector2>& lines) {
    const float ix = float(xSize);
    const float iy = float(ySize);
    if (!(ix >= kMinimumInterval) || !(iy >= kMinimumInterval))
        return;
    G3D::Rect2D area;
    if (fillMode == GridFillViewport) {
        const float vw = float(view.width());
        const float vh = float(view.height());
        G3D::Vector2 corners[4] = {{0, 0}, {vw, 0}, {0, vh}, {vw, vh}};
        G3D::Vector2 lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
        for (G3D::Vector2& c : corners) {
            view.viewportSpaceToCanvasSpace(unsigned(w), unsigned(h), c);
            lo = lo.min(c);
            hi = hi.max(c);
        }
        area = G3D::Rect2D::xyxy(lo.x - std::fmod(lo.x, ix), lo.y - std::fmod(lo.y, iy), hi.x, hi.y);
    } else {
        area = G3D::Rect2D::xyxy(0, 0, w, h);
    }
    const bool expand = fillMode != GridCropToCanvas;
    ViewEdges edges;
    if (expand)
        edges = viewEdges(view, unsigned(w), unsigned(h));
    lines.reserve(lines.size() + size_t(2 * (int(area.width() / ix) + int(area.height() / iy))));
    // Counted steps rather than a float accumulator, so a huge area cannot stall on rounding.
    const int columns = int(std::ceil(area.width() / ix));
    for (int i = 1; i < columns; ++i) {
        const float x = area.x0() + float(i) * ix;
        if (x < area.x1())
            appendLine({x, area.y0()}, {x, area.y1()}, expand, edges, lines);
    }
    const int rows = int(std::ceil(area.height() / iy));
    for (int j = 1; j < rows; ++j) {
        const float y = area.y0() + float(j) * iy;
        if (y < area.y1())
            appendLine({area.x0(), y}, {area.x1(), y}, expand, edges, lines);
    }
    if (view.letterboxFit())
        floorAll(lines);
}

void DrawGLGridsBase::drawSubdivisionGrid(const CanvasBaseSettings& view, const std::shared_ptr<Panel>& panel,
                                          G3D::Array<G3D::Vector2>& lines) {
    if (!panel)
        return;
    const CanvasGridsGLSettings& g = view.gridsSettings();
    subdivisionLines(view, float(panel->canvasWidth()), float(panel->canvasHeight()), g.xSubdivisions, g.ySubdivisions,
                     g.fillModeSubdivisions, lines);
}

void DrawGLGridsBase::drawMeasuredGrid(const CanvasBaseSettings& view, const std::shared_ptr<Panel>& panel,
                                       G3D::Array<G3D::Vector2>& lines) {
    if (!panel)
        return;
    const CanvasGridsGLSettings& g = view.gridsSettings();
    measuredLines(view, float(panel->canvasWidth()), float(panel->canvasHeight()), g.xSizeMeasured, g.ySizeMeasured,
                  g.fillModeMeasured, lines);
}
