#include "App/Tools/CanvasBrushInterpolation.h"

#include "App/Viewport/ViewportInputBase.h"
#include "Core/Canvas.h"
#include "Viewport/CanvasGLSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace CanvasBrushInterpolationTestCases {

using G3D::Vector2;

namespace {

// A 400 x 300 canvas in an 800 x 600 view at zoom 2, turned and panned, so
// that viewport and canvas pixels differ in scale, origin and direction.
CanvasGLSettings viewSettings() {
    CanvasGLSettings settings;
    settings.setWidth(800);
    settings.setHeight(600);
    settings.setFitView(false);
    settings.setZoom(2.0f, true);
    settings.setRotation(0.3f);
    settings.setPan(Vector2(25, -40));
    return settings;
}

Vector2 toCanvas(const CanvasGLSettings& settings, Vector2 p) {
    settings.viewportSpaceToCanvasSpace(400, 300, p);
    return p;
}

void expectNear(const Vector2& got, const Vector2& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

} // namespace

TEST(CanvasBrushInterpolationTest, FreeformWorksInCanvasPixelsFromTheStrokesOwnLastSample) {
    const Canvas canvas(400, 300);
    const CanvasGLSettings settings = viewSettings();
    ViewportInputBase input;
    input.setTabletPressure(0.5f);
    input.setTabletPressure(0.9f); // previous 0.5
    CanvasBrushInterpolation sampler;
    std::vector<Vector2> points, tilts;
    std::vector<float> pressures;

    const Vector2 first(300, 250);
    sampler.brushFreeformInterpolation(&canvas, settings, input, points, pressures, tilts, true, true, false, 8.0f,
                                       first, 0.9f, Vector2(0, 0));
    ASSERT_EQ(points.size(), 1u);
    expectNear(points[0], toCanvas(settings, first));
    EXPECT_EQ(tilts[0], Vector2(1, 0));

    // Spacing follows pressure: the next dab lies the first dab's pressure
    // (0.9) times the spacing on, along the segment in canvas space. The
    // input's previous pressure (0.5) is not the stroke's.
    points.clear();
    pressures.clear();
    tilts.clear();
    const Vector2 second(360, 250);
    sampler.brushFreeformInterpolation(&canvas, settings, input, points, pressures, tilts, true, true, false, 8.0f,
                                       second, 0.9f, Vector2(0, 0));
    ASSERT_FALSE(points.empty());
    const Vector2 a = toCanvas(settings, first);
    const Vector2 b = toCanvas(settings, second);
    expectNear(points[0], a + (b - a).direction() * 7.2f);
    EXPECT_NEAR(pressures[0], 0.9f, 1e-6f);
    expectNear(sampler.state().last.position, b);

    sampler.reset();
    EXPECT_EQ(sampler.state().distance, BrushSampling::kIdleDistance);
    EXPECT_FALSE(sampler.state().strokeStarted);
}

TEST(CanvasBrushInterpolationTest, FiguresRunFromThePressToTheCurrentPosition) {
    const Canvas canvas(400, 300);
    CanvasGLSettings settings; // 1:1 view: viewport pixels are canvas pixels
    settings.setWidth(400);
    settings.setHeight(300);
    settings.setFitView(false);
    ASSERT_EQ(toCanvas(settings, Vector2(30, 10)), Vector2(30, 10)) << "the test wants an identity view";

    ViewportInputBase input;
    input.setPressMousePos(0, 0);
    input.setCurentMousePos(30, 10, false);
    CanvasBrushInterpolation sampler;

    struct Case {
        const char* name;
        bool constrain;
        Vector2 wantLast; // last dab of a line sampled every 10 px
        size_t wantCount;
    };
    // Shift snaps the line to 45 degrees here (the view's rule), keeping its
    // length of 31.6.
    const Case cases[] = {
        {"free", false, Vector2(30, 10) * (30.0f / std::sqrt(1000.0f)), 3},
        {"snapped", true, Vector2(30, 0), 3},
    };
    for (const Case& c : cases) {
        std::vector<Vector2> points;
        sampler.brushLineInterpolation(&canvas, settings, input, points, 10.0f, c.constrain);
        ASSERT_EQ(points.size(), c.wantCount) << c.name;
        expectNear(points.back(), c.wantLast);
    }

    std::vector<Vector2> points;
    sampler.brushRectangleInterpolation(&canvas, settings, input, points, 10.0f, true);
    // A 30 x 30 square: two dabs per edge.
    EXPECT_EQ(points.size(), 8u);
    points.clear();
    sampler.brushCircleInterpolation(&canvas, settings, input, points, 5.0f, false);
    ASSERT_FALSE(points.empty());
    expectNear(points[0], Vector2(15, 0));
    // Figures never touch the freeform state.
    EXPECT_EQ(sampler.state().distance, BrushSampling::kIdleDistance);
    EXPECT_FALSE(sampler.state().strokeStarted);
}

} // namespace CanvasBrushInterpolationTestCases
