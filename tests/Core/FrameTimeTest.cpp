// FrameTime: microseconds to the nearest frame.

#include "Core/FrameTime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace FrameTimeTestCases {

namespace {

// A frame time as the timeline stores a drop: truncated to microseconds.
int64_t storedTime(int64_t frame, int64_t fps) { return int64_t(double(frame) / double(fps) * 1000000.0); }

// Truncation puts a stored time up to one microsecond nearer zero than the exact one: frame 1 at
// 24 fps is stored as 41666, and 41666 * 24 / 1000000 is 0.999984, which must still read as frame
// 1.
TEST(FrameTime, EveryStoredFrameTimeReadsBackAsItsFrame) {
    for (int64_t fps : {12, 24, 25, 30, 48, 50, 60, 120}) {
        SCOPED_TRACE(fps);
        for (int64_t frame = -200; frame < 5000; ++frame)
            ASSERT_EQ(FrameTime::frameOfMicroseconds(storedTime(frame, fps), fps), frame);
    }
}

TEST(FrameTime, HalfFramesRoundUpAndNoInputOverflows) {
    // At 25 fps a frame lasts 40000 microseconds, so 20000 is the half: it rounds up to 1, and
    // -20000 rounds up to 0. A rate of zero or below gives frame 0, and a result beyond int64_t
    // stops at its limit.
    const struct {
        int64_t microseconds, fps, frame;
    } rows[] = {
        {19999, 25, 0},
        {20000, 25, 1},
        {-20000, 25, 0},
        {-20001, 25, -1},
        {0, 24, 0},
        {1000000, 0, 0},
        {1000000, -24, 0},
        {INT64_MAX, INT64_MAX, INT64_MAX},
        {INT64_MIN, INT64_MAX, INT64_MIN},
        {INT64_MAX, 1, 9223372036855},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FrameTime::frameOfMicroseconds(row.microseconds, row.fps), row.frame)
            << row.microseconds << " at " << row.fps;
}

} // namespace

} // namespace FrameTimeTestCases
