#pragma once
// The arithmetic of editing on the timeline, apart from the widgets: the
// frame under the ruler, the layout size limits, the panel retime clamps, the
// drop time of a clip, the razor's time test and how a dropped clip trims the
// clips it covers. Times are inclusive microsecond ranges; panel durations
// whole frames.

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace TimelineEditRules {

// Layout limits, in pixels.
inline constexpr int kMinSideBarWidth = 75;
inline constexpr int kMaxSideBarWidth = 500;
inline constexpr int kMinPanelTrackHeight = 40;
inline constexpr int kMaxPanelTrackHeight = 150;
inline constexpr int kMinAudioTrackHeight = 25;
inline constexpr int kMaxAudioTrackHeight = 150;
// Movement beyond which a press becomes a drag, in pixels.
inline constexpr double kDragDistance = 8.0;
// Bounds of a clip edit, in microseconds: a clip keeps this much past its
// left neighbour's start and lasts at least a tenth of a second.
inline constexpr long long kNeighbourGap = 10;
inline constexpr long long kMinClipLength = 100000;

int clampSize(int value, int low, int high);

// The frame under x on the ruler: trunc((x - (sideBar + scrollX)) / w),
// 0 when not above 0, at most lastEnd - 1.
int frameAt(int x, int sideBar, int scrollX, float pixelsPerFrame, int lastEnd);

// Whether the pointer moved more than kDragDistance from the press.
bool beyondDragDistance(int pressX, int pressY, int x, int y);

// The new durations of a panel retime by g frames: the left panel had e
// frames and the right one (when there is one and the edit is a roll) l.
struct PanelRetime {
    int left = 0;
    int right = 0;
};
PanelRetime panelRetime(bool roll, int e, int l, int g);
// g of a movement of diff pixels: floor(diff / w).
int framesOfMovement(int diff, float pixelsPerFrame);

// The two durations of a panel cut a pixels into a cell of b pixels.
PanelRetime razorDurations(int a, int b, float pixelsPerFrame);

// The microseconds of a whole frame at fps, as the drop computes them:
// trunc(frame / fps × 1,000,000) in double precision.
long long frameTime(int frame, int fps);
// The frame of a drop x: trunc((x - sideBar - scrollX) / w), not below 0.
int dropFrame(int x, int sideBar, int scrollX, float pixelsPerFrame);

// Whether a razor at time u splits a clip from timelineIn to timelineOut
// into two clips that each hold time.
bool razorSplits(long long u, long long timelineIn, long long timelineOut);

// A clip's times on its track.
struct ClipSpan {
    std::string uuid;
    long long in = 0;
    long long out = 0;
    long long clipIn = 0;
};
// What a dropped clip does to one existing clip.
struct ClipTrim {
    enum Kind { Remove, Split, SetOut, SetIn } kind = Remove;
    std::string uuid;
    // Split: the new tail after the dropped clip.
    std::string newUuid;
    long long out = 0;     // Split and SetOut: the existing clip's new out
    long long in = 0;      // Split: the tail's in; SetIn: the new in
    long long clipIn = 0;  // Split: the tail's clip in; SetIn: the new clip in
};
// Each dropped clip in turn removes the existing clips it covers, splits one
// it lies inside, and trims the ones it overlaps at an end; the trimmed
// times are what later dropped clips meet. A split that would leave an
// empty clip (the dropped clip sharing an end with the existing one) trims
// instead. newUuid makes the uuid of each split-off tail.
std::vector<ClipTrim> resolveClipOverlaps(const std::vector<ClipSpan>& dropped, std::deque<ClipSpan> existing,
                                          const std::function<std::string()>& newUuid);

} // namespace TimelineEditRules
