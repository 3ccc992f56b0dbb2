#include "Viewport/DrawGLCanvasGuides.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Core/Panel.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "Viewport/DrawGLFastLine.h"
#include "Viewport/DrawGLFastRect2D.h"

#include <cmath>

DrawGLCanvasGuides::DrawGLCanvasGuides() = default;

DrawGLCanvasGuides::~DrawGLCanvasGuides() = default;

void DrawGLCanvasGuides::initGL() {
    if (m_initialised)
        return;
    m_rect = std::make_unique<DrawGLFastRect2D>();
    m_rect->initGL();
    m_line = std::make_unique<DrawGLFastLine>();
    m_line->initGL();
    m_initialised = true;
}

void DrawGLCanvasGuides::deleteGL() {
    if (!m_initialised)
        return;
    m_rect->deleteGL();
    m_rect.reset();
    m_line->deleteGL();
    m_line.reset();
    m_initialised = false;
}

float DrawGLCanvasGuides::guideLineWidth(float zoom) { return zoom >= 1.0f ? 1.0f : 1.0f / zoom; }

G3D::Rect2D DrawGLCanvasGuides::regionRect(float w, float h, float f) {
    const float x0 = (1.0f - f) * w / 2.0f;
    const float y0 = (1.0f - f) * h / 2.0f;
    return G3D::Rect2D::xyxy(x0, y0, x0 + f * w, y0 + f * h);
}

void DrawGLCanvasGuides::originArms(float w, float h, float size, bool snap, G3D::Vector2 out[4]) {
    const float l = size * h;
    out[0] = G3D::Vector2(w / 2.0f, (h - l) / 2.0f);
    out[1] = G3D::Vector2(w / 2.0f, (h - l) / 2.0f + l);
    out[2] = G3D::Vector2((w - l) / 2.0f, h / 2.0f);
    out[3] = G3D::Vector2((w - l) / 2.0f + l, h / 2.0f);
    if (!snap)
        return;
    out[0] = G3D::Vector2(std::ceil(out[0].x), std::ceil(out[0].y));
    out[1] = G3D::Vector2(std::ceil(out[1].x), std::floor(out[1].y));
    out[2] = G3D::Vector2(std::ceil(out[2].x), std::ceil(out[2].y));
    out[3] = G3D::Vector2(std::floor(out[3].x), std::ceil(out[3].y));
}

void DrawGLCanvasGuides::thickBorderRects(float w, float h, float t, G3D::Rect2D out[4]) {
    const float a = h * t / 2.0f;
    const float b = w * t / 2.0f;
    out[0] = G3D::Rect2D::xyxy(-1, -1, w + 1, a - 1);
    out[1] = G3D::Rect2D::xyxy(-1, h + 1 - a, w + 1, h + 1);
    out[2] = G3D::Rect2D::xyxy(-1, a - 1, -1 + b, h + 1 - a);
    out[3] = G3D::Rect2D::xyxy(w + 1 - b, a - 1, w + 1, h + 1 - a);
}

G3D::Color3 DrawGLCanvasGuides::tagColor(int tag) {
    switch (tag) {
    case PanelTagColorGreen: return G3D::Color3::green();
    case PanelTagColorYellow: return G3D::Color3::yellow();
    case PanelTagColorRed: return G3D::Color3::red();
    case PanelTagColorBlue: return G3D::Color3::blue();
    case PanelTagColorPurple: return G3D::Color3::purple();
    default: return G3D::Color3();
    }
}

void DrawGLCanvasGuides::drawBorder(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                    const std::shared_ptr<Panel>& panel) {
    initGL();
    drawBorder(device, view, panel, 1.0f, G3D::Color4(G3D::Color3::black(), 1.0f), guideLineWidth(view.zoom()));
}

void DrawGLCanvasGuides::drawBorder(G3D::Core::RenderDevice* device, const CanvasBaseSettings&,
                                    const std::shared_ptr<Panel>& panel, float fraction, const G3D::Color4& colour,
                                    const float& width) {
    initGL();
    if (!panel)
        return;
    const G3D::Rect2D r = regionRect(float(panel->canvasWidth()), float(panel->canvasHeight()), fraction);
    m_rect->drawPoly(device, r, 0.0f, colour, width, false);
}

void DrawGLCanvasGuides::drawGuides(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                    std::shared_ptr<ProjectOverlaysGuidesSettings> guides,
                                    const std::shared_ptr<Panel>& panel) {
    initGL();
    if (!guides)
        return;
    const float width = guideLineWidth(view.zoom());
    if (view.showActionSafeRegion())
        drawBorder(device, view, panel, guides->actionSafeRegion(), guides->actionSafeRegionColor(), width);
    if (view.showTitleSafeRegion())
        drawBorder(device, view, panel, guides->titleSafeRegion(), guides->titleSafeRegionColor(), width);
    if (view.showCanvasOrigin())
        drawOrigin(device, view, panel, guides->canvasOrigin(), guides->canvasOriginColor(), width);
}

void DrawGLCanvasGuides::drawOrigin(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                    const std::shared_ptr<Panel>& panel, float size, const G3D::Color4& colour,
                                    const float& width) {
    initGL();
    if (!panel)
        return;
    G3D::Array<G3D::Vector2> arms(4);
    originArms(float(panel->canvasWidth()), float(panel->canvasHeight()), size,
               view.letterboxFit() || view.rotation() == 0.0f, arms.data());
    m_line->draw(device, arms, DrawGLFastLine::Segments, colour, width);
}

void DrawGLCanvasGuides::drawColorTag(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                      std::shared_ptr<ProjectSettings> project, const std::shared_ptr<Panel>& panel) {
    initGL();
    if (!project || !panel)
        return;
    const std::shared_ptr<ProjectOverlaysGuidesSettings> guides = project->overlaysGuidesSettings();
    PanelTagColor tag = PanelTagColorNone;
    if (!guides || !view.showPanelTagColor() || !project->panelTagColor(panel->uuid(), tag))
        return;
    drawThickBorder(device, view, panel, guides->tagColorWidth(),
                    G3D::Color4(tagColor(tag), guides->tagColorOpacity()));
}

void DrawGLCanvasGuides::drawThickBorder(G3D::Core::RenderDevice* device, const CanvasBaseSettings&,
                                         const std::shared_ptr<Panel>& panel, float width, const G3D::Color4& colour) {
    initGL();
    if (!panel)
        return;
    G3D::Rect2D bands[4];
    thickBorderRects(float(panel->canvasWidth()), float(panel->canvasHeight()), width, bands);
    for (const G3D::Rect2D& band : bands)
        m_rect->drawFill(device, band, 0.0f, colour, nullptr);
}
