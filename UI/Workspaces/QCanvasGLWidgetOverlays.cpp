// The canvas view's own overlays that follow the preferences and the
// pointer: the brush outline, the rulers, the loading picture and the split
// cells' selection marks, and the preference looks copied into the view's
// drawing settings before each frame.

#include "UI/Workspaces/QCanvasGLWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/Viewport/ViewportInputBase.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Texture.h"
#include "Core/BrushPreset.h"
#include "Core/SimpleImage.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "Viewport/DrawGLCanvasBrush.h"
#include "Viewport/DrawGLFastRect2D.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

namespace {

// The two structs are separate types, so the fields are carried over one by one. A setting added
// to both sides stays at its old value in the drawing settings until it gets a line here.
void copyOnionskin(const CanvasOnionskinPreferences& from, CanvasOnionskinGLSettings& to) {
    to.level = from.level;
    to.filter = from.filter;
    to.type = from.type;
    to.excludeStage = from.excludeStage;
    to.mode = from.mode;
    to.opacityStarting = from.opacityStarting;
    to.opacityReduction = from.opacityReduction;
    to.colorisation = from.colorisation;
}

} // namespace

// Returns true when the copied onion skin or light box values differ from those held before, so
// the caller can tell a changed look from an unchanged one. Without preferences the settings stay
// as they are and the result is false.
bool QCanvasGLWidget::applyCanvasPreferences(CanvasGLSettings& settings) const {
    const CanvasPreferences* prefs = appCanvasPreferences();
    if (!prefs)
        return false;
    // Copies by value, taken before the writes below. References would follow the new values, and
    // the comparison at the end would find no difference.
    const CanvasOnionskinGLSettings prevBefore = settings.onionPrevSettings();
    const CanvasOnionskinGLSettings nextBefore = settings.onionNextSettings();
    const CanvasLightBoxGLSettings boxBefore = settings.lightBoxSettings();
    copyOnionskin(prefs->onionskinPrev(), settings.onionPrevSettings());
    copyOnionskin(prefs->onionskinNext(), settings.onionNextSettings());
    CanvasLightBoxGLSettings& box = settings.lightBoxSettings();
    box.type = prefs->lightBox().type;
    box.excludeStage = prefs->lightBox().excludeStage;
    box.opacity = prefs->lightBox().opacity;
    box.desaturate = prefs->lightBox().desaturate;
    // The grid settings are applied as well, but a change in them does not show in the returned
    // value.
    prefs->grids().applyTo(settings.gridsSettings());
    return settings.onionPrevSettings() != prevBefore || settings.onionNextSettings() != nextBefore ||
           settings.lightBoxSettings() != boxBefore;
}

// ---- Brush outline ---------------------------------------------------------------

QCanvasGLWidget::BrushOutline QCanvasGLWidget::brushOutline(const BrushPreset& preset, float zoom,
                                                            float viewRotation, const G3D::Vector2& position,
                                                            const G3D::Vector2& tilt) {
    BrushOutline o;
    // The preset's radius scaled to the view: a radius of 20 at zoom 0.5 gives an outline radius
    // of 10.
    const float r = preset.radius() * zoom;
    o.radius = r;
    o.angle = preset.rotation() - viewRotation;
    if (preset.rotationDynamics() == BrushDynamicsTilt)
        o.angle += -tilt.angle() + float(M_PI / 2.0);
    // A null tip, or one with an empty side, makes the outline a plain oval. The size test also
    // keeps the divisions further down away from zero.
    const SimpleImage* tip = preset.sampleTextureActive() ? preset.sampleTexture().get() : nullptr;
    o.textured = tip && tip->width > 0 && tip->height > 0;
    if (!o.textured) {
        o.box = G3D::Rect2D::xyxy(position.x - r, position.y - r, position.x + r, position.y + r);
        // One pixel of margin on each side leaves room for the line drawn along the edge.
        o.bounds = G3D::Rect2D::xyxy(position.x - r - 1.0f, position.y - r - 1.0f, position.x + r + 1.0f,
                                     position.y + r + 1.0f);
        return o;
    }
    const float w = float(tip->width), h = float(tip->height);
    float rx = r, ry = r;
    // The longer side of the tip keeps the full radius and the shorter one shrinks in proportion.
    // A tip of 200 by 100 with r = 40 gives rx = 40 and ry = 20, before the shape factor narrows
    // ry further.
    if (h < w)
        ry = h / w * r;
    else
        rx = w / h * r;
    ry *= preset.shape();
    o.box = G3D::Rect2D::xyxy(position.x - rx, position.y - ry, position.x + rx, position.y + ry);
    // The box itself stays unrotated, since the angle is handed to the drawing separately. The
    // bounds have to hold the turned corners, because the refresh area and the scissor rectangle
    // are both taken from them.
    for (const G3D::Vector2& corner :
         {G3D::Vector2(o.box.x0(), o.box.y0()), G3D::Vector2(o.box.x1(), o.box.y0()),
          G3D::Vector2(o.box.x1(), o.box.y1()), G3D::Vector2(o.box.x0(), o.box.y1())})
        o.bounds.add(DrawGLFastRect2D::rotateAboutCentre(corner, position, o.angle));
    return o;
}

// A paint tool used with the stylus eraser end takes the erase brush, so the outline shows the
// size that will really be erased. Null means that the current tool has no brush outline.
std::shared_ptr<BrushPreset> QCanvasGLWidget::brushOutlinePreset() const {
    CanvasToolsSettings* t = tools();
    if (!t)
        return nullptr;
    if (t->currentTool() == CanvasToolEraser || (t->currentTool() == CanvasToolPaint && m_stylusEraser))
        return t->eraseBrush();
    if (t->currentTool() == CanvasToolPaint)
        return t->paintBrush();
    return nullptr;
}

// With no preferences the outline counts as permanently shown; in the other modes it is hidden
// while a stroke is active.
bool QCanvasGLWidget::brushOutlineVisible() const {
    if (!m_mouseInside || !brushOutlinePreset())
        return false;
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool always = !prefs || prefs->brushOverlayMode() == CanvasBrushOverlayAlways;
    return always || !m_strokeActive;
}

// The canvas under the outline of this frame and of the last one is drawn
// again, so the outline never leaves a trail. While a hidden-while-drawing
// stroke has not moved, the outline of before the press still goes.
G3D::Rect2D QCanvasGLWidget::brushOutlineRefreshArea(const CanvasGLSettings& settings) const {
    // Starts from the rectangle recorded by paintBrushOutline, then adds the outline at the
    // current and at the previous pointer position.
    G3D::Rect2D area = m_lastBrushOutlineRect;
    const std::shared_ptr<BrushPreset> preset = brushOutlinePreset();
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool always = !prefs || prefs->brushOverlayMode() == CanvasBrushOverlayAlways;
    if (m_mouseInside && preset && (always || !m_strokeActive || m_strokeNotMoved)) {
        const ViewportInputBase& in = *input();
        for (const G3D::Vector2& p : {in.curentMousePos(), in.prevMousePos()})
            area.merge(brushOutline(*preset, settings.zoom(), settings.rotation(), p, in.tabletTilt()).bounds);
    }
    return area.expand(1.0f);
}

// Turns the pointer into a position inside its own split cell. With cells 400 wide, a pointer at x
// = 950 lies in column 2 and becomes 950 - 800 = 150. Outside the cells it returns false and
// leaves the position untouched.
bool QCanvasGLWidget::splitCellPointer(G3D::Vector2& position) const {
    const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(m_layoutMode, m_viewWidth, m_viewHeight);
    const G3D::Vector2 p = input()->curentMousePos();
    int column = 0, row = 0;
    if (!g.cellAt(int(p.x), int(p.y), column, row))
        return false;
    position = p - G3D::Vector2(float(column * g.cellWidth), float(row * g.cellHeight));
    return true;
}

void QCanvasGLWidget::paintBrushOutline(const CanvasGLSettings& settings, const G3D::Vector2& position) {
    // Reset before the early return, so that a frame without an outline leaves no old rectangle
    // for the next refresh.
    m_lastBrushOutlineRect = G3D::Rect2D();
    const std::shared_ptr<BrushPreset> preset = brushOutlinePreset();
    if (!brushOutlineVisible() || !preset)
        return;
    G3D::Core::RenderDevice* device = renderDevice();
    QOpenGLFunctions_3_3_Core* gl = device->gl();
    const ViewportInputBase& in = *input();
    const BrushOutline o = brushOutline(*preset, settings.zoom(), settings.rotation(), position, in.tabletTilt());
    const std::shared_ptr<SimpleImage> tip = o.textured ? preset->sampleTextureAdjusted() : nullptr;
    // Only a single-channel tip is drawn as a texture; a missing tip or one with other channels
    // falls back to the oval.
    if (tip && tip->channels() == 1) {
        // The padded part of the tip's texture lies beyond the box: only the
        // outline's own rectangle is drawn into.
        const int H = settings.height();
        const int x0 = int(std::floor(o.bounds.x0())), y0 = int(std::floor(o.bounds.y0()));
        const int x1 = int(std::ceil(o.bounds.x1())), y1 = int(std::ceil(o.bounds.y1()));
        gl->glEnable(GL_SCISSOR_TEST);
        // OpenGL counts scissor rows from the bottom while the bounds count from the top. In a
        // view 600 high, bounds from y = 100 to 140 start at 600 - 140 = 460 and are 40 high.
        gl->glScissor(x0, H - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        m_brushDrawer->drawTexture(device, o.box, o.angle, settings.zoom() * 10.0f, tip);
        gl->glDisable(GL_SCISSOR_TEST);
    } else {
        m_brushDrawer->drawOval(device, position, o.radius, preset->fallOff(), preset->shape(), o.angle);
    }
    m_lastBrushOutlineRect = o.bounds;
}

// ---- Loading picture and split-cell marks --------------------------------------

void QCanvasGLWidget::paintLoadingOverlay(int x, int y, float scale) {
    G3D::Core::RenderDevice* device = renderDevice();
    const bool high = QBaseGLWidget::pixelRatio() > 1.0f;
    const unsigned name = high ? m_loadingOverlayTexture2x : m_loadingOverlayTexture;
    if (!name || !device)
        return;
    const float d = high ? 2.0f : 1.0f;
    // The picture measures 105 by 30 units, doubled for the high density texture: 210 by 60 at
    // scale 1. The given point is its lower left corner, so the label reaches upwards from y.
    const float w = std::floor(105.0f * d * scale), h = std::floor(30.0f * d * scale);
    const G3D::Rect2D label = G3D::Rect2D::xyxy(float(x), float(y) - h, float(x) + w, float(y));
    const CanvasPreferences* prefs = appCanvasPreferences();
    const G3D::Color3 exterior = prefs ? prefs->exteriorColor() : G3D::Color3(0.2f, 0.2f, 0.2f);
    // The exterior colour goes down first and shows through wherever the picture is transparent.
    rectDrawer()->drawFill(device, label, 0.0f, G3D::Color4(exterior, 1.0f), nullptr);
    auto texture = G3D::Core::Texture::fromGLTexture("loadingOverlay", name, G3D::Core::Texture::Dimension::DIM_2D,
                                                     G3D::Core::Texture::Format::RGBA8);
    rectDrawer()->drawFill(device, label, 0.0f, G3D::Color4(1, 1, 1, 1), texture);
}

void QCanvasGLWidget::paintCheckboxOverlay(int x, int y, float scale, bool ticked) {
    G3D::Core::RenderDevice* device = renderDevice();
    const bool high = QBaseGLWidget::pixelRatio() > 1.0f;
    const unsigned name = high ? m_checkboxTexture2x : m_checkboxTexture;
    // Without the tick texture the whole checkbox is left out, even when it would be drawn
    // unticked.
    if (!name || !device)
        return;
    const float s = QBaseGLWidget::pixelRatio() * scale;
    const float bx = float(x + 1), by = float(y + 1);
    const G3D::Rect2D box = G3D::Rect2D::xywh(bx, by, std::floor(16.0f * s), std::floor(16.0f * s));
    // The tick is inset by one scaled unit on each side: with s = 2 the box is 32 wide and the
    // mark 28, starting 2 further in.
    const G3D::Rect2D mark = G3D::Rect2D::xywh(bx + s, by + s, std::floor(14.0f * s), std::floor(14.0f * s));
    rectDrawer()->drawFill(device, box, 0.0f, G3D::Color4(1, 1, 1, 0.7f), nullptr);
    if (ticked) {
        auto texture = G3D::Core::Texture::fromGLTexture(
            "checkboxTick", name, G3D::Core::Texture::Dimension::DIM_2D, G3D::Core::Texture::Format::RGBA8);
        rectDrawer()->drawFill(device, mark, 0.0f, G3D::Color4(0, 0, 0, 1), texture);
    }
    // The frame is drawn last so that neither the fill nor the tick covers it.
    rectDrawer()->drawPoly(device, box, 0.0f, G3D::Color4(0, 0, 0, 0.7f), s, true);
}
