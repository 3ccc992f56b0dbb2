/*
 * Draws frames, a centred cross, a colour band and stacked text blocks into a QImage, with the
 * panel's canvas size as the coordinate range. The shapes are painted without antialiasing and the
 * texts with it. A text passes from drawTextOverlays, which holds one GuidesTextOffsets for the
 * call, through drawText to the placing generateText, which measures the block, claims room at its
 * anchor and hands label and text to the painting generateText. The font travels between these
 * steps in m_font rather than as an argument, so setFontSize has to run before a step measures or
 * paints. The colour band is painted before the texts, which therefore lie over it.
 */
#include "App/Drawing/DrawSkiaCanvasGuidesOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Core/Log.h"
#include "Core/OverlayText.h"
#include "Core/Panel.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The result has at least one entry: an empty text gives one empty line, and a line feed at the
// end gives an empty last line. "a\n\nb" gives three lines, so blank lines keep their height in
// the block.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

QColor qcolor(const G3D::Color4& colour) {
    // fromRgba keeps the alpha; building a QColor straight from a packed QRgb would make the
    // colour opaque.
    return QColor::fromRgba(DrawSkiaBase::argb(colour));
}

// A painter on the surface without antialiasing, as the guide primitives
// draw.
class SurfacePainter : public QPainter {
public:
    explicit SurfacePainter(QImage& surface) : QPainter(&surface) {
        setRenderHint(QPainter::Antialiasing, false);
        resetTransform();
    }
};

// Formats a frame position as minutes:seconds:frames. At 24 fps, frame 1500 is 62 whole seconds
// and 12 frames, which gives "01:02:12". Minutes wrap at 60 and hours are not shown. The division
// and the last fmod need an fps above zero, which timeCodeText checks before it calls.
std::string frameText(double frames, double fps) {
    const double seconds = std::floor(frames / fps);
    const double minutes = std::floor(seconds / 60.0);
    char text[64];
    std::snprintf(text, sizeof text, "%02.0f:%02.0f:%02.0f", std::fmod(minutes, 60.0), std::fmod(seconds, 60.0),
                  std::fmod(frames, fps));
    return text;
}

} // namespace

// The pointer leads into this object, so a caller both reads the reach at an anchor and advances
// it through the same pointer. Callers have to test for null, since alignments come from settings
// and may lie outside the table.
int32_t* GuidesTextOffsets::slot(int horizontal, int vertical) {
    if (horizontal < 0 || horizontal > 2)
        return nullptr;
    switch (vertical) {
    case 0:
        return horizontal == 0 ? &topLeft : (horizontal == 1 ? &topCenter : &topRight);
    case 1:
        return horizontal == 0 ? &middleLeft : (horizontal == 1 ? &middleCenter : &middleRight);
    case 2:
        return horizontal == 0 ? &bottomLeft : (horizontal == 1 ? &bottomCenter : &bottomRight);
    default:
        return nullptr;
    }
}

// m_face keeps the family, weight and slant and is not resized; m_font is the sized copy used for
// drawing. It starts equal to m_face so that it names the right family even before the first
// setFontSize.
DrawSkiaCanvasGuidesOverlays::DrawSkiaCanvasGuidesOverlays() : m_face(QString::fromLatin1(DrawSkiaStyle::kFamily)) {
    m_face.setWeight(QFont::Normal);
    m_face.setItalic(false);
    m_font = m_face;
}

DrawSkiaCanvasGuidesOverlays::~DrawSkiaCanvasGuidesOverlays() = default;

void DrawSkiaCanvasGuidesOverlays::clear(QImage& surface) {
    surface.fill(Qt::transparent);
}

// Nothing is pending here: the drawing methods open their painter on the surface and end it before
// they return, so the pixels are already in the image.
void DrawSkiaCanvasGuidesOverlays::flush(QImage&) {}

// ---------------------------------------------------------------- guides

void DrawSkiaCanvasGuidesOverlays::drawGuides(QImage& surface, const CanvasBaseSettings& settings,
                                              std::shared_ptr<ProjectOverlaysGuidesSettings> guides,
                                              const std::shared_ptr<Panel>& panel) {
    // Where the guides cross, the later one covers the earlier: the action-safe frame first, then
    // the title-safe frame, then the cross.
    if (!guides || !panel)
        return;
    if (settings.showActionSafeRegion())
        drawBorder(surface, settings, panel, guides->actionSafeRegion(), guides->actionSafeRegionColor());
    if (settings.showTitleSafeRegion())
        drawBorder(surface, settings, panel, guides->titleSafeRegion(), guides->titleSafeRegionColor());
    if (settings.showCanvasOrigin())
        drawOrigin(surface, settings, panel, guides->canvasOrigin(), guides->canvasOriginColor());
}

void DrawSkiaCanvasGuidesOverlays::drawOverlays(QImage& surface, const CanvasBaseSettings& settings,
                                                std::shared_ptr<ProjectSettings> projectSettings,
                                                const std::shared_ptr<Panel>& panel) {
    if (!projectSettings || !panel)
        return;
    PanelTagColor tag = PanelTagColorNone;
    const std::shared_ptr<ProjectOverlaysGuidesSettings> guides = projectSettings->overlaysGuidesSettings();
    // The tag is used only after panelTagColor returned true for this panel. Without guides
    // settings there is neither a band width nor an opacity, so the band is left out;
    // drawTextOverlays then returns early for the same reason.
    if (settings.showPanelTagColor() && guides && projectSettings->panelTagColor(panel->uuid(), tag)) {
        const G3D::Color3 c = namedTagColour(tag);
        drawThickBorder(surface, settings, panel, guides->tagColorWidth(),
                        G3D::Color4(c.r, c.g, c.b, guides->tagColorOpacity()));
    }
    drawTextOverlays(surface, settings, projectSettings, panel);
}

void DrawSkiaCanvasGuidesOverlays::drawBorder(QImage& surface, const CanvasBaseSettings& settings,
                                              const std::shared_ptr<Panel>& panel) {
    drawBorder(surface, settings, panel, 1.0f, G3D::Color4(0, 0, 0, 1));
}

void DrawSkiaCanvasGuidesOverlays::drawBorder(QImage& surface, const CanvasBaseSettings&,
                                              const std::shared_ptr<Panel>& panel, float fraction,
                                              const G3D::Color4& colour) {
    if (!panel)
        return;
    const float W = static_cast<float>(panel->canvasWidth());
    const float H = static_cast<float>(panel->canvasHeight());
    const float s = fraction;
    // The part of the canvas outside the fraction is split evenly between opposite sides. For a
    // width of 1920 and a fraction of 0.9 the margin is 0.1 x 1920 / 2 = 96, so the frame runs
    // from x = 96 to 1728 + 96 = 1824. A fraction of 1 gives the canvas rectangle itself.
    const QPointF a((1 - s) * W * 0.5f, (1 - s) * H * 0.5f);
    const QPointF b(W * s + (1 - s) * W * 0.5f, H * s + (1 - s) * H * 0.5f);
    SurfacePainter painter(surface);
    painter.setPen(QPen(qcolor(colour), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(a, b));
}

void DrawSkiaCanvasGuidesOverlays::drawOrigin(QImage& surface, const CanvasBaseSettings& settings,
                                              const std::shared_ptr<Panel>& panel, float fraction,
                                              const G3D::Color4& colour) {
    if (!panel)
        return;
    const float W = static_cast<float>(panel->canvasWidth());
    const float H = static_cast<float>(panel->canvasHeight());
    // Both arms take their length from the height, so the cross stays symmetric on a wide canvas.
    // For 1920 x 1080 and a fraction of 0.25, L is 270: the vertical arm runs from y = 405 to 675
    // at x = 960, the horizontal one from x = 825 to 1095 at y = 540.
    const float L = fraction * H;
    QPointF arms[2][2] = {
        {QPointF(W * 0.5f, (H - L) * 0.5f), QPointF(W * 0.5f, (H - L) * 0.5f + L)},
        {QPointF((W - L) * 0.5f, H * 0.5f), QPointF((W - L) * 0.5f + L, H * 0.5f)},
    };
    // The canvas views have no canvas-size mapping here; an unrotated view
    // puts the cross on whole pixels.
    if (settings.rotation() == 0.0f) {
        for (auto& arm : arms) {
            arm[0] = QPointF(std::ceil(arm[0].x()), std::ceil(arm[0].y()));
            arm[1] = QPointF(std::floor(arm[1].x()), std::ceil(arm[1].y()));
        }
    }
    SurfacePainter painter(surface);
    painter.setPen(QPen(qcolor(colour), 1));
    for (const auto& arm : arms)
        painter.drawLine(arm[0], arm[1]);
}

void DrawSkiaCanvasGuidesOverlays::drawThickBorder(QImage& surface, const CanvasBaseSettings&,
                                                   const std::shared_ptr<Panel>& panel, float width,
                                                   const G3D::Color4& colour) {
    if (!panel)
        return;
    const float W = static_cast<float>(panel->canvasWidth());
    const float H = static_cast<float>(panel->canvasHeight());
    // width is a fraction of the canvas, halved because two opposite edges share it. For 1920 x
    // 1080 and 0.1, a is 54 and f is 96. The band starts one pixel outside the canvas, so 53 rows
    // of the top strip and 95 columns of the left strip fall inside it.
    const float a = H * width * 0.5f;
    const float f = W * width * 0.5f;
    const QColor c = qcolor(colour);
    SurfacePainter painter(surface);
    painter.fillRect(QRectF(QPointF(-1, -1), QPointF(W + 1, a - 1)), c);
    painter.fillRect(QRectF(QPointF(-1, H + 1 - a), QPointF(W + 1, H + 1)), c);
    // The side strips start where the top strip ends and stop where the bottom strip begins. If
    // they ran the full height, a translucent colour would be blended twice in the corners and
    // show darker squares there.
    painter.fillRect(QRectF(QPointF(-1, a - 1), QPointF(f - 1, H + 1 - a)), c);
    painter.fillRect(QRectF(QPointF(W + 1 - f, a - 1), QPointF(W + 1, H + 1 - a)), c);
}

// ---------------------------------------------------------------- texts

float DrawSkiaCanvasGuidesOverlays::overlayFontSize(const OverlayText& overlay, int canvasHeight) {
    // In this mode the size follows the canvas: 5 on a canvas 1080 high gives 54. In other modes
    // the stored size is returned as it is.
    if (overlay.textSizeUnits == 2)
        return static_cast<float>(canvasHeight) * overlay.textSize / 100.0f;
    return overlay.textSize;
}

std::string DrawSkiaCanvasGuidesOverlays::timeCodeText(const ProjectSettings& settings, const std::string& panelUuid) {
    const auto& order = settings.timingPanelOrderMap();
    const auto found = order.find(panelUuid);
    const auto& ends = settings.timingPanelDurationsList();
    const int fps = settings.framesPerSecond();
    // The end test has to come first, because found->second may not be read for a panel that is
    // not in the map. The fps test keeps frameText from dividing by zero.
    if (found == order.end() || found->second >= ends.size() || fps <= 0)
        return kNoTimeCode;
    const size_t i = static_cast<size_t>(found->second);
    // The list holds running end positions in frames, so a panel starts where the one before it
    // ends and the first starts at 0. With ends of 48 and 120 at 24 fps, index 1 gives "00:02:00 -
    // 00:05:00".
    const double start = i == 0 ? 0.0 : ends[i - 1];
    const double end = ends[i];
    return frameText(start, fps) + " - " + frameText(end, fps);
}

std::string DrawSkiaCanvasGuidesOverlays::focalLengthText(float focalLength) {
    if (focalLength > -0.01f && focalLength < 0.01f)
        return kNoFocalLength;
    char text[64];
    std::snprintf(text, sizeof text, "%.2fmm", static_cast<double>(focalLength));
    return text;
}

void DrawSkiaCanvasGuidesOverlays::setFontSize(const OverlayText& overlay, int canvasHeight,
                                               const QPaintDevice* device) {
    // The size is applied to the unsized face, so one overlay's size does not carry over into the
    // next.
    m_font = sizedFont(m_face, overlayFontSize(overlay, canvasHeight), device);
}

void DrawSkiaCanvasGuidesOverlays::drawTextOverlays(QImage& surface, const CanvasBaseSettings& settings,
                                                    std::shared_ptr<ProjectSettings> projectSettings,
                                                    const std::shared_ptr<Panel>& panel) {
    if (!projectSettings || !panel)
        return;
    const std::shared_ptr<ProjectOverlaysGuidesSettings> guides = projectSettings->overlaysGuidesSettings();
    if (!guides)
        return;
    const int W = panel->canvasWidth();
    const int H = panel->canvasHeight();
    // The offsets live for this call only, so each call stacks from the canvas edge again. The
    // order of the calls below is the stacking order: of two texts with the same anchor, the one
    // drawn first sits nearest to it. Reordering them moves texts in the finished image.
    GuidesTextOffsets offsets;
    if (settings.showPanelDialogue())
        drawText(surface, guides->panelDialogueSettings(), panel->dialogueText(), W, H, offsets);
    logStream() << "s.showPanelCamera() " << settings.showPanelCamera() << "\n";
    if (settings.showPanelCamera())
        drawText(surface, guides->panelCameraSettings(), panel->cameraText(), W, H, offsets);
    if (settings.showPanelAction())
        drawText(surface, guides->panelActionSettings(), panel->actionText(), W, H, offsets);
    if (settings.showPanelTimeCode())
        drawText(surface, guides->panelTimeCodeSettings(), timeCodeText(*projectSettings, panel->uuid()), W, H,
                 offsets);
    if (settings.showPanelFocalLength())
        drawText(surface, guides->panelFocalLengthSettings(), focalLengthText(panel->stageCameraFocalLength()), W, H,
                 offsets);
    if (settings.showPanelName())
        drawText(surface, guides->panelNameSettings(), panel->name(), W, H, offsets);
}

void DrawSkiaCanvasGuidesOverlays::drawText(QImage& surface, const std::shared_ptr<OverlayText>& overlay,
                                            const std::string& text, int canvasWidth, int canvasHeight,
                                            GuidesTextOffsets& offsets) {
    if (!overlay)
        return;
    logStream() << "DrawSkiaCanvasGuidesOverlays::drawText " << overlay->prefix << " " << text << "\n";
    // Returning here leaves the anchor's slot alone, so an empty text takes no room and leaves no
    // gap in the stack.
    if (text.empty())
        return;
    G3D::Vector2int32 size;
    generateText(surface, overlay, canvasWidth, canvasHeight, text, offsets, size);
    setFontSize(*overlay, canvasHeight, &surface);
    const QFontMetricsF metrics(m_font, &surface);
    // Adds a gap of a quarter line on top of the block height that generateText has already put
    // into the slot. With a line spacing of 40.3 that is 10 pixels after truncation.
    if (int32_t* slot = offsets.slot(overlay->horizontalAlignment, overlay->verticalAlignment))
        *slot += static_cast<int32_t>(metrics.lineSpacing() * 0.25);
}

void DrawSkiaCanvasGuidesOverlays::generateText(QImage& surface, std::shared_ptr<OverlayText> overlay,
                                                int canvasWidth, int canvasHeight, const std::string& text,
                                                GuidesTextOffsets& offsets, G3D::Vector2int32& size) {
    if (!overlay)
        return;
    logStream() << "generateText " << overlay->prefix << " " << text << "\n";
    setFontSize(*overlay, canvasHeight, &surface);
    const QFontMetricsF metrics(m_font, &surface);
    // aw, the inked width of an "a", is the unit for horizontal padding; lh is the line height. A
    // spacing of 40.3 is rounded up to 41, times 1.2 is 49.2, cut to 49. The painting overload
    // computes both again with the same formulas, and the two have to stay equal or the measured
    // block and the painted lines drift apart.
    const double aw = metrics.tightBoundingRect(QStringLiteral("a")).width();
    const double lh = std::trunc(std::ceil(metrics.lineSpacing()) * 1.2);
    const int horizontal = overlay->horizontalAlignment;
    const int vertical = overlay->verticalAlignment;

    // The union of the lines' spans: as wide as the widest line plus pad,
    // one line height per line.
    const auto box = [&](const std::string& value, double pad) {
        double width = 0.0;
        const std::vector<std::string> lines = splitLines(value);
        for (const std::string& line : lines)
            width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)) + pad);
        return QSizeF(width, lines.size() * lh);
    };
    // At the left anchor the extra half aw leaves a gap between the two backgrounds: with aw = 10
    // and a label 60 wide, the label's background ends at x + 70 and the text begins from a label
    // box of 75.
    const QSizeF labelBox = overlay->prefix.empty()
                                ? QSizeF()
                                : box(overlay->prefix, (horizontal == 0 || horizontal == 2) ? 1.5 * aw : aw);
    const QSizeF textBox = box(text, aw);
    // A default-made QSizeF is -1 wide, so the label's width is added only when there is a label
    // box.
    const double width = textBox.width() + (labelBox.isEmpty() ? 0.0 : labelBox.width());
    const double height = textBox.height();
    // Written as negated comparisons so that a NaN size is refused as well. Neither size nor the
    // anchor's slot has been changed at this point.
    if (!(width > 0.0) || !(height > 0.0))
        return;
    size = G3D::Vector2int32(static_cast<int32_t>(width), static_cast<int32_t>(height));

    // Margins from the anchor's edges. The two axes use different numbers for per cent, 1 across
    // and 2 down; a unit that is not listed leaves the margin at 0. A horizontal offset of 5 per
    // cent on a canvas 1920 wide is 96 pixels.
    double mx = 0.0;
    if (overlay->horizontalOffsetUnits == 0)
        mx = overlay->horizontalOffset;
    else if (overlay->horizontalOffsetUnits == 1)
        mx = overlay->horizontalOffset / 100.0 * canvasWidth;
    double my = 0.0;
    if (overlay->verticalOffsetUnits == 0)
        my = overlay->verticalOffset;
    else if (overlay->verticalOffsetUnits == 2)
        my = canvasHeight * overlay->verticalOffset / 100.0;

    // x is an anchor point rather than a left edge: the painting overload puts a line's left edge,
    // middle or right edge on it, depending on the alignment. A centred overlay ignores its
    // horizontal offset.
    double x = mx;
    if (horizontal == 1)
        x = std::trunc(canvasWidth * 0.5);
    else if (horizontal == 2)
        x = canvasWidth - mx;

    // An anchor outside the table stacks nothing: no slot is read or moved.
    int32_t* slot = offsets.slot(horizontal, vertical);
    const int o = slot ? *slot : 0;
    // Top texts stack downwards; middle and bottom texts stack upwards. On a canvas 1080 high with
    // a margin of 20, a first bottom block 49 high lands at y = 1011 and leaves 49 in the slot.
    // With a gap of 10 from drawText the slot is 59, so a second block of that height lands at 952
    // and ends at 1001, 10 pixels above the first.
    double y = my;
    if (vertical == 0)
        y = my + o;
    else if (vertical == 1)
        y = std::trunc(canvasHeight * 0.5 - 0.5 * height) - o;
    else if (vertical == 2)
        y = std::trunc(canvasHeight - my - height) - o;
    if (slot)
        *slot = static_cast<int32_t>(height + o);

    QPainter painter(&surface);
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    if (!overlay->prefix.empty())
        generateText(&painter, overlay, ix, iy, overlay->prefix);
    generateText(&painter, overlay, static_cast<int>(x + labelBox.width()), iy, text);
}

void DrawSkiaCanvasGuidesOverlays::generateText(QPainter* painter, std::shared_ptr<OverlayText> overlay, int x, int y,
                                                const std::string& text) {
    if (!painter || !overlay || text.empty())
        return;
    const QFontMetricsF metrics(m_font, painter->device());
    const double aw = metrics.tightBoundingRect(QStringLiteral("a")).width();
    const double lh = std::trunc(std::ceil(metrics.lineSpacing()) * 1.2);
    const double top = fontTop(m_font, painter->device());
    const int horizontal = overlay->horizontalAlignment;
    const QColor background = qcolor(overlay->backgroundColor);
    const QColor foreground = qcolor(overlay->textColor);
    painter->setFont(m_font);

    const std::vector<std::string> lines = splitLines(text);
    for (size_t k = 0; k < lines.size(); ++k) {
        const QString line = QString::fromStdString(lines[k]);
        // Each line gets a background as wide as that line plus aw, so a block of uneven lines has
        // a ragged edge rather than one common rectangle.
        const double t = y + k * lh;
        const double lw = metrics.horizontalAdvance(line);
        QRectF back(x, t, lw + aw, lh);
        TextAlign align = TextAlign::Left;
        double tx = x + std::floor(0.5 * aw);
        if (horizontal == 1) {
            back.moveLeft(x - 0.5 * (lw + aw));
            align = TextAlign::Center;
            tx -= 0.5 * aw;
        } else if (horizontal == 2) {
            back.moveLeft(x - (lw + aw));
            align = TextAlign::Right;
            tx -= aw;
        }
        painter->fillRect(back, background);
        painter->setPen(foreground);
        drawAlignedText(painter, line, static_cast<float>(tx), static_cast<float>(t - top), align);
    }
}
