#pragma once
// The base of the canvas text drawers: owns the Arial font and rasterises an
// overlay text (one or more lines on background boxes) into an RGBA8 image,
// which generateTextTexture uploads into a caller's OpenGL texture.
//
// Fonts are sized in points on 72 dpi images, so a size is a pixel size and
// may be fractional.

#include "Base/Vector2int.h"

#include <QFont>
#include <QImage>

#include <memory>
#include <string>

class CanvasBaseSettings;
class OverlayText;

// Holds the drawers' one font; nothing else.
class DrawGLTextOverlaysTypeface {
public:
    DrawGLTextOverlaysTypeface();
    QFont font;
};

class DrawGLTextOverlays {
public:
    DrawGLTextOverlays();
    virtual ~DrawGLTextOverlays();
    DrawGLTextOverlays(const DrawGLTextOverlays&) = delete;
    DrawGLTextOverlays& operator=(const DrawGLTextOverlays&) = delete;

    // With the view's context current. On failure logs a line and leaves
    // texture and size as they were.
    void generateTextTexture(std::shared_ptr<OverlayText> overlay, const CanvasBaseSettings& view, int canvasWidth,
                             int canvasHeight, const std::string& text, unsigned int texture, G3D::Vector2int32& size);

    // The CPU half of generateTextTexture: sets the font size from the
    // overlay and paints text into image (Format_RGBA8888, unpremultiplied).
    // False with a logged line when there is nothing to paint or no image.
    bool rasteriseText(const OverlayText& overlay, int canvasHeight, const std::string& text, QImage& image);

    void setFontSize(float size);
    float fontSize() const;
    // Recommended line spacing (descent + ascent + leading) at the current size.
    float getFontMetricsSpacing() const;
    // Horizontal extent of the inked pixels of text (right minus left).
    float measureTextWidth(const std::string& text) const;

    // Size the overlay asks for: units 0 and 1 as given, 2 percent of the
    // canvas height, any other unit keeps current.
    static float overlayFontSize(const OverlayText& overlay, int canvasHeight, float current);
    // (int)(c * 255) of a component clamped to 0..1.
    static int channelByte(float c);
    // Uploads an RGBA8888 image into texture (level 0, top row first).
    static bool uploadImage(const QImage& image, unsigned int texture);

    // A blank 72 dpi image that fonts are measured and drawn against.
    static QImage makeImage(int width, int height);

protected:
    const QFont& font() const { return m_typeface->font; }

private:
    std::unique_ptr<DrawGLTextOverlaysTypeface> m_typeface;
};
