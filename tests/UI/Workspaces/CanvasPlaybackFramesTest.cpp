#include "UI/Workspaces/CanvasPlaybackFrames.h"

#include <gtest/gtest.h>

namespace CanvasPlaybackFramesTestCases {

using namespace CanvasPlaybackFrames;

namespace {

Timing fixedTiming(int interval, int panels, bool loop) {
    Timing t;
    t.playbackType = 0;
    t.fixedPlaybackFrameInterval = interval;
    t.panelCount = panels;
    t.playbackLoop = loop;
    return t;
}

Timing customTiming(std::vector<int> ends) {
    Timing t;
    t.playbackType = 1;
    t.panelCount = int(ends.size());
    t.panelEnds = std::move(ends);
    return t;
}

} // namespace

TEST(CanvasPlaybackFrames, FixedTimingTable) {
    struct Row {
        bool loop;
        int frame, shownBefore;
        int paint, shownAfter, frameAfter;
        bool stop;
    };
    // 25 frames per panel, 4 panels.
    for (const Row& r :
         {Row{false, 0, -1, 0, 0, 0, false}, Row{false, 24, 0, -1, 0, 24, false}, Row{false, 25, 0, 1, 1, 25, false},
          Row{false, 75, 2, 3, 3, 75, false}, Row{false, 99, 3, -1, 3, 99, false}, Row{false, 100, 3, -1, 3, 75, true},
          Row{true, 100, 3, 0, 0, 0, false}, Row{true, 100, 0, -1, 0, 0, false}}) {
        int frame = r.frame, shown = r.shownBefore;
        const Choice c = choose(fixedTiming(25, 4, r.loop), frame, shown);
        SCOPED_TRACE(::testing::Message() << "frame " << r.frame << " loop " << r.loop);
        EXPECT_EQ(c.paintIndex, r.paint);
        EXPECT_EQ(shown, r.shownAfter);
        EXPECT_EQ(frame, r.frameAfter);
        EXPECT_EQ(c.stopPlayback, r.stop);
    }
}

TEST(CanvasPlaybackFrames, CustomTimingTable) {
    struct Row {
        std::vector<int> ends;
        int frame, shownBefore;
        int paint, shownAfter;
    };
    const std::vector<int> ends = {10, 30, 60};
    for (const Row& r : {
             Row{ends, 60, 2, 2, 2},          // at the end without a loop: the last panel holds
             Row{ends, 65, 0, 2, 2},          // ... and past it
             Row{ends, 5, -1, 0, 0},          // searched
             Row{ends, 29, 1, 1, 1},          // inside the shown panel: painted every tick
             Row{ends, 30, 1, 2, 2},          // the next panel: painted on its first frame
             Row{ends, 30, 2, 2, 2},          // ... and on the next tick
             Row{ends, 45, 0, 2, 2},          // a jump past a panel paints at once
             Row{ends, 5, 2, -1, -1},         // behind the shown panel: searched next tick
             Row{{10, 10, 30}, 15, 0, 2, 2},  // the empty panel is walked past
             Row{{0, 0}, 0, -1, -1, -1},      // no length
             Row{{}, 0, -1, -1, -1},          // no panels
         }) {
        int frame = r.frame, shown = r.shownBefore;
        const Choice c = choose(customTiming(r.ends), frame, shown);
        SCOPED_TRACE(::testing::Message() << "frame " << r.frame << " shown " << r.shownBefore);
        EXPECT_EQ(c.paintIndex, r.paint);
        EXPECT_EQ(shown, r.shownAfter);
        EXPECT_EQ(frame, r.frame) << "custom timing never moves the project's frame";
        EXPECT_FALSE(c.stopPlayback);
    }
}

TEST(CanvasPlaybackFrames, CustomTimingLoopingWrapsPastTheEnd) {
    Timing t = customTiming({10, 30, 60});
    t.playbackLoop = true;
    int frame = 65, shown = 2;
    const Choice c = choose(t, frame, shown);
    EXPECT_EQ(c.paintIndex, 0);
    EXPECT_EQ(shown, 0);
}

TEST(CanvasPlaybackFrames, CustomTimingStepsFrameByFrameThroughEveryPanel) {
    const Timing t = customTiming({10, 30, 60});
    int shown = -1;
    std::vector<int> painted(3, 0);
    for (int frame = 0; frame < 60; ++frame) {
        int f = frame;
        const Choice c = choose(t, f, shown);
        if (c.paintIndex >= 0)
            ++painted[size_t(c.paintIndex)];
    }
    // Every frame of a panel paints it, the first one too.
    EXPECT_EQ(painted, (std::vector<int>{10, 20, 30}));
}

TEST(CanvasPlaybackFrames, PanelsOfOneFrameArePaintedOnTheirFrame) {
    // Durations 2, 1, 1, 2: each frame paints the panel it belongs to.
    const Timing t = customTiming({2, 3, 4, 6});
    int shown = -1;
    std::vector<int> painted;
    for (int frame = 0; frame < 6; ++frame) {
        int f = frame;
        painted.push_back(choose(t, f, shown).paintIndex);
    }
    EXPECT_EQ(painted, (std::vector<int>{0, 0, 1, 2, 3, 3}));
}

TEST(CanvasPlaybackFrames, OtherTypesAndEmptyProjectsPaintNothing) {
    Timing other = fixedTiming(25, 4, false);
    other.playbackType = 2;
    int frame = 10, shown = -1;
    EXPECT_EQ(choose(other, frame, shown).paintIndex, -1);
    Timing empty = fixedTiming(25, 0, true);
    EXPECT_EQ(choose(empty, frame, shown).paintIndex, -1);
    Timing zeroInterval = fixedTiming(0, 4, false);
    frame = 2;
    EXPECT_EQ(choose(zeroInterval, frame, shown).paintIndex, 2);
}

// A run that ended by itself ends on the panel of its last frame, whatever
// panel the view drew last (none, an earlier one, or one it was told of late).
TEST(CanvasPlaybackFrames, AnEndedRunEndsOnThePanelOfItsLastFrame) {
    struct Row {
        Timing timing;
        int frame, shownBefore, endedOn;
    };
    // Fixed: 25 frames a panel, 4 panels, the clock's last step at the end.
    // Custom: panels ending at 2, 4 and 6.
    for (const Row& r : {Row{fixedTiming(25, 4, false), 100, -1, 3}, Row{fixedTiming(25, 4, false), 100, 1, 3},
                         Row{fixedTiming(25, 4, false), 60, 0, 2}, Row{customTiming({2, 4, 6}), 6, -1, 2},
                         Row{customTiming({2, 4, 6}), 6, 0, 2}, Row{customTiming({2, 4, 6}), 6, 2, 2},
                         Row{customTiming({2, 4, 6}), 3, 2, 1}, Row{customTiming({}), 3, -1, -1}})
        EXPECT_EQ(endedOn(r.timing, r.frame, r.shownBefore), r.endedOn)
            << "frame " << r.frame << " shown " << r.shownBefore;
}

} // namespace CanvasPlaybackFramesTestCases
