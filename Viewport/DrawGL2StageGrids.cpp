#include "Viewport/DrawGL2StageGrids.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Viewport/DrawGL2FastLine.h"

DrawGL2StageGrids::DrawGL2StageGrids() = default;

DrawGL2StageGrids::~DrawGL2StageGrids() = default;

void DrawGL2StageGrids::initGL() {
    if (m_initialised)
        return;
    m_line = std::make_unique<DrawGL2FastLine>();
    m_line->initGL();
    m_initialised = true;
}

void DrawGL2StageGrids::deleteGL() {
    if (!m_initialised)
        return;
    m_line->deleteGL();
    m_line.reset();
    m_initialised = false;
}

G3D::Array<G3D::Vector3> DrawGL2StageGrids::toPoints3D(const G3D::Array<G3D::Vector2>& lines) {
    G3D::Array<G3D::Vector3> points;
    points.reserve(size_t(lines.size()));
    for (const G3D::Vector2& p : lines)
        points.append(G3D::Vector3(p.x, p.y, 0.0f));
    return points;
}

void DrawGL2StageGrids::drawGrids(G3D::RenderDevice* device, const CanvasBaseSettings& view,
                                  const std::shared_ptr<Panel>& panel) {
    if (!view.showGrids())
        return;
    if (view.gridsSettings().enableSubdivisions)
        drawSubdivisionGrid(device, view, panel);
    if (view.gridsSettings().enableMeasured)
        drawMeasuredGrid(device, view, panel);
}

void DrawGL2StageGrids::drawSubdivisionGrid(G3D::RenderDevice* device, const CanvasBaseSettings& view,
                                            const std::shared_ptr<Panel>& panel) {
    initGL();
    const float width = lineWidth(view.zoom());
    G3D::Array<G3D::Vector2> lines;
    DrawGLGridsBase::drawSubdivisionGrid(view, panel, lines);
    m_line->draw(device, toPoints3D(lines), DrawGL2FastLine::Segments, view.gridsSettings().colorSubdivision, width,
                 -1);
}

void DrawGL2StageGrids::drawMeasuredGrid(G3D::RenderDevice* device, const CanvasBaseSettings& view,
                                         const std::shared_ptr<Panel>& panel) {
    initGL();
    const float width = lineWidth(view.zoom());
    G3D::Array<G3D::Vector2> lines;
    DrawGLGridsBase::drawMeasuredGrid(view, panel, lines);
    m_line->draw(device, toPoints3D(lines), DrawGL2FastLine::Segments, view.gridsSettings().colorMeasured, width, -1);
}
