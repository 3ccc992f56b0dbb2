/*
 * Drawing helpers on top of QPainter: they lay out and draw text, load or convert images, size
 * fonts and pack colours. Text is first measured and placed word by word relative to the box, and
 * then drawn at the box's origin. Images that cannot be loaded or converted come back as null
 * images, which the drawing helper skips, so a caller can pass a result straight on. Nothing is
 * kept between calls.
 */
#include "App/Drawing/DrawSkiaBase.h"

#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Base/MacUtils.h"
#include "Core/SimpleImage.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cstring>
#include <filesystem>

DrawSkiaBase::~DrawSkiaBase() = default;

// ---------------------------------------------------------------- text box

std::vector<DrawSkiaBase::PlacedWord> DrawSkiaBase::layoutTextBox(const char* text, float width, float height,
                                                                  const QFontMetricsF& metrics) {
    std::vector<PlacedWord> words;
    if (!text)
        text = "";
    // The ink width of an "i" stands in for a space, which has no ink of its own to measure.
    const float spaceWidth = static_cast<float>(metrics.tightBoundingRect(QStringLiteral("i")).width());
    const float tabWidth = 4.0f * spaceWidth;
    const float lineHeight = static_cast<float>(metrics.lineSpacing());
    auto wordWidth = [&](const char* begin, size_t length) {
        if (length == 0)
            return 0.0f;
        const QString word = QString::fromUtf8(begin, static_cast<qsizetype>(length));
        return static_cast<float>(metrics.tightBoundingRect(word).width());
    };

    const size_t length = std::strlen(text);
    float penX = 0.0f;
    float penY = 0.0f;
    size_t wordStart = 0;
    // The walk includes the terminating NUL so that the last word is seen.
    for (size_t i = 0; i <= length; ++i) {
        const char c = text[i];
        // The separators are all ASCII, so a cut cannot fall inside a multi-byte UTF-8 character.
        if (c != '\0' && c != '\t' && c != '\n' && c != ' ')
            continue;
        const size_t wordLength = i - wordStart;
        const float advance = c == '\t' ? tabWidth : (c == ' ' ? spaceWidth : 0.0f);
        const float widthOfWord = wordWidth(text + wordStart, wordLength);
        // The separator's advance counts towards the fit. In a box 100 wide with the pen at 60, a
        // word of 38 and a space of 3 end at 101, so the word moves to the next line and the pen
        // continues from 41. A word wider than the box is moved down but not split.
        float end = penX + widthOfWord + advance;
        if (end > width) {
            penX = 0.0f;
            penY += lineHeight;
            end = widthOfWord + advance;
        }
        // Text below the box is dropped, not clipped: the walk ends here and the words placed so
        // far are returned.
        if (penY > height)
            break;
        if (c == '\n' && penY + lineHeight > height)
            break;
        // Repeated separators place empty words, which draw nothing but still move the pen, so
        // double spaces and blank lines keep their room.
        words.push_back({std::string(text + wordStart, wordLength), penX, penY});
        if (c == '\n') {
            penY += lineHeight;
            penX = 0.0f;
        } else {
            penX = end;
        }
        wordStart = i + 1;
    }
    return words;
}

void DrawSkiaBase::DrawText(QPainter* painter, const char* text, float x, float y, float width, float height,
                            const QFont& font, const QColor& color) {
    if (!painter)
        return;
    // Measured for the painter's own device, so that the widths used for wrapping match the
    // resolution the words are drawn at.
    const QFontMetricsF metrics(font, painter->device());
    const std::vector<PlacedWord> words = layoutTextBox(text, width, height, metrics);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // QPainter takes the point as the baseline, so y is the baseline of the first line and its
    // letters rise above the box's origin.
    for (const PlacedWord& word : words)
        painter->drawText(QPointF(x + word.x, y + word.y), QString::fromStdString(word.word));
    painter->restore();
}

// ---------------------------------------------------------------- images

QImage DrawSkiaBase::loadImage(const std::string& path) {
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return QImage();
    // Ours, so decoded here, in process: the interface thread that draws
    // these waits for no reader.
    const QImage image(QString::fromStdString(path));
    if (image.isNull())
        return image;
    // One byte order for callers, whatever format the file was stored in.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

QImage DrawSkiaBase::loadPixmap(const std::string& name) {
    return loadImage(MacUtils::getResourcePath() + "/Pixmaps/" + name);
}

bool DrawSkiaBase::hasPixels(const SimpleImage* image) {
    return image && image->data && image->size > 0 && image->width > 0 && image->height > 0 &&
           image->channels() > 0;
}

// Asks only for a buffer; unlike hasPixels it says nothing about the dimensions or channels.
bool DrawSkiaBase::hasData(const SimpleImage* image) {
    return image && image->data && image->size > 0;
}

// Copies the top left columns x rows of the image. A negative count means the full side; zero, or
// more than the image has, gives a null image.
QImage DrawSkiaBase::imageFromSimpleImage(const SimpleImage& image, PixelAlpha alpha, int columns, int rows) {
    if (!hasPixels(&image))
        return QImage();
    const int channels = image.channels();
    if (channels != 3 && channels != 4)
        return QImage();
    if (columns < 0)
        columns = image.width;
    if (rows < 0)
        rows = image.height;
    if (columns <= 0 || rows <= 0 || columns > image.width || rows > image.height)
        return QImage();
    // Source rows are stepped over at full width even when fewer columns are wanted: 10 rows of a
    // 100 pixel wide RGBA image need 4000 bytes, also for 20 columns.
    const size_t needed = static_cast<size_t>(image.width) * static_cast<size_t>(rows) * static_cast<size_t>(channels);
    if (needed > image.size)
        return QImage();

    // The alpha mode only chooses how Qt reads the bytes; no colour is multiplied or divided here.
    // Three channels carry no alpha, so they are opaque in any mode.
    QImage::Format format = QImage::Format_RGBA8888;
    if (alpha == PixelAlpha::Opaque || channels == 3)
        format = QImage::Format_RGBX8888;
    else if (alpha == PixelAlpha::Premultiplied)
        format = QImage::Format_RGBA8888_Premultiplied;
    // The result has its own buffer, so the source may be freed or changed afterwards.
    QImage result(columns, rows, format);
    if (result.isNull())
        return result;
    const size_t sourceStride = static_cast<size_t>(image.width) * static_cast<size_t>(channels);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* source = image.data + static_cast<size_t>(y) * sourceStride;
        unsigned char* target = result.scanLine(y);
        if (channels == 4 && format != QImage::Format_RGBX8888) {
            std::memcpy(target, source, static_cast<size_t>(columns) * 4);
            continue;
        }
        // Widens RGB to four bytes, or replaces the alpha of an opaque RGBA source; the RGBX
        // format requires 255 in the fourth byte.
        for (int x = 0; x < columns; ++x) {
            target[4 * x + 0] = source[channels * x + 0];
            target[4 * x + 1] = source[channels * x + 1];
            target[4 * x + 2] = source[channels * x + 2];
            target[4 * x + 3] = 255;
        }
    }
    return result;
}

void DrawSkiaBase::drawImageAt(QPainter* painter, const QImage& image, float x, float y, float width, float height,
                               float pixelRatio) {
    if (!painter || image.isNull())
        return;
    // At ratio 1 the image is drawn pixel for pixel and width and height are ignored; at other
    // ratios it is scaled into the rectangle.
    if (pixelRatio == 1.0f)
        painter->drawImage(QPointF(x, y), image);
    else
        painter->drawImage(QRectF(x, y, width, height), image);
}

// ---------------------------------------------------------------- fonts

QFont DrawSkiaBase::sizedFont(const QFont& typeface, float pixelSize, const QPaintDevice* device) {
    QFont font(typeface);
    const int dpi = device ? device->logicalDpiY() : 96;
    // Converts pixels to points, which Qt turns back with the same dpi: 24 pixels at 96 dpi are 18
    // points. The lower limit is there because Qt rejects a point size of zero or less.
    font.setPointSizeF(std::max(0.01, static_cast<double>(pixelSize) * 72.0 / (dpi > 0 ? dpi : 96)));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont DrawSkiaBase::sizedFont(const QFont& typeface, float pixelSize, const QPainter* painter) {
    return sizedFont(typeface, pixelSize, painter ? painter->device() : nullptr);
}

// The highest point of the font's glyph box relative to the baseline, negative because y grows
// downwards. With 1000 units per em, yMax 1050 and 20 pixels the result is -21. Without a usable
// table the ascent is taken instead.
float DrawSkiaBase::fontTop(const QFont& font, const QPaintDevice* device) {
    const QFontMetricsF metrics(font, device);
    // Qt reports a pixel size of -1 for a font sized in points, which is then converted with the
    // device's dpi.
    const double pixelSize = font.pixelSize() > 0
                                 ? font.pixelSize()
                                 : font.pointSizeF() * (device ? device->logicalDpiY() : 96) / 72.0;
    // The 'head' table: unitsPerEm at byte 18, yMax at byte 42, big-endian.
    const QByteArray head = QRawFont::fromFont(font).fontTable("head");
    if (head.size() >= 54) {
        // Without the unsigned cast, bytes from 128 up could turn negative and spoil the combined
        // value.
        const auto byte = [&](int i) { return static_cast<unsigned char>(head[i]); };
        const int unitsPerEm = (byte(18) << 8) | byte(19);
        // yMax is a signed 16-bit number, so the narrowing restores its sign.
        const auto yMax = static_cast<int16_t>((byte(42) << 8) | byte(43));
        if (unitsPerEm > 0)
            return static_cast<float>(-yMax * pixelSize / unitsPerEm);
    }
    return static_cast<float>(-metrics.ascent());
}

// ---------------------------------------------------------------- colours, text

QColor DrawSkiaBase::color(uint32_t argb, int alpha) {
    // The alpha inside argb is replaced by the separate argument, so 0x80ff0000 with alpha 300
    // gives fully opaque red.
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

namespace {

uint32_t channel(float value) {
    // NaN and out-of-range components are limited rather than wrapped.
    const float scaled = value * 255.0f;
    // Written as a negation because NaN fails every comparison and so ends up as 0; a plain "<= 0"
    // would let it reach the integer cast. In-range values are cut, not rounded: 0.5 gives 127.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(scaled);
}

} // namespace

uint32_t DrawSkiaBase::argb(const G3D::Color3& colour) {
    return 0xff000000u | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

uint32_t DrawSkiaBase::argb(const G3D::Color4& colour) {
    return (channel(colour.a) << 24) | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

G3D::Color3 DrawSkiaBase::namedTagColour(int tag) {
    switch (tag) {
    case 1:
        return G3D::Color3::green();
    case 2:
        return G3D::Color3::yellow();
    case 3:
        return G3D::Color3::red();
    case 4:
        return G3D::Color3::blue();
    case 5:
        return G3D::Color3::purple();
    // Tag 0 and unknown numbers share black, so callers need no range check.
    default:
        return G3D::Color3::black();
    }
}

QPainterPath DrawSkiaBase::roundedRect(const QRectF& rect, float radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void DrawSkiaBase::fillRoundedRect(QPainter* painter, const QRectF& rect, float radius, const QColor& color) {
    if (painter)
        painter->fillPath(roundedRect(rect, radius), color);
}

// x is the left edge, middle or right end of the text and y its baseline: with an advance of 40
// and x at 100, drawing starts at 100, 80 or 60. The painter's current font is measured, so set it
// before the call.
void DrawSkiaBase::drawAlignedText(QPainter* painter, const QString& text, float x, float y, TextAlign align) {
    if (!painter || text.isEmpty())
        return;
    float left = x;
    if (align != TextAlign::Left) {
        const QFontMetricsF metrics(painter->font(), painter->device());
        const float advance = static_cast<float>(metrics.horizontalAdvance(text));
        left = align == TextAlign::Center ? x - 0.5f * advance : x - advance;
    }
    painter->drawText(QPointF(left, y), text);
}
