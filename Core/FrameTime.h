#pragma once
// Times in microseconds as frames. Clip times are stored in whole
// microseconds, truncated from frame times (a frame at 24 fps is 41,666.67
// microseconds), so a time read back as a frame must round to the nearest
// frame: truncating it again lands one frame early for most frame positions.
// Every place that turns a time into a frame uses this one rule.

#include <cstdint>
#include <limits>

namespace FrameTime {

// The frame nearest to microseconds at fps (a half frame rounds up); 0 for
// fps <= 0. Computed wide enough that no time or rate overflows, and bounded
// to the range of int64_t.
inline int64_t frameOfMicroseconds(int64_t microseconds, int64_t fps) {
    if (fps <= 0)
        return 0;
    constexpr __int128 kMicroseconds = 1000000;
    const __int128 scaled = __int128(microseconds) * fps + kMicroseconds / 2;
    // Floor division, so that negative times round the same way.
    __int128 frame = scaled / kMicroseconds;
    if (scaled % kMicroseconds < 0)
        --frame;
    constexpr __int128 kLargest = std::numeric_limits<int64_t>::max();
    constexpr __int128 kSmallest = std::numeric_limits<int64_t>::min();
    return int64_t(frame > kLargest ? kLargest : frame < kSmallest ? kSmallest : frame);
}

} // namespace FrameTime
