/*
 * Drives the brush dab placement on plain numbers, without a canvas or a view. The freeform tests
 * feed samples one at a time through a state that carries the last sample, the distance walked and
 * the smoothing anchor from call to call, while the output lists are only appended to. A test that
 * wants the dabs of one move therefore clears the lists but keeps the state. The line, rectangle
 * and circle tests need no state: they hand in two corner points and compare the dabs with values
 * worked out from the geometry.
 */
#include "App/Tools/BrushSampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace BrushSamplingTestCases {

using G3D::Vector2;

namespace {

// Parallel lists: entry i of each describes dab i. Clearing them between samples does not disturb
// the stroke, because what carries over lives in the FreeformState.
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

// A caller that leaves the tilt out sends (0, 0), which the sampler turns into the tilt (1, 0), so
// that is what such a test has to expect on its dabs.
BrushSampling::FreeformSample sample(Vector2 position, float pressure, Vector2 tilt = Vector2(0, 0)) {
    BrushSampling::FreeformSample s;
    s.position = position;
    s.pressure = pressure;
    s.tilt = tilt;
    return s;
}

// Sets just these three fields; the rest keep their defaults. A test that needs another one, such
// as releaseUnusedCurve, sets it on the returned copy.
BrushSampling::FreeformOptions options(float spacing, bool followsPressure, bool smoothing) {
    BrushSampling::FreeformOptions o;
    o.spacing = spacing;
    o.spacingFollowsPressure = followsPressure;
    o.smoothing = smoothing;
    return o;
}

// Drops y, so a test that cares whether the dabs stay on the axis has to check that itself.
std::vector<float> xs(const std::vector<Vector2>& points) {
    std::vector<float> out;
    for (const Vector2& p : points)
        out.push_back(p.x);
    return out;
}

// The sizes are asserted first because the loop indexes want by the length of got. A failed ASSERT
// leaves just this helper, not the calling test, so the caller goes on to its next checks.
void expectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " entry " << i;
}

} // namespace

// The first dab does not wait for any distance, so even pressure 0 with pressure-driven spacing
// gives one. The third row's tilt is about 0.00064 long, which counts as no tilt and becomes (1,
// 0); the second row's passes through unchanged.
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
                                sample(Vector2(12, -7), c.pressure, c.tilt));
        ASSERT_EQ(out.points.size(), 1u);
        EXPECT_EQ(out.points[0], Vector2(12, -7));
        EXPECT_EQ(out.pressures[0], c.pressure);
        EXPECT_EQ(out.tilts[0], c.wantTilt);
        // The first sample marks the stroke as started and sets the walked distance to 0, since a
        // dab has just been placed there. With smoothing on there is still no anchor after one
        // sample.
        EXPECT_TRUE(state.strokeStarted);
        EXPECT_FALSE(state.hasAnchor);
        EXPECT_EQ(state.distance, 0.0f);
        EXPECT_EQ(state.last.position, Vector2(12, -7));
    }
}

// A stroke from (0, 0) then one move along x; dab x positions and pressures.
// The pressure runs evenly from the first sample's to the move's.
TEST(BrushSamplingTest, StraightSegmentSpacingFromTable) {
    struct Case {
        const char* name;
        float spacing;
        bool followsPressure;
        float startPressure;
        float pressure;
        float moveTo;
        std::vector<float> wantX;
        std::vector<float> wantPressure;
        float wantDistance; // walked since the last dab
    };
    // Traced for the last row: the pressure at x is 0.5 + x / 60. The first step is 10 * 0.5 = 5;
    // at 5 the pressure is 0.5833, so the next dab is at 10.8333 = 65 / 6. There it is 0.6806,
    // giving 17.6389, then 0.7940, giving 25.5787. The next step of 9.26 would pass 30, so 4.4213
    // stays as walked distance. With pressures of 0.005 no dab comes at all, and the full 35 is
    // carried.
    const Case cases[] = {
        {"even spacing", 10, false, 1, 1, 35, {10, 20, 30}, {1, 1, 1}, 5},
        {"shorter than the first step", 10, false, 1, 1, 9.5f, {}, {}, 9.5f},
        {"a dab on the sample itself", 10, true, 0.5f, 0.5f, 20, {5, 10, 15, 20}, {0.5f, 0.5f, 0.5f, 0.5f}, 0},
        {"pressure ramp", 10, false, 0, 1, 40, {10, 20, 30, 40}, {0.25f, 0.5f, 0.75f, 1}, 0},
        {"all pressures too low", 10, true, 0.005f, 0.005f, 35, {}, {}, 35},
        {"steps scale with pressure", 4, true, 0.5f, 0.5f, 9, {2, 4, 6, 8}, {0.5f, 0.5f, 0.5f, 0.5f}, 1},
        // Each step is the spacing times the pressure of the dab it leaves.
        {"steps follow the ramp", 10, true, 0.5f, 1, 30, {5, 65.0f / 6, 17.6389f, 25.5787f},
         {0.5f + 5.0f / 60, 0.5f + 65.0f / 360, 0.79398f, 0.92631f}, 30 - 25.5787f},
    };
    for (const Case& c : cases) {
        BrushSampling::FreeformState state;
        Lists out;
        const auto o = options(c.spacing, c.followsPressure, false);
        // This call places the dab at the origin, and the clear after it leaves just the dabs of
        // the move for the table to describe.
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), c.startPressure));
        out.clear();
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o,
                                sample(Vector2(c.moveTo, 0), c.pressure));
        // The positions get a wider tolerance because the ramp row's expected values are rounded
        // to four decimals.
        expectNear(xs(out.points), c.wantX, 1e-3f, c.name);
        expectNear(out.pressures, c.wantPressure, 1e-4f, c.name);
        ASSERT_EQ(out.tilts.size(), out.points.size()) << c.name;
        for (const Vector2& t : out.tilts)
            EXPECT_EQ(t, Vector2(1, 0)) << c.name;
        for (const Vector2& p : out.points)
            EXPECT_EQ(p.y, 0.0f) << c.name;
        // What remains of the move after its last dab must be kept for the next sample: 35 - 30 =
        // 5 in the first row, and 0 when a dab falls exactly on the sample.
        EXPECT_NEAR(state.distance, c.wantDistance, 1e-3f) << c.name;
        EXPECT_EQ(state.last.position, Vector2(c.moveTo, 0)) << c.name;
    }
}

// Every move here is shorter than the spacing, so dabs appear only through the carried distance.
// After x = 8 the state holds 8; the move to 12 crosses 10 and puts the dab at 10, not at the
// sample, leaving 2. The moves to 23 and 31 cross 20 and 30 in the same way.
TEST(BrushSamplingTest, SlowMovementKeepsEvenSpacingFromTheLastDab) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(10, false, false);
    std::vector<float> all;
    for (float x : {0.0f, 4.0f, 8.0f, 12.0f, 16.0f, 19.0f, 23.0f, 27.0f, 31.0f}) {
        out.clear();
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(x, 0), 1));
        for (float v : xs(out.points))
            all.push_back(v);
    }
    expectNear(all, {0, 10, 20, 30}, 1e-4f, "slow stroke");
}

// One path with one pressure ramp, cut into more or fewer samples, gives
// the same dabs: with and without smoothing, around a corner, with spacing
// that follows pressure.
TEST(BrushSamplingTest, DabsDoNotDependOnHowManySamplesCarryThePath) {
    // The legs are about 63.2 and 50 long. They differ in length and direction, so the walked
    // distance has to be carried correctly through the corner.
    const Vector2 corners[] = {Vector2(0, 0), Vector2(60, 20), Vector2(60, 70)};
    const float legLength[] = {(corners[1] - corners[0]).length(), (corners[2] - corners[1]).length()};
    const float total = legLength[0] + legLength[1];
    const auto run = [&](int perLeg, bool smoothing) {
        BrushSampling::FreeformState state;
        Lists out;
        const auto o = options(3, true, smoothing);
        float walked = 0;
        for (int leg = 0; leg < 2; ++leg) {
            // The second leg starts at 1 because its point 0 is the corner, which the first leg
            // has already sent. A run thus sends 2 * perLeg + 1 samples: 3 for one a leg, 121 for
            // sixty.
            for (int i = leg == 0 ? 0 : 1; i <= perLeg; ++i) {
                const float t = float(i) / float(perLeg);
                const Vector2 p = corners[leg] + (corners[leg + 1] - corners[leg]) * t;
                // Pressure and tilt are tied to the length walked along the path, not to the
                // sample number. They then change linearly over each leg, and blending between two
                // samples gives the same values however finely the leg is cut.
                const float along = walked + legLength[leg] * t;
                BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o,
                                        sample(p, 0.3f + 0.7f * along / total, Vector2(0.2f, along / total)));
            }
            walked += legLength[leg];
        }
        return out;
    };
    for (bool smoothing : {false, true}) {
        const Lists many = run(60, smoothing);
        // Keeps the comparison from passing on a nearly empty list. The pressure stays at or below
        // 1, so steps are at most 3 and a path of about 113 has to give more than 30 dabs.
        ASSERT_GT(many.points.size(), 30u);
        for (int perLeg : {1, 4, 13}) {
            const Lists few = run(perLeg, smoothing);
            const std::string what = std::string(smoothing ? "smoothed, " : "") + std::to_string(perLeg) + " a leg";
            ASSERT_EQ(few.points.size(), many.points.size()) << what;
            for (size_t i = 0; i < many.points.size(); ++i) {
                // Each step depends on the pressure at the dab before it, so rounding differences
                // add up along the stroke; the position tolerance leaves room for that.
                EXPECT_NEAR((few.points[i] - many.points[i]).length(), 0.0f, 2e-3f) << what << " dab " << i;
                EXPECT_NEAR(few.pressures[i], many.pressures[i], 1e-4f) << what << " dab " << i;
                EXPECT_NEAR(few.tilts[i].y, many.tilts[i].y, 1e-4f) << what << " dab " << i;
            }
        }
    }
}

TEST(BrushSamplingTest, TiltIsBlendedAlongTheSegment) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(10, false, false);
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o,
                            sample(Vector2(0, 0), 1, Vector2(-0.5f, 0.8f)));
    out.clear();
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o,
                            sample(Vector2(35, 0), 1, Vector2(0.5f, 0.2f)));
    ASSERT_EQ(out.tilts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The dabs lie at 10, 20 and 30 of 35, so the new sample weighs 2/7, 4/7 and 6/7. The
        // first dab's tilt is about (-0.214, 0.629): a plain linear blend that is not scaled back
        // to a fixed length.
        const float w = float(i + 1) * 10 / 35;
        EXPECT_NEAR(out.tilts[size_t(i)].x, w * 0.5f + (1 - w) * -0.5f, 1e-5f);
        EXPECT_NEAR(out.tilts[size_t(i)].y, w * 0.2f + (1 - w) * 0.8f, 1e-5f);
    }
}

// A press and one far move, as a loaded machine coalesces a drag: the
// smoothed stroke still reaches the end, short only by the smoothing's lag.
TEST(BrushSamplingTest, SmoothedStrokeOfTwoSamplesReachesItsEnd) {
    for (bool smoothing : {false, true}) {
        BrushSampling::FreeformState state;
        Lists out;
        const auto o = options(2, false, smoothing);
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, -90), 1));
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 90), 1));
        ASSERT_FALSE(out.points.empty());
        // The smoothed curve ends midway between two nodes, half a step before the last one, and
        // the last node may itself lie up to a step short of the sample. That makes 1.5 steps, and
        // the final 2 is one spacing for the last dab. The unsmoothed run meets the same bound
        // easily.
        EXPECT_GE(out.points.back().y, 90 - 1.5f * BrushSampling::kSmoothingStep - 2) << smoothing;
        // The lists are not cleared between the two samples, so the gap from the first dab at -90
        // to the first dab of the move is checked too. On a straight path the smoothed curve is
        // straight as well, and neighbours lie exactly one spacing apart.
        for (size_t i = 1; i < out.points.size(); ++i)
            EXPECT_NEAR((out.points[i] - out.points[i - 1]).length(), 2.0f, 1e-3f) << smoothing << " dab " << i;
    }
}

TEST(BrushSamplingTest, SmoothingRoundsACornerInsideThePath) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(1, false, true);
    for (const Vector2& p : {Vector2(0, 0), Vector2(40, 0), Vector2(40, 40)})
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(p, 1));
    ASSERT_GT(out.points.size(), 60u);
    float closest = 1e9f;
    for (const Vector2& p : out.points) {
        // The path runs along y = 0 and then along x = 40, so a curve that swung outside the
        // corner would show as a negative y or an x above 40.
        EXPECT_GE(p.y, -1e-3f);
        EXPECT_LE(p.x, 40 + 1e-3f);
        closest = std::min(closest, (p - Vector2(40, 0)).length());
    }
    // The curve from the midpoint before the corner's node to the one after
    // passes the corner an eighth of the node step's diagonal away; some dab
    // lies within half the spacing of that.
    const float apex = BrushSampling::kSmoothingStep * std::sqrt(2.0f) / 8;
    // At the middle of the curve the corner's node weighs a half and the two midpoints a quarter
    // each. The midpoints are half a step away, so the offset from the corner is an eighth of a
    // step on each axis. This takes a node to lie on the corner itself; a leg length that the step
    // does not divide would move the apex.
    EXPECT_GE(closest, apex - 1e-3f);
    EXPECT_LE(closest, apex + 0.5f);
    EXPECT_TRUE(state.hasAnchor);
}

TEST(BrushSamplingTest, SampleWithoutCurveReleasesScratchOnlyWhenAsked) {
    for (bool release : {true, false}) {
        BrushSampling::FreeformState state;
        Lists out;
        auto o = options(5, true, true);
        o.releaseUnusedCurve = release;
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), 1));
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(40, 0), 1));
        // Makes sure the long move really built a curve; without one there would be no scratch
        // memory to release or keep.
        ASSERT_FALSE(state.curvePoints.empty());
        // Shorter than the way to the next node: no curve.
        BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(40.5f, 0), 1));
        // Capacity is compared, not size, because clearing a vector keeps its memory. Only a real
        // release brings the capacity down to 0.
        EXPECT_EQ(state.curvePoints.capacity() == 0, release);
    }
}

TEST(BrushSamplingTest, ResetReturnsToIdle) {
    BrushSampling::FreeformState state;
    Lists out;
    const auto o = options(5, false, true);
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(0, 0), 1));
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(40, 0), 1));
    state.reset();
    // The idle distance is a value of its own, not the 0 that a first sample leaves behind.
    EXPECT_EQ(state.distance, BrushSampling::kIdleDistance);
    EXPECT_FALSE(state.strokeStarted);
    EXPECT_FALSE(state.hasAnchor);
    out.clear();
    // Behaves as a new first sample: one dab exactly at its position, even with pressure 0. Had
    // the old stroke survived, this move of about 50 from (40, 0) would have left a row of dabs 5
    // apart.
    BrushSampling::freeform(state, out.points, out.pressures, out.tilts, o, sample(Vector2(90, 3), 0));
    ASSERT_EQ(out.points.size(), 1u);
    EXPECT_EQ(out.points[0], Vector2(90, 3));
}

TEST(BrushSamplingTest, LineFromTable) {
    struct Case {
        Vector2 start, end;
        float spacing;
        std::vector<Vector2> want;
    };
    // Neither end gets a dab: a line of 30 at spacing 10 has dabs at 10 and 20 but not at 30,
    // unlike a freeform move, which does place one on its sample. The slanted row is 10 long with
    // direction (-0.6, -0.8), so its dabs at 4 and 8 are (-2.4, -3.2) and (-4.8, -6.4). A line
    // shorter than the spacing, or of no length, gives none.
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
    // The order counts as well: the two horizontal edges come first, then the two vertical ones. A
    // side of 20 at spacing 5 has three inner dabs and a side of 10 has one. Multiples of 5 are
    // exact in float, so the lists can be compared with ==.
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
    // The longer of the two extents is used for both axes, and each axis keeps its own sign. From
    // (10, 10) to (15, -40) the extents are 5 and 50, so the end becomes (60, -40). A drag of no
    // length stays where it is.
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
    // Entry 2 opens the second horizontal edge. Its y of -30 shows that the box was squared, and
    // its x of -10 that the walk leaves from the start point even when the drag goes left.
    EXPECT_EQ(points[2], Vector2(-10, -30));
}

TEST(BrushSamplingTest, CircleLiesOnTheInscribedEllipse) {
    std::vector<Vector2> points;
    BrushSampling::circle(points, 4, Vector2(10, 20), Vector2(50, 40), false);
    // Perimeter of the 20 x 10 ellipse is about 96.88: 2 / (96.88 / 4)
    // steps from -1 below 1 give 25 dabs.
    ASSERT_EQ(points.size(), 25u);
    // The box has its centre at (30, 30) and radii of 20 and 10. The walk begins at the middle of
    // the edge with the smaller y, which is (30, 20).
    EXPECT_NEAR(points[0].x, 30, 1e-4f);
    EXPECT_NEAR(points[0].y, 20, 1e-4f);
    for (const Vector2& p : points) {
        const float u = (p.x - 30) / 20;
        const float v = (p.y - 30) / 10;
        EXPECT_NEAR(u * u + v * v, 1.0f, 1e-4f);
    }

    points.clear();
    BrushSampling::circle(points, 3, Vector2(7, -9), Vector2(7, -9), false);
    // An empty box still gives one dab here, whereas the rectangle gives none.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], Vector2(7, -9));

    // Constrained: the circle of the square box, radius 15 around (-15, -15).
    points.clear();
    BrushSampling::circle(points, 2, Vector2(0, 0), Vector2(-30, -10), true);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(points.empty());
    for (const Vector2& p : points)
        EXPECT_NEAR((p - Vector2(-15, -15)).length(), 15.0f, 1e-3f);
}

} // namespace BrushSamplingTestCases
