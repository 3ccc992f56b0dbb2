/*
 * Turns text of one or more lines into an image with a filled box behind each line, then loads
 * that image into a GL texture. generateTextTexture runs rasteriseText, which sets the font size,
 * measures and paints, and passes the image to uploadImage; a failure at either stage returns
 * before size is written. The font is shared state: rasteriseText leaves its size changed, and the
 * measuring methods use whatever size is current. Measuring and painting both go through images
 * from makeImage, so they work at the same resolution.
 */
#include "Viewport/DrawGLTextOverlays.h"

#include "Base/GL/GLFunctions.h"
#include "Base/StringUtils.h"
#include "Core/Log.h"
#include "Core/OverlayText.h"

#include <QFontMetricsF>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 72 dpi: one point is one pixel, so fractional point sizes are pixel sizes.
constexpr int kDotsPerMeter72Dpi = 2835;
constexpr const char* kFontFamily = "Arial";
// Line height over the rounded line spacing.
constexpr double kLineHeightFactor = 1.2;
// Box width over the widest line, in units of the width of "a".
constexpr float kMarginUnitsSide = 1.5f;
// The box behind a line is the line's width plus 1 unit. A centred image therefore just holds the
// widest box, while left and right alignment leave half a unit free beside it, apart from
// rounding.
constexpr float kMarginUnitsCentre = 1.0f;

QColor toQColor(const G3D::Color4& c) {
    return QColor(DrawGLTextOverlays::channelByte(c.r), DrawGLTextOverlays::channelByte(c.g),
                  DrawGLTextOverlays::channelByte(c.b), DrawGLTextOverlays::channelByte(c.a));
}

// The metrics device: fonts must be measured at the dpi they are drawn at.
const QImage& metricsDevice() {
    // Built on first use and kept; 1 by 1 is enough because only its resolution matters for
    // measuring.
    static const QImage device = DrawGLTextOverlays::makeImage(1, 1);
    return device;
}

} // namespace

DrawGLTextOverlaysTypeface::DrawGLTextOverlaysTypeface() : font(QString::fromLatin1(kFontFamily)) {
    font.setWeight(QFont::Normal);
    font.setStretch(QFont::Unstretched);
    font.setStyle(QFont::StyleNormal);
}

DrawGLTextOverlays::DrawGLTextOverlays() : m_typeface(std::make_unique<DrawGLTextOverlaysTypeface>()) {}

DrawGLTextOverlays::~DrawGLTextOverlays() = default;

QImage DrawGLTextOverlays::makeImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    if (!image.isNull()) {
        image.setDotsPerMeterX(kDotsPerMeter72Dpi);
        image.setDotsPerMeterY(kDotsPerMeter72Dpi);
        // A new QImage has uninitialised pixels, and the space beside shorter lines is never
        // painted, so it shows this fill.
        image.fill(Qt::transparent);
    }
    return image;
}

void DrawGLTextOverlays::setFontSize(float size) {
    // QFont refuses sizes of zero or less; such a size leaves it as it was.
    if (size > 0.0f)
        m_typeface->font.setPointSizeF(size);
}

float DrawGLTextOverlays::fontSize() const { return float(m_typeface->font.pointSizeF()); }

float DrawGLTextOverlays::getFontMetricsSpacing() const {
    return float(QFontMetricsF(m_typeface->font, &metricsDevice()).lineSpacing());
}

float DrawGLTextOverlays::measureTextWidth(const std::string& text) const {
    if (text.empty())
        return 0.0f;
    // The box covers the ink, which can differ from the advance width; rasteriseText sizes boxes
    // by this value and places text by the advance.
    const QRectF r = QFontMetricsF(m_typeface->font, &metricsDevice()).tightBoundingRect(QString::fromStdString(text));
    return float(r.right() - r.left());
}

float DrawGLTextOverlays::overlayFontSize(const OverlayText& overlay, int canvasHeight, float current) {
    switch (overlay.textSizeUnits) {
    case 0:
    case 1: return overlay.textSize;
    // A textSize of 5 on a canvas 1080 pixels high gives 1080 * 0.05 = 54.
    case 2: return float(canvasHeight) * (overlay.textSize / 100.0f);
    default: return current;
    }
}

// The cast cuts off the fraction: 0.5 gives 127.5 and so 127.
int DrawGLTextOverlays::channelByte(float c) { return int(std::clamp(c, 0.0f, 1.0f) * 255.0f); }

bool DrawGLTextOverlays::rasteriseText(const OverlayText& overlay, int canvasHeight, const std::string& text,
                                       QImage& image) {
    // Has to come before the measuring below, which reads the font. A requested size of zero or
    // less leaves the previous size in use.
    setFontSize(overlayFontSize(overlay, canvasHeight, fontSize()));
    const QFontMetricsF metrics(m_typeface->font, &metricsDevice());
    const double spacing = metrics.lineSpacing();
    // Qt gives no glyph-bounds top; the ascent is the extent above the baseline.
    const double top = -metrics.ascent();
    // Rounded up first, then scaled, then cut to a whole pixel: a spacing of 22.4 gives 23 * 1.2 =
    // 27.6, so 27.
    const int lineHeight = int(std::ceil(spacing) * kLineHeightFactor);

    std::vector<std::string> lines = G3D::stringSplit(text, '\n');
    // No lines would mean an image of height 0, so the text itself serves as the one line.
    if (lines.empty())
        lines.push_back(text);

    // All padding is counted in this width, so the margins grow with the font.
    const float unit = measureTextWidth("a");
    const int align = overlay.horizontalAlignment;
    const float k = align == 1 ? kMarginUnitsCentre : kMarginUnitsSide;
    std::vector<float> widths;
    float imageWidth = 0.0f;
    for (const std::string& line : lines) {
        widths.push_back(measureTextWidth(line));
        // An empty line measures 0 but still asks for its margin.
        imageWidth = std::max(imageWidth, widths.back() + k * unit);
    }
    const float imageHeight = float(lines.size()) * float(lineHeight);
    if (!(imageWidth > 0.0f) || !(imageHeight > 0.0f)) {
        logStream() << "rect.isEmpty()\n";
        return false;
    }

    // QImage is limited to 2^31 bytes; anything beyond fails like an unmakeable surface.
    QImage surface;
    // The product is taken in float, so very large sizes cannot overflow an int; 4 is the number
    // of bytes per pixel.
    if (imageWidth * imageHeight * 4.0f < 2.0e9f)
        surface = makeImage(int(imageWidth), int(imageHeight));
    if (surface.isNull()) {
        logStream() << "!skSurface " << imageWidth << " " << imageHeight << " " << lines.size() << "\n";
        return false;
    }
    QPainter painter;
    if (!painter.begin(&surface)) {
        logStream() << "!skCanvas\n";
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(m_typeface->font);
    painter.setPen(Qt::NoPen);
    const QColor background = toQColor(overlay.backgroundColor);
    const QColor textColour = toQColor(overlay.textColor);
    // The padding left of the text, rounded down: a unit of 11 puts 5 pixels on the left and 6 on
    // the right.
    const float halfUnit = std::floor(unit / 2.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = float(i) * float(lineHeight);
        const float boxWidth = widths[i] + unit;
        float boxLeft = 0.0f;
        if (align == 1)
            boxLeft = (imageWidth - boxWidth) / 2.0f;
        else if (align == 2)
            boxLeft = imageWidth - boxWidth;
        // The box goes first, or it would cover its own text.
        painter.fillRect(QRectF(boxLeft, y, boxWidth, lineHeight), background);

        const QString line = QString::fromStdString(lines[i]);
        const double advance = metrics.horizontalAdvance(line);
        double anchor = boxLeft + halfUnit;
        // Centred text puts the middle of its advance on the middle of the ink width: anchor 10,
        // ink 40 and advance 44 give 10 + 20 - 22 = 8. Right-aligned text ends its advance at
        // anchor plus ink width.
        double drawX = anchor;
        if (align == 1)
            drawX = anchor + widths[i] / 2.0 - advance / 2.0;
        else if (align == 2)
            drawX = anchor + widths[i] - advance;
        painter.setPen(textColour);
        // drawText expects the baseline; top is the negated ascent, so y - top lies one ascent
        // below the line's upper edge.
        painter.drawText(QPointF(drawX, y - top), line);
        painter.setPen(Qt::NoPen);
    }
    // Painting ends before the surface is assigned, since QImage shares its pixels between copies.
    painter.end();
    image = surface;
    return true;
}

bool DrawGLTextOverlays::uploadImage(const QImage& image, unsigned int texture) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    // Name 0 would load into the default texture object, never drawn.
    if (!gl || texture == 0 || image.isNull() || image.format() != QImage::Format_RGBA8888)
        return false;
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of 4-byte pixels are multiples of 4 at any width, so this matches QImage's rows
    // whatever alignment was set before.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Specifies the storage anew, so the texture takes the image's size whatever size it had.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.constBits());
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void DrawGLTextOverlays::generateTextTexture(std::shared_ptr<OverlayText> overlay, const CanvasBaseSettings&, int,
                                             int canvasHeight, const std::string& text, unsigned int texture,
                                             G3D::Vector2int32& size) {
    if (!overlay)
        return;
    QImage image;
    if (!rasteriseText(*overlay, canvasHeight, text, image))
        return;
    if (image.width() == 0 || image.height() == 0) {
        logStream() << "FAIL " << image.width() << " " << image.height() << "\n";
        return;
    }
    if (!uploadImage(image, texture)) {
        logStream() << "FAIL " << text << "\n";
        return;
    }
    size = G3D::Vector2int32(image.width(), image.height());
}
