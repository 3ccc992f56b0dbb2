/*
 * Checks how the brush tool turns pointer samples into dabs and renders them to an overlay layer.
 * The first tests pin the spacing rule and the line interpolation by themselves; the later ones
 * push samples through brushEvaluation and read back its return value, the points, the changed
 * tile keys, the overlay's pixels and the stroke state. A freehand stroke keeps state in the tool
 * between calls, so its samples have to arrive in order on one tool, while a figure is computed
 * afresh from the press position to the current one.
 */
#include "Commands/Tools/CanvasBrushTool.h"

#include "Core/BrushPreset.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>

namespace CanvasBrushToolTestCases {

using G3D::Vector2;

namespace {

// Full flow and no smoothing keep positions and paint predictable. The opacity of 0.75 differs
// from the 0.3 a test gives the overlay, which shows whether the tool copied it, and it is exact
// in binary, so EXPECT_EQ can compare it.
std::shared_ptr<BrushPreset> hardPreset(float radius, float spacing) {
    auto preset = std::make_shared<BrushPreset>("Test");
    preset->setRadius(radius);
    preset->setSpacing(spacing);
    preset->setFlow(1.0f);
    preset->setOpacity(0.75f);
    preset->setSmoothing(false);
    return preset;
}

} // namespace

TEST(CanvasBrushToolTest, DabSpacingFromPreset) {
    struct Case {
        float radius, spacing, shape;
        int tipWidth, tipHeight; // 0: no tip texture
        float want;
    };
    // The expected value is diameter times spacing times shape times the tip's shorter side over
    // its longer one, with a floor of 1. Radius 20, spacing 0.5 and a 15 x 60 tip give 40 * 0.5 *
    // 0.25 = 5.
    const Case cases[] = {
        {0.2f, 0.1f, 1.0f, 0, 0, 1.0f},   // never below one pixel
        {10.0f, 0.25f, 1.0f, 0, 0, 5.0f}, // a quarter of the diameter
        {10.0f, 0.25f, 0.5f, 0, 0, 2.5f}, // narrowed by the shape
        {20.0f, 0.5f, 1.0f, 40, 20, 10.0f}, // by the tip's aspect
        {20.0f, 0.5f, 1.0f, 15, 60, 5.0f},
        {20.0f, 0.5f, 0.5f, 40, 20, 5.0f},
        {40.0f, 0.1f, 1.0f, 0, 0, 8.0f},
    };
    for (const Case& c : cases) {
        // A new preset for every row, so that a tip set by one row cannot narrow the next.
        BrushPreset preset("Spacing");
        preset.setRadius(c.radius);
        preset.setSpacing(c.spacing);
        preset.setShape(c.shape);
        if (c.tipWidth > 0) {
            auto tip = std::make_shared<SimpleImage>(c.tipWidth, c.tipHeight, 1);
            preset.setSampleTexture("tip", tip);
        }
        EXPECT_FLOAT_EQ(CanvasBrushTool::dabSpacing(preset), c.want)
            << "radius " << c.radius << " spacing " << c.spacing << " shape " << c.shape << " tip " << c.tipWidth
            << "x" << c.tipHeight;
    }
}

// Shift held: the line keeps the axis the drag moved further along.
TEST(CanvasBrushToolTest, ConstrainedLineFollowsTheLongerAxis) {
    struct Case {
        Vector2 start, end;
        bool constrain;
        Vector2 wantEnd; // the figure's end; dabs lie every 10 px before it
    };
    // From (5, 5) to (15, -25) the drag moves 10 across and 30 up, so x stays at 5 and the line is
    // 30 long.
    const Case cases[] = {
        {Vector2(0, 0), Vector2(30, 10), true, Vector2(30, 0)},
        {Vector2(5, 5), Vector2(15, -25), true, Vector2(5, -25)},
        {Vector2(0, 0), Vector2(-20, 20), true, Vector2(-20, 0)}, // a tie stays horizontal
        {Vector2(-100, -100), Vector2(-100, -141), true, Vector2(-100, -141)},
        {Vector2(0, 0), Vector2(30, 40), false, Vector2(30, 40)},
    };
    for (const Case& c : cases) {
        CanvasBrushTool tool;
        // The end is passed before the start.
        tool.brushLineInterpolation(10.0f, c.end, c.start, c.constrain);
        const Vector2 delta = c.wantEnd - c.start;
        const float length = delta.length();
        // Neither end of the line gets a dab: a length of 30 gives ceil(3) - 1 = 2 dabs, at 10 and
        // 20, while 41 gives 4, the last at 40.
        const size_t want = size_t(std::ceil(length / 10.0f)) - 1;
        ASSERT_EQ(tool.points().size(), want) << c.end.toString();
        for (size_t i = 0; i < want; ++i) {
            const Vector2 expected = c.start + delta * (float(i + 1) * 10.0f / length);
            EXPECT_NEAR(tool.points()[i].x, expected.x, 1e-3f);
            EXPECT_NEAR(tool.points()[i].y, expected.y, 1e-3f);
        }
    }
}

TEST(CanvasBrushToolTest, EvaluationRendersDabsAndTakesThePresetOpacity) {
    CanvasBrushTool tool;
    auto overlay = std::make_shared<Layer>("Draw Overlay");
    overlay->setOpacity(0.3f);
    auto preset = hardPreset(6.0f, 0.25f); // 3 px between dabs
    std::unordered_set<int> changed;
    const G3D::Color3 red(1, 0, 0);

    // The first sample of a stroke always gives a dab.
    EXPECT_TRUE(tool.brushEvaluation(overlay, nullptr, changed, preset, CanvasToolBrushFreeform, false, red, red,
                                     Vector2(-10, -10), Vector2(-10, -10), Vector2(0, 0), 1, 1, Vector2(0, 0),
                                     Vector2(0, 0), false));
    // points() holds the dabs of the latest call, not of the whole stroke: 1 here, then none, then
    // 4.
    EXPECT_EQ(tool.points().size(), 1u);
    EXPECT_EQ(overlay->opacity(), 0.75f);
    // A dab centred at (-10, -10) lies in the tile at column -1, row -1.
    EXPECT_EQ(changed.count(Tile::key(-1, -1)), 1u);
    const uint8_t* centre = overlay->getPixel(-10, -10);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre[0], 255);
    EXPECT_GT(centre[3], 0);

    // A move shorter than the spacing gives no dab: nothing rendered, the
    // opacity left as it is.
    overlay->setOpacity(0.3f);
    // Emptied so that the check below sees what this call adds.
    changed.clear();
    EXPECT_FALSE(tool.brushEvaluation(overlay, nullptr, changed, preset, CanvasToolBrushFreeform, false, red, red,
                                      Vector2(-9, -10), Vector2(-10, -10), Vector2(0, 0), 1, 1, Vector2(0, 0),
                                      Vector2(0, 0), false));
    EXPECT_TRUE(tool.points().empty());
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(overlay->opacity(), 0.3f);

    // The next move continues the path: dabs every 3 px from the first,
    // one on the move's own position.
    EXPECT_TRUE(tool.brushEvaluation(overlay, nullptr, changed, preset, CanvasToolBrushFreeform, false, red, red,
                                     Vector2(2, -10), Vector2(-9, -10), Vector2(0, 0), 1, 1, Vector2(0, 0),
                                     Vector2(0, 0), false));
    // The 1 px of the short move counts towards the spacing: 2 px more reach -7, and -4, -1 and 2
    // follow.
    ASSERT_EQ(tool.points().size(), 4u);
    EXPECT_NEAR(tool.points()[0].x, -7.0f, 1e-4f);
    EXPECT_NEAR(tool.points()[3].x, 2.0f, 1e-4f);
    EXPECT_EQ(tool.pressures().size(), 4u);
    EXPECT_EQ(tool.tilts().size(), 4u);

    tool.resetStoke();
    EXPECT_EQ(tool.state().distance, BrushSampling::kIdleDistance);
    EXPECT_FALSE(tool.state().hasAnchor);
}

TEST(CanvasBrushToolTest, FigureModesSampleFromThePressPositionAndLeaveTheStrokeState) {
    struct Case {
        CanvasToolBrushMode mode;
        size_t wantDabs; // 4 px spacing, box (0, 0) to (20, 12)
    };
    // Straight runs leave out both ends, so a side of 20 at 4 px gives 4 dabs and one of 12 gives
    // 2. Mode values outside the figures draw nothing and return false.
    const Case cases[] = {
        {CanvasToolBrushLine, 5},      // length 23.3
        {CanvasToolBrushRectangle, 12}, // 4 + 4 + 2 + 2
        {CanvasToolBrushCircle, 13},    // perimeter about 51.1
        {CanvasToolBrushMode(7), 0},
        {CanvasToolBrushMode(-1), 0},
    };
    auto preset = hardPreset(8.0f, 0.25f);
    const G3D::Color3 black(0, 0, 0);
    for (const Case& c : cases) {
        CanvasBrushTool tool;
        auto overlay = std::make_shared<Layer>("Draw Overlay");
        std::unordered_set<int> changed;
        const bool result =
            tool.brushEvaluation(overlay, nullptr, changed, preset, c.mode, false, black, black, Vector2(20, 12),
                                 Vector2(0, 0), Vector2(0, 0), 1, 1, Vector2(0, 0), Vector2(0, 0), false);
        EXPECT_EQ(result, c.wantDabs > 0) << int(c.mode);
        EXPECT_EQ(tool.points().size(), c.wantDabs) << int(c.mode);
        // A figure records no pressures and leaves the stroke state idle, so a freehand stroke
        // begun after it starts from scratch.
        EXPECT_TRUE(tool.pressures().empty());
        EXPECT_EQ(tool.state().distance, BrushSampling::kIdleDistance);
        EXPECT_FALSE(tool.state().strokeStarted);
        EXPECT_EQ(overlay->tileCount() > 0, c.wantDabs > 0) << int(c.mode);
    }
}

TEST(CanvasBrushToolTest, MaskLimitsTheDabs) {
    CanvasBrushTool tool;
    auto overlay = std::make_shared<Layer>("Draw Overlay");
    auto mask = std::make_shared<Layer>("Mask");
    // Only the left half of the dab's area is selected.
    mask->fillColorLayer(-20, -20, 0, 20, 255, 0, 0, 255);
    std::unordered_set<int> changed;
    const G3D::Color3 green(0, 1, 0);
    ASSERT_TRUE(tool.brushEvaluation(overlay, mask, changed, hardPreset(8.0f, 0.25f), CanvasToolBrushFreeform, false,
                                     green, G3D::Color3(0, 0, 0), Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), 1, 1,
                                     Vector2(0, 0), Vector2(0, 0), false));
    const uint8_t* inside = overlay->getPixel(-2, 0);
    ASSERT_NE(inside, nullptr);
    EXPECT_GT(inside[3], 0);
    // A tile that received no paint may not exist at all, so a null pointer counts as unpainted
    // too.
    const uint8_t* outside = overlay->getPixel(2, 0);
    EXPECT_TRUE(outside == nullptr || outside[3] == 0);
}

} // namespace CanvasBrushToolTestCases
