// The timeline's editing arithmetic from tables: the ruler frame, the drag
// threshold, panel retimes and cuts, drop times, the razor's time test and
// how dropped clips trim the clips they cover.

#include "UI/Palettes/TimelineEditRules.h"

#include <gtest/gtest.h>

namespace TimelineEditRulesTestCases {

using namespace TimelineEditRules;

TEST(TimelineEditRulesTest, RulerFrameIsTruncatedAndKeptInsideTheTimeline)
{
    const struct {
        int x, sideBar, scrollX;
        float w;
        int lastEnd, frame;
    } rows[] = {
        {150, 100, 10, 2.0f, 100, 20},  // trunc(40 / 2)
        {105, 100, 10, 2.0f, 100, 0},   // left of the start
        {151, 100, 10, 2.0f, 100, 20},  // 20.5 truncates
        {900, 100, 10, 2.0f, 100, 99},  // beyond the end: the last frame
        {150, 100, -30, 0.5f, 1000, 160},
    };
    for (const auto& r : rows)
        EXPECT_EQ(frameAt(r.x, r.sideBar, r.scrollX, r.w, r.lastEnd), r.frame) << r.x << " " << r.scrollX;
}

TEST(TimelineEditRulesTest, ADragStartsOnlyBeyondEightPixels)
{
    EXPECT_FALSE(beyondDragDistance(10, 10, 18, 10));
    EXPECT_FALSE(beyondDragDistance(10, 10, 10, 2));
    EXPECT_TRUE(beyondDragDistance(10, 10, 18, 11));  // 8.06
    EXPECT_TRUE(beyondDragDistance(10, 10, 19, 10));
}

TEST(TimelineEditRulesTest, PanelRetimesClampAtZeroAndRollsKeepTheSum)
{
    const struct {
        bool roll;
        int e, l, g, left, right;
    } rows[] = {
        {false, 10, 0, 3, 13, 0},   {false, 10, 0, -4, 6, 0},  {false, 10, 0, -12, 0, 0},
        {true, 10, 5, 8, 15, 0},    {true, 10, 5, -12, 0, 15}, {true, 10, 5, 2, 12, 3},
        {true, 10, 5, 9, 15, 0},    {true, 10, 5, -10, 0, 15},
    };
    for (const auto& r : rows) {
        const PanelRetime got = panelRetime(r.roll, r.e, r.l, r.g);
        EXPECT_EQ(got.left, r.left) << r.roll << " " << r.g;
        EXPECT_EQ(got.right, r.right) << r.roll << " " << r.g;
    }
    EXPECT_EQ(framesOfMovement(7, 2.0f), 3);
    EXPECT_EQ(framesOfMovement(-7, 2.0f), -4);
    EXPECT_EQ(framesOfMovement(0, 2.0f), 0);
    const PanelRetime cut = razorDurations(7, 20, 2.0f);
    EXPECT_EQ(cut.left, 3);
    EXPECT_EQ(cut.right, 7);
}

TEST(TimelineEditRulesTest, DropTimesUseDoublePrecisionAndStartAtZero)
{
    EXPECT_EQ(frameTime(201, 25), 8039999);
    EXPECT_EQ(frameTime(25, 25), 1000000);
    EXPECT_EQ(frameTime(0, 24), 0);
    EXPECT_EQ(dropFrame(130, 100, 10, 2.0f), 10);
    EXPECT_EQ(dropFrame(111, 100, 10, 2.0f), 0);
    EXPECT_EQ(dropFrame(40, 100, 10, 2.0f), 0);
}

TEST(TimelineEditRulesTest, TheRazorSplitsOnlyInsideTheClip)
{
    EXPECT_TRUE(razorSplits(2500000, 1000000, 4000000));
    EXPECT_FALSE(razorSplits(1000000, 1000000, 4000000));
    EXPECT_FALSE(razorSplits(4000000, 1000000, 4000000));
    EXPECT_FALSE(razorSplits(5000000, 1000000, 4000000));
    EXPECT_FALSE(razorSplits(200000, 1000000, 4000000));
}

namespace {

std::string kinds(const std::vector<ClipTrim>& trims)
{
    std::string out;
    for (const ClipTrim& t : trims)
        out += "RXOI"[int(t.kind)];
    return out;
}

} // namespace

TEST(TimelineEditRulesTest, DroppedClipsRemoveSplitAndTrimWhatTheyCover)
{
    int made = 0;
    const auto newUuid = [&] { return "tail" + std::to_string(++made); };

    // Inside: the existing clip keeps its start, a new tail clip takes its end.
    std::vector<ClipTrim> t = resolveClipOverlaps({{"d", 1000000, 2000000, 0}}, {{"e", 500000, 3000000, 0}}, newUuid);
    ASSERT_EQ(kinds(t), "X");
    EXPECT_EQ(t[0].uuid, "e");
    EXPECT_EQ(t[0].newUuid, "tail1");
    EXPECT_EQ(t[0].out, 999999);
    EXPECT_EQ(t[0].in, 2000001);
    EXPECT_EQ(t[0].clipIn, 1500001);

    // Exactly over: removed, not split.
    t = resolveClipOverlaps({{"d", 500000, 3000000, 0}}, {{"e", 500000, 3000000, 0}}, newUuid);
    EXPECT_EQ(kinds(t), "R");

    // The start of the existing clip is covered: it starts after the drop.
    t = resolveClipOverlaps({{"d", 0, 1000000, 0}}, {{"e", 500000, 3000000, 100000}}, newUuid);
    ASSERT_EQ(kinds(t), "I");
    EXPECT_EQ(t[0].in, 1000001);
    EXPECT_EQ(t[0].clipIn, 600001);

    // Its end is covered: it ends before the drop.
    t = resolveClipOverlaps({{"d", 2000000, 4000000, 0}}, {{"e", 500000, 3000000, 0}}, newUuid);
    ASSERT_EQ(kinds(t), "O");
    EXPECT_EQ(t[0].out, 1999999);

    // Two drops trim one clip from both sides down to the gap between them.
    t = resolveClipOverlaps({{"a", 0, 1000000, 0}, {"b", 2000000, 3000000, 0}}, {{"e", 500000, 2500000, 0}},
                            newUuid);
    ASSERT_EQ(kinds(t), "IO");
    EXPECT_EQ(t[0].in, 1000001);
    EXPECT_EQ(t[1].out, 1999999);

    // Clear of each other: nothing.
    EXPECT_TRUE(resolveClipOverlaps({{"d", 0, 100}}, {{"e", 101, 200}}, newUuid).empty());
}

TEST(TimelineEditRulesTest, ADropSharingAnEndWithTheClipItLiesInLeavesNoEmptyClip)
{
    int made = 0;
    const auto newUuid = [&] { return "tail" + std::to_string(++made); };
    // Same start: the rest of the clip starts after the drop; no new clip.
    std::vector<ClipTrim> t =
        resolveClipOverlaps({{"d", 1000000, 2000000, 0}}, {{"e", 1000000, 3000000, 250000}}, newUuid);
    ASSERT_EQ(kinds(t), "I");
    EXPECT_EQ(t[0].in, 2000001);
    EXPECT_EQ(t[0].clipIn, 1250001);
    // Same end: the clip ends before the drop; no new clip.
    t = resolveClipOverlaps({{"d", 2000000, 3000000, 0}}, {{"e", 1000000, 3000000, 0}}, newUuid);
    ASSERT_EQ(kinds(t), "O");
    EXPECT_EQ(t[0].out, 1999999);
    EXPECT_EQ(made, 0);
}

} // namespace TimelineEditRulesTestCases
