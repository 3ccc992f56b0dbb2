#include "UI/Workspaces/CanvasPlaybackFrames.h"

#include "Core/Project.h"
#include "Core/ProjectSettings.h"

#include <algorithm>

namespace CanvasPlaybackFrames {

namespace {

Choice chooseFixed(const Timing& t, int& currentFrame, int& shownIndex) {
    Choice choice;
    if (t.panelCount <= 0)
        return choice;
    // An interval below one frame would divide by zero; one frame per panel is
    // the nearest sense.
    const int interval = std::max(1, t.fixedPlaybackFrameInterval);
    int index = std::max(0, currentFrame) / interval;
    if (index >= t.panelCount) {
        if (!t.playbackLoop) {
            currentFrame = interval * (t.panelCount - 1);
            choice.stopPlayback = true;
            return choice;
        }
        currentFrame = 0;
        index = 0;
    }
    if (index == shownIndex)
        return choice;
    shownIndex = index;
    choice.paintIndex = index;
    return choice;
}

Choice chooseCustom(const Timing& t, int currentFrame, int& shownIndex) {
    Choice choice;
    const int count = std::min<int>(t.panelCount, int(t.panelEnds.size()));
    if (count <= 0)
        return choice;
    const std::vector<int>& e = t.panelEnds;
    const int total = e[size_t(count - 1)];
    if (total <= 0)
        return choice;
    int c = std::max(0, currentFrame);
    if (c >= total) {
        // The clock's last step lands on the end itself: without a loop the
        // last panel holds there rather than the first one flashing up.
        if (t.playbackLoop) {
            c %= total;
            shownIndex = -1;
        } else {
            c = total - 1;
        }
    }
    auto start = [&](int k) { return k == 0 ? 0 : e[size_t(k - 1)]; };
    if (shownIndex < 0 || shownIndex >= count) {
        shownIndex = -1;
        for (int k = 0; k < count; ++k) {
            if (start(k) <= c && c < e[size_t(k)]) {
                shownIndex = k;
                break;
            }
        }
        if (shownIndex == -1)
            return choice;
    }
    const int k = shownIndex;
    if (start(k) <= c && c < e[size_t(k)]) {
        choice.paintIndex = k;
        return choice;
    }
    if (c < start(k)) {
        shownIndex = -1;
        return choice;
    }
    // Past the shown panel: walk forward to the panel holding c and paint it
    // on this tick. Holding the panel right after the old one back to the
    // next tick would show every panel a frame late and never show a panel
    // of one frame.
    for (int m = k; m + 1 < count; ++m) {
        shownIndex = m + 1;
        if (e[size_t(m)] <= c && c < e[size_t(m + 1)]) {
            choice.paintIndex = m + 1;
            return choice;
        }
    }
    return choice;
}

} // namespace

Choice choose(const Timing& timing, int& currentFrame, int& shownIndex) {
    if (timing.playbackType == 0)
        return chooseFixed(timing, currentFrame, shownIndex);
    if (timing.playbackType == 1)
        return chooseCustom(timing, currentFrame, shownIndex);
    return Choice{};
}

Timing timingOf(const Project& project) {
    Timing timing;
    timing.panelCount = int(project.panels().size());
    const std::shared_ptr<const ProjectSettings> settings = project.settings();
    if (!settings)
        return timing;
    timing.playbackType = int(settings->playbackType());
    timing.fixedPlaybackFrameInterval = settings->fixedPlaybackFrameInterval();
    timing.playbackLoop = settings->playbackLoop();
    timing.panelEnds.assign(settings->timingPanelDurationsList().begin(), settings->timingPanelDurationsList().end());
    return timing;
}

int endedOn(const Timing& timing, int currentFrame, int shownIndex) {
    int frame = currentFrame;
    if (choose(timing, frame, shownIndex).stopPlayback)
        return timing.panelCount - 1;
    // An index past the frame is dropped by the first look; the second
    // searches from the first panel.
    if (shownIndex < 0)
        choose(timing, frame, shownIndex);
    return shownIndex;
}

} // namespace CanvasPlaybackFrames
