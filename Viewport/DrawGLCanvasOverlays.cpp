#include "Viewport/DrawGLCanvasOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/Texture.h"
#include "Base/StringUtils.h"
#include "Core/Log.h"
#include "Core/OverlayText.h"
#include "Core/Panel.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "Viewport/DrawGLFastRect2D.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kNoTimeCode = "--:--:-- - --:--:--";
constexpr const char* kCanvasNoFocalLength = " -- mm";
constexpr float kCanvasMaxFocalLength = 100000000.0f;
constexpr float kCanvasMinFocalLength = 0.01f;
// Gap between stacked overlays, in line spacings.
constexpr float kCanvasStackGap = 0.25f;

struct MinutesSecondsFrames {
    float minutes, seconds, frames;
};

MinutesSecondsFrames splitFrames(int32_t n, int32_t fps) {
    const float s = std::floor(float(n) / float(fps));
    const float m = std::floor(s / 60.0f);
    const float h = std::floor(m / 60.0f);
    return {m - 60.0f * h, s - 60.0f * m, float(n % fps)};
}

void deleteCanvasTexture(unsigned int& texture) {
    if (texture == 0)
        return;
    if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions())
        gl->glDeleteTextures(1, &texture);
    texture = 0;
}

} // namespace

TextCanvasOverlayInfoGL::~TextCanvasOverlayInfoGL() {
    logStream() << "TextCanvasOverlayInfoGL::~TextCanvasOverlayInfoGL\n";
    removeGLTextures();
}

void TextCanvasOverlayInfoGL::genGLTextures() {
    logStream() << "TextCanvasOverlayInfoGL::genGLTextures\n";
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl)
        return;
    gl->glGenTextures(1, &valueTexture);
    gl->glGenTextures(1, &labelTexture);
}

void TextCanvasOverlayInfoGL::removeGLTextures() {
    logStream() << "TextCanvasOverlayInfoGL::removeGLTextures\n";
    deleteCanvasTexture(valueTexture);
    deleteCanvasTexture(labelTexture);
    dirty = true;
}

int TextOverlayOffsets::slot(int verticalAnchor, int horizontalAlignment) {
    if (verticalAnchor < 0 || verticalAnchor > 2 || horizontalAlignment < 0 || horizontalAlignment > 2)
        return -1;
    // Rows bottom, middle, top; columns right, centre, left.
    return (2 - verticalAnchor) * 3 + (2 - horizontalAlignment);
}

std::string panelTimeCodeText(const std::map<std::string, uint64_t>& orderMap, const std::deque<int32_t>& durationsList,
                              int32_t framesPerSecond, const std::string& panelUuid) {
    const auto found = orderMap.find(panelUuid);
    // A position the durations do not cover is as unknown as a missing panel.
    if (found == orderMap.end() || found->second >= durationsList.size())
        return kNoTimeCode;
    const size_t p = size_t(found->second);
    const int32_t fps = std::max<int32_t>(1, framesPerSecond);
    const MinutesSecondsFrames start = splitFrames(p == 0 ? 0 : durationsList[p - 1], fps);
    const MinutesSecondsFrames end = splitFrames(durationsList[p], fps);
    return G3D::format("%02.0f:%02.0f:%02.0f - %02.0f:%02.0f:%02.0f", start.minutes, start.seconds, start.frames,
                       end.minutes, end.seconds, end.frames);
}

std::string panelFocalLengthText(float f) {
    if (f > kCanvasMaxFocalLength || (f > -kCanvasMinFocalLength && f < kCanvasMinFocalLength) || std::isnan(f))
        return kCanvasNoFocalLength;
    return G3D::format("%.2fmm", f);
}

G3D::Rect2D placeTextTexture(const OverlayText& overlay, bool isLabel, int dx, int dy, TextOverlayOffsets& offsets,
                             int canvasWidth, int canvasHeight, const G3D::Vector2int32& size) {
    const float W = float(canvasWidth), H = float(canvasHeight);
    const int TW = size.x, TH = size.y;
    int mx = 0, my = 0;
    if (overlay.horizontalOffsetUnits == 1)
        mx = int(std::floor(W * overlay.horizontalOffset / 100.0f));
    else if (overlay.horizontalOffsetUnits == 0)
        mx = int(std::floor(overlay.horizontalOffset));
    if (overlay.verticalOffsetUnits == 2)
        my = int(std::floor(H * overlay.verticalOffset / 100.0f));
    else if (overlay.verticalOffsetUnits == 0)
        my = int(std::floor(overlay.verticalOffset));

    int x = mx;
    if (overlay.horizontalAlignment == 2)
        x = canvasWidth - mx - TW;
    else if (overlay.horizontalAlignment == 1)
        x = int(std::floor(W * 0.5f - float(TW) * 0.5f));

    const int s = TextOverlayOffsets::slot(overlay.verticalAlignment, overlay.horizontalAlignment);
    int y = my;
    if (s >= 0) {
        if (overlay.verticalAlignment == 0)
            y = my + offsets.offsets[s];
        else if (overlay.verticalAlignment == 1)
            y = int(std::floor(H * 0.5f - float(TH) * 0.5f)) - offsets.offsets[s];
        else
            y = canvasHeight - my - TH - offsets.offsets[s];
        if (!isLabel)
            offsets.offsets[s] += TH;
    }
    return G3D::Rect2D::xyxy(float(x + dx), float(y + dy), float(x + dx + TW), float(y + dy + TH));
}

TextOverlayLabelShift labelShift(const OverlayText& overlay, const G3D::Vector2int32& valueSize,
                                 const G3D::Vector2int32& labelSize) {
    TextOverlayLabelShift shift;
    if (overlay.prefix.empty())
        return shift;
    const int VW = valueSize.x, LW = labelSize.x, VH = valueSize.y, LH = labelSize.y;
    if (overlay.horizontalAlignment == 0)
        shift.valueX = LW;
    else if (overlay.horizontalAlignment == 1)
        shift.labelX = -(VW / 2 + LW / 2);
    else if (overlay.horizontalAlignment == 2)
        shift.labelX = -VW;
    if (overlay.verticalAlignment == 2)
        shift.labelY = LH - VH;
    return shift;
}

DrawGLCanvasOverlays::DrawGLCanvasOverlays() {
    for (auto& item : m_items)
        item = std::make_unique<TextCanvasOverlayInfoGL>();
}

DrawGLCanvasOverlays::~DrawGLCanvasOverlays() = default;

void DrawGLCanvasOverlays::initGL() {
    if (m_initialised)
        return;
    m_rect = std::make_unique<DrawGLFastRect2D>();
    m_rect->initGL();
    m_wrapper = G3D::Core::Texture::fromGLTexture("textureMap", 0, G3D::Core::Texture::Dimension::DIM_2D,
                                                  G3D::Core::Texture::Format::RGBA8);
    for (auto& item : m_items)
        item->genGLTextures();
    m_initialised = true;
}

void DrawGLCanvasOverlays::deleteGL() {
    if (!m_initialised)
        return;
    m_rect->deleteGL();
    m_rect.reset();
    for (auto& item : m_items)
        item->removeGLTextures();
    m_wrapper.reset();
    m_initialised = false;
}

void DrawGLCanvasOverlays::drawOverlays(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                        std::shared_ptr<ProjectSettings> settings,
                                        const std::shared_ptr<Panel>& panel) {
    initGL();
    drawTextOverlays(device, view, std::move(settings), panel);
}

void DrawGLCanvasOverlays::drawTextOverlays(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                                            std::shared_ptr<ProjectSettings> settings,
                                            const std::shared_ptr<Panel>& panel) {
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
    if (view.showPanelDialogue())
        drawText(device, overlays->panelDialogueSettings(), panel->dialogueText(), *m_items[Dialogue], view, W, H,
                 offsets);
    if (view.showPanelCamera())
        drawText(device, overlays->panelCameraSettings(), panel->cameraText(), *m_items[Camera], view, W, H, offsets);
    if (view.showPanelAction())
        drawText(device, overlays->panelActionSettings(), panel->actionText(), *m_items[Action], view, W, H, offsets);
    if (view.showPanelTimeCode())
        drawText(device, overlays->panelTimeCodeSettings(),
                 panelTimeCodeText(settings->timingPanelOrderMap(), settings->timingPanelDurationsList(),
                                   settings->framesPerSecond(), panel->uuid()),
                 *m_items[TimeCode], view, W, H, offsets);
    if (view.showPanelFocalLength())
        drawText(device, overlays->panelFocalLengthSettings(), panelFocalLengthText(panel->stageCameraFocalLength()),
                 *m_items[FocalLength], view, W, H, offsets);
    if (view.showPanelName())
        drawText(device, overlays->panelNameSettings(), panel->name(), *m_items[Name], view, W, H, offsets);
}

void DrawGLCanvasOverlays::drawText(G3D::Core::RenderDevice* device, std::shared_ptr<OverlayText> overlay,
                                    const std::string& value, TextCanvasOverlayInfoGL& item,
                                    const CanvasBaseSettings& view, int canvasWidth, int canvasHeight,
                                    TextOverlayOffsets& offsets) {
    if (value.empty() || !overlay)
        return;
    const bool hasLabel = !overlay->prefix.empty();
    if (hasLabel && item.dirty)
        generateTextTexture(overlay, view, canvasWidth, canvasHeight, overlay->prefix, item.labelTexture,
                            item.labelSize);
    if (item.dirty || value != item.value) {
        item.value = value;
        generateTextTexture(overlay, view, canvasWidth, canvasHeight, value, item.valueTexture, item.valueSize);
        item.dirty = false;
    }
    const TextOverlayLabelShift shift = labelShift(*overlay, item.valueSize, item.labelSize);
    if (hasLabel)
        drawTextTexture(device, *overlay, true, shift.labelX, shift.labelY, view, offsets, canvasWidth, canvasHeight,
                        item.labelTexture, item.labelSize);
    drawTextTexture(device, *overlay, false, shift.valueX, 0, view, offsets, canvasWidth, canvasHeight,
                    item.valueTexture, item.valueSize);

    setFontSize(overlayFontSize(*overlay, canvasHeight, fontSize()));
    const int s = TextOverlayOffsets::slot(overlay->verticalAlignment, overlay->horizontalAlignment);
    if (s >= 0)
        offsets.offsets[s] += int(getFontMetricsSpacing() * kCanvasStackGap);
}

void DrawGLCanvasOverlays::drawTextTexture(G3D::Core::RenderDevice* device, const OverlayText& overlay, bool isLabel,
                                           int dx, int dy, const CanvasBaseSettings&, TextOverlayOffsets& offsets,
                                           int canvasWidth, int canvasHeight, unsigned int texture,
                                           const G3D::Vector2int32& size) {
    if (texture == 0)
        return;
    const G3D::Rect2D rect = placeTextTexture(overlay, isLabel, dx, dy, offsets, canvasWidth, canvasHeight, size);
    if (!m_rect || !m_wrapper)
        return;
    m_wrapper->setGLTextureID(texture);
    m_rect->drawFill(device, rect, 0.0f, G3D::Color4(1, 1, 1, 1), m_wrapper);
}
