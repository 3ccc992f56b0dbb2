/*
 * Checks the pending update area of DrawGLCanvas and the drawing of tile textures through it. The
 * two expand calls grow one area kept in canvas coordinates; drawCanvasAreas() redraws the tiles
 * that meet it and leaves it empty. A new canvas draws its tiles on the first call without any
 * expand call. The GL tests render between begin() and end() of a Target and compare the pixels
 * read back with the tile data.
 */
#include "Viewport/DrawGLCanvas.h"

#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Core/Tile.h"
#include "GLTestContext.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>
#include <vector>

namespace DrawGLCanvasTestCases {

namespace {

// Edge length of a test tile. The drawing test expects tile (1, 0) to begin at x = 128, so this
// has to agree with the tile size the canvas draws with.
constexpr int kT = 128;

// Uploads one tile and returns its texture name, which the caller has to delete. The vector must
// hold kT * kT * 4 bytes, because glTexImage2D reads that many from the pointer.
unsigned makeTexture(const std::vector<uint8_t>& pixels) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kT, kT, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Red changes by column, green by row and blue by seed, so a shifted, flipped or swapped tile
// shows as a wrong colour. With seed 3 the last column gives 127 * 2 + 3 = 257, which wraps to 1
// in the byte; the test compares with these same wrapped bytes.
std::vector<uint8_t> tilePixels(int seed) {
    std::vector<uint8_t> p(size_t(kT) * kT * 4);
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) {
            uint8_t* q = &p[size_t((y * kT + x) * 4)];
            q[0] = uint8_t(x * 2 + seed);
            q[1] = uint8_t(y * 2);
            q[2] = uint8_t(seed * 50);
            q[3] = 255;
        }
    return p;
}

// Renders into a width x height texture buffer with the device in 2-D mode
// and the view's canvas-to-viewport matrix; returns rows top first.
struct Target {
    int width, height;
    OpenGLOffscreenTextureBuffer buffer;
    G3D::Core::RenderDevice device;
    Target(int w, int h) : width(w), height(h) {
        device.initGL();
        buffer.create(w, h, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8, false);
    }
    ~Target() {
        buffer.remove();
        device.deleteGL();
    }
    // The buffer is bound first so that viewport and clear act on it. Blending is off, so texels
    // arrive unmixed and can be compared with their source. The canvas size (cw, ch) is separate
    // from the target size and enters only through the matrix, which is set after push2D(). Each
    // begin() needs an end() to undo the push and the bind.
    void begin(const CanvasGLSettings& settings, int cw, int ch, float r, float g, float b, float a) {
        QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
        buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        gl->glDisable(GL_BLEND);
        gl->glViewport(0, 0, width, height);
        gl->glClearColor(r, g, b, a);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        device.push2D(G3D::Rect2D::xywh(0, 0, float(width), float(height)), height);
        G3D::Matrix4 m;
        settings.generateTransformMatrix(unsigned(cw), unsigned(ch), m);
        device.setObjectToWorldMatrix(m);
    }
    // Reads the pixels while the buffer is still bound. glReadPixels delivers the bottom row
    // first, so the rows are swapped: with height 128, row 0 of the result comes from row 127.
    // Pixel (x, y) then starts at (y * width + x) * 4, as in tilePixels().
    std::vector<uint8_t> end() {
        QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
        device.pop2D();
        std::vector<uint8_t> bottomUp(size_t(width) * height * 4), topDown(bottomUp.size());
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        buffer.unbind();
        const size_t row = size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(&bottomUp[size_t(height - 1 - y) * row], row, &topDown[size_t(y) * row]);
        return topDown;
    }
};

CanvasGLSettings view(int w, int h, float zoom) {
    CanvasGLSettings s;
    s.setWidth(w);
    s.setHeight(h);
    s.setZoom(zoom, false);
    return s;
}

} // namespace

TEST(DrawGLCanvas, ExpandingByEmptyRectanglesChangesNothing) {
    DrawGLCanvas canvas;
    const CanvasGLSettings settings = view(100, 100, 1.0f);
    canvas.expandUpdateCanvasArea(G3D::Rect2D());
    canvas.expandUpdateViewportArea(G3D::Rect2D(), settings, 100, 100);
    EXPECT_TRUE(canvas.updateCanvasArea().isEmpty());
}

TEST(DrawGLCanvas, RotatedViewGrowsByAllFourCorners) {
    DrawGLCanvas canvas;
    CanvasGLSettings settings = view(200, 200, 1.0f);
    settings.setRotation(float(M_PI) / 4.0f);
    const G3D::Rect2D viewportRect = G3D::Rect2D::xyxy(50, 50, 150, 150);
    // All four corners matter here. Seen from the centre, (50, 50) and (150, 150) are opposite
    // ends of a diagonal, and an eighth turn lays that diagonal along an axis; those two alone
    // would give a box without area. The other two corners supply the second extent, so the area
    // runs from about 29.3 to 170.7 both ways.
    canvas.expandUpdateViewportArea(viewportRect, settings, 200, 200);
    // A square about the centre turned an eighth: its box is sqrt(2) wider.
    const float half = 50.0f * std::sqrt(2.0f);
    const G3D::Rect2D& area = canvas.updateCanvasArea();
    EXPECT_NEAR(area.x0(), 100 - half, 1e-3);
    EXPECT_NEAR(area.x1(), 100 + half, 1e-3);
    EXPECT_NEAR(area.y0(), 100 - half, 1e-3);
    EXPECT_NEAR(area.y1(), 100 + half, 1e-3);
    // Going back boxes the box once more: its half width 70.7 grows by sqrt(2) to 100, so x0 comes
    // near 0, well under the limit of 30. The last check requires the left edge to be a whole
    // pixel.
    const G3D::Rect2D back = canvas.updateViewportArea(settings, 200, 200);
    EXPECT_LE(back.x0(), 50.0f - 20.0f);
    EXPECT_EQ(back.x0(), std::floor(back.x0()));
}

TEST(DrawGLCanvas, DrawsTileTexturesAtTheirPlaceAndOnlyThePendingArea) {
    QUARVEL_REQUIRE_GL();
    const std::vector<uint8_t> left = tilePixels(1), right = tilePixels(3);
    const unsigned t0 = makeTexture(left), t1 = makeTexture(right);
    // The third entry has texture name 0 and lies below the 128 pixel high canvas; it must not
    // disturb the drawing of the other two.
    const std::unordered_map<int, unsigned> tiles = {
        {Tile::key(0, 0), t0}, {Tile::key(1, 0), t1}, {Tile::key(0, 1), 0u}};
    const CanvasGLSettings settings = view(256, 128, 1.0f);
    DrawGLCanvas canvas;
    Target target(256, 128);

    target.begin(settings, 256, 128, 0, 0, 0, 0);
    canvas.drawCanvasAreas(settings, 256, 128, tiles, &target.device);
    std::vector<uint8_t> got = target.end();
    EXPECT_FALSE(canvas.needsRefresh());
    EXPECT_FALSE(canvas.needCanvasUpdateAreaRefresh());
    EXPECT_TRUE(canvas.updateCanvasArea().isEmpty());
    // Keeps the largest channel error over all 256 * 128 pixels, so that a misplaced tile gives
    // one failure instead of thousands. A difference of 1 is allowed for rounding.
    int worst = 0;
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 4; ++c) {
                const auto& src = x < kT ? left : right;
                const int expected = src[size_t((y * kT + (x % kT)) * 4 + c)];
                worst = std::max(worst, std::abs(int(got[size_t((y * 256 + x) * 4 + c)]) - expected));
            }
    EXPECT_LE(worst, 1);

    // Nothing pending: nothing drawn.
    target.begin(settings, 256, 128, 1, 0, 0, 1);
    canvas.drawCanvasAreas(settings, 256, 128, tiles, &target.device);
    got = target.end();
    // The red clear colour tells the cases apart: a drawn left tile would have red 1 at (0, 0),
    // and a drawn right tile 72 * 2 + 3 = 147 at (200, 10).
    EXPECT_EQ(got[0], 255);
    EXPECT_EQ(got[size_t((10 * 256 + 200) * 4)], 255);

    // Only the tile meeting the pending area is drawn again.
    canvas.expandUpdateCanvasArea(G3D::Rect2D::xyxy(140, 10, 200, 100));
    target.begin(settings, 256, 128, 1, 0, 0, 1);
    canvas.drawCanvasAreas(settings, 256, 128, tiles, &target.device);
    got = target.end();
    // Had the left tile been drawn, this pixel would have red 20 * 2 + 1 = 41 and green 20 instead
    // of the clear colour.
    EXPECT_EQ(got[size_t((10 * 256 + 20) * 4)], 255) << "left tile untouched";
    EXPECT_EQ(got[size_t((10 * 256 + 20) * 4 + 1)], 0);
    // Column 200 is texel 200 - 128 = 72 of the right tile; green in row 10 is 20.
    EXPECT_NEAR(got[size_t((10 * 256 + 200) * 4 + 1)], right[size_t((10 * kT + 72) * 4 + 1)], 1);

    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    gl->glDeleteTextures(1, &t0);
    gl->glDeleteTextures(1, &t1);
    canvas.deleteGL();
    EXPECT_TRUE(canvas.needsRefresh());
}

TEST(DrawGLCanvas, NearestNeighbourFromTheThresholdZoom) {
    QUARVEL_REQUIRE_GL();
    // Black and white columns one texel wide: nearest sampling can return only 0 or 255, while
    // linear sampling between two columns gives greys.
    std::vector<uint8_t> stripes(size_t(kT) * kT * 4);
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x)
            for (int c = 0; c < 4; ++c)
                stripes[size_t((y * kT + x) * 4 + c)] = c == 3 ? 255 : (x % 2 ? 255 : 0);
    const unsigned texture = makeTexture(stripes);
    const std::unordered_map<int, unsigned> tiles = {{Tile::key(0, 0), texture}};
    struct Case {
        float zoom;
        bool sharp;
    };
    for (const Case& c : {Case{2.0f, true}, Case{1.99f, false}}) {
        // A new canvas for each case draws in full, with nothing carried over from the other zoom.
        DrawGLCanvas canvas;
        const CanvasGLSettings settings = view(200, 200, c.zoom);
        Target target(200, 200);
        target.begin(settings, kT, kT, 0, 0, 0, 1);
        canvas.drawCanvasAreas(settings, kT, kT, tiles, &target.device);
        const std::vector<uint8_t> got = target.end();
        int between = 0;
        // Scaled to about 255 pixels or more, the tile covers the whole 200 pixel view, so this
        // stretch of the middle row holds no background. Values from 11 to 244 count as mixed.
        for (int x = 60; x < 140; ++x) {
            const int v = got[size_t((100 * 200 + x) * 4)];
            between += (v > 10 && v < 245) ? 1 : 0;
        }
        if (c.sharp)
            EXPECT_EQ(between, 0) << c.zoom;
        else
            EXPECT_GT(between, 0) << c.zoom;
        canvas.deleteGL();
    }
    G3D::Core::glFunctions()->glDeleteTextures(1, &texture);
}

} // namespace DrawGLCanvasTestCases
