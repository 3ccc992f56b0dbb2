#include "Viewport/DrawGLTextOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/GL/GLFunctions.h"
#include "Core/Log.h"
#include "Core/OverlayText.h"
#include "GLTestContext.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>
#include <sstream>

namespace DrawGLTextOverlaysTestCases {

namespace {

OverlayText pixelOverlay(float size, int alignment) {
    OverlayText o;
    o.textSize = size;
    o.textSizeUnits = 0;
    o.horizontalAlignment = alignment;
    o.backgroundColor = G3D::Color4(0, 0, 1, 1);
    o.textColor = G3D::Color4(1, 0, 0, 1);
    return o;
}

struct LogCapture {
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
};

} // namespace

TEST(DrawGLTextOverlays, FontSizeFollowsTheUnit) {
    OverlayText o;
    o.textSize = 2.3f;
    o.textSizeUnits = 2;
    EXPECT_FLOAT_EQ(DrawGLTextOverlays::overlayFontSize(o, 1080, 7.0f), 24.84f);
    for (int unit : {0, 1}) {
        o.textSizeUnits = unit;
        EXPECT_FLOAT_EQ(DrawGLTextOverlays::overlayFontSize(o, 1080, 7.0f), 2.3f) << unit;
    }
    o.textSizeUnits = 3;
    EXPECT_FLOAT_EQ(DrawGLTextOverlays::overlayFontSize(o, 1080, 7.0f), 7.0f);
}

TEST(DrawGLTextOverlays, ChannelBytesTruncateAndClamp) {
    const struct {
        float c;
        int byte;
    } cases[] = {{1.0f, 255}, {0.4f, 102}, {0.0f, 0}, {0.5f, 127}, {-0.5f, 0}, {1.5f, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(DrawGLTextOverlays::channelByte(c.c), c.byte) << c.c;
}

TEST(DrawGLTextOverlays, ImageSizeComesFromWidestLineAndLineHeight) {
    QUARVEL_REQUIRE_GL();
    DrawGLTextOverlays drawer;
    const struct {
        int alignment;
        float k;
    } cases[] = {{0, 1.5f}, {1, 1.0f}, {2, 1.5f}};
    for (const auto& c : cases) {
        QImage image;
        ASSERT_TRUE(drawer.rasteriseText(pixelOverlay(20.0f, c.alignment), 0, "ab\nwider line", image));
        const float a = drawer.measureTextWidth("a");
        const float wide = drawer.measureTextWidth("wider line");
        ASSERT_GT(wide, drawer.measureTextWidth("ab"));
        const int lineHeight = int(std::ceil(drawer.getFontMetricsSpacing()) * 1.2);
        EXPECT_EQ(image.width(), int(wide + c.k * a)) << c.alignment;
        EXPECT_EQ(image.height(), 2 * lineHeight) << c.alignment;
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    }
}

TEST(DrawGLTextOverlays, EmptyTextIsOneLine) {
    QUARVEL_REQUIRE_GL();
    DrawGLTextOverlays drawer;
    QImage image;
    ASSERT_TRUE(drawer.rasteriseText(pixelOverlay(16.0f, 0), 0, "", image));
    EXPECT_EQ(image.height(), int(std::ceil(drawer.getFontMetricsSpacing()) * 1.2));
    EXPECT_EQ(image.width(), int(1.5f * drawer.measureTextWidth("a")));
}

TEST(DrawGLTextOverlays, BackgroundBoxSitsByAlignment) {
    QUARVEL_REQUIRE_GL();
    DrawGLTextOverlays drawer;
    // Alignment 0 leaves the transparent strip on the right, 2 on the left,
    // 1 none; the box is the background colour outside the glyphs.
    const struct {
        int alignment;
        bool leftOpaque, rightOpaque;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, true}};
    for (const auto& c : cases) {
        QImage image;
        ASSERT_TRUE(drawer.rasteriseText(pixelOverlay(30.0f, c.alignment), 0, "Wg", image));
        const QColor left = image.pixelColor(0, 1);
        const QColor right = image.pixelColor(image.width() - 1, 1);
        EXPECT_EQ(left.alpha(), c.leftOpaque ? 255 : 0) << c.alignment;
        EXPECT_EQ(right.alpha(), c.rightOpaque ? 255 : 0) << c.alignment;
        if (c.leftOpaque) {
            EXPECT_EQ(left.blue(), 255);
        }
        // Somewhere the text colour shows through the box.
        bool red = false;
        for (int y = 0; y < image.height() && !red; ++y)
            for (int x = 0; x < image.width() && !red; ++x)
                red = image.pixelColor(x, y).red() > 200;
        EXPECT_TRUE(red) << c.alignment;
    }
}

TEST(DrawGLTextOverlays, GenerateUploadsTheImageAndStoresItsSize) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    DrawGLTextOverlays drawer;
    auto overlay = std::make_shared<OverlayText>(pixelOverlay(18.0f, 0));
    unsigned texture = 0;
    gl->glGenTextures(1, &texture);
    G3D::Vector2int32 size(-1, -1);
    CanvasBaseSettings view;
    drawer.generateTextTexture(overlay, view, 100, 100, "Panel 1", texture, size);
    QImage image;
    ASSERT_TRUE(drawer.rasteriseText(*overlay, 100, "Panel 1", image));
    EXPECT_EQ(size.x, image.width());
    EXPECT_EQ(size.y, image.height());
    GLint w = 0, h = 0;
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, size.x);
    EXPECT_EQ(h, size.y);
    gl->glDeleteTextures(1, &texture);
}

TEST(DrawGLTextOverlays, UnmakeableSurfaceKeepsTheSizeAndLogs) {
    QUARVEL_REQUIRE_GL();
    DrawGLTextOverlays drawer;
    LogCapture log;
    // One line some 9 million pixels wide: far beyond what an image can hold.
    auto overlay = std::make_shared<OverlayText>(pixelOverlay(100.0f, 0));
    G3D::Vector2int32 size(3, 4);
    CanvasBaseSettings view;
    drawer.generateTextTexture(overlay, view, 100, 100, std::string(100000, 'W'), 1, size);
    EXPECT_EQ(size, G3D::Vector2int32(3, 4));
    EXPECT_EQ(log.text.str().rfind("!skSurface ", 0), 0u) << log.text.str();
}

} // namespace DrawGLTextOverlaysTestCases
