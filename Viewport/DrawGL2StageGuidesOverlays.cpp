#include "Viewport/DrawGL2StageGuidesOverlays.h"

#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageTexture.h"
#include "Base/StringUtils.h"
#include "Core/Log.h"
#include "Core/OverlayText.h"
#include "Core/Panel.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "Viewport/DrawGL2FastLine.h"
#include "Viewport/DrawGL2FastRect2D.h"
#include "Viewport/DrawGLCanvasGuides.h"
#include "Viewport/DrawGLCanvasOverlays.h"

#include <QOpenGLFunctions_2_1>

#include <cmath>

namespace {

constexpr const char* kNoFocalLength = " -- mm";
constexpr float kMinFocalLength = 0.01f;
// Gap between stacked overlays, in line spacings.
constexpr float kStackGap = 0.25f;
// The origin cross's two segments.
constexpr int kOriginCapacity = 4;

void deleteTexture(unsigned int& texture) {
    if (texture == 0)
        return;
    if (QOpenGLFunctions_2_1* gl = G3D::gl2Functions())
        gl->glDeleteTextures(1, &texture);
    texture = 0;
}

} // namespace

TextOverlayInfoGL2::~TextOverlayInfoGL2() {
    logStream() << "TextOverlayInfoGL2::~TextOverlayInfoGL2\n";
    removeGLTextures();
}

void TextOverlayInfoGL2::genGLTextures() {
    logStream() << "TextOverlayInfoGL2::genGLTextures\n";
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (!gl)
        return;
    gl->glGenTextures(1, &valueTexture);
    gl->glGenTextures(1, &labelTexture);
}

void TextOverlayInfoGL2::removeGLTextures() {
    logStream() << "TextOverlayInfoGL2::removeGLTextures\n";
    deleteTexture(valueTexture);
    deleteTexture(labelTexture);
    dirty = true;
}

DrawGL2StageGuidesOverlays::DrawGL2StageGuidesOverlays() {
    for (auto& item : m_items)
        item = std::make_unique<TextOverlayInfoGL2>();
}

DrawGL2StageGuidesOverlays::~DrawGL2StageGuidesOverlays() = default;

void DrawGL2StageGuidesOverlays::initGL() {
    if (m_initialised)
        return;
    m_rect = std::make_unique<DrawGL2FastRect2D>("unlit2.*");
    m_rect->initGL();
    m_line = std::make_unique<DrawGL2FastLine>();
    m_line->initGL();
    m_wrapper = G3D::Texture::createGLWrapper("textureMap", 0, 1, 1);
    for (auto& item : m_items)
        item->genGLTextures();
    m_initialised = true;
}

void DrawGL2StageGuidesOverlays::deleteGL() {
    if (!m_initialised)
        return;
    m_rect->deleteGL();
    m_rect.reset();
    m_line->deleteGL();
    m_line.reset();
    for (auto& item : m_items)
        item->removeGLTextures();
    m_wrapper.reset();
    m_initialised = false;
}

void DrawGL2StageGuidesOverlays::originPoints(float w, float h, float size, G3D::Vector2 out[4]) {
    const float l = size * h;
    out[0] = G3D::Vector2(std::ceil(w / 2.0f), std::ceil((h - l) / 2.0f));
    out[1] = G3D::Vector2(std::floor(w / 2.0f), std::ceil((h - l) / 2.0f + l));
    out[2] = G3D::Vector2(std::ceil((w - l) / 2.0f), std::ceil(h / 2.0f));
    out[3] = G3D::Vector2(std::floor((w - l) / 2.0f + l), std::ceil(h / 2.0f));
}

std::string DrawGL2StageGuidesOverlays::focalLengthText(float f) {
    if (f > -kMinFocalLength && f < kMinFocalLength)
        return kNoFocalLength;
    return G3D::format("%.2fmm", f);
}

void DrawGL2StageGuidesOverlays::drawBorder(G3D::RenderDevice* device, std::shared_ptr<ProjectSettings>,
                                            const std::shared_ptr<Panel>& panel) {
    initGL();
    drawBorder(device, panel, 1.0f, G3D::Color4(0, 0, 0, 1));
}

void DrawGL2StageGuidesOverlays::drawBorder(G3D::RenderDevice* device, const std::shared_ptr<Panel>& panel,
                                            float fraction, const G3D::Color4& colour) {
    initGL();
    if (!panel)
        return;
    const G3D::Rect2D frame =
        DrawGLCanvasGuides::regionRect(float(panel->canvasWidth()), float(panel->canvasHeight()), fraction);
    m_rect->drawPoly(device, frame, 0.0f, colour, 1.0f);
}

void DrawGL2StageGuidesOverlays::drawGuides(G3D::RenderDevice* device, std::shared_ptr<ProjectSettings> settings,
                                            const std::shared_ptr<Panel>& panel) {
    initGL();
    if (!settings)
        return;
    const std::shared_ptr<ProjectOverlaysGuidesSettings> guides = settings->overlaysGuidesSettings();
    if (!guides)
        return;
    if (settings->showStageActionSafeRegion())
        drawBorder(device, panel, guides->actionSafeRegion(), guides->actionSafeRegionColor());
    if (settings->showStageTitleSafeRegion())
        drawBorder(device, panel, guides->titleSafeRegion(), guides->titleSafeRegionColor());
    if (settings->showStageCanvasOrigin())
        drawOrigin(device, panel, guides->canvasOrigin(), guides->canvasOriginColor());
}

void DrawGL2StageGuidesOverlays::drawOrigin(G3D::RenderDevice* device, const std::shared_ptr<Panel>& panel, float size,
                                            const G3D::Color4& colour) {
    initGL();
    if (!panel)
        return;
    G3D::Vector2 p[4];
    originPoints(float(panel->canvasWidth()), float(panel->canvasHeight()), size, p);
    G3D::Array<G3D::Vector3> points;
    for (const G3D::Vector2& v : p)
        points.append(G3D::Vector3(v.x, v.y, 0));
    m_line->draw(device, points, DrawGL2FastLine::Segments, colour, 1.0f, kOriginCapacity);
}

void DrawGL2StageGuidesOverlays::drawOverlays(G3D::RenderDevice* device, std::shared_ptr<ProjectSettings> settings,
                                              const std::shared_ptr<Panel>& panel) {
    initGL();
    if (settings && panel && settings->showStagePanelTagColor()) {
        const std::shared_ptr<ProjectOverlaysGuidesSettings> guides = settings->overlaysGuidesSettings();
        PanelTagColor tag = PanelTagColorNone;
        if (guides && settings->panelTagColor(panel->uuid(), tag))
            drawThickBorder(device, panel, guides->tagColorWidth(),
                            G3D::Color4(DrawGLCanvasGuides::tagColor(tag), guides->tagColorOpacity()));
    }
    drawTextOverlays(device, std::move(settings), panel);
}

void DrawGL2StageGuidesOverlays::drawThickBorder(G3D::RenderDevice* device, const std::shared_ptr<Panel>& panel,
                                                 float width, const G3D::Color4& colour) {
    initGL();
    if (!panel)
        return;
    G3D::Rect2D bands[4];
    DrawGLCanvasGuides::thickBorderRects(float(panel->canvasWidth()), float(panel->canvasHeight()), width, bands);
    for (const G3D::Rect2D& band : bands)
        m_rect->drawFill(device, band, 0.0f, colour, nullptr, false);
}

void DrawGL2StageGuidesOverlays::drawTextOverlays(G3D::RenderDevice* device, std::shared_ptr<ProjectSettings> settings,
                                                  const std::shared_ptr<Panel>& panel) {
    initGL();
    if (m_dirty) {
        for (auto& item : m_items)
            item->dirty = true;
        m_dirty = false;
    }
    if (!settings || !panel)
        return;
    const std::shared_ptr<ProjectOverlaysGuidesSettings> overlays = settings->overlaysGuidesSettings();
    if (!overlays)
        return;
    const int W = panel->canvasWidth(), H = panel->canvasHeight();
    TextOverlayOffsets offsets;
    if (settings->showStagePanelDialogue())
        drawText(device, overlays->panelDialogueSettings(), panel->dialogueText(), *m_items[Dialogue], W, H, offsets);
    if (settings->showStagePanelCamera())
        drawText(device, overlays->panelCameraSettings(), panel->cameraText(), *m_items[Camera], W, H, offsets);
    if (settings->showStagePanelAction())
        drawText(device, overlays->panelActionSettings(), panel->actionText(), *m_items[Action], W, H, offsets);
    if (settings->showStagePanelTimeCode())
        drawText(device, overlays->panelTimeCodeSettings(),
                 panelTimeCodeText(settings->timingPanelOrderMap(), settings->timingPanelDurationsList(),
                                   settings->framesPerSecond(), panel->uuid()),
                 *m_items[TimeCode], W, H, offsets);
    if (settings->showStagePanelFocalLength())
        drawText(device, overlays->panelFocalLengthSettings(), focalLengthText(panel->stageCameraFocalLength()),
                 *m_items[FocalLength], W, H, offsets);
    if (settings->showStagePanelName())
        drawText(device, overlays->panelNameSettings(), panel->name(), *m_items[Name], W, H, offsets);
}

void DrawGL2StageGuidesOverlays::drawText(G3D::RenderDevice* device, std::shared_ptr<OverlayText> overlay,
                                          const std::string& value, TextOverlayInfoGL2& item, int canvasWidth,
                                          int canvasHeight, TextOverlayOffsets& offsets) {
    if (value.empty() || !overlay)
        return;
    const bool hasLabel = !overlay->prefix.empty();
    if (hasLabel && item.dirty)
        generateTextTexture(overlay, canvasWidth, canvasHeight, overlay->prefix, item.labelTexture, item.labelSize);
    if (item.dirty || value != item.value) {
        item.value = value;
        generateTextTexture(overlay, canvasWidth, canvasHeight, value, item.valueTexture, item.valueSize);
        item.dirty = false;
    }
    const TextOverlayLabelShift shift = labelShift(*overlay, item.valueSize, item.labelSize);
    if (hasLabel)
        drawTextTexture(device, *overlay, true, shift.labelX, shift.labelY, offsets, canvasWidth, canvasHeight,
                        item.labelTexture, item.labelSize);
    drawTextTexture(device, *overlay, false, shift.valueX, 0, offsets, canvasWidth, canvasHeight, item.valueTexture,
                    item.valueSize);

    setFontSize(overlayFontSize(*overlay, canvasHeight, fontSize()));
    const int s = TextOverlayOffsets::slot(overlay->verticalAlignment, overlay->horizontalAlignment);
    if (s >= 0)
        offsets.offsets[s] += int(getFontMetricsSpacing() * kStackGap);
}

G3D::Rect2D DrawGL2StageGuidesOverlays::placeText(const OverlayText& overlay, bool isLabel, int dx, int dy,
                                                  TextOverlayOffsets& offsets, int canvasWidth, int canvasHeight,
                                                  const G3D::Vector2int32& size) {
    const float W = float(canvasWidth), H = float(canvasHeight);
    const int TW = size.x, TH = size.y;
    // int() truncates toward zero, unlike the canvas view's floor.
    int mx = 0, my = 0;
    if (overlay.horizontalOffsetUnits == 1)
        mx = int(W * overlay.horizontalOffset / 100.0f);
    else if (overlay.horizontalOffsetUnits == 0)
        mx = int(overlay.horizontalOffset);
    if (overlay.verticalOffsetUnits == 2)
        my = int(H * overlay.verticalOffset / 100.0f);
    else if (overlay.verticalOffsetUnits == 0)
        my = int(overlay.verticalOffset);

    int x = mx;
    if (overlay.horizontalAlignment == 2)
        x = canvasWidth - mx - TW;
    else if (overlay.horizontalAlignment == 1)
        x = int(W * 0.5f - float(TW) * 0.5f);

    const int s = TextOverlayOffsets::slot(overlay.verticalAlignment, overlay.horizontalAlignment);
    int y = my;
    if (s >= 0) {
        if (overlay.verticalAlignment == 0)
            y = my + offsets.offsets[s];
        else if (overlay.verticalAlignment == 1)
            y = int(H * 0.5f - float(TH) * 0.5f) - offsets.offsets[s];
        else
            y = canvasHeight - my - TH - offsets.offsets[s];
        if (!isLabel)
            offsets.offsets[s] += TH;
    }
    return G3D::Rect2D::xyxy(float(x + dx), float(y + dy), float(x + dx + TW), float(y + dy + TH));
}

void DrawGL2StageGuidesOverlays::drawTextTexture(G3D::RenderDevice* device, const OverlayText& overlay, bool isLabel,
                                                 int dx, int dy, TextOverlayOffsets& offsets, int canvasWidth,
                                                 int canvasHeight, unsigned int texture,
                                                 const G3D::Vector2int32& size) {
    if (texture == 0)
        return;
    const G3D::Rect2D rect = placeText(overlay, isLabel, dx, dy, offsets, canvasWidth, canvasHeight, size);
    if (!m_rect || !m_wrapper)
        return;
    m_wrapper->setGLTextureID(texture);
    m_rect->drawFill(device, rect, 0.0f, G3D::Color4(1, 1, 1, 1), m_wrapper, false);
}

void DrawGL2StageGuidesOverlays::generateTextTexture(std::shared_ptr<OverlayText> overlay, int, int canvasHeight,
                                                     const std::string& text, unsigned int texture,
                                                     G3D::Vector2int32& size) {
    if (!overlay)
        return;
    QImage image;
    if (!rasteriseText(*overlay, canvasHeight, text, image))
        return;
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (image.width() == 0 || image.height() == 0 || !gl || texture == 0 || image.format() != QImage::Format_RGBA8888) {
        logStream() << "FAIL " << image.width() << " " << image.height() << "\n";
        return;
    }
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.constBits());
    size = G3D::Vector2int32(image.width(), image.height());
}
