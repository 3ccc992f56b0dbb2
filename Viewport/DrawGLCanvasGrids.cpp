#include "Viewport/DrawGLCanvasGrids.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Viewport/DrawGLFastLine.h"

DrawGLCanvasGrids::DrawGLCanvasGrids() = default;

DrawGLCanvasGrids::~DrawGLCanvasGrids() = default;

void DrawGLCanvasGrids::initGL() {
    if (m_initialised)
        return;
    m_line = std::make_unique<DrawGLFastLine>();
    m_line->initGL();
    m_initialised = true;
}

void DrawGLCanvasGrids::deleteGL() {
    if (!m_initialised)
        return;
    m_line->deleteGL();
    m_line.reset();
    m_initialised = false;
}

void DrawGLCanvasGrids::drawGrids(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                  const std::shared_ptr<Panel>& panel) {
    if (!view.showGrids())
        return;
    if (view.gridsSettings().enableSubdivisions)
        drawSubdivisionGrid(device, view, panel);
    if (view.gridsSettings().enableMeasured)
        drawMeasuredGrid(device, view, panel);
}

void DrawGLCanvasGrids::drawSubdivisionGrid(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                            const std::shared_ptr<Panel>& panel) {
    initGL();
    G3D::Array<G3D::Vector2> lines;
    DrawGLGridsBase::drawSubdivisionGrid(view, panel, lines);
    m_line->draw(device, lines, DrawGLFastLine::Segments, view.gridsSettings().colorSubdivision,
                 lineWidth(view.zoom()));
}

void DrawGLCanvasGrids::drawMeasuredGrid(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                         const std::shared_ptr<Panel>& panel) {
    initGL();
    G3D::Array<G3D::Vector2> lines;
    DrawGLGridsBase::drawMeasuredGrid(view, panel, lines);
    m_line->draw(device, lines, DrawGLFastLine::Segments, view.gridsSettings().colorMeasured, lineWidth(view.zoom()));
}
