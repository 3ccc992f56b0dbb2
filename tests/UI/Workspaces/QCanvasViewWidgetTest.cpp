/*
 * Tests what a canvas view draws and how its geometry and settings map to each other. The frame
 * tests add panels with filled layers, paint the view, read the window back as four-byte pixels
 * and compare them with a CPU composite or with known colours. The preview tests hold the GL
 * drawing and the CPU shortcut to the same picture. The remaining ones check scroll bars against
 * the pan, the signal for a refitted zoom, and static rules for sizes, surface format and layout.
 */
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasGLSettings.h"

#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>

#include "Viewport/GenerateGLCanvasTileTextures.h"

namespace QCanvasViewWidgetTestCases {

namespace {

// Largest channel difference between the window and the CPU composite over
// the canvas pixels [x0, x1) x [y0, y1), alpha left out (the window has none).
int worstDifference(const std::vector<uint8_t>& window, int windowWidth, const Layer& expected, int dx, int dy, int x0,
                    int y0, int x1, int y1, std::string& where) {
    // The offsets dx and dy place the canvas origin in the window, and the caller must keep the
    // shifted range inside it, as the index is not checked. With dx 40, dy 10 and a window 500
    // wide, canvas pixel (2, 2) starts at byte (12 * 500 + 42) * 4 = 24168.
    int worst = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Null where the composite holds no pixel; that counts as black in the comparison and
            // is printed as -1 in the message.
            const uint8_t* e = expected.getPixel(x, y);
            const uint8_t* g = &window[(size_t(y + dy) * size_t(windowWidth) + size_t(x + dx)) * 4];
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(g[c]) - int(e ? e[c] : 0));
                if (d > worst) {
                    worst = d;
                    where = "canvas (" + std::to_string(x) + "," + std::to_string(y) + ") channel " +
                            std::to_string(c) + ": GL " + std::to_string(g[c]) + " CPU " +
                            std::to_string(e ? e[c] : -1);
                }
            }
        }
    return worst;
}

} // namespace

TEST_F(CanvasViewFixture, PaintsThePanelAsTheCpuCompositeDoes) {
    // The first layer in the list lies on top. Its alpha of 140 at opacity 0.75 comes to about 105
    // of 255, so the overlap shows a true blend and would expose a wrong order or a lost opacity.
    auto top = filledLayer("Top", 20, 30, 200, 120, 200, 40, 10, 140);
    auto bottom = filledLayer("Bottom", 0, 0, 256, 256, 10, 90, 220, 255);
    top->setOpacity(0.75f);
    std::shared_ptr<Panel> panel = addPanel("P1", {top, bottom});
    QUARVEL_REQUIRE_CANVAS_VIEW();
    int dx = 0, dy = 0;
    // At zoom one a canvas pixel covers one window pixel, which is what allows a direct comparison
    // without resampling. The call fills in the offsets of the canvas.
    viewAtZoomOne(dx, dy);
    const std::vector<uint8_t> window = paintAndRead();
    const std::shared_ptr<Layer> expected =
        panel->canvas()->compositedImage(false, project->settings()->canvasBackgroundColor(), true, false, true);
    std::string where;
    // The canvas border line is drawn over the outermost pixels.
    EXPECT_LE(worstDifference(window, gl->viewWidth(), *expected, dx, dy, 2, 2, 254, 254, where), 1) << where;
    // Outside the canvas: the exterior colour, not the canvas.
    const uint8_t* outside = &window[(size_t(dy + 128) * size_t(gl->viewWidth()) + size_t(dx - 5)) * 4];
    // The sample lies five pixels left of the canvas at mid height. The bottom layer's blue is
    // 220, so that value here would mean the canvas had spilled over its edge.
    EXPECT_NE(outside[2], 220);
}

TEST_F(CanvasViewFixture, PanelPreviewIsStoredAsJpegOfThePanelsLook) {
    project->setPreviewSize(128.0f);
    std::shared_ptr<Panel> panel = addPanel(
        "P1",
        {filledLayer("Left", 0, 0, 128, 128, 250, 20, 20, 255), filledLayer("All", 0, 0, 256, 128, 20, 20, 250, 255)},
        256, 128);
    QUARVEL_REQUIRE_CANVAS_VIEW();
    const int before = panel->previewImageVersion();
    ASSERT_TRUE(hub->generatePanelPreview(panel, false));
    EXPECT_NE(panel->previewImageVersion(), before);
    std::shared_ptr<SimpleImage> preview = panel->previewImageCompressed();
    ASSERT_TRUE(preview && preview->data);
    // A JPEG stream.
    EXPECT_EQ(preview->data[0], 0xff);
    EXPECT_EQ(preview->data[1], 0xd8);
    SimpleImage decoded(preview->data, size_t(preview->size), preview->width, preview->height);
    ASSERT_TRUE(decoded.decompressJPEG());
    // The long edge takes the preview size: 256 x 128 at size 128 gives 128 x 64.
    ASSERT_EQ(decoded.width, 128);
    ASSERT_EQ(decoded.height, 64);
    auto at = [&](int x, int y) { return &decoded.data[(size_t(y) * 128 + size_t(x)) * 4]; };
    // Red on the left half, blue on the right, top row first.
    EXPECT_GT(at(30, 10)[0], 220);
    // The bounds are loose because JPEG is lossy: the layers hold 250 and 20, and the samples need
    // only pass 220 and stay under 50. Both points lie well away from the colour edge at column
    // 64.
    EXPECT_LT(at(30, 10)[2], 50);
    EXPECT_GT(at(100, 50)[2], 220);
    EXPECT_LT(at(100, 50)[0], 50);
}

// The CPU preview of a canvas whose only pixels are one layer's is the
// picture the GL road draws for its preview, within one level a channel:
// shrunk (bilinear) and enlarged (sharp texels), across tile edges, with the
// layer's opacity and part of it off the page. Any other canvas is left to
// the GL road.
TEST_F(CanvasViewFixture, PlainCanvasPreviewOnTheCpuIsTheGlRoadsPicture) {
    struct Case {
        const char* what;
        int w, h;
        float previewSize;
        int units;
        int x0, y0;
        float opacity;
    };
    const Case cases[] = {
        {"shrunk across tile edges", 300, 200, 128.0f, 0, 10, 20, 1.0f},
        {"shrunk, half opacity, off the page", 256, 160, 60.0f, 1, -30, 40, 0.5f},
        {"shrunk a little, taller than wide", 150, 290, 250.0f, 0, 3, 1, 1.0f},
        {"enlarged", 40, 24, 256.0f, 0, 4, 2, 1.0f},
        {"enlarged by a percentage", 64, 36, 300.0f, 1, 0, 0, 0.8f},
    };
    std::vector<std::shared_ptr<Panel>> panels;
    for (const Case& c : cases) {
        // Smooth ramps with edges between them, so that sampling shows.
        auto ink = std::make_shared<Layer>("Ink", LayerType::Bitmap);
        for (int y = std::max(c.y0, 0); y < c.y0 + c.h * 2 / 3; ++y)
            for (int x = std::max(c.x0, 0); x < c.x0 + c.w * 2 / 3; ++x) {
                uint8_t* p = ink->getPixel(x, y, true, true);
                // The casts wrap, which makes the edges: red climbs to 254 at x 127 and falls to 0
                // at 128, green drops after y 85. Blue is a checkerboard of 16 pixel squares, and
                // the last 10 of every 40 columns are half transparent.
                p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 3), p[2] = uint8_t((x / 16 + y / 16) % 2 ? 230 : 20);
                p[3] = uint8_t(x % 40 < 30 ? 255 : 130);
            }
        ink->generateBoundingBox();
        ink->setOpacity(c.opacity);
        panels.push_back(addPanel(c.what, {ink}, c.w, c.h));
    }
    QUARVEL_REQUIRE_CANVAS_VIEW();
    const G3D::Color3 background = project->settings()->canvasBackgroundColor();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The GL drawing takes size and units from the project, while plainCanvasPreview gets them
        // as arguments, so both must be set from the same case for the pictures to match.
        project->setPreviewSize(c.previewSize);
        project->setPreviewUnits(PreviewUnit(c.units));
        const std::vector<std::shared_ptr<SimpleImage>> glRoad = hub->drawPanelPreviews({panels[i]}, false);
        const std::shared_ptr<SimpleImage> cpu =
            WorkspaceGL::plainCanvasPreview(*panels[i]->canvas(), background, c.previewSize, c.units);
        ASSERT_EQ(glRoad.size(), 1u);
        ASSERT_TRUE(cpu && glRoad[0]);
        int pw = 0, ph = 0;
        WorkspaceGL::previewDimensions(c.w, c.h, c.previewSize, c.units, pw, ph);
        ASSERT_EQ(cpu->width, pw);
        ASSERT_EQ(cpu->height, ph);
        ASSERT_EQ(glRoad[0]->width, pw);
        ASSERT_EQ(glRoad[0]->height, ph);
        int worst = 0;
        std::string where;
        // Runs over bytes, alpha included. In a preview 128 wide, k = 1030 is pixel 257, channel
        // 2, which the message gives as 1,2.
        for (size_t k = 0; k < size_t(pw) * size_t(ph) * 4; ++k) {
            const int d = std::abs(int(glRoad[0]->data[k]) - int(cpu->data[k]));
            if (d > worst) {
                worst = d;
                where = std::to_string(k / 4 % size_t(pw)) + "," + std::to_string(k / 4 / size_t(pw)) + " channel " +
                        std::to_string(k % 4) + ": GL " + std::to_string(glRoad[0]->data[k]) + " CPU " +
                        std::to_string(cpu->data[k]);
            }
        }
        EXPECT_LE(worst, 1) << where;
    }

    // A second layer with pixels, or a layer in another blend, goes to GL.
    auto other = filledLayer("Other", 0, 0, 8, 8, 1, 2, 3, 255);
    auto panel = addPanel("two", {filledLayer("One", 0, 0, 8, 8, 1, 2, 3, 255), other}, 32, 32);
    // A null result is the refusal that sends a canvas to GL. The blend of the second layer is
    // changed only after this check, so here the refusal is due to the number of layers alone.
    EXPECT_EQ(WorkspaceGL::plainCanvasPreview(*panel->canvas(), background, 16.0f, 0), nullptr);
    other->setBlendType(LayerBlendType::Multiply);
    auto blended = addPanel("blended", {other}, 32, 32);
    EXPECT_EQ(WorkspaceGL::plainCanvasPreview(*blended->canvas(), background, 16.0f, 0), nullptr);
    // A canvas without layers still counts as plain and gets its picture on the CPU.
    EXPECT_NE(WorkspaceGL::plainCanvasPreview(*addPanel("empty", {}, 32, 32)->canvas(), background, 16.0f, 0),
              nullptr);
}

TEST(WorkspaceGL, PreviewDimensionsFollowTheLongEdge) {
    struct Row {
        int w, h;
        float size;
        int units, pw, ph;
    };
    // With units 0 the size is the long edge in pixels, its fraction dropped: 512.9 on 1920 x 1080
    // gives 512 x 288. With units 1 it is a percentage of both edges: 25 on 2000 x 1000 gives 500
    // x 250.
    for (const Row& r :
         {Row{2000, 1000, 512, 0, 512, 256}, Row{1000, 2000, 512, 0, 256, 512}, Row{2000, 1000, 25, 1, 500, 250},
          Row{800, 800, 512, 0, 512, 512}, Row{1920, 1080, 512.9f, 0, 512, 288}}) {
        int pw = 0, ph = 0;
        WorkspaceGL::previewDimensions(r.w, r.h, r.size, r.units, pw, ph);
        EXPECT_EQ(pw, r.pw) << r.w << "x" << r.h;
        EXPECT_EQ(ph, r.ph) << r.w << "x" << r.h;
    }
}

TEST(WorkspaceGL, CanvasContextFormatFromThePreferences) {
    struct Row {
        int antialiasing, doubleBuffer, gpu, samples;
        QSurfaceFormat::SwapBehavior swap;
    };
    // Antialiasing 1, 2 and 3 mean 2, 4 and 8 samples; 7 is out of range and leaves Qt's default
    // of -1, not set. Double buffering is forced on by 2 and off by 1, while 0 lets the third
    // value decide: 4 gives a single buffer, 3 and 9 give a double one.
    for (const Row& r : {Row{2, 2, 5, 4, QSurfaceFormat::DoubleBuffer}, Row{0, 1, 5, 0, QSurfaceFormat::SingleBuffer},
                         Row{3, 0, 4, 8, QSurfaceFormat::SingleBuffer}, Row{1, 0, 3, 2, QSurfaceFormat::DoubleBuffer},
                         Row{7, 0, 9, -1, QSurfaceFormat::DoubleBuffer}}) {
        const QSurfaceFormat f = WorkspaceGL::canvasSurfaceFormat(r.antialiasing, r.doubleBuffer, r.gpu);
        EXPECT_EQ(f.samples(), r.samples) << r.antialiasing;
        EXPECT_EQ(f.swapBehavior(), r.swap) << r.doubleBuffer << " " << r.gpu;
        EXPECT_EQ(f.majorVersion(), 3);
        EXPECT_EQ(f.profile(), QSurfaceFormat::CoreProfile);
    }
}

TEST_F(CanvasViewFixture, ScrollBarsAndPanMapBothWays) {
    addPanel("P1", {filledLayer("L", 0, 0, 64, 64, 0, 0, 0, 255)}, 2000, 1200);
    QUARVEL_REQUIRE_CANVAS_VIEW();
    CanvasGLSettings& s = settings();
    // Fit view is off because a fit would choose its own zoom. At zoom one the canvas of 2000 x
    // 1200 leaves the horizontal bar a range to move in.
    s.setFitView(false);
    s.setZoom(1.0f, true);
    s.setPan(G3D::Vector2(120.0f, -80.0f));
    view->updateScrollBars();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    const int hValue = h->value(), vValue = v->value();
    EXPECT_GT(h->maximum(), h->minimum());
    // Moving a slider moves the pan; the pan read back gives the slider again.
    h->setValue(hValue + 37);
    // The bars hold whole numbers, so the moved axis is allowed one pixel of error. The other axis
    // must not move at all, hence its much tighter tolerance.
    EXPECT_NEAR(s.pan().x, 120.0f + 37.0f, 1.0f);
    EXPECT_NEAR(s.pan().y, -80.0f, 1e-3f);
    EXPECT_FALSE(s.fitView());
    view->updateScrollBars();
    EXPECT_NEAR(h->value(), hValue + 37, 1);
    v->setValue(vValue - 11);
    EXPECT_NEAR(s.pan().y, -80.0f - 11.0f, 1.0f);
}

TEST_F(CanvasViewFixture, AFrameThatFitsTheCanvasAnewSaysTheZoomChanged) {
    addPanel("P1", {filledLayer("L", 0, 0, 64, 64, 0, 0, 0, 255)}, 2000, 1200);
    QUARVEL_REQUIRE_CANVAS_VIEW();
    CanvasGLSettings& s = settings();
    s.setFitView(true);
    // A zoom that cannot be the fitted one for so large a canvas, so the first frame has to change
    // it and send the signal. The toolbar relies on that signal to refresh its zoom box.
    s.setZoom(1.0f, false);
    QSignalSpy changed(gl, &QCanvasGLWidget::fitZoomChanged);
    paintAndRead();
    EXPECT_LT(s.zoom(), 0.5f);
    EXPECT_EQ(changed.count(), 1);
    // The same view size fits to the same zoom: nothing to tell.
    paintAndRead();
    EXPECT_EQ(changed.count(), 1);
}

TEST(QCanvasViewWidget, ModesLayoutsAndDefaults) {
    EXPECT_EQ(QCanvasViewWidget::layoutModeFor(QCanvasViewWidgetModeSplit), 3);
    EXPECT_EQ(QCanvasViewWidget::layoutModeFor(QCanvasViewWidgetModePlayback), 0);
    EXPECT_EQ(QCanvasViewWidget::layoutModeFor(QCanvasViewWidgetModePaint), 1);
    EXPECT_STREQ(QCanvasViewWidget::defaultModeName("Thumbnailing"), "Split");
    EXPECT_STREQ(QCanvasViewWidget::defaultModeName("Edit"), "Playback");
    EXPECT_STREQ(QCanvasViewWidget::defaultModeName("Canvas"), "Default");
    const QCanvasViewWidget::Layout split =
        QCanvasViewWidget::layoutFor(800, 600, true, true, QCanvasViewMiniMapLeft, QCanvasViewMiniMapMedium);
    // The top 32 pixels belong to the toolbar. In split layout the mini map takes 70 on the left
    // and the scroll bar 15 on the right, leaving 715 x 568. The bar is 16 wide, one more than the
    // space set aside for it.
    EXPECT_EQ(split.container, QRect(70, 32, 800 - 70 - 15, 568));
    EXPECT_EQ(split.vertical, QRect(785, 32, 16, 568));
    EXPECT_FALSE(split.horizontalVisible);
    const QCanvasViewWidget::Layout single =
        QCanvasViewWidget::layoutFor(800, 600, false, true, QCanvasViewMiniMapLeft, QCanvasViewMiniMapMedium);
    // A single layout ignores the mini map arguments, so the container starts at x 0. It gives up
    // 15 on the right and 15 at the bottom: 800 - 15 = 785 and 600 - 32 - 15 = 553.
    EXPECT_EQ(single.container, QRect(0, 32, 785, 553));
    EXPECT_EQ(single.horizontal, QRect(0, 585, 785, 16));
    EXPECT_EQ(single.corner, QRect(785, 585, 16, 16));
    const QCanvasViewWidget::Layout bare =
        QCanvasViewWidget::layoutFor(800, 600, false, false, QCanvasViewMiniMapLeft, QCanvasViewMiniMapMedium);
    // Without scroll bars the container takes everything below the toolbar.
    EXPECT_EQ(bare.container, QRect(0, 32, 800, 568));
    EXPECT_FALSE(bare.verticalVisible);
}

TEST_F(CanvasViewFixture, OnionSkinOfThePreviousPanelShowsInTheFrame) {
    // The previous panel's ink lies where the current panel has none.
    addPanel("P1", {filledLayer("Ink", 20, 20, 80, 80, 0, 0, 0, 255)});
    std::shared_ptr<Panel> current = addPanel("P2", {filledLayer("Ink", 150, 150, 200, 200, 0, 0, 0, 255)});
    // P2 is made current so that P1 becomes its previous panel, the one whose ink the onion skin
    // should bring in.
    project->setCurrentPanelUuid(current->uuid(), false, true);
    QUARVEL_REQUIRE_CANVAS_VIEW();
    int dx = 0, dy = 0;
    viewAtZoomOne(dx, dy);
    auto pixel = [&](const std::vector<uint8_t>& w, int x, int y) {
        return &w[(size_t(y + dy) * size_t(gl->viewWidth()) + size_t(x + dx)) * 4];
    };
    // Painted before the onion skin is switched on, to prove that the spot is plain background and
    // that a later change there comes from P1.
    const std::vector<uint8_t> plain = paintAndRead();
    EXPECT_EQ(pixel(plain, 50, 50)[0], 255) << "no onion skin: the white background";
    // Every neighbour counts, whatever its name's numbering; then as the
    // workspace's viewport refresh does after a display switch.
    application->preferences()->canvas()->onionskinPrev().filter = 0;
    settings().setShowOnionPrev(true);
    // The flag was set directly on the settings and not through a toolbar click, so the test
    // itself has to mark the tile textures for rebuilding before the next frame.
    hub->generateGLCanvasTileTextures()->setNeedsRebuild();
    const std::vector<uint8_t> onion = paintAndRead();
    const uint8_t* o = pixel(onion, 50, 50);
    // Tinted towards red and faded: red stays above green and blue, and it is not the background.
    EXPECT_LT(o[1], 250);
    EXPECT_GT(int(o[0]) - int(o[1]), 20);
    EXPECT_EQ(pixel(onion, 175, 175)[0], 0) << "the current panel's own ink is untouched";
}

} // namespace QCanvasViewWidgetTestCases
