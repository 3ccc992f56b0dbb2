/*
 * Paints whole canvas frames into an offscreen buffer and checks the pixels read back, along with
 * the area each paint reports. A Scene supplies the project, panel and preferences, and a View
 * supplies the drawers, the settings and the buffer. A new View has a full refresh pending; its
 * first successful paint uses that up, and later paints draw only what is dirty or newly
 * requested. Tests fill the buffer with a marker colour first to tell untouched pixels from
 * painted ones. The onion skin test only examines the list of layers to draw and needs no GL
 * context.
 */
#include "App/Viewport/CanvasGL.h"

#include "App/Viewport/CanvasPreviewGL.h"

#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Core/BrushPreset.h"
#include "Core/BrushRendering.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "tests/Support/TestApplication.h"
#include "tests/Viewport/GLTestContext.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/DrawGLCanvasGrids.h"
#include "Viewport/DrawGLCanvasGuides.h"
#include "Viewport/DrawGLCanvasOverlays.h"
#include "Viewport/DrawGLCanvasPreview.h"
#include "Viewport/DrawGLFastRect2D.h"
#include "Viewport/DrawGLLayer.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

namespace CanvasGLTestCases {

using G3D::Rect2D;
using G3D::Vector2;

namespace {

// Canvas, view and buffer share this size, so with the default view settings a canvas pixel lands
// on the view pixel with the same coordinates.
constexpr int kW = 200;
constexpr int kH = 150;

// The drawers and compositor one canvas view owns, drawing into an
// offscreen texture of the view's size.
struct View {
    OpenGLOffscreenTextureBuffer buffer;
    G3D::Core::RenderDevice device;
    std::shared_ptr<DrawGLCanvas> canvasDrawer = std::make_shared<DrawGLCanvas>();
    std::shared_ptr<GenerateGLCanvasTileTextures> tiles = std::make_shared<GenerateGLCanvasTileTextures>(1028);
    DrawGLCanvasGuides guides;
    DrawGLCanvasOverlays overlays;
    DrawGLCanvasGrids grids;
    DrawGLLayer layerDrawer;
    DrawGLFastRect2D rect;
    CanvasGLSettings settings;

    // Creates GL objects, so a context must be current; the tests that use a View call
    // QUARVEL_REQUIRE_GL before making one.
    View() {
        device.initGL();
        buffer.create(kW, kH, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8, true);
        settings.setWidth(kW);
        settings.setHeight(kH);
        settings.setViewSizeX(kW);
        settings.setViewSizeY(kH);
    }
    // The GL objects are released here, while the context is still current and before the members
    // themselves are destroyed. The device goes last, after the drawers and the buffer.
    ~View() {
        tiles->deleteGL();
        canvasDrawer->deleteGL();
        buffer.remove();
        device.deleteGL();
    }
    // With both areas left empty, only a pending refresh makes the frame draw. The result is the
    // area reported as painted, and it is empty when nothing was due.
    Rect2D paint(const Project& project, const std::shared_ptr<Panel>& panel, const ApplicationPreferences& prefs,
                 const Rect2D& dirty = Rect2D(), const Rect2D& previous = Rect2D()) {
        buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        const Rect2D result =
            CanvasGL::paintGL(&device, canvasDrawer, tiles, &guides, &overlays, &grids, &layerDrawer, &rect, settings,
                              true, "", dirty, previous, nullptr, &prefs, &project, panel);
        return result;
    }
    // Fills the framebuffer with a colour no frame paints.
    void fillSentinel() {
        QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
        buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        // glClear is limited by the scissor box, so a scissor left on by an earlier frame would
        // keep old pixels outside it.
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glViewport(0, 0, kW, kH);
        gl->glClearColor(1.0f, 0.0f, 1.0f, 0.5f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    // Rows top first.
    std::vector<uint8_t> read() {
        QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
        buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        std::vector<uint8_t> bottomUp(size_t(kW) * kH * 4), topDown(bottomUp.size());
        // Rows are to be packed without padding, which the row copy below relies on.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        buffer.unbind();
        const size_t row = size_t(kW) * 4;
        // GL returns the bottom row first, so view row 0 is copied from source row 149. After
        // this, pixel (x, y) starts at (y * kW + x) * 4.
        for (int y = 0; y < kH; ++y)
            std::copy_n(&bottomUp[size_t(kH - 1 - y) * row], row, &topDown[size_t(y) * row]);
        return topDown;
    }
};

// A flow below 1 and a soft edge leave partly transparent pixels, so comparing frames tests the
// blending and not just opaque copies.
std::shared_ptr<BrushPreset> softBrush(float radius) {
    auto preset = std::make_shared<BrushPreset>("Soft");
    preset->setRadius(radius);
    preset->setFlow(0.6f);
    preset->setFallOff(0.4f);
    return preset;
}

// Places 41 evenly spaced points, both ends included, straight into the layer without going
// through the brush sampler. The empty lists mean that no pressures or tilts are given.
void stroke(const std::shared_ptr<Layer>& layer, const std::shared_ptr<BrushPreset>& preset, Vector2 from, Vector2 to,
            const G3D::Color3& colour) {
    std::vector<Vector2> points;
    for (int i = 0; i <= 40; ++i)
        points.push_back(from + (to - from) * (float(i) / 40.0f));
    std::unordered_set<int> keys;
    BrushRendering::brushRender(layer, keys, points, {}, {}, from, Vector2(0, 0), nullptr, false, colour,
                                G3D::Color3(0, 0, 0), preset, 7);
}

struct Scene {
    TestApplicationPreferences prefs;
    Project project{kW, kH};
    std::shared_ptr<Panel> panel;
    // Borrowed from the panel and not deleted here. The test that closes the panel's canvas does
    // not use this pointer afterwards.
    Canvas* canvas = nullptr;

    // The exterior and the canvas background get different colours, so a pixel tells which of them
    // was painted. The composite test repeats the background colour for its reference image, and
    // the two have to stay equal.
    Scene() {
        prefs.canvas()->setExteriorColor(G3D::Color3(0.2f, 0.4f, 0.6f));
        prefs.canvas()->setExteriorOpacity(1.0f);
        project.settings()->setCanvasBackgroundColor(G3D::Color3(0.9f, 0.85f, 0.8f));
        panel = std::make_shared<Panel>("EP010_SC010_SH010_PN010", kW, kH, project.defaults());
        project.panels().push_back(panel);
        canvas = panel->canvas(false);
    }
};

} // namespace

TEST(CanvasGLTest, PaintedCanvasMatchesTheCpuComposite) {
    QUARVEL_REQUIRE_GL();
    Scene scene;
    std::shared_ptr<Layer> paper = scene.canvas->getCurrentLayer();
    paper->fillColorLayer(10, 10, 150, 120, 40, 160, 90, 255);
    // The stroke starts and ends outside the canvas, so dabs cut off at its edges are part of the
    // comparison.
    stroke(paper, softBrush(14), Vector2(-20, 30), Vector2(220, 110), G3D::Color3(0.8f, 0.1f, 0.2f));
    auto ink = std::make_shared<Layer>("Ink");
    ink->fillColorLayer(60, 0, 200, 80, 30, 30, 200, 200);
    ink->setOpacity(0.6f);
    // Multiply at partial opacity makes the order of blending visible: a stroke blended in after
    // the ink would come out in other colours than one that joins the paper first.
    ink->setBlendType(LayerBlendType::Multiply);
    scene.canvas->addLayer(ink, "", false, false);
    // A stroke in progress on the current layer, shown through the overlay.
    std::shared_ptr<Layer>& overlay = scene.project.getDrawOverlayLayer(scene.panel->uuid(), true);
    stroke(overlay, softBrush(10), Vector2(30, 140), Vector2(170, 20), G3D::Color3(0.1f, 0.1f, 0.1f));
    // Has to match the opacity given to compositeLayer for the reference below.
    overlay->setOpacity(0.8f);

    // The CPU composite of the same frame: the stroke joins its layer first.
    Canvas reference(*scene.canvas);
    // The uuid is looked up in the original canvas and just the index is used on the copy. The
    // stroke is merged into the copy, so the canvas that the view paints does not hold it twice.
    std::shared_ptr<Layer> referencePaper = reference.getLayer(scene.canvas->getLayerIdx(paper->uuid()));
    ASSERT_NE(referencePaper, nullptr);
    referencePaper->compositeLayer(overlay, false, 0.8f, LayerBlendType::Normal);
    const std::shared_ptr<Layer> flat =
        reference.compositedImage(false, G3D::Color3(0.9f, 0.85f, 0.8f), true, true, true);

    View view;
    // The view shows the stroke over its layer, as while painting.
    view.settings.setDrawLayerMode(CanvasGLSettings::DrawLayerOver);
    // Two opposite corners that map onto themselves rule out a shift or a scale, either of which
    // would make the comparison pixel by pixel meaningless.
    for (Vector2 p : {Vector2(0, 0), Vector2(199, 149)}) {
        Vector2 q = p;
        view.settings.canvasSpaceToViewportSpace(kW, kH, q);
        ASSERT_EQ(q, p) << "the test wants canvas pixels on view pixels";
    }
    // The stroke's changed tiles reach the compositor through the render queue.
    view.tiles->addToQueue(overlay);
    // No dirty area is passed, yet the whole view is painted, because the new drawer still has its
    // full refresh pending.
    const Rect2D painted = view.paint(scene.project, scene.panel, scene.prefs);
    EXPECT_EQ(painted, Rect2D::xywh(0, 0, kW, kH));
    const std::vector<uint8_t> got = view.read();

    // The border outlines the canvas; inside it the frame is the composite.
    int worst = 0;
    // Keeps the first place where the largest difference occurs, so a failure reports one useful
    // pixel and not thousands.
    std::string where;
    for (int y = 2; y < kH - 2; ++y) {
        for (int x = 2; x < kW - 2; ++x) {
            const uint8_t* want = flat->getPixel(x, y);
            ASSERT_NE(want, nullptr);
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(int(got[size_t((y * kW + x) * 4 + c)]) - int(want[c]));
                if (d > worst) {
                    worst = d;
                    std::ostringstream s;
                    s << "pixel " << x << "," << y << " channel " << c;
                    where = s.str();
                }
            }
        }
    }
    // One level out of 255 is allowed, since the GPU and the CPU may round a blend differently.
    EXPECT_LE(worst, 1) << where;
    // Column 0 at half height lies on the border. The plain background there would add up to about
    // 650, far above the limit of 60.
    const uint8_t* edge = &got[size_t((75 * kW + 0) * 4)];
    EXPECT_LT(int(edge[0]) + edge[1] + edge[2], 60) << "the border is black";
}

TEST(CanvasGLTest, NothingPendingDrawsNothing) {
    QUARVEL_REQUIRE_GL();
    Scene scene;
    scene.canvas->getCurrentLayer()->fillColorLayer(0, 0, 90, 90, 200, 10, 10, 255);
    View view;
    // Uses up the pending full refresh, so the second paint below has nothing left to do.
    ASSERT_FALSE(view.paint(scene.project, scene.panel, scene.prefs).isEmpty());

    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    view.fillSentinel();
    GLint viewportBefore[4] = {};
    // A viewport unlike the view's own, so a frame that set its usual one would be noticed even if
    // it drew nothing.
    gl->glViewport(3, 4, 50, 60);
    gl->glGetIntegerv(GL_VIEWPORT, viewportBefore);
    GLuint query = 0;
    gl->glGenQueries(1, &query);
    // Counting primitives also catches draw calls that leave the pixels as they were, which the
    // colour check below cannot see.
    gl->glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    const Rect2D result = view.paint(scene.project, scene.panel, scene.prefs);
    gl->glEndQuery(GL_PRIMITIVES_GENERATED);
    // Starts at 1 so that the check for 0 fails if the query does not write a result.
    GLuint primitives = 1;
    gl->glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    gl->glDeleteQueries(1, &query);
    GLint viewportAfter[4] = {};
    gl->glGetIntegerv(GL_VIEWPORT, viewportAfter);

    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(primitives, 0u);
    EXPECT_TRUE(std::equal(viewportBefore, viewportBefore + 4, viewportAfter));
    const std::vector<uint8_t> got = view.read();
    int changed = 0;
    // Alpha is left out: the marker's 0.5 has no exact 8-bit value, while its 255 and 0 do.
    for (size_t i = 0; i < got.size(); i += 4)
        changed += !(got[i] == 255 && got[i + 1] == 0 && got[i + 2] == 255);
    EXPECT_EQ(changed, 0);
}

TEST(CanvasGLTest, PreviousFrameAreaIsRepaintedButNotReturned) {
    QUARVEL_REQUIRE_GL();
    Scene scene;
    scene.canvas->getCurrentLayer()->fillColorLayer(0, 0, kW, kH, 200, 10, 10, 255);
    View view;
    view.paint(scene.project, scene.panel, scene.prefs);
    view.fillSentinel();
    // Covers x from 40 to 90 and y from 30 to 50. The probes below take (60, 40) inside it, (100,
    // 40) to its right and (60, 60) below it.
    const Rect2D previous = Rect2D::xywh(40, 30, 50, 20);
    const Rect2D result = view.paint(scene.project, scene.panel, scene.prefs, Rect2D(), previous);
    EXPECT_TRUE(result.isEmpty());
    const std::vector<uint8_t> got = view.read();
    auto at = [&](int x, int y) { return &got[size_t((y * kW + x) * 4)]; };
    EXPECT_EQ(at(60, 40)[0], 200); // inside: the canvas again
    EXPECT_EQ(at(60, 40)[1], 10);
    EXPECT_EQ(at(100, 40)[1], 0); // outside: untouched
    EXPECT_EQ(at(100, 40)[2], 255);
    EXPECT_EQ(at(60, 60)[2], 255);

    // A dirty area alone repaints that area and is the result.
    view.fillSentinel();
    const Rect2D dirty = Rect2D::xywh(120, 100, 30, 20);
    const Rect2D dirtyResult = view.paint(scene.project, scene.panel, scene.prefs, dirty);
    EXPECT_TRUE(dirtyResult.contains(dirty));
    // The painted area may be wider than the request by two pixels, for instance one on each side,
    // but not by more.
    EXPECT_LE(dirtyResult.width(), dirty.width() + 2);
    const std::vector<uint8_t> again = view.read();
    EXPECT_EQ(again[size_t((110 * kW + 130) * 4)], 200);
    // This pixel lay in the previous area of the earlier call. It keeps the marker's blue, so that
    // area was not remembered for this frame.
    EXPECT_EQ(again[size_t((40 * kW + 60) * 4 + 2)], 255);
}

TEST(CanvasGLTest, MissingPanelOrUnloadedCanvasDrawsNothingAndSaysWhy) {
    QUARVEL_REQUIRE_GL();
    Scene scene;
    View view;
    std::ostringstream log;
    // The log stream is a global pointer, here aimed at a local stream and put back after the two
    // paints. Only EXPECT checks stand in between; an ASSERT could return early and leave the
    // pointer on a stream that no longer exists.
    std::ostream* saved = out;
    out = &log;
    EXPECT_TRUE(view.paint(scene.project, nullptr, scene.prefs).isEmpty());
    // The panel itself remains, so this paint gets past the missing panel case and reports the
    // missing canvas, with a message of its own.
    scene.panel->closeCanvas();
    EXPECT_TRUE(view.paint(scene.project, scene.panel, scene.prefs).isEmpty());
    out = saved;
    EXPECT_NE(log.str().find("NO panel\n"), std::string::npos);
    EXPECT_NE(log.str().find("NO project/canvas\n"), std::string::npos);
    // Neither call took the pending refresh.
    EXPECT_TRUE(view.canvasDrawer->needsRefresh());
}

TEST(CanvasGLTest, OnionSkinsFromTheFarthestPanelsInwardsAndFiltered) {
    Project project(64, 64);
    TestApplicationPreferences prefs;
    // Names: scenes 10 except the panel two after the shown one.
    const char* names[] = {"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020", "EP010_SC010_SH010_PN030",
                           "EP010_SC010_SH010_PN040", "EP010_SC010_SH010_PN050", "EP010_SC020_SH010_PN060",
                           "EP010_SC010_SH010_PN070"};
    for (const char* name : names)
        project.panels().push_back(std::make_shared<Panel>(name, 64, 64, project.defaults()));
    CanvasGLSettings settings;
    settings.setShowOnionPrev(true);
    settings.setShowOnionNext(true);
    for (CanvasOnionskinPreferences* side : {&prefs.canvas()->onionskinPrev(), &prefs.canvas()->onionskinNext()}) {
        // Three neighbours on each side. The panel shown is at index 3 of seven, so each side has
        // exactly three to offer.
        side->level = 3;
        side->filter = 0;
        side->type = CanvasGLLayersSettings::OnionAllLayers;
        side->mode = 0;
    }

    // Builds a new list on each call, so results do not mix. Level 0 marks entries that are not
    // onion skins; negative levels are earlier panels and positive ones later panels.
    auto levelsOf = [&](const std::shared_ptr<Panel>& panel) {
        CanvasGLLayersSettings layers(true);
        CanvasGL::defaultLayersSettings(layers, settings, true, "", &prefs, &project, panel);
        std::vector<int> levels;
        for (int level : layers.layersOnionLevel())
            if (level != 0)
                levels.push_back(level);
        return levels;
    };
    // Each onion layer goes right below its own layer, so the list shows the
    // neighbours in the reverse of the order they were added: -3, +3, -2,
    // +2, -1, +1.
    const std::vector<int> all = levelsOf(project.panel(size_t(3)));
    // The min keeps the end iterator inside a list that is too short, so the test then fails on
    // the comparison and does not read past the end.
    std::vector<int> firstLayer(all.begin(), all.begin() + std::min<size_t>(6, all.size()));
    EXPECT_EQ(firstLayer, (std::vector<int>{1, -1, 2, -2, 3, -3}));

    // At the first panel the previous side adds nothing.
    for (int level : levelsOf(project.panel(size_t(0))))
        EXPECT_GT(level, 0);

    // Filter 2 (same episode and scene) skips the neighbour of scene 20 but
    // still takes the nearer ones.
    prefs.canvas()->onionskinNext().filter = 2;
    // The following panels are PN050, PN060 and PN070, and only PN060 is in scene 20. Skipping it
    // does not renumber the others: PN070 keeps level 3 and does not move up to 2.
    const std::vector<int> filtered = levelsOf(project.panel(size_t(3)));
    EXPECT_EQ(std::count(filtered.begin(), filtered.end(), 2), 0);
    EXPECT_GT(std::count(filtered.begin(), filtered.end(), 1), 0);
    EXPECT_GT(std::count(filtered.begin(), filtered.end(), 3), 0);

    // Unloaded neighbours are skipped, never loaded.
    project.panel(size_t(2))->closeCanvas();
    // The panel just closed sits right before the one shown, so it would have been level -1. The
    // last check makes sure that building the list did not load it again.
    const std::vector<int> unloaded = levelsOf(project.panel(size_t(3)));
    EXPECT_EQ(std::count(unloaded.begin(), unloaded.end(), -1), 0);
    EXPECT_FALSE(project.panel(size_t(2))->canvasLoaded());
}

TEST(CanvasGLTest, QuickMaskShowsOnlyWhileTheSelectionIsHeldInIt) {
    QUARVEL_REQUIRE_GL();
    Scene scene;
    scene.canvas->getCurrentLayer()->fillColorLayer(0, 0, kW, kH, 40, 160, 90, 255);
    // The left half selected.
    scene.canvas->getQuickMaskLayer()->fillColorLayer(0, 0, kW / 2, kH, 255, 0, 0, 255);
    // Magenta at half opacity moves the layer's (40, 160, 90) to about (148, 80, 173) where the
    // mask covers it fully. That is a summed difference of some 270, well clear of the threshold
    // of 60 below.
    scene.prefs.canvas()->setQuickMaskColor(G3D::Color3(1, 0, 1));
    scene.prefs.canvas()->setQuickMaskOpacity(0.5f);
    scene.prefs.canvas()->setQuickMaskShowAsMask(false);
    View view;
    view.settings.setShowQuickMask(true);

    auto frame = [&](CanvasSelectionMode mode) {
        scene.canvas->setSelectionMode(mode);
        // Asks for a full repaint each time. With nothing pending, paint would draw nothing and
        // read would return the frame of the mode before.
        view.canvasDrawer->setNeedsRefresh();
        view.paint(scene.project, scene.panel, scene.prefs);
        return view.read();
    };
    // Sums the differences in red, green and blue from the layer's fill colour, so 3 allows about
    // one level of rounding per channel.
    auto distance = [](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = &image[size_t((y * kW + x) * 4)];
        return std::abs(int(p[0]) - 40) + std::abs(int(p[1]) - 160) + std::abs(int(p[2]) - 90);
    };
    const std::vector<uint8_t> none = frame(CanvasSelectionMode::None);
    EXPECT_LE(distance(none, 50, 75), 3);
    EXPECT_LE(distance(none, 150, 75), 3);
    // Held in the mask: one half is tinted, the other shows the canvas.
    const std::vector<uint8_t> held = frame(CanvasSelectionMode::QuickMask);
    const int left = distance(held, 50, 75);
    const int right = distance(held, 150, 75);
    // Taking the larger and the smaller value checks that exactly one half is tinted, without
    // fixing which one.
    EXPECT_GT(std::max(left, right), 60);
    EXPECT_LE(std::min(left, right), 3);
}

TEST(CanvasGLTest, FullRefreshClearsTheExteriorWithAlphaZero) {
    QUARVEL_REQUIRE_GL();
    for (bool transparent : {false, true}) {
        Scene scene;
        View view;
        view.settings.setTransparentBackground(transparent);
        // At a quarter of the size the canvas fills only a small part of the view and leaves the
        // corner pixel to the exterior.
        view.settings.setZoom(0.25f, true);
        // A view pixel whose canvas position lies beyond every tile.
        Vector2 corner(0, 0);
        view.settings.viewportSpaceToCanvasSpace(kW, kH, corner);
        ASSERT_TRUE(corner.x < -130.0f && corner.y < -130.0f) << corner.toString();
        // The marker has a non-zero alpha, so the zeros expected below can only come from the
        // frame's own clear.
        view.fillSentinel();
        const Rect2D result = view.paint(scene.project, scene.panel, scene.prefs);
        EXPECT_EQ(result, Rect2D::xywh(0, 0, kW, kH));
        const std::vector<uint8_t> got = view.read();
        const uint8_t* p = &got[0];
        if (transparent) {
            EXPECT_EQ(int(p[0]) + p[1] + p[2] + p[3], 0);
        } else {
            // The exterior colour 0.2, 0.4, 0.6 times 255 gives 51, 102 and 153. The alpha is 0
            // even though the exterior opacity is set to 1.
            EXPECT_EQ(int(p[0]), 51);
            EXPECT_EQ(int(p[1]), 102);
            EXPECT_EQ(int(p[2]), 153);
            EXPECT_EQ(int(p[3]), 0);
        }
    }
}

TEST(CanvasGLTest, PreviewFrameDrawsOverWhatIsThereWithoutClearing) {
    QUARVEL_REQUIRE_GL();
    Scene scene;
    View view;
    DrawGLCanvasPreview preview;
    auto frame = [&](const std::shared_ptr<Panel>& panel) {
        // Each frame starts from the marker, so the second one cannot pass or fail on pixels left
        // by the first.
        view.fillSentinel();
        view.buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        CanvasPreviewGL::paintGL(&view.device, &preview, &view.guides, &view.overlays, &view.grids, view.settings,
                                 &scene.project, panel);
        return view.read();
    };
    auto isSentinel = [](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = &image[size_t((y * kW + x) * 4)];
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
    };
    // A panel without a preview image: only the border, no clearing.
    const std::vector<uint8_t> withPanel = frame(scene.panel);
    EXPECT_TRUE(isSentinel(withPanel, 100, 75));
    const uint8_t* edge = &withPanel[size_t((75 * kW + 0) * 4)];
    EXPECT_LT(int(edge[0]) + edge[1] + edge[2], 60) << "the border is black";
    // Without a panel nothing at all.
    const std::vector<uint8_t> without = frame(nullptr);
    // The first probe is a border pixel, painted black in the frame before, so the border too
    // depends on having a panel.
    EXPECT_TRUE(isSentinel(without, 0, 75));
    EXPECT_TRUE(isSentinel(without, 100, 75));
}

} // namespace CanvasGLTestCases
