#include "App/Tools/BrushSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using G3D::Vector2;

namespace {

struct Lists {
    std::vector<Vector2> points;
    std::vector<float> pressures;
    std::vector<Vector2> tilts;
    void clear() {
        points.clear();
        pressures.clear();
        tilts.clear();
    }
};

BrushSampling::FreeformSample sample(Vector2 position, float pressure, float prevPressure,
                                     Vector2 tilt = Vector2(0, 0), Vector2 prevTilt = Vector2(0, 0)) {
    BrushSampling::FreeformSample s;
    s.position = position;
    s.pressure = pressure;
    s.prevPressure = prevPressure;
    s.tilt = tilt;
    s.prevTilt = prevTilt;
    return s;
}

BrushSampling::FreeformOptions options(float spacing, bool followsPressure, bool smoothing) {
    BrushSampling::FreeformOptions o;
    o.spacing = spacing;
    o.spacingFollowsPressure = followsPressure;
    o.smoothing = smoothing;
    return o;
}

std::vector<float> xs(const std::vector<Vector2>& points) {
    std::vector<float> out;
    for (const Vector2& p : points)
        out.push_back(p.x);
    return out;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " entry " << i;
}

} // namespace

TEST(BrushSamplingTest, FirstSampleEmitsOneDabWhateverThePressure) {
    struct Case {
        float pressure;
        Vector2 tilt;
        Vector2 wantTilt;
    };
    const Case cases[] = {
        {0.0f, Vector2(0, 0), Vector2(1, 0)},
        {0.7f, Vector2(0.3f, -0.2f), Vector2(0.3f, -0.2f)},
        {0.2f, Vector2(0.0005f, 0.0004f), Vector2(1, 0)},
    };
    for (const Case& c : cases) {
        BrushSampling::FreeformState state;
        Lists out;
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, options(10, true, true),
                                sample(Vector2(12, -7), c.pressure, 0.9f, c.tilt));
        ASSERT_EQ(out.points.size(), 1u);
        EXPECT_EQ(out.points[0], Vector2(12, -7));
        EXPECT_EQ(out.pressures[0], c.pressure);
        EXPECT_EQ(out.tilts[0], c.wantTilt);
        EXPECT_TRUE(state.strokeStarted);
        EXPECT_FALSE(state.hasAnchor);
        EXPECT_EQ(state.distance, 0.0f);
        EXPECT_EQ(state.lastPoint, Vector2(12, -7));
    }
}

// A stroke from (0, 0) then one move along x; dab x positions and pressures.
TEST(BrushSamplingTest, StraightSegmentSpacingFromTable) {
    struct Case {
        const char* name;
        float spacing;
        bool followsPressure;
        float pressure;
        float prevPressure;
        float moveTo;
        std::vector<float> wantX;
        std::vector<float> wantPressure;
        float wantDistance;
    };
    const Case cases[] = {
        {"even spacing", 10, false, 1, 1, 35, {10, 20, 30}, {1, 1, 1}, 5},
        {"shorter than the first step", 10, false, 1, 1, 9.5f, {}, {}, 0},
        {"half spacing after pressure 0.5", 10, true, 0.5f, 0.5f, 20, {5, 10, 15}, {0.5f, 0.5f, 0.5f}, 5},
        // count = 24: w = 0 at d = 10 gives pressure 0 (skipped), then the
        // weights 10/24 and 20/24.
        {"skip below 0.01 and step unscaled", 10, false, 1, 0, 35, {20, 30}, {10.0f / 24, 20.0f / 24}, 5},
        {"all pressures too low", 10, true, 0.005f, 0.005f, 35, {}, {}, 0},
        // spacing follows pressure: the walk advances by p x spacing.
        {"steps scale with pressure", 4, true, 0.5f, 0.5f, 9, {2, 4, 6, 8}, {0.5f, 0.5f, 0.5f, 0.5f}, 1},
    };
    for (const Case& c : cases) {
        BrushSampling::FreeformState state;
        Lists out;
        const auto o = options(c.spacing, c.followsPressure, false);
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), 1, 1));
        out.clear();
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o,
                                sample(Vector2(c.moveTo, 0), c.pressure, c.prevPressure));
        expectNear(xs(out.points), c.wantX, 1e-4f, c.name);
        expectNear(out.pressures, c.wantPressure, 1e-5f, c.name);
        ASSERT_EQ(out.tilts.size(), out.points.size()) << c.name;
        for (const Vector2& t : out.tilts)
            EXPECT_EQ(t, Vector2(1, 0)) << c.name;
        for (const Vector2& p : out.points)
            EXPECT_EQ(p.y, 0.0f) << c.name;
        EXPECT_NEAR(state.distance, c.wantDistance, 1e-4f) << c.name;
        EXPECT_EQ(state.hasAnchor, !c.wantX.empty()) << c.name;
        if (!c.wantX.empty())
            EXPECT_EQ(state.lastPoint, out.points.back()) << c.name;
        else
            EXPECT_EQ(state.lastPoint, Vector2(0, 0)) << c.name;
    }
}

TEST(BrushSamplingTest, SlowMovementKeepsEvenSpacingFromTheLastDab) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(10, false, false);
    std::vector<float> all;
    for (float x : {0.0f, 4.0f, 8.0f, 12.0f, 16.0f, 19.0f, 23.0f, 27.0f, 31.0f}) {
        out.clear();
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(x, 0), 1, 1));
        for (float v : xs(out.points))
            all.push_back(v);
    }
    expectNear(all, {0, 10, 20, 30}, 1e-4f, "slow stroke");
}

TEST(BrushSamplingTest, TiltIsBlendedByTheDabWeight) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(10, false, false);
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), 1, 1));
    out.clear();
    // count = 24; weights 0, 10/24, 20/24 at d = 10, 20, 30.
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o,
                            sample(Vector2(35, 0), 1, 1, Vector2(0.5f, 0.2f), Vector2(-0.5f, 0.8f)));
    ASSERT_EQ(out.tilts.size(), 3u);
    const float weights[] = {0.0f, 10.0f / 24, 20.0f / 24};
    for (int i = 0; i < 3; ++i) {
        const float w = weights[i];
        EXPECT_NEAR(out.tilts[size_t(i)].x, w * 0.5f + (1 - w) * -0.5f, 1e-5f);
        EXPECT_NEAR(out.tilts[size_t(i)].y, w * 0.2f + (1 - w) * 0.8f, 1e-5f);
    }
}

TEST(BrushSamplingTest, SmoothingTakesTheStraightPathFirstThenTheCurve) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(5, false, true);
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), 1, 1));

    // Second sample: straight towards the midpoint (20, 0) of the new
    // position and the first dab.
    out.clear();
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(40, 0), 1, 1));
    expectNear(xs(out.points), {5, 10, 15}, 1e-4f, "straight");
    EXPECT_TRUE(state.hasAnchor);
    EXPECT_EQ(state.anchor, Vector2(20, 0));
    EXPECT_EQ(state.lastPoint, Vector2(15, 0));

    // Third sample: the curve from the anchor (20, 0) through (15, 0) to
    // (37.5, 0), sampled at t = 0, 1/3, 2/3 (x = 20, 177.5/9, 230/9). Arc
    // positions 5, 10, 15 fall past the first short chord; the last two lie
    // beyond the last sample and are extrapolated along the last chord.
    out.clear();
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(60, 0), 1, 1));
    expectNear(xs(out.points), {220.0f / 9, 265.0f / 9, 310.0f / 9}, 1e-3f, "curve");
    EXPECT_EQ(state.lastPoint, Vector2(60, 0));
    EXPECT_EQ(state.anchor, out.points.back());
    EXPECT_NEAR(state.distance, 2.5f, 1e-4f);
    EXPECT_EQ(state.curvePoints.size(), 3u);
}

TEST(BrushSamplingTest, CurveWithoutSamplesLeavesTheStateAndReleasesScratchOnlyWhenAsked) {
    for (bool release : {true, false}) {
        BrushSampling::FreeformState state;
        Lists out;
        auto o = options(5, true, true);
        o.releaseUnusedCurve = release;
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), 1, 1));
        out.clear();
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(40, 0), 1, 1));
        out.clear();
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(60, 0), 1, 1));
        ASSERT_FALSE(state.curvePoints.empty());
        const BrushSampling::FreeformState before = state;
        out.clear();
        // Pressure 0 makes the smallest step 0: no samples, no dabs.
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(90, 0), 0, 1));
        EXPECT_TRUE(out.points.empty());
        EXPECT_EQ(state.distance, before.distance);
        EXPECT_EQ(state.lastPoint, before.lastPoint);
        EXPECT_EQ(state.anchor, before.anchor);
        EXPECT_EQ(state.curvePoints.capacity() == 0, release);
    }
}

TEST(BrushSamplingTest, ResetReturnsToIdle) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(5, false, true);
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), 1, 1));
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(40, 0), 1, 1));
    state.reset();
    EXPECT_EQ(state.distance, BrushSampling::kIdleDistance);
    EXPECT_FALSE(state.strokeStarted);
    EXPECT_FALSE(state.hasAnchor);
    out.clear();
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(90, 3), 0, 0));
    ASSERT_EQ(out.points.size(), 1u);
    EXPECT_EQ(out.points[0], Vector2(90, 3));
}

TEST(BrushSamplingTest, LineFromTable) {
    struct Case {
        Vector2 start, end;
        float spacing;
        std::vector<Vector2> want;
    };
    const Case cases[] = {
        {Vector2(0, 0), Vector2(35, 0), 10, {Vector2(10, 0), Vector2(20, 0), Vector2(30, 0)}},
        {Vector2(0, 0), Vector2(30, 0), 10, {Vector2(10, 0), Vector2(20, 0)}},
        {Vector2(5, 5), Vector2(5, 5), 1, {}},
        {Vector2(0, 0), Vector2(-6, -8), 4, {Vector2(-2.4f, -3.2f), Vector2(-4.8f, -6.4f)}},
        {Vector2(-300, 2), Vector2(-300, 3), 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<Vector2> points;
        BrushSampling::line(points, c.spacing, c.start, c.end);
        ASSERT_EQ(points.size(), c.want.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.want[i].x, 1e-4f);
            EXPECT_NEAR(points[i].y, c.want[i].y, 1e-4f);
        }
    }
}

TEST(BrushSamplingTest, RectangleWalksFourEdgesWithoutCorners) {
    std::vector<Vector2> points;
    BrushSampling::rectangle(points, 5, Vector2(0, 0), Vector2(20, 10), false);
    const std::vector<Vector2> want = {Vector2(5, 0),  Vector2(10, 0),  Vector2(15, 0), Vector2(5, 10),
                                       Vector2(10, 10), Vector2(15, 10), Vector2(0, 5), Vector2(20, 5)};
    EXPECT_EQ(points, want);

    points.clear();
    BrushSampling::rectangle(points, 1, Vector2(4, 4), Vector2(4, 4), true);
    EXPECT_TRUE(points.empty());
}

TEST(BrushSamplingTest, ConstrainedBoxIsSquareInTheDragDirection) {
    struct Case {
        Vector2 start, end, want;
    };
    const Case cases[] = {
        {Vector2(0, 0), Vector2(-30, -10), Vector2(-30, -30)},
        {Vector2(10, 10), Vector2(15, -40), Vector2(60, -40)},
        {Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)},
        {Vector2(0, 0), Vector2(-3, 7), Vector2(-7, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrushSampling::squareEnd(c.start, c.end), c.want);

    std::vector<Vector2> points;
    BrushSampling::rectangle(points, 10, Vector2(0, 0), Vector2(-30, -10), true);
    // A 30 x 30 square: two dabs per edge.
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[2], Vector2(-10, -30));
}

TEST(BrushSamplingTest, CircleLiesOnTheInscribedEllipse) {
    std::vector<Vector2> points;
    BrushSampling::circle(points, 4, Vector2(10, 20), Vector2(50, 40), false);
    // Perimeter of the 20 x 10 ellipse is about 96.88: 2 / (96.88 / 4)
    // steps from -1 below 1 give 25 dabs.
    ASSERT_EQ(points.size(), 25u);
    EXPECT_NEAR(points[0].x, 30, 1e-4f);
    EXPECT_NEAR(points[0].y, 20, 1e-4f);
    for (const Vector2& p : points) {
        const float u = (p.x - 30) / 20;
        const float v = (p.y - 30) / 10;
        EXPECT_NEAR(u * u + v * v, 1.0f, 1e-4f);
    }

    points.clear();
    BrushSampling::circle(points, 3, Vector2(7, -9), Vector2(7, -9), false);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], Vector2(7, -9));

    // Constrained: the circle of the square box, radius 15 around (-15, -15).
    points.clear();
    BrushSampling::circle(points, 2, Vector2(0, 0), Vector2(-30, -10), true);
    ASSERT_FALSE(points.empty());
    for (const Vector2& p : points)
        EXPECT_NEAR((p - Vector2(-15, -15)).length(), 15.0f, 1e-3f);
}
