/*
 * Turns pointer positions into frames and times, and works out what an edit does to panel
 * durations and to overlapped clips. The functions keep no state between calls.
 * resolveClipOverlaps works on its own copy of the existing clips and returns the changes as a
 * list, in the order they were made.
 */
#include "UI/Palettes/TimelineEditRules.h"

#include "Core/Log.h"

#include <algorithm>
#include <cmath>

namespace TimelineEditRules {

int clampSize(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

int frameAt(int x, int sideBar, int scrollX, float pixelsPerFrame, int lastEnd)
{
    int frame = int(float(x - (sideBar + scrollX)) / pixelsPerFrame);
    if (frame <= 0)
        frame = 0;
    return std::min(frame, lastEnd - 1);
}

bool beyondDragDistance(int pressX, int pressY, int x, int y)
{
    const double dx = x - pressX, dy = y - pressY;
    return std::sqrt(dx * dx + dy * dy) > kDragDistance;
}

PanelRetime panelRetime(bool roll, int e, int l, int g)
{
    // A roll keeps e + l constant. With e 10, l 5 and g 8 the right panel would get -3, so the
    // result is 15 and 0.
    if (roll) {
        if (e + g >= 0 && l - g >= 0)
            return {e + g, l - g};
        if (e + g <= 0)
            return {0, l + e};
        return {e + l, 0};
    }
    return {std::max(e + g, 0), 0};
}

int framesOfMovement(int diff, float pixelsPerFrame)
{
    // Floor rounds leftward moves away from zero: -1 pixel at 4 pixels per frame is -1 frame, not
    // 0.
    return int(std::floor(float(diff) / pixelsPerFrame));
}

PanelRetime razorDurations(int a, int b, float pixelsPerFrame)
{
    return {int(std::floor(float(a) / pixelsPerFrame)), int(std::ceil(float(b - a) / pixelsPerFrame))};
}

long long frameTime(int frame, int fps)
{
    return (long long)(double(frame) / double(fps) * 1000000.0);
}

int dropFrame(int x, int sideBar, int scrollX, float pixelsPerFrame)
{
    const int frame = int(float(x - sideBar - scrollX) / pixelsPerFrame);
    return frame <= 0 ? 0 : frame;
}

bool razorSplits(long long u, long long timelineIn, long long timelineOut)
{
    return u > timelineIn && u < timelineOut;
}

std::vector<ClipTrim> resolveClipOverlaps(const std::vector<ClipSpan>& dropped, std::deque<ClipSpan> existing,
                                          const std::function<std::string()>& newUuid)
{
    std::vector<ClipTrim> trims;
    for (const ClipSpan& d : dropped) {
        // The list grows while it is walked: a tail split off for one
        // dropped clip is met by the same clip's later checks too.
        for (size_t i = 0; i < existing.size(); ++i) {
            // A moved clip may still be in the list under its own uuid and must not trim itself.
            if (existing[i].uuid == d.uuid)
                continue;
            ClipSpan& e = existing[i];
            if (d.in <= e.in && e.out <= d.out) {
                logStream() << "Full overlap Over\n";
                trims.push_back({ClipTrim::Remove, e.uuid, {}, 0, 0, 0});
            } else if (e.in < d.in && d.out < e.out) {
                logStream() << "Full overlap Inside\n";
                // Ranges are inclusive, hence the ones. Dropping 40..60 on 0..100 with clipIn 0
                // leaves 0..39 and a tail 61..100 with clipIn 61.
                const long long shift = d.out + 1 - e.in;
                ClipSpan tail{newUuid(), d.out + 1, e.out, e.clipIn + shift};
                trims.push_back({ClipTrim::Split, e.uuid, tail.uuid, d.in - 1, tail.in, tail.clipIn});
                e.out = d.in - 1;
                existing.push_back(tail);
            } else if (e.in < d.in && d.in <= e.out) {
                logStream() << "End Overlap\n";
                e.out = d.in - 1;
                trims.push_back({ClipTrim::SetOut, e.uuid, {}, e.out, 0, 0});
            } else if (e.in <= d.out && d.out <= e.out) {
                logStream() << "Start Overlap\n";
                // The clip's source start moves by as much as its in, so the remaining content
                // keeps its place in time.
                const long long shift = d.out + 1 - e.in;
                e.clipIn += shift;
                e.in = d.out + 1;
                trims.push_back({ClipTrim::SetIn, e.uuid, {}, 0, e.in, e.clipIn});
            }
        }
    }
    return trims;
}

} // namespace TimelineEditRules
