#pragma once
// The base of every raster drawer and the helpers they share: the
// word-wrapping text box, the icon loader, sized fonts, colour words and the
// hand-over of SimpleImage pixels to QPainter.
//
// Drawers paint with QPainter into QImage surfaces of RGBA byte order
// (QImage::Format_RGBA8888 or Format_RGBA8888_Premultiplied), the order of
// the canvas tiles, so tile bytes and surface pixels copy without swizzling.
// They work in logical pixels: the owner scales its painter by the screen's
// pixel ratio and passes the ratio. Colours are 0xAARRGGBB words. Nothing
// here keeps state; every helper may run on any thread with its own painter.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace G3D {
class Color3;
class Color4;
} // namespace G3D
class QFontMetricsF;
class QPaintDevice;
class QPainter;
class SimpleImage;

class DrawSkiaBase {
public:
    // One word of a text box and the point its baseline starts at, relative
    // to the box's first baseline.
    struct PlacedWord {
        std::string word;
        float x = 0.0f;
        float y = 0.0f;
    };

    // How the bytes of a SimpleImage are read when they become a QImage.
    enum class PixelAlpha {
        Opaque,          // alpha bytes ignored (made 255)
        Unpremultiplied, // straight RGBA
        Premultiplied,   // colour bytes already multiplied by alpha
    };

    // Text alignment about the x given to drawAlignedText.
    enum class TextAlign { Left, Center, Right };

    virtual ~DrawSkiaBase();

    // Draws the UTF-8 text word-wrapped into a width x height box whose first
    // baseline starts at (x, y). A word wider than the box is put alone on
    // the next line, never broken.
    static void DrawText(QPainter* painter, const char* text, float x, float y, float width, float height,
                         const QFont& font, const QColor& color);
    // Where DrawText puts each word, with the font's metrics.
    static std::vector<PlacedWord> layoutTextBox(const char* text, float width, float height,
                                                 const QFontMetricsF& metrics);

    // The pixels of one of the program's own picture files (under
    // Resources/) as straight RGBA, decoded in process; a null image when the
    // file does not exist or cannot be decoded. Never a user's file: those
    // go to the picture reader.
    static QImage loadImage(const std::string& path);

    // The resource folder's "/Pixmaps/" + name, loaded with loadImage.
    static QImage loadPixmap(const std::string& name);

    // The face at a size in pixels of the device the painter draws on
    // (QFont sizes are in points, converted with the device's resolution).
    static QFont sizedFont(const QFont& typeface, float pixelSize, const QPaintDevice* device);
    static QFont sizedFont(const QFont& typeface, float pixelSize, const QPainter* painter);

    // Skia's "top" metric of a font: the distance from the baseline up to
    // the top of the face's bounding box, negative; the ascent when the face
    // does not say.
    static float fontTop(const QFont& font, const QPaintDevice* device);

    static QColor color(uint32_t argb) { return QColor::fromRgba(argb); }
    // The colour with its alpha replaced (0..255).
    static QColor color(uint32_t argb, int alpha);

    // Components 0 to 1 as 0xAARRGGBB, each channel times 255 and truncated,
    // limited to 0..255 (a Color3 is opaque).
    static uint32_t argb(const G3D::Color3& colour);
    static uint32_t argb(const G3D::Color4& colour);

    // The engine's named colours of the panel tags 1 to 5 (green, yellow,
    // red, blue, purple); black for any other value.
    static G3D::Color3 namedTagColour(int tag);

    static QPainterPath roundedRect(const QRectF& rect, float radius);
    static void fillRoundedRect(QPainter* painter, const QRectF& rect, float radius, const QColor& color);

    // Text with its baseline at (x, y), aligned about x by its advance.
    static void drawAlignedText(QPainter* painter, const QString& text, float x, float y, TextAlign align);

    // A copy of the image's first columns x rows pixels (-1: all), 3 or 4
    // channels; a null image when it holds fewer pixels than asked for.
    static QImage imageFromSimpleImage(const SimpleImage& image, PixelAlpha alpha, int columns = -1,
                                       int rows = -1);
    // Whether the image holds raw pixels.
    static bool hasPixels(const SimpleImage* image);
    // Whether the image holds any bytes (raw or compressed).
    static bool hasData(const SimpleImage* image);

    // At a pixel ratio of exactly 1 the image is drawn unscaled with its
    // top-left at (x, y); otherwise it is scaled into the logical box. A null
    // image draws nothing.
    static void drawImageAt(QPainter* painter, const QImage& image, float x, float y, float width, float height,
                            float pixelRatio);
};
