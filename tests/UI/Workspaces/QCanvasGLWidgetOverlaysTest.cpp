// What the canvas preferences ask the canvas view to show reaches its
// pixels: rulers, grid divisions, the onion-skin and light-box looks, and
// the brush outline under the pointer, each read back from the real view.
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Core/BrushPreset.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/Workspaces/CanvasSplitGrid.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "Viewport/CanvasGLSettings.h"

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace QCanvasGLWidgetOverlaysTestCases {

namespace {

// One preference and what it must show: the frame is read before and after
// the change, and each pixel checked must hold its expected colour only
// after it.
struct LookCase {
    const char* name;
    std::function<void(CanvasPreferences&, CanvasGLSettings&)> change;
    int x, y;          // a view pixel, or a canvas pixel when inCanvas
    bool inCanvas;
    int r, g, b;       // expected after the change, within tolerance
    int tolerance;
};

class CanvasViewLooks : public CanvasViewFixture {
protected:
    void SetUp() override {
        CanvasViewFixture::SetUp();
        prefs = application->preferences()->canvas().get();
        saved = std::make_unique<Saved>(Saved{prefs->showRulers(), prefs->exteriorColor(), prefs->onionskinPrev(),
                                              prefs->lightBox(), prefs->grids(), prefs->brushOverlayMode()});
        // An exterior no ruler band shares.
        prefs->setExteriorColor(G3D::Color3(0.8f, 0.6f, 0.4f));
        prefs->setShowRulers(false);
    }
    void TearDown() override {
        prefs->setShowRulers(saved->rulers);
        prefs->setExteriorColor(saved->exterior);
        prefs->onionskinPrev() = saved->onion;
        prefs->lightBox() = saved->lightBox;
        prefs->grids() = saved->grids;
        prefs->setBrushOverlayMode(saved->brushOverlay);
        CanvasViewFixture::TearDown();
    }

    const uint8_t* at(const std::vector<uint8_t>& frame, int x, int y) const {
        return &frame[(size_t(y) * size_t(gl->viewWidth()) + size_t(x)) * 4];
    }

    struct Saved {
        bool rulers;
        G3D::Color3 exterior;
        CanvasOnionskinPreferences onion;
        CanvasLightBoxPreferences lightBox;
        ViewGridsPreferences grids;
        CanvasBrushOverlayMode brushOverlay;
    };
    CanvasPreferences* prefs = nullptr;
    std::unique_ptr<Saved> saved;
};

bool near(const uint8_t* p, int r, int g, int b, int tolerance) {
    return std::abs(int(p[0]) - r) <= tolerance && std::abs(int(p[1]) - g) <= tolerance &&
           std::abs(int(p[2]) - b) <= tolerance;
}

} // namespace

TEST_F(CanvasViewLooks, EachPreferenceReachesThePixels) {
    // The previous panel holds a black square for the onion skin, on the
    // layer whose label the shown panel's current layer has; the shown one
    // a red square under that empty layer for the light box.
    addPanel("P1", {filledLayer("Current", 20, 20, 60, 60, 0, 0, 0, 255)});
    std::shared_ptr<Layer> current = std::make_shared<Layer>("Current", LayerType::Bitmap);
    std::shared_ptr<Panel> shown = addPanel("P2", {current, filledLayer("Red", 100, 100, 140, 140, 255, 0, 0, 255)});
    project->setCurrentPanelUuid(shown->uuid(), false, true);
    shown->canvas()->setCurrentLayer(current->uuid(), true);
    project->settings()->setCanvasBackgroundColor(G3D::Color3(1, 1, 1));
    QUARVEL_REQUIRE_CANVAS_VIEW();
    int dx = 0, dy = 0;
    viewAtZoomOne(dx, dy);
    // Every neighbour counts, and the onion and light box are on as the view
    // toolbar switches them; their looks stay those of the preferences.
    prefs->onionskinPrev().filter = 0;
    prefs->onionskinPrev().level = 1;
    prefs->onionskinPrev().type = CanvasOnionskinTypeAllLayers;
    prefs->onionskinPrev().mode = 0;
    settings().setShowOnionPrev(true);
    prefs->lightBox().type = CanvasLightBoxTypeCurrentLayer;
    settings().setShowLightBox(true);
    settings().setShowGrids(true);
    prefs->grids().enableSubdivisions = true;
    prefs->grids().enableMeasured = false;
    prefs->grids().colorSubdivision = G3D::Color4(0, 0, 1, 1);
    prefs->grids().fillModeSubdivisions = 0;

    const LookCase cases[] = {
        // The corner where the two bands meet is dark grey.
        {"rulers", [](CanvasPreferences& p, CanvasGLSettings&) { p.setShowRulers(true); }, 5, 5, false, 34, 34, 34,
         1},
        // Black at 0.9 - 0.4 = 0.5, tinted wholly blue, over the white background.
        {"onion opacity start, reduction and colour",
         [](CanvasPreferences& p, CanvasGLSettings&) {
             p.onionskinPrev().opacityStarting = 0.9f;
             p.onionskinPrev().opacityReduction = 0.4f;
             p.onionskinPrev().colorisation = G3D::Color4(0, 0, 1, 1);
         },
         40, 40, true, 128, 128, 255, 3},
        // Red wholly desaturated to its luminance 76, shown at 0.25 over white.
        {"light box opacity and desaturation",
         [](CanvasPreferences& p, CanvasGLSettings&) {
             p.lightBox().opacity = 0.25f;
             p.lightBox().desaturate = 1.0f;
         },
         120, 120, true, 210, 210, 210, 3},
        // Four columns: a blue line at canvas x 64 (three put it at 85).
        {"grid divisions",
         [](CanvasPreferences& p, CanvasGLSettings&) {
             p.grids().xSubdivisions = 4;
             p.grids().ySubdivisions = 4;
         },
         64, 10, true, 0, 0, 255, 60},
    };
    prefs->grids().xSubdivisions = 3;
    prefs->grids().ySubdivisions = 3;
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int x = c.inCanvas ? c.x + dx : c.x, y = c.inCanvas ? c.y + dy : c.y;
        // A line may fall on either side of its coordinate.
        auto found = [&](const std::vector<uint8_t>& frame) {
            for (int ox = -1; ox <= 1; ++ox)
                if (near(at(frame, x + ox, y), c.r, c.g, c.b, c.tolerance))
                    return true;
            return false;
        };
        const std::vector<uint8_t> before = paintAndRead();
        EXPECT_FALSE(found(before)) << "the look shows before the preference asks for it";
        c.change(*prefs, settings());
        const std::vector<uint8_t> after = paintAndRead();
        const uint8_t* p = at(after, x, y);
        EXPECT_TRUE(found(after)) << "got " << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
    }
}

namespace {

class BrushOutline : public CanvasViewLooks {
protected:
    bool setUpView() {
        layer = std::make_shared<Layer>("Ink", LayerType::Bitmap);
        addPanel("P1", {layer});
        project->settings()->setCanvasBackgroundColor(G3D::Color3(1, 1, 1));
        if (!showView())
            return false;
        viewAtZoomOne(dx, dy);
        auto preset = std::make_shared<BrushPreset>("Round");
        preset->setRadius(20.0f);
        CanvasToolsSettings& tools = *application->canvasToolsSettings();
        tools.setPaintBrush(preset);
        tools.setEraseBrush(preset);
        tools.setPaintBrushMode(CanvasToolBrushFreeform);
        tools.setEraseBrushMode(CanvasToolBrushFreeform);
        // The eraser on an empty layer changes no pixel: only the outline shows.
        tools.setCurrentTool(CanvasToolEraser);
        return true;
    }
    // The darkest red value in the 5 x 5 pixels about a canvas point.
    int darkest(const std::vector<uint8_t>& frame, int cx, int cy) const {
        int least = 255;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                least = std::min(least, int(at(frame, x + dx, y + dy)[0]));
        return least;
    }
    QPoint view(int x, int y) const { return QPoint(x + dx, y + dy); }

    std::shared_ptr<Layer> layer;
    int dx = 0, dy = 0;
};

} // namespace

TEST_F(BrushOutline, FollowsThePointerAndLeavesNoTrail) {
    if (!setUpView())
        GTEST_SKIP() << skipReason;
    QTest::mouseMove(gl, view(80, 128));
    std::vector<uint8_t> frame = paintAndRead();
    // The ring of radius 20 at zoom 1, and nothing at its centre.
    EXPECT_LT(darkest(frame, 100, 128), 160);
    EXPECT_LT(darkest(frame, 80, 148), 160);
    EXPECT_GT(darkest(frame, 80, 128), 240);
    EXPECT_GT(darkest(frame, 200, 128), 240);

    QTest::mouseMove(gl, view(180, 128));
    frame = paintAndRead();
    EXPECT_LT(darkest(frame, 200, 128), 160) << "the outline did not follow the pointer";
    EXPECT_GT(darkest(frame, 100, 128), 240) << "the outline left a trail";

    // Twice the zoom, twice the ring.
    settings().setZoom(2.0f, true);
    gl->updateGL();
    QTest::mouseMove(gl, view(181, 128));
    frame = paintAndRead();
    const int cx = 181 + dx, cy = 128 + dy;
    int least = 255;
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx + 38; x <= cx + 42; ++x)
            least = std::min(least, int(at(frame, x, y)[0]));
    EXPECT_LT(least, 160) << "the outline does not follow the zoom";
}

TEST_F(BrushOutline, HiddenWhileDrawingOnlyWhenThePreferenceSaysSo) {
    if (!setUpView())
        GTEST_SKIP() << skipReason;
    const struct {
        CanvasBrushOverlayMode mode;
        bool shownWhileDrawing;
    } rows[] = {{CanvasBrushOverlayAlways, true}, {CanvasBrushOverlayHiddenWhileDrawing, false}};
    int y = 60;
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.mode));
        prefs->setBrushOverlayMode(row.mode);
        QTest::mouseMove(gl, view(100, y));
        EXPECT_LT(darkest(paintAndRead(), 120, y), 160) << "no outline before the press";
        QTest::mousePress(gl, Qt::LeftButton, {}, view(100, y));
        QTest::mouseMove(gl, view(110, y));
        const int ring = darkest(paintAndRead(), 130, y);
        if (row.shownWhileDrawing)
            EXPECT_LT(ring, 160);
        else
            EXPECT_GT(ring, 240);
        QTest::mouseRelease(gl, Qt::LeftButton, {}, view(110, y));
        y += 120;
    }
}

TEST_F(BrushOutline, TipOutlineTurnsWithThePreset) {
    if (!setUpView())
        GTEST_SKIP() << skipReason;
    // A wide tip: 40 x 10 grey pixels, full where set.
    auto tip = std::make_shared<SimpleImage>(40, 10, 1);
    std::fill(tip->data, tip->data + 400, uint8_t(255));
    std::shared_ptr<BrushPreset> preset = application->canvasToolsSettings()->eraseBrush();
    preset->setSampleTexture("tip", tip);
    preset->setSampleTextureActive(true);
    QTest::mouseMove(gl, view(128, 128));
    std::vector<uint8_t> frame = paintAndRead();
    // Radius 20: the tip spans 40 across and 10 down about the pointer.
    EXPECT_LT(darkest(frame, 140, 128), 200) << "no tip across";
    EXPECT_GT(darkest(frame, 128, 145), 240) << "the tip reaches down before it turns";
    preset->setRotation(float(M_PI / 2.0));
    QTest::mouseMove(gl, view(129, 128));
    frame = paintAndRead();
    EXPECT_LT(darkest(frame, 129, 140), 200) << "the tip did not turn with the preset";
    EXPECT_GT(darkest(frame, 144, 128), 240) << "the turned tip still lies across";
}

TEST_F(CanvasViewLooks, SplitCellsShowTheirSelectionBoxTickedWhenSelected) {
    // Mid-grey panels: the white box and the black tick both stand out.
    std::vector<std::shared_ptr<Panel>> panels;
    for (int i = 0; i < 2; ++i)
        panels.push_back(addPanel("P" + std::to_string(i + 1), {filledLayer("Ink", 0, 0, 256, 256, 128, 128, 128, 255)}));
    project->setCurrentPanelUuid(panels[0]->uuid(), false, true);
    project->currentSelectedPanelsUuids()[panels[0]->uuid()] = true;
    project->currentSelectedPanelsUuids()[panels[1]->uuid()] = false;
    QUARVEL_REQUIRE_CANVAS_VIEW(400, 320);
    gl->setLayoutMode(CanvasGLWidgetLayoutSplit2x2);
    const std::vector<uint8_t> frame = paintAndRead();
    const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(CanvasGLWidgetLayoutSplit2x2, gl->viewWidth(),
                                                                  gl->viewHeight());
    // The box runs 16 pixels from (cell x + 2, cell y + 5); its mark inside.
    auto box = [&](int cell, int& darkest, int& lightest) {
        const CanvasSplitGrid::CellRect r = g.viewRect(cell % g.columns, cell / g.columns);
        darkest = 255;
        lightest = 0;
        for (int y = r.y + 7; y < r.y + 19; ++y)
            for (int x = r.x + 4; x < r.x + 16; ++x) {
                darkest = std::min(darkest, int(at(frame, x, y)[0]));
                lightest = std::max(lightest, int(at(frame, x, y)[0]));
            }
    };
    int darkest = 0, lightest = 0;
    box(0, darkest, lightest);
    EXPECT_GT(lightest, 200) << "no white box on the selected cell";
    EXPECT_LT(darkest, 60) << "no tick in the selected cell's box";
    box(1, darkest, lightest);
    EXPECT_GT(lightest, 200) << "no white box on the unselected cell";
    EXPECT_GT(darkest, 150) << "a tick in the unselected cell's box";
}

TEST_F(CanvasViewLooks, ALoadingViewShowsItsLabel) {
    addPanel("P1", {filledLayer("Ink", 0, 0, 256, 256, 255, 255, 255, 255)});
    QUARVEL_REQUIRE_CANVAS_VIEW();
    int dx = 0, dy = 0;
    viewAtZoomOne(dx, dy);
    // The label's plate over the bottom-left corner of the view, 105 x 30.
    auto plate = [&](const std::vector<uint8_t>& frame) {
        return at(frame, 20, gl->viewHeight() - 2);
    };
    const std::vector<uint8_t> idle = paintAndRead();
    EXPECT_TRUE(near(plate(idle), 204, 153, 102, 2)) << "the exterior, before";
    gl->setLoading(true);
    const std::vector<uint8_t> loading = paintAndRead();
    EXPECT_FALSE(near(plate(loading), 204, 153, 102, 2)) << "no loading label";
    gl->setLoading(false);
}

TEST_F(CanvasViewLooks, AViewWaitingToPaintClearsAndShowsItsWaitingPicture) {
    addPanel("P1", {filledLayer("Ink", 0, 0, 256, 256, 255, 255, 255, 255)});
    QUARVEL_REQUIRE_CANVAS_VIEW();
    // A frame of white canvas first: nothing of it may stay.
    paintAndRead();
    gl->setPaintEmpty(true);
    const std::vector<uint8_t> waiting = paintAndRead();
    gl->setPaintEmpty(false);
    const int w = gl->viewWidth(), h = gl->viewHeight();
    // Away from the picture the view is cleared to dark grey (0.196).
    EXPECT_TRUE(near(at(waiting, 5, 5), 50, 50, 50, 1));
    EXPECT_TRUE(near(at(waiting, w / 2, h - 5), 50, 50, 50, 1));
    // The centred plate holds its light lettering: not all of it is the clear.
    int lightest = 0;
    for (int y = h / 2 - 15; y < h / 2 + 15; ++y)
        for (int x = w / 2 - 100; x < w / 2 + 100; ++x)
            lightest = std::max(lightest, int(at(waiting, x, y)[0]));
    EXPECT_GT(lightest, 150) << "no waiting picture";
}

TEST_F(BrushOutline, TipFollowsThePenTiltWhenThePresetTurnsWithIt) {
    if (!setUpView())
        GTEST_SKIP() << skipReason;
    auto tip = std::make_shared<SimpleImage>(40, 10, 1);
    std::fill(tip->data, tip->data + 400, uint8_t(255));
    std::shared_ptr<BrushPreset> preset = application->canvasToolsSettings()->eraseBrush();
    preset->setSampleTexture("tip", tip);
    preset->setSampleTextureActive(true);
    preset->setRotationDynamics(BrushDynamicsTilt);
    QPointingDevice pen(QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                            QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt,
                        1, 3);
    // A hovering pen (no pressure) at the canvas point, tilted by degrees.
    auto hover = [&](int x, int y, float xTilt, float yTilt) {
        const QPointF at(view(x, y));
        QTabletEvent e(QEvent::TabletMove, &pen, at, gl->mapToGlobal(at), 0.0, xTilt, yTilt, 0, 0, 0, Qt::NoModifier,
                       Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendEvent(gl, &e);
    };
    // Tilted towards the top of the tablet: the tip lies across.
    hover(128, 128, 0.0f, -60.0f);
    std::vector<uint8_t> frame = paintAndRead();
    EXPECT_LT(darkest(frame, 140, 128), 200) << "no tip across";
    EXPECT_GT(darkest(frame, 128, 142), 240) << "the tip stands up without a sideways tilt";
    // Tilted sideways: the tip stands up.
    hover(129, 128, 60.0f, 0.0f);
    frame = paintAndRead();
    EXPECT_LT(darkest(frame, 129, 140), 200) << "the tip did not turn with the tilt";
    EXPECT_GT(darkest(frame, 144, 128), 240) << "the tilted tip still lies across";
}

TEST_F(BrushOutline, SplitCellsOfTargetPanelsShowItWhereTheStrokeWouldLand) {
    layer = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    std::vector<std::shared_ptr<Panel>> panels = {addPanel("P1", {layer}),
                                                  addPanel("P2", {std::make_shared<Layer>("Ink", LayerType::Bitmap)}),
                                                  addPanel("P3", {std::make_shared<Layer>("Ink", LayerType::Bitmap)})};
    project->settings()->setCanvasBackgroundColor(G3D::Color3(1, 1, 1));
    project->setCurrentPanelUuid(panels[0]->uuid(), false, true);
    project->currentSelectedPanelsUuids()[panels[0]->uuid()] = true;
    project->currentSelectedPanelsUuids()[panels[1]->uuid()] = true;
    QUARVEL_REQUIRE_CANVAS_VIEW(400, 320);
    auto preset = std::make_shared<BrushPreset>("Round");
    preset->setRadius(40.0f);
    CanvasToolsSettings& tools = *application->canvasToolsSettings();
    tools.setEraseBrush(preset);
    tools.setEraseBrushMode(CanvasToolBrushFreeform);
    tools.setCurrentTool(CanvasToolEraser);
    tools.setTargetPanelsMode(CanvasToolTargetSelectedPanels);
    gl->setLayoutMode(CanvasGLWidgetLayoutSplit2x2);
    const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(CanvasGLWidgetLayoutSplit2x2, gl->viewWidth(),
                                                                  gl->viewHeight());
    // The darkest red value about a cell's centre, inside its canvas.
    auto darkestIn = [&](const std::vector<uint8_t>& frame, int cell) {
        const CanvasSplitGrid::CellRect r = g.viewRect(cell % g.columns, cell / g.columns);
        int least = 255;
        for (int y = r.y + r.h / 2 - 40; y < r.y + r.h / 2 + 40; ++y)
            for (int x = r.x + r.w / 2 - 40; x < r.x + r.w / 2 + 40; ++x)
                least = std::min(least, int(at(frame, x, y)[0]));
        return least;
    };
    const CanvasSplitGrid::CellRect first = g.viewRect(0, 0);
    QTest::mouseMove(gl, QPoint(first.x + first.w / 2, first.y + first.h / 2));
    const std::vector<uint8_t> frame = paintAndRead();
    EXPECT_LT(darkestIn(frame, 0), 160) << "no outline under the pointer";
    EXPECT_LT(darkestIn(frame, 1), 160) << "no outline on the other target panel";
    EXPECT_GT(darkestIn(frame, 2), 240) << "an outline on a panel the stroke would not paint";
}

} // namespace QCanvasGLWidgetOverlaysTestCases
